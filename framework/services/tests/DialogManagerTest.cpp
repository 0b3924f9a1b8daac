/*
 * Drives the dialog services against a real Framework and checks what reaches the delegates, the
 * log, the user defaults and the disk. Each test gets its manager from start(), which purges the
 * previous one, lets a frame pass, applies the test's settings and then calls init(). Button
 * presses cross two queues, the platform's main queue and the game's update queue, so tests call
 * frames() before they look at a delegate's log. Time comes from gNow through a replaced clock,
 * which lets the rating schedule run over weeks at once. The pool tests put scripted child dialogs
 * under a weighted pool and read back the order in which they were asked.
 */
#include "engine/base/KTTime.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/Rand.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/dialog/DialogBackendMetaConfig.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/platform/DialogBackendInfo.h"
#include "framework/services/dialog/platform/DialogBackendPurchaseItem.h"
#include "framework/services/dialog/platform/DialogBackendRateMe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using qvutil::DialogManager;
using qvutil::Framework;
using Strings = std::vector<std::string>;
using Data = std::map<std::string, std::string>;

// Writes each press as name, module and button in one string, so that two recorders can be told
// apart: one named "own:" logs "own:InfoDialog 1" where an unnamed one logs "InfoDialog 1".
class DialogHeard : public qvutil::DialogDelegate {
public:
    explicit DialogHeard(std::string name = "") : name(std::move(name)) {}
    void onDialogButtonClicked(const std::string& moduleIdentifier, int button) override
    {
        log.push_back(name + moduleIdentifier + " " + std::to_string(button));
    }
    std::string name;
    Strings log;
};

// A child dialog whose answer the test sets; it notes every module it was asked for.
class ScriptedDialog : public qvinternal::DialogConnector {
public:
    ScriptedDialog(const std::string& moduleIdentifier, const std::string& backendType)
        : DialogConnector(moduleIdentifier, backendType, "", qvinternal::PlatformData())
    {
    }
    // Notes the request with its type and then goes through checkShowDialog, which adds a second
    // entry. One forced request to A therefore leaves "request A 2" followed by "A".
    bool requestDialog(qvutil::DialogRequestType type) override
    {
        asked().push_back("request " + moduleIdentifier + " " + std::to_string(type));
        return checkShowDialog(type);
    }
    bool checkShowDialog(qvutil::DialogRequestType) override
    {
        asked().push_back(moduleIdentifier);
        // operator[] inserts false for a module that has no answer yet, so a child refuses unless
        // the test has scripted it to show.
        return willShow()[moduleIdentifier];
    }
    void sendDialogButtonPressed(int button) override
    {
        asked().push_back("press " + moduleIdentifier + " " + std::to_string(button));
    }
    // Static, because the connectors are created by the factory registered in SetUpTestSuite and
    // the test holds no pointer to them. The list is shared by the children of successive
    // managers, which is why SetUp empties it.
    static Strings& asked()
    {
        static Strings list;
        return list;
    }
    static std::map<std::string, bool>& willShow()
    {
        static std::map<std::string, bool> answers;
        return answers;
    }
};

// The current time in whole seconds as the framework sees it. Tests move it forward by assignment,
// and SetUp puts it back so that no test inherits another's time.
int64_t gNow = 1700000000;

void fakeClock(kite::kt_timeval* now)
{
    now->tv_sec = gNow;
    now->tv_usec = 0;
}

// Plain concatenation: the writable path has to end with a separator for the name to land inside
// that folder.
std::string writablePath(const char* name)
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + name;
}

