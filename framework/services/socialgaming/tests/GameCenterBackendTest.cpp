/*
 * Drives the Game Center backend over the local game service and compares the answers, written as
 * text lines, with the expected ones. Most tests go through the game-side manager: start() sets up
 * the module "GC", an operation is called, frames() lets the queued work run, and recorder.take()
 * hands over the lines and empties the recorder. One test talks to the platform dispatcher
 * directly and logs its raw callbacks. The manager, the local service and its files outlive a
 * single test, so the fixture clears them before and after each one. Time stands still unless a
 * test moves it.
 */
#include "framework/services/socialgaming/platform/SocialGamingBackendGameCenter.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTString.h"
#include "engine/render/KTImage.h"
#include "engine/render/testing/KTGLTestFixture.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/NativeMessageReceiverInterface.h"
#include "framework/services/socialgaming/platform/GameServiceScreen.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"

#include <pwd.h>
#include <unistd.h>
#include "framework/services/socialgaming/platform/SocialGamingManager.h"
#include "framework/services/socialgaming/tests/SocialGamingTestSupport.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace qvutil {
namespace {

using qvplatform::LocalGameService;
using qvtest::Strings;
using Data = std::vector<std::pair<std::string, std::string>>;

// The two achievements differ on purpose. "std" has a store id, so the service knows it as
// "remote.std"; "inc" has none and keeps its own name there. With 25 steps, one step of "inc" is
// worth 4 %.
const Data kTable = {
    {"gamecenter.debug.logs", "false"},
    {"gamecenter.achievement.0.gameId", "std"},
    {"gamecenter.achievement.0.storeId", "remote.std"},
    {"gamecenter.achievement.0.type", "default"},
    {"gamecenter.achievement.1.gameId", "inc"},
    {"gamecenter.achievement.1.type", "incremental"},
    {"gamecenter.achievement.1.steps", "25"},
    {"gamecenter.leaderboard.0.gameId", "lb"},
    {"gamecenter.leaderboard.0.storeId", "remote.lb"},
};

// The time scope the game asks for.
const auto kAllTime = static_cast<SocialGamingTypes::LeaderboardTimescope>(4);

// The name is appended without a separator, so the folder path has to end in one.
std::string servicePath(const char* file)
{
    return LocalGameService::folderPath() + file;
}

// Writes every native answer of the dispatcher as "id arg arg ... [bytes]".
class AnswerLog : public qvinternal::NativeMessageReceiverInterface {
public:
    // The module id is left out of the line, as the log serves a single module.
    bool onNativeCallback(int callbackId, const std::string&, const std::vector<std::string>& args,
                          unsigned long dataLength, char*) override
    {
        std::string line = std::to_string(callbackId);
        for (const std::string& arg : args) {
            line += " " + arg;
        }
        // Only the length of the bytes is written: enough to check an image, whose size must be
        // width * height * 4.
        if (dataLength > 0) {
            line += " [" + std::to_string(dataLength) + "]";
        }
        lines.push_back(line);
        return false;
    }
    Strings lines;
};

// The GL base supplies view_ and glView_, which the screen tests need to show overlays and to feed
// in events.
class GameCenterBackendTest : public kite::testing::GLTestFixture {
protected:
    static void SetUpTestSuite() { Framework::startup(); }

    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The clock captures this fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        qvplatform::MainQueue::setClock([this]() { return now; });
        resetService();
    }

    void TearDown() override
    {
        // The manager goes first, then three frames let work that is still queued run out while
        // the service and the clock are in place. Resetting earlier would let a late task touch
        // the service after its files were cleared.
        SocialGamingManager::purgeInstance();
        frames(3);
        resetService();
        qvplatform::MainQueue::setClock(nullptr);
        GLTestFixture::TearDown();
    }

    // The service as at a first start: no files.
    static void resetService()
    {
        // Purging comes before the removal because the service writes its files when it is purged;
        // the other way round they would reappear and leak into the next test.
        LocalGameService::purgeInstance();
        std::error_code ignored;
        std::filesystem::remove_all(LocalGameService::folderPath(), ignored);
    }