class DialogManagerTest : public ::testing::Test {
protected:
    // Runs once for this fixture and once more for DialogPoolTest, which inherits it. The
    // "scripted" type has to be registered before a pool test calls createModule with that name.
    static void SetUpTestSuite()
    {
        Framework::startup();
        DialogManager::registerModuleType(std::make_shared<DialogManager::Descriptor>(
            "scripted", [](const std::string& moduleIdentifier, const std::string& type) -> qvinternal::DialogConnector* {
                return new ScriptedDialog(moduleIdentifier, type);
            }));
    }
    void SetUp() override
    {
        // Addresses go to a program that opens nothing.
        setenv("ASHVALE_URL_OPENER", "true", 1);
        kite::KTTime::setClock(fakeClock);
        gNow = 1700000000;
        // The rating state lives in the user defaults and outlasts the manager, so a prompt rated
        // in one test would stay silent in the next without this.
        clearRateMeState();
        ScriptedDialog::asked().clear();
        ScriptedDialog::willShow().clear();
    }
    void TearDown() override
    {
        // Purging comes first so that the frames after it can drain whatever the manager left in
        // the two queues. The replaced clock is taken away only when that work has run.
        DialogManager::purgeInstance();
        frames(2);
        kite::KTTime::setClock(nullptr);
        unsetenv("ASHVALE_URL_OPENER");
        std::remove(writablePath("rateme.cfg").c_str());
    }

    static void clearRateMeState()
    {
        kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
        defaults->setBoolForKey(qvplatform::DialogBackendRateMe::kHasRatedKey, false);
        defaults->setDoubleForKey(qvplatform::DialogBackendRateMe::kNextNotificationTimeKey, 0.0);
        defaults->setIntegerForKey(qvplatform::DialogBackendRateMe::kTimeoutIndexKey, 0);
        defaults->flush();
    }

    // One frame: the platform's main queue, then the answers on the game's side.
    static void frames(int count)
    {
        // The order matters: a press leaves the main queue and enters the game's queue, so running
        // the main queue first delivers it within one frame. The other way round it would need
        // two.
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    static std::string captureLog(const std::function<void()>& action)
    {
        // GoogleTest allows one stdout capture at a time, so the action must not call captureLog
        // itself. The message of an expectation that fails inside the action is captured as well
        // and turns up in the returned text.
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    // A fresh manager; `configure` sets its modules and backend data before init.
    static DialogManager* start(const std::function<void(DialogManager*)>& configure = nullptr)
    {
        // The manager of an earlier start() is gone after this line, so pointers to it or to its
        // modules must not be used any more. The frame that follows lets work left in the queues
        // finish before the new instance exists.
        DialogManager::purgeInstance();
        frames(1);
        DialogManager* manager = DialogManager::sharedInstance();
        // The default nullptr makes an empty std::function, which tests false here; calling it
        // would throw std::bad_function_call.
        if (configure) {
            configure(manager);
        }
        manager->init();
        return manager;
    }

    // Meant to be passed to start() as its configure step. With an address the rate-me backend
    // starts and the module is a "rateme"; without one it turns into a dummy.
    static void rateMeWithAddress(DialogManager* manager)
    {
        manager->setBackendData("RateMe", "rateme.url", "https://example.org/rate", Framework::PLATFORM_ALL);
    }

    // A member and not a local, so that it is still alive when TearDown purges the manager it was
    // added to.
    DialogHeard heard;
};

// Follows a press through both queues and separates two kinds of answer: requestDialog returns its
// result directly, while a button reaches the delegate only with a later framework update.
TEST_F(DialogManagerTest, RequestsAnswerAtOnceAndButtonsArriveInALaterFrame)
{
    DialogManager* manager = start();
    EXPECT_EQ("info", manager->getModuleType("InfoDialog"));
    // No address for the rate-me module: its backend refuses and the module answers as a dummy.
    EXPECT_EQ("dummy", manager->getModuleType("RateMe"));
    // An empty module identifier makes this a global delegate, which hears modules that have no
    // delegate of their own.
    manager->addDelegate(&heard, "");
    for (const char* dummy : {"RateMe", "RemoveAds", "DialogPool"}) {
        EXPECT_FALSE(manager->requestDialog(qvutil::DIALOG_REQUEST_FORCED, dummy)) << dummy;
    }
    EXPECT_TRUE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "InfoDialog"));
    EXPECT_TRUE(manager->requestDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "InfoDialog"));
    // Both numberings are the reported ones: 0 the policy button, 1 the back button.
    for (int button : {0, 1}) {
        manager->sendDialogButtonPressed(button, "InfoDialog");
        // The main queue alone must not call the delegate. It only hands the press to the game's
        // side, and processFrameworkUpdates below delivers it.
        qvplatform::MainQueue::run();
        EXPECT_TRUE(heard.log.empty());
        Framework::processFrameworkUpdates();
        EXPECT_EQ((Strings{"InfoDialog " + std::to_string(button)}), heard.log);
        heard.log.clear();
    }
    // Buttons other than 0 and 1 do nothing.
    manager->sendDialogButtonPressed(2, "InfoDialog");
    frames(2);
    EXPECT_TRUE(heard.log.empty());
    // Nothing answers before init.
    DialogManager::purgeInstance();
    // sharedInstance() makes a new manager after the purge, and init() has not been called on it.
    // Even a forced request, the strongest type, gets false.
    EXPECT_FALSE(DialogManager::sharedInstance()->requestDialog(qvutil::DIALOG_REQUEST_FORCED, "InfoDialog"));
}