    // A running manager with the module "GC" of the local service over `data`, its sign-in answered.
    SocialGamingManager* start(const Data& data = kTable)
    {
        // Replaces a manager that is already running, so a second start() acts as a restart. The
        // local service is left alone; a test that wants it reloaded from its files purges it as
        // well.
        SocialGamingManager::purgeInstance();
        SocialGamingManager* manager = SocialGamingManager::sharedInstance();
        manager->createModule("GC", "gamecenter", Framework::PLATFORM_ALL);
        for (const auto& [key, value] : data) {
            manager->setBackendData("GC", key, value, Framework::PLATFORM_ALL);
        }
        // Added before init(), or the answer to the sign-in could be missed.
        manager->addDelegate(&recorder, "GC");
        manager->init();
        frames(3);
        return manager;
    }

    // Operations are main-queue tasks, so nothing is answered until frames run. The counts leave
    // room for answers that need more than one pass.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvtest::runFrame();
        }
    }

    // Read from the service at each use, since the instance is replaced when a test restarts it.
    std::string alias() { return LocalGameService::sharedInstance()->localPlayer().displayName; }

    // Moves only when a test adds to it, which makes the delay before a write exact and
    // independent of the machine's speed.
    double now = 100.0;
    qvtest::SocialGamingRecorder recorder;
};

TEST_F(GameCenterBackendTest, TheFirstStartSignsInTheLocalPlayerAndKeepsTheIdentity)
{
    start();
    const qvplatform::LocalPlayer player = LocalGameService::sharedInstance()->localPlayer();
    // rfind with position 0 can match only at the start, so 0 means that the id begins with "L:".
    EXPECT_EQ(0u, player.playerID.rfind("L:", 0));
    EXPECT_FALSE(player.displayName.empty());
    // Named as the game names a new player (no string table here), never after the desktop account.
    EXPECT_EQ("Player", player.displayName);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(nullptr, account);
    EXPECT_NE(std::string(account->pw_name), player.displayName);
    EXPECT_EQ(Strings{"GC login " + player.displayName}, recorder.take());
    // Both singletons go but the files stay, as when the game is quit and started again. The equal
    // player id below therefore has to come from disk.
    SocialGamingManager::purgeInstance();
    LocalGameService::purgeInstance();
    start();
    EXPECT_EQ(player.playerID, LocalGameService::sharedInstance()->localPlayer().playerID);
    EXPECT_EQ(Strings{"GC login " + player.displayName}, recorder.take());
}

TEST_F(GameCenterBackendTest, SwitchedOffEveryOperationAnswersSignedOut)
{
    SocialGamingManager* manager = start();
    recorder.take();
    LocalGameService::sharedInstance()->setEnabled(false);
    frames(2);
    // Nobody asked for a sign-in here: switching the service off is itself reported to the module.
    EXPECT_EQ(Strings{"GC loginFailed"}, recorder.take());
    manager->requestAchievements("GC");
    manager->unlockAchievement("std", false, "GC");
    manager->setAchievementProgress("inc", 3, false, "GC");
    manager->showAchievements("GC");
    manager->sendScore("lb", 5, "GC");
    manager->requestScores("lb", SocialGamingTypes::LEADERBOARD_GLOBAL, SocialGamingTypes::TIMESCOPE_WEEK, true, "GC");
    manager->showLeaderboard("lb", SocialGamingTypes::LEADERBOARD_GLOBAL, SocialGamingTypes::TIMESCOPE_WEEK, "GC");
    manager->loadQuests("GC");
    frames(2);
    // Eight operations, eight answers, in the order of the calls. The two screens answer as
    // finished although none was opened, so a game waiting for the close is not left hanging.
    EXPECT_EQ((Strings{"GC failedAchievements", "GC failedToSubmit std", "GC failedToSubmit inc", "GC guiFinished",
                       "GC failedToSubmitScore lb 5", "GC failedScores lb", "GC guiFinished", "GC failedQuests"}),
              recorder.take());
    // Switched on again, the sign-in handler answers the change.
    LocalGameService::sharedInstance()->setEnabled(true);
    frames(2);
    EXPECT_EQ(Strings{"GC login " + alias()}, recorder.take());
}

TEST_F(GameCenterBackendTest, ProgressReportsAnswerByTypeAndCachedState)
{
    SocialGamingManager* manager = start();
    recorder.take();
    // The rows share one service and build on each other: a row's answer depends on what the
    // earlier ones left behind, so they cannot be reordered.
    struct Step {
        const char* id;
        int steps;  // -1 unlocks
        bool force;
        Strings lines;
    };
    // Of 25 steps, 5 are 20 %. The 4 steps of the third row are only 16 % but go out because they
    // are forced. An unlock is answered with two lines when it is sent and with one when it is
    // already known.
    const std::vector<Step> steps = {
        {"inc", 5, false, {"GC submitted inc"}},
        // Not above the 20 % known: answered without the service.
        {"inc", 5, false, {"GC submitted inc"}},
        {"inc", 4, true, {"GC submitted inc"}},
        {"std", -1, false, {"GC submitted std", "GC earned std"}},
        {"std", -1, false, {"GC submitted std"}},
        {"std", -1, true, {"GC submitted std", "GC earned std"}},
        {"nope", -1, false, {"GC failedToSubmit nope"}},
        {"nope", 3, true, {"GC failedToSubmit nope"}},
        // 30 of 25 steps: sent as 120 %, stored as 100 %.
        {"inc", 30, false, {"GC submitted inc", "GC earned inc"}},
        {"inc", 31, false, {"GC submitted inc"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.steps < 0) {
            manager->unlockAchievement(step.id, step.force, "GC");
        } else {
            manager->setAchievementProgress(step.id, static_cast<uint32_t>(step.steps), step.force, "GC");
        }
        frames(4);
        EXPECT_EQ(step.lines, recorder.take()) << "step " << i;
    }
    LocalGameService* service = LocalGameService::sharedInstance();
    // The service caps what it stores, so the 120 % sent for 30 steps reads as 100 here.
    EXPECT_DOUBLE_EQ(100.0, service->achievementState("inc").percentComplete);
    EXPECT_TRUE(service->achievementState("inc").completed);
    EXPECT_TRUE(service->achievementState("remote.std").completed);
    manager->requestAchievements("GC");
    frames(2);
    // The list says 30 of 25, not 31: the last row was answered without changing the known count.
    // The game's side keeps the steps as reported, unlike the service with its cap.
    EXPECT_EQ(Strings{"GC achievements std:1/1+ inc:30/25+"}, recorder.take());
}

TEST_F(GameCenterBackendTest, ReportsBeforeTheLoadAreReplayedInOrderThenTheListIsAnswered)
{
    SocialGamingManager* manager = start();
    recorder.take();
    // No frame has run since the last take, so these calls queue up and are made before the
    // achievements have been loaded.
    manager->setAchievementProgress("inc", 3, false, "GC");
    manager->unlockAchievement("std", false, "GC");
    manager->requestAchievements("GC");
    manager->setAchievementProgress("inc", 10, false, "GC");
    frames(5);
    // The list comes first and shows the state before the reports, 0 of 1 and 0 of 25, although
    // two of them were made ahead of the request. The reports then follow in the order they were
    // made.
    EXPECT_EQ((Strings{"GC achievements std:0/1- inc:0/25-", "GC submitted inc", "GC submitted std", "GC earned std",
                       "GC submitted inc"}),
              recorder.take());
    // 10 of 25 steps are 40 %. Comparing as float allows for the rounding of the percentage on its
    // way to the service.
    const double percent = LocalGameService::sharedInstance()->achievementState("inc").percentComplete;
    EXPECT_FLOAT_EQ(40.0f, static_cast<float>(percent));
}

TEST_F(GameCenterBackendTest, UnlocksAndScoresSurviveARestartAndADamagedFileIsSetAside)
{
    SocialGamingManager* manager = start();
    manager->unlockAchievement("std", false, "GC");
    manager->setAchievementProgress("inc", 10, false, "GC");
    manager->sendScore("lb", 1200, "GC");
    frames(4);
    // The manager is purged before the service it works on. Purging the service writes what is
    // pending, so the new start below reads the unlock, the steps and the score from disk.
    SocialGamingManager::purgeInstance();
    LocalGameService::purgeInstance();  // the write at exit
    recorder.take();
    manager = start();
    manager->requestAchievements("GC");
    manager->requestScores("lb", SocialGamingTypes::LEADERBOARD_GLOBAL, kAllTime, true, "GC");
    frames(4);
    EXPECT_EQ((Strings{"GC login " + alias(), "GC achievements std:1/1+ inc:10/25-",
                       "GC scores lb " + alias() + "=1200"}),
              recorder.take());

    SocialGamingManager::purgeInstance();
    LocalGameService::purgeInstance();
    // An unclosed plist. It is written after the purge, which could otherwise overwrite it, and
    // before the start that has to load it.
    std::ofstream(servicePath(LocalGameService::kAchievementsFile)) << "<plist><dict><key>x</key>";
    manager = start();
    recorder.take();
    manager->setAchievementProgress("inc", 2, false, "GC");
    manager->requestAchievements("GC");
    frames(4);
    // Loaded empty instead of never: the report goes out and the list is answered.
    EXPECT_EQ((Strings{"GC achievements std:0/1- inc:0/25-", "GC submitted inc"}), recorder.take());
    // The broken file is kept under an added suffix instead of being deleted, so its content can
    // still be looked at.
    EXPECT_TRUE(std::filesystem::exists(servicePath(LocalGameService::kAchievementsFile) + std::string(".damaged")));
}

TEST_F(GameCenterBackendTest, ScorePagesFollowContextAndIncludePlayer)
{
    SocialGamingManager* manager = start();
    manager->sendScore("lb", 300, "GC");
    manager->sendScore("lb", 200, "GC");  // not a best: kept at 300
    manager->sendScore("unknown", 5, "GC");
    frames(3);
    // The unknown board is refused without waiting for the service, so its failure overtakes the
    // two scores sent before it. Each accepted score is echoed as sent, 200 included.
    EXPECT_EQ((Strings{"GC login " + alias(), "GC failedToSubmitScore unknown 5", "GC scoreSubmitted lb 300",
                       "GC scoreSubmitted lb 200"}),
              recorder.take());
    struct Case {
        SocialGamingTypes::LeaderboardContext context;
        bool includePlayer;
        std::string line;
    };
    // The local player is the one entry there is: a page that leaves them out is empty, yet it is
    // still answered as scores and not as a failure.
    const std::vector<Case> cases = {
        {SocialGamingTypes::LEADERBOARD_GLOBAL, true, "GC scores lb " + alias() + "=300"},
        {SocialGamingTypes::LEADERBOARD_FRIENDS, false, "GC scores lb"},
        {SocialGamingTypes::LEADERBOARD_PLAYER, true, "GC scores lb " + alias() + "=300"},
        {SocialGamingTypes::LEADERBOARD_PLAYER, false, "GC scores lb"},
    };
    for (const Case& c : cases) {
        manager->requestScores("lb", c.context, SocialGamingTypes::TIMESCOPE_DAY, c.includePlayer, "GC");
        frames(4);
        EXPECT_EQ(Strings{c.line}, recorder.take()) << c.context << " " << c.includePlayer;
    }
    manager->requestScores("unknown", SocialGamingTypes::LEADERBOARD_GLOBAL, SocialGamingTypes::TIMESCOPE_DAY, true,
                           "GC");
    frames(2);
    EXPECT_EQ(Strings{"GC failedScores unknown"}, recorder.take());
}

TEST_F(GameCenterBackendTest, AThousandReportsInOneSecondAreWrittenOnce)
{
    SocialGamingManager* manager = start();
    frames(1);
    // Lets the pending write of the new identity happen before the count is taken; otherwise it
    // would be counted with the reports.
    now += 5.0;
    frames(1);  // the identity of the first sign-in
    LocalGameService* service = LocalGameService::sharedInstance();
    const int before = service->getWriteCount();
    for (int i = 1; i <= 1000; ++i) {
        // i % 25 stays between 0 and 24, so the achievement is never completed. The reports are
        // forced because many are not above the known count and would not reach the service.
        manager->setAchievementProgress("inc", static_cast<uint32_t>(i % 25), true, "GC");
        // 1000 * 0.0009 is 0.9 seconds, which keeps the whole run inside one second.
        now += 0.0009;
        frames(1);
    }
    EXPECT_EQ(before, service->getWriteCount());
    // Brings the total to 1.1 seconds, past the delay, so the collected changes are written in one
    // go.
    now += 0.2;
    frames(1);
    EXPECT_EQ(before + 1, service->getWriteCount());
    EXPECT_TRUE(std::filesystem::exists(servicePath(LocalGameService::kAchievementsFile)));
}

TEST_F(GameCenterBackendTest, PhotosAnswerTheirSizeAndOtherImagesNothing)
{
    // The dispatcher is static and about to be pointed at this test's own receiver, so the
    // game-side manager that SetUp or an earlier test may have left must not be using it.
    SocialGamingManager::purgeInstance();
    AnswerLog log;
    // The handler is given the address of a local object, so it has to be unregistered before the
    // test returns.
    const int receiver = qvinternal::NativeMessageHandler::registerMessageReceiver(&log);
    using Dispatcher = qvplatform::SocialGamingManager;
    Dispatcher::configure(receiver);
    ASSERT_TRUE(Dispatcher::createModule("P", qvplatform::SocialGamingBackendGameCenter::kClassName, {}));
    Dispatcher::initModule("P");
    frames(3);
    const std::string id = LocalGameService::sharedInstance()->localPlayer().playerID;
    ASSERT_FALSE(log.lines.empty());
    // Drops the sign-in's answers; from here on the log holds image answers alone.
    log.lines.clear();

    // A photo of 5 x 3 pixels beside the identity.
    std::filesystem::create_directories(LocalGameService::folderPath());
    // 5 * 3 pixels of 4 bytes make 60 bytes, the length expected in the answer below.
    std::vector<unsigned char> pixels(5 * 3 * 4, 200);
    auto* image = new kite::KTImage();
    ASSERT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), kite::KTImage::kFmtRawData,
                                         5, 3, 8));
    ASSERT_TRUE(image->saveToFile(servicePath(LocalGameService::kPhotoFile).c_str(), false));
    image->release();
    Dispatcher::requestImage("P", id, SocialGamingTypes::PLAYER_IMAGE, "GC");
    Dispatcher::requestImage("P", id, SocialGamingTypes::QUEST_ICON, "");
    Dispatcher::requestImage("P", id, SocialGamingTypes::QUEST_BANNER, "");
    Dispatcher::requestImage("P", "stranger", SocialGamingTypes::PLAYER_IMAGE, "");
    frames(3);
    // Each request is answered, the ones without a picture by a size of -1 x -1 and no bytes.
    // Those three come ahead of the photo although it was asked for first. The number after the
    // identifier is the image type.
    EXPECT_EQ((Strings{"4 " + id + " 1 -1 -1", "4 " + id + " 2 -1 -1", "4 stranger 0 -1 -1",
                       "4 " + id + " 0 5 3 [60]"}),
              log.lines);

    // Without a photo file a generated picture stands in.
    std::filesystem::remove(servicePath(LocalGameService::kPhotoFile));
    log.lines.clear();
    Dispatcher::requestImage("P", id, SocialGamingTypes::PLAYER_IMAGE, "GC");
    frames(3);
    // 64 * 64 * 4 = 16384 bytes.
    EXPECT_EQ(Strings{"4 " + id + " 0 64 64 [16384]"}, log.lines);

    // Nothing answers once the module is gone.
    Dispatcher::setAchievementProgress("P", "inc", 1, false);
    Dispatcher::requestImage("P", id, SocialGamingTypes::PLAYER_IMAGE, "GC");
    Dispatcher::disposeModule("P");
    log.lines.clear();
    // With a live module this would be answered by a failed sign-in; the empty log shows that the
    // module's handler is gone too.
    LocalGameService::sharedInstance()->setEnabled(false);
    frames(4);
    EXPECT_EQ(Strings{}, log.lines);
    qvinternal::NativeMessageHandler::unregisterMessageReceiver(receiver);
}