// Feeds presses in the form the platform reports them, as strings, and checks who hears them.
// InfoDialog has its own delegate, so the global one stays silent for it; RateMe has none and
// falls back to the global one.
TEST_F(DialogManagerTest, ButtonCallbacksGoToTheModulesOwnDelegatesElseTheGlobalOnes)
{
    DialogManager* manager = start();
    DialogHeard own("own:");
    manager->addDelegate(&heard, "");
    manager->addDelegate(&own, "InfoDialog");
    struct Case {
        int callbackId;
        const char* module;
        Strings arguments;
        Strings global;
        Strings mine;
    };
    // The argument has to be a number as a whole: "1a" is refused although its first character is
    // a digit, and a missing argument is refused too. The last row has a well-formed argument but
    // another callback id, and is ignored.
    const std::vector<Case> cases = {
        {0, "InfoDialog", {"1"}, {}, {"own:InfoDialog 1"}},
        {0, "RateMe", {"0"}, {"RateMe 0"}, {}},
        // Not a number: no press at all, not the action button.
        {0, "InfoDialog", {"x"}, {}, {}},
        {0, "RateMe", {"1a"}, {}, {}},
        {0, "RateMe", {}, {}, {}},
        {1, "RateMe", {"1"}, {}, {}},
    };
    for (const Case& c : cases) {
        // No frame is run in this loop, so a valid callback reaches the delegates before the call
        // returns. The result is false whether or not the press was accepted.
        EXPECT_FALSE(manager->onNativeCallback(c.callbackId, c.module, c.arguments, 0, nullptr));
        EXPECT_EQ(c.global, heard.log) << c.callbackId << c.module;
        EXPECT_EQ(c.mine, own.log) << c.callbackId << c.module;
        heard.log.clear();
        own.log.clear();
    }
    // own is a local and dies at the end of this test, before TearDown purges the manager, so it
    // has to be taken out here.
    manager->removeDelegate(&own, "InfoDialog");
}

// An empty identifier can stand for a module only when there is a single one. The default set-up
// has several, so the request returns false and logs one line, which is compared character by
// character.
TEST_F(DialogManagerTest, AnEmptyModuleIdentifierWithSeveralModulesIsRefused)
{
    DialogManager* manager = start();
    EXPECT_EQ("Kite: Error: No module identifier given , but module list has more than on entry\n",
              captureLog([manager]() { EXPECT_FALSE(manager->requestDialog(qvutil::DIALOG_REQUEST_FORCED, "")); }));
}