TEST_F(GameCenterBackendTest, TheListScreensShowProgressAndScoresAndAnswerWhenClosed)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->setOpenGLView(glView_);
    SocialGamingManager* manager = start();
    manager->setAchievementProgress("inc", 5, false, "GC");
    manager->sendScore("lb", 640, "GC");
    frames(4);
    recorder.take();

    manager->showAchievements("GC");
    frames(1);
    kite::KTArray* overlays = director->getOverlayNode()->getChildren();
    // The newest overlay is the last child. The cast gives null for any other node, which the
    // assertion then catches.
    auto* screen = dynamic_cast<qvplatform::GameServiceScreen*>(overlays->lastObject());
    ASSERT_NE(nullptr, screen);
    // A row is name and value joined by a bar. Without a title an achievement shows its store id,
    // hence "remote.std"; 5 of 25 steps are 20 %.
    EXPECT_EQ((Strings{"remote.std|0%", "inc|20%"}), screen->getShownRows());
    // The player taps Done.
    kite::KTLabelTTF* done = screen->getDoneButton();
    // A node's position is in its parent's space, so the parent has to convert it.
    const kite::KTPoint point = done->getParent()->convertToWorldSpace(done->getPosition());
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = 4;
        // SDL gives finger positions as fractions of the window with y growing downwards, while
        // the engine's y grows upwards. Hence the division by the design size and the flipped y.
        event.tfinger.x = point.x / kite::testing::kTestDesignWidth;
        event.tfinger.y = (kite::testing::kTestDesignHeight - point.y) / kite::testing::kTestDesignHeight;
        view_->handleEvent(event);
    }
    // The screen is taken down during the touch itself; the game's answer is queued and needs the
    // frame that follows.
    EXPECT_EQ(0u, director->getOverlayNode()->getChildrenCount());
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());

    manager->showLeaderboard("lb", SocialGamingTypes::LEADERBOARD_FRIENDS, kAllTime, "GC");
    frames(1);
    screen = dynamic_cast<qvplatform::GameServiceScreen*>(director->getOverlayNode()->getChildren()->lastObject());
    ASSERT_NE(nullptr, screen);
    ASSERT_EQ(1u, screen->getShownRows().size());
    // Position 0 makes this a check of the row's beginning: rank, name and score. What follows the
    // spaces is left open.
    EXPECT_EQ(0u, screen->getShownRows()[0].find("1. " + alias() + "|640   "));
    screen->finishScreen();
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());
}

}  // namespace
}  // namespace qvutil