// A text set by configuration wins, and the gaps are filled when the manager is built: "Mine"
// stays the title, while the two buttons come from Language and the message is built from "Fonts".
TEST_F(DialogManagerTest, DecoratorsKeepConfiguredTextsFillTheRestAndSpeakTheCurrentLanguage)
{
    DialogManager* manager = start([](DialogManager* m) {
        m->setBackendData("InfoDialog", "info.title", "Mine", Framework::PLATFORM_ALL);
        m->setBackendData("InfoDialog", "info.custom.text", "Fonts", Framework::PLATFORM_ALL);
    });
    Data data = manager->getBackendData("InfoDialog");
    EXPECT_EQ("Mine", data["info.title"]);
    EXPECT_EQ(qvutil::Language::getString("T_INFO_OK"), data["info.back.button"]);
    EXPECT_EQ(qvutil::Language::getString("T_INFO_PRIVACY_POLICY"), data["info.policy.button"]);
    EXPECT_EQ(Framework::getDefaultInfoText("Fonts"), data["info.message"]);
    EXPECT_EQ("bundle:privacy.html", data["info.policy.url"]) << "our own page in the bundle";
    EXPECT_EQ(qvutil::Language::getString("T_RATING_HEADER"), manager->getBackendData("RateMe")["rateme.title"]);

    // A rebuild after a change of language speaks the new one.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-dialog-l10n";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "en.strings") << "\"T_INFO_HEADER\" = \"About\";\"T_RATING_HEADER\" = \"Rate us\";";
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, folder.string(), qvutil::Locale::ENGLISH);
    // The texts were fixed when the previous manager was built, so a new one is needed before the
    // strings loaded above can show up.
    manager = start();
    EXPECT_EQ("About", manager->getBackendData("InfoDialog")["info.title"]);
    EXPECT_EQ("Rate us", manager->getBackendData("RateMe")["rateme.title"]);
    // Language is global and outlives this test. It is set up again from an emptied file, and that
    // has to happen before the folder is removed.
    std::ofstream(folder / "en.strings", std::ios::trunc) << "";
    qvutil::Language::setup(&parser, folder.string(), qvutil::Locale::ENGLISH);
    std::filesystem::remove_all(folder);
}

// Writes an old state file, starts a manager and checks three places: the backend data, the file
// itself and the user defaults. The start has no address for the prompt, so the move does not
// depend on the module running.
TEST_F(DialogManagerTest, OldRateMeStateFilesMoveIntoTheBackendDataAndTheUserDefaults)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool keyConfigured;
        Data expected;
        bool fileLeft;
    };
    const std::vector<unsigned char> rated = {9, 9, 9, 9, 1, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    // A file of zeros yields no keys but is still removed. With "rateme.has.rated" already
    // configured, the file is neither applied nor removed. A file that ends early still gives the
    // three keys, with the timeout index at 0.
    const std::vector<Case> cases = {
        {"all zero", std::vector<unsigned char>(17, 0), false, {}, false},
        {"rated",
         rated,
         false,
         {{"rateme.has.rated", "1"}, {"rateme.next.notification.time", "10000"}, {"rateme.timeout.index", "2"}},
         false},
        {"key present", rated, true, {{"rateme.has.rated", "0"}}, true},
        {"short", {0, 0, 0, 0, 1, 0x05}, false,
         {{"rateme.has.rated", "1"}, {"rateme.next.notification.time", "5"}, {"rateme.timeout.index", "0"}},
         false},
    };
    for (const Case& c : cases) {
        // The "rated" case leaves its flag in the user defaults, and the cases after it would
        // start from that state without this reset.
        clearRateMeState();
        {
            // The inner block closes the stream, which flushes it, before start() has the manager
            // read the file.
            std::ofstream file(writablePath("rateme.cfg"), std::ios::binary);
            file.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        DialogManager* manager = start([&c](DialogManager* m) {
            if (c.keyConfigured) {
                m->setBackendData("RateMe", "rateme.has.rated", "0", Framework::PLATFORM_ALL);
            }
        });
        Data data = manager->getBackendData("RateMe");
        Data state;
        for (const char* key : {"rateme.has.rated", "rateme.next.notification.time", "rateme.timeout.index"}) {
            // Only the three state keys are compared, since the backend data also holds the
            // prompt's texts. count() is asked first because operator[] would insert the missing
            // key and spoil the "all zero" case.
            if (data.count(key) != 0) {
                state[key] = data[key];
            }
        }
        EXPECT_EQ(c.expected, state) << c.name;
        EXPECT_EQ(c.fileLeft, std::filesystem::exists(writablePath("rateme.cfg"))) << c.name;
        // The module did not start (no address); the state survives in the user defaults all the same.
        const bool ratedInDefaults =
            kite::KTUserDefault::sharedUserDefault()->getBoolForKey(qvplatform::DialogBackendRateMe::kHasRatedKey);
        // The flag is expected only if it came from the file: "rated" and "short" give true. "key
        // present" gives false, as its configured value is "0" and the file was left alone.
        EXPECT_EQ(c.expected.count("rateme.has.rated") != 0 && c.expected.at("rateme.has.rated") == "1" &&
                      !c.keyConfigured,
                  ratedInDefaults)
            << c.name;
    }
}

// Walks the prompt through its waiting times with the replaced clock. Each back press starts the
// next wait, counted from the moment of the press, and the action button ends the prompting for
// good.
TEST_F(DialogManagerTest, RateMePromptsOnItsScheduleUntilRated)
{
    DialogManager* manager = start(rateMeWithAddress);
    ASSERT_EQ("rateme", manager->getModuleType("RateMe"));
    const int64_t begin = gNow;
    // Moves the clock for the rest of the test, not just for this question, so the presses below
    // set gNow again before they are sent.
    const auto showsAt = [manager](int64_t when) {
        gNow = when;
        return manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "RateMe");
    };
    EXPECT_FALSE(showsAt(begin + 899));
    EXPECT_TRUE(showsAt(begin + 900));
    EXPECT_TRUE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_UNLESS_DONE, "RateMe"));
    int64_t pressedAt = begin + 900;
    // One day, three days, seven days, and then the last wait repeats. The first press comes at
    // begin + 900, so the prompt is refused until begin + 87299 and allowed at begin + 87300.
    for (int64_t interval : {86400, 259200, 604800, 604800}) {
        gNow = pressedAt;
        manager->sendDialogButtonPressed(DialogManager::kButtonBack, "RateMe");
        frames(1);
        EXPECT_FALSE(showsAt(pressedAt + interval - 1)) << interval;
        EXPECT_TRUE(showsAt(pressedAt + interval)) << interval;
        pressedAt += interval;
    }
    manager->addDelegate(&heard, "");
    manager->sendDialogButtonPressed(DialogManager::kButtonAction, "RateMe");
    frames(1);
    EXPECT_EQ((Strings{"RateMe 0"}), heard.log);
    // Rated: types 0 and 1 never show again, also after a restart; a forced request does.
    for (int run = 0; run < 2; ++run) {
        // Ten weeks are more than the longest wait of one week, so a refusal here comes from the
        // rating and not from a wait still running.
        gNow += 10 * 604800;
        EXPECT_FALSE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "RateMe")) << run;
        EXPECT_FALSE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_UNLESS_DONE, "RateMe")) << run;
        EXPECT_TRUE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_FORCED, "RateMe")) << run;
        // The second round asks a new manager, which can know of the rating only from what was
        // stored outside the old one.
        manager = start(rateMeWithAddress);
    }
}

// Minutes become seconds and the list is sorted, whatever order it was written in: "60;5" gives 5
// * 60 = 300 and then 60 * 60 = 3600.
TEST_F(DialogManagerTest, RateMeTimeoutsAreMinutesSortedInSixtyFourBits)
{
    struct Case {
        const char* text;
        std::vector<int64_t> seconds;
    };
    // Digits are read up to the first other character, so "2x" counts as 2 and gives 120, while
    // "x" counts as 0. 40000000 minutes are 2400000000 seconds, above the 2147483647 that a signed
    // 32-bit number can hold.
    const std::vector<Case> cases = {
        {"60;5", {300, 3600}},
        {"", {0}},
        {"x", {0}},
        {"40000000;2x", {120, 2400000000LL}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.seconds, qvplatform::DialogBackendRateMe::parseTimeouts({{"rateme.timeout", c.text}})) << c.text;
    }
    // Without the key the default waits apply: 15 minutes, one day, three days and seven days.
    EXPECT_EQ((std::vector<int64_t>{900, 86400, 259200, 604800}), qvplatform::DialogBackendRateMe::parseTimeouts({}));
}

// Initialises the backends directly, without a manager, so that the log holds nothing but their
// own report. A backend checks its whole list before it gives up: the purchase dialog names six
// missing values in one go.
TEST_F(DialogManagerTest, BackendsWithoutTheirTextsReportWhatIsMissing)
{
    // Complete but for "info.policy.url", so exactly one line about a missing value is expected.
    const Data info = {{"info.title", "T"}, {"info.message", "M"}, {"info.back.button", "B"},
                       {"info.policy.button", "P"}};
    qvplatform::DialogBackendInfo infoBackend;
    EXPECT_EQ("Kite: Error: DialogBackendInfo(InfoDialog): ctor()\n    ERROR initializing the plugin\n"
              "    Missing policy url, use info.policy.url to set the policy url\n",
              captureLog([&]() { EXPECT_FALSE(infoBackend.initWithModuleIdentifier("InfoDialog", info)); }));
    qvplatform::DialogBackendPurchaseItem purchase;
    EXPECT_EQ("Kite: Error: DialogBackendPurchaseItem(RemoveAds): ctor()\n    ERROR initializing the plugin\n"
              "    Missing dialog title, use purchase.title to set a dialog title\n"
              "    Missing dialog message, use purchase.message to set a dialog message\n"
              "    Missing back button text, use purchase.back.button to set the back button text\n"
              "    Missing store button text, use purchase.store.button to set the store button text\n"
              "    Missing store module, use purchase.store.module to set the store module\n"
              "    Missing item identifier, use purchase.store.item to set the item identifier\n",
              captureLog([&]() { EXPECT_FALSE(purchase.initWithModuleIdentifier("RemoveAds", {})); }));
    qvplatform::DialogBackendRateMe rateMe;
    const std::string log = captureLog([&]() { EXPECT_FALSE(rateMe.initWithModuleIdentifier("RateMe", {})); });
    EXPECT_NE(std::string::npos,
              log.find("    Missing application identifier, use rateme.application.identifier to set an url"))
        << log;
    // Only a prompt that lacks nothing but its address counts as switched off. Here the texts are
    // absent as well, so it is reported as an error.
    EXPECT_FALSE(rateMe.isOffByConfiguration()) << "texts are missing too: an error";
}