namespace qvutil {
namespace {

// Sends the press and the release, so that no key is left held for the next call.
void pressKey(kite::KTSDLView* view, SDL_Keycode key)
{
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        view->handleEvent(event);
    }
}

TEST_F(GameCenterBackendTest, TheListScreensAnswerTheKeyboardAndThePad)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->setOpenGLView(glView_);
    SocialGamingManager* manager = start();
    manager->setAchievementProgress("inc", 5, false, "GC");
    manager->sendScore("lb", 640, "GC");
    frames(4);
    recorder.take();

    // Gives null when there is no overlay, when it is empty or when the top node is something
    // else, so the same call checks both that a screen opened and that it closed.
    const auto shown = [director]() {
        kite::KTNode* overlay = director->getOverlayNode();
        return overlay != nullptr && overlay->getChildrenCount() > 0
                   ? dynamic_cast<qvplatform::GameServiceScreen*>(overlay->getChildren()->lastObject())
                   : nullptr;
    };
    // Escape is Done; the labels come from the string tables.
    manager->showAchievements("GC");
    frames(1);
    qvplatform::GameServiceScreen* screen = shown();
    ASSERT_NE(nullptr, screen);
    EXPECT_STREQ(Language::getString("T_GAMESERVICE_DONE").c_str(), screen->getDoneButton()->getString());
    EXPECT_EQ(screen->getDoneButton(), screen->getFocusedButton()) << "Done has the focus first";
    pressKey(view_, SDLK_ESCAPE);
    EXPECT_EQ(nullptr, shown());
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());

    // Return presses the focused button, the arrows move the focus; the pad does the same.
    manager->showLeaderboard("lb", SocialGamingTypes::LEADERBOARD_FRIENDS, kAllTime, "GC");
    frames(1);
    screen = shown();
    ASSERT_NE(nullptr, screen);
    // With a single page there is no other visible button to move to, so the focus stays on Done.
    pressKey(view_, SDLK_LEFT);
    EXPECT_EQ(screen->getDoneButton(), screen->getFocusedButton()) << "the page buttons of one page are hidden";
    // A presses the focused button, which is still Done, so the screen closes.
    screen->onGamepadButtonPressed("", nullptr, InputTypes::KEY_BUTTON_A);
    EXPECT_EQ(nullptr, shown());
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());

    // An empty board id opens a screen as well, and B closes it whichever button has the focus.
    manager->showLeaderboard("", SocialGamingTypes::LEADERBOARD_FRIENDS, kAllTime, "GC");
    frames(1);
    screen = shown();
    ASSERT_NE(nullptr, screen);
    screen->onGamepadButtonPressed("", nullptr, InputTypes::KEY_BUTTON_B);
    EXPECT_EQ(nullptr, shown());
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());
}

TEST_F(GameCenterBackendTest, TheLocalResetClearsThePlayersAchievements)
{
    start()->setAchievementProgress("inc", 5, false, "GC");
    frames(4);
    LocalGameService* service = LocalGameService::sharedInstance();
    // Makes sure there is progress to clear; without it the zero checks below would pass on an
    // untouched service.
    ASSERT_GT(service->achievementState("inc").percentComplete, 0.0);
    // Success is reported as an empty error, so the start value must not be empty, or a callback
    // that never ran would look like success.
    std::string answer = "unanswered";
    service->resetAchievements([&answer](const LocalGameService::Error& error) { answer = error; });
    frames(1);
    EXPECT_EQ("", answer);
    EXPECT_EQ(0.0, service->achievementState("inc").percentComplete);
    EXPECT_FALSE(service->achievementState("inc").completed);
}

TEST_F(GameCenterBackendTest, TheScreensNameAchievementsAndBoardsByTheBundlesTitlesInThePlayersLanguage)
{
    struct Case {
        const char* language;
        const char* title;
        const char* description;
        const char* board;
    };
    LocalGameService* service = LocalGameService::sharedInstance();
    for (const Case& c : {Case{"en", "Frenzy", "Destroy ten enemies with one unit.", "Experience"},
                          Case{"de", "Raserei", "Vernichte zehn Feinde mit einer Einheit.", "Erfahrung"}}) {
        SCOPED_TRACE(c.language);
        // The English table is looked up just to find the folder that holds the tables; the parser
        // is then pointed at that folder for each language.
        const std::string table = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename("l10n/en.strings");
        LanguageParserOSXStrings parser;
        Language::setup(&parser, std::filesystem::path(table).parent_path().string(),
                        Locale::parse(c.language, Locale::ENGLISH));
        const LocalGameService::Title frenzy = service->achievementTitle("grp.com.qv.ashvalefree.frenzy");
        EXPECT_EQ(c.title, frenzy.title);
        EXPECT_EQ(c.description, frenzy.description);
        EXPECT_EQ(c.board, service->leaderboardTitle("grp.com.qv.ashvalefree.lb.xp").title);
    }
    // Language is shared by the whole process. A folder that does not exist leaves no strings
    // loaded, so later tests do not see the German ones.
    LanguageParserOSXStrings parser;
    Language::setup(&parser, "/nonexistent", Locale::ENGLISH);
    // What the file does not name keeps its identifier.
    EXPECT_EQ("inc", service->achievementTitle("inc").title);
    EXPECT_EQ("", service->achievementTitle("inc").description);
}