// The shipped configuration gives the rate-me prompt its texts but no store address: the prompt is
// off, which is no error, and the module answers as a dummy.
TEST_F(DialogManagerTest, ARateMePromptWithoutAStoreAddressIsOffWithoutAnError)
{
    qvplatform::DialogBackendRateMe rateMe;
    const Data texts = {{"rateme.title", "T"}, {"rateme.message", "M"}, {"rateme.rate.button", "R"},
                        {"rateme.later.button", "L"}};
    // The same backend as in the test above, now with its four texts. The missing address alone
    // makes init return false without a word in the log.
    EXPECT_EQ("", captureLog([&]() { EXPECT_FALSE(rateMe.initWithModuleIdentifier("RateMe", texts)); }));
    EXPECT_TRUE(rateMe.isOffByConfiguration());
    DialogManager* manager = nullptr;
    EXPECT_EQ("", captureLog([&]() { manager = start(); }));
    EXPECT_EQ("dummy", manager->getModuleType("RateMe"));
}

// Adds a pool module over scripted children. Its data uses "backend.N" for the name of the N-th
// child and "<child>.weight" for its share in the draw.
class DialogPoolTest : public DialogManagerTest {
protected:
    // Children "A", "B", "C" of the scripted kind and a pool over them with the given data.
    static DialogManager* startPool(const Data& poolData)
    {
        // The random generator is one shared object. A fixed seed makes the draws the same on
        // every run, whichever tests ran before.
        qvutil::Rand::instance.seed(42);
        return start([&poolData](DialogManager* m) {
            for (const char* child : {"A", "B", "C"}) {
                m->createModule(child, "scripted", Framework::PLATFORM_ALL);
            }
            m->createModule("Pool", "metaconfig", Framework::PLATFORM_ALL);
            for (const auto& [key, value] : poolData) {
                m->setBackendData("Pool", key, value, Framework::PLATFORM_ALL);
            }
        });
    }
    static qvinternal::DialogBackendMetaConfig* pool(DialogManager* manager)
    {
        // Gives null when the pool has become a dummy, because the module is then of another
        // class. A test that goes on to use the result has to check it first.
        return dynamic_cast<qvinternal::DialogBackendMetaConfig*>(manager->getModule("Pool", false));
    }
};