// A row's name ends before its value, however long: a Russian achievement's name and
// description ran under its percentage.
TEST_F(GameCenterBackendTest, ARowsNameEndsBeforeItsValue)
{
    kite::KTDirector::sharedDirector()->setOpenGLView(glView_);
    // One name that fits easily, one of 120 wide letters that cannot fit, and one in Cyrillic,
    // where a character takes two bytes and a cut by bytes could split it.
    const std::vector<qvplatform::GameServiceScreen::Row> rows = {
        {"Short", "0%"},
        {std::string(120, 'W'), "100%"},
        {"Операция «Распутин»: Пройдите советскую кампанию «Операция „Распутин“».", "0%"}};
    qvplatform::GameServiceScreen* screen = qvplatform::GameServiceScreen::create("List", rows, nullptr);
    ASSERT_NE(nullptr, screen);
    // Holds the screen for the length of the test, since it is not added to any parent that would
    // keep it; the release at the end matches it.
    screen->retain();
    // The rows' labels, by height on the screen: the name starts at the left, the value ends right.
    std::map<int, std::pair<kite::KTRect, kite::KTRect>> byRow;
    // A std::function because a lambda has no name to call itself by, and the labels may sit at
    // any depth.
    std::function<void(kite::KTNode*)> collect = [&](kite::KTNode* node) {
        for (unsigned i = 0; i < node->getChildrenCount(); ++i) {
            auto* child = static_cast<kite::KTNode*>(node->getChildren()->objectAtIndex(i));
            auto* label = dynamic_cast<kite::KTLabelTTF*>(child);
            // Row labels are told from the title and the buttons by their anchor: centred
            // vertically and fixed at the left or the right edge.
            if (label != nullptr && label->getAnchorPoint().y == 0.5f &&
                (label->getAnchorPoint().x == 0.0f || label->getAnchorPoint().x == 1.0f)) {
                // A name and its value share the same height, so the whole-number y brings both
                // into one entry.
                auto& row = byRow[int(label->getPositionY())];
                (label->getAnchorPoint().x == 0.0f ? row.first : row.second) = label->boundingBox();
            }
            collect(child);
        }
    };
    collect(screen);
    // A label taken by mistake or missed entirely would change the number of heights.
    ASSERT_EQ(rows.size(), byRow.size());
    for (const auto& [y, row] : byRow) {
        SCOPED_TRACE(y);
        EXPECT_LT(row.first.getMaxX(), row.second.getMinX());
        // A name squeezed to no width would pass the check above, so some of it must remain
        // visible.
        EXPECT_GT(row.first.size.width, 0.0f);
    }
    screen->release();
}

TEST_F(GameCenterBackendTest, TheQuestListShowsEveryQuestAndClosesByEscape)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->setOpenGLView(glView_);
    SocialGamingManager* manager = start();
    frames(4);
    recorder.take();
    manager->showQuests("GC");
    frames(1);
    kite::KTNode* overlay = director->getOverlayNode();
    ASSERT_NE(nullptr, overlay);
    auto* screen = dynamic_cast<qvplatform::GameServiceScreen*>(overlay->getChildren()->lastObject());
    ASSERT_NE(nullptr, screen);
    const std::vector<qvplatform::LocalQuest> quests = LocalGameService::sharedInstance()->quests();
    // A screen shows one page at a time, so with more quests than fit the first page is what is
    // compared.
    const size_t shown = std::min<size_t>(quests.size(), qvplatform::GameServiceScreen::kRowsPerPage);
    ASSERT_EQ(shown, screen->getShownRows().size());
    // With no quests there is no row to look at; the list then still has to open and close.
    if (shown > 0) {
        EXPECT_EQ(0u, screen->getShownRows()[0].find(quests[0].name)) << "each row names its quest";
    }
    pressKey(view_, SDLK_ESCAPE);
    EXPECT_EQ(0u, overlay->getChildrenCount());
    frames(1);
    EXPECT_EQ(Strings{"GC guiFinished"}, recorder.take());
}

}  // namespace
}  // namespace qvutil