// A weight is the number of entries a child has in the draw pool: 3 for A and 1 for B make 4.
// RemoveAds is a dummy here and its weight of 5 adds nothing.
TEST_F(DialogPoolTest, ChildrenAreDrawnByWeight)
{
    DialogManager* manager = startPool({{"backend.0", "A"}, {"A.weight", "3"}, {"backend.1", "B"}, {"B.weight", "1"},
                                        {"backend.2", "RemoveAds"}, {"RemoveAds.weight", "5"}});
    ASSERT_NE(nullptr, pool(manager));
    // The dummy module is no child.
    EXPECT_EQ((Strings{"A", "B"}), pool(manager)->getChildModules());
    EXPECT_EQ(4u, pool(manager)->getDrawPool().size());
    ScriptedDialog::willShow() = {{"A", true}, {"B", true}};
    std::map<std::string, int> chosen;
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "Pool"));
        ++chosen[pool(manager)->getCurrentModule()];
    }
    // The counts are exact, not approximate: 400 draws are 100 rounds of four entries, each round
    // giving A three times and B once.
    EXPECT_EQ((std::map<std::string, int>{{"A", 300}, {"B", 100}}), chosen);
}

// No answers are scripted, so each child that is asked refuses and the pool moves on. This shows
// how far it goes: past a zero weight never, and not beyond a second child.
TEST_F(DialogPoolTest, AtMostTwoChildrenAreAskedAndZeroWeightsNever)
{
    DialogManager* manager = startPool({{"backend.0", "A"}, {"A.weight", "1"}, {"backend.1", "B"}, {"B.weight", "0"}});
    EXPECT_FALSE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "Pool"));
    EXPECT_EQ((Strings{"A"}), ScriptedDialog::asked());

    manager = startPool({{"backend.0", "A"}, {"A.weight", "1"}, {"backend.1", "B"}, {"B.weight", "1"},
                         {"backend.2", "C"}, {"C.weight", "1"}});
    // The list still holds the "A" of the first half, because it is static and outlives the
    // manager.
    ScriptedDialog::asked().clear();
    EXPECT_FALSE(manager->checkShowDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "Pool"));
    EXPECT_EQ(2u, ScriptedDialog::asked().size());
    EXPECT_NE(ScriptedDialog::asked()[0], ScriptedDialog::asked()[1]);
}

// Three ways to end up without children: numbering that does not start at 0, a child whose weight
// is 0, and a child that is itself a dummy.
TEST_F(DialogPoolTest, APoolWithoutUsableChildrenIsADummy)
{
    const std::vector<Data> pools = {
        {{"backend.1", "A"}, {"A.weight", "1"}},
        {{"backend.0", "A"}, {"A.weight", "0"}},
        {{"backend.0", "RemoveAds"}, {"RemoveAds.weight", "1"}},
    };
    for (const Data& data : pools) {
        EXPECT_EQ("dummy", startPool(data)->getModuleType("Pool")) << data.begin()->first;
    }
}

// The pool asks the child first and then requests it with type 2, forced, so the child cannot
// refuse on grounds of schedule. The second "A" comes from the scripted request calling its own
// check.
TEST_F(DialogPoolTest, TheChosenChildShowsForcedAndItsPressesAreThePools)
{
    DialogManager* manager = startPool({{"backend.0", "A"}, {"A.weight", "1"}});
    manager->addDelegate(&heard, "");
    ScriptedDialog::willShow() = {{"A", true}};
    EXPECT_TRUE(manager->requestDialog(qvutil::DIALOG_REQUEST_AUTOMATIC, "Pool"));
    EXPECT_EQ((Strings{"A", "request A 2", "A"}), ScriptedDialog::asked());
    manager->sendDialogButtonPressed(DialogManager::kButtonBack, "Pool");
    EXPECT_EQ("press A 1", ScriptedDialog::asked().back());
    // The child's back press, as its platform half reports it.
    manager->onNativeCallback(DialogManager::kCallbackButtonPressed, "A", {"1"}, 0, nullptr);
    EXPECT_TRUE(heard.log.empty());
    frames(1);
    // The child reported the press, but the delegate hears it under the pool's name, so the game
    // need not know which child was chosen.
    EXPECT_EQ((Strings{"Pool 1"}), heard.log);
}

}  // namespace
