/*
 * Drives the App Store billing path from a manager request down to the store's journal and back to
 * a recording delegate. A request is queued on the platform's main queue, the store backend
 * answers there, and Framework::processFrameworkUpdates() carries the answer to the delegate;
 * frames() pumps both queues in that order. The manager, the store and its journal file outlive a
 * single test, so the fixture purges them around each one. Backend data has to be set before
 * init(), which creates the backends. Most tests then compare the complete log, so a missing,
 * repeated or reordered callback fails them.
 */
#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "engine/platform/KTEGLView.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/testing/SceneApplication.h"
#include "framework/platform/AppController.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/billing/BillingManager.h"
#include "framework/services/billing/platform/BillingBackendAppStore.h"
#include "framework/services/billing/platform/BillingManager.h"
#include "framework/services/billing/platform/LocalStore.h"
#include "framework/services/billing/platform/ProductRequest.h"
#include "framework/services/billing/platform/StorePurchaseSheet.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qvplatform::LocalStore;
using qvutil::BillingError;
using qvutil::BillingManager;
using qvutil::Framework;
using Strings = std::vector<std::string>;

const std::string kPack1 = "com.qv.ashvalefree.gold_pack_01";
const std::string kPack3 = "com.qv.ashvalefree.gold_pack_03";

// Turns callbacks into short text entries so that a test can compare a whole sequence at once. The
// module identifier is left out, since the tests here talk to one module, and an error is written
// as its number: "failure com.qv.ashvalefree.gold_pack_01 2".
class Heard : public qvutil::BillingDelegate {
public:
    void onInAppPurchaseAvailable(const std::string&, bool available) override
    {
        log.push_back(std::string("available ") + (available ? "1" : "0"));
    }
    void onPurchaseSuccess(const std::string&, const std::string& item) override { log.push_back("success " + item); }
    void onPurchaseRestored(const std::string&, const std::string& item) override
    {
        log.push_back("restored " + item);
    }
    void onRestoreTransactionsFinished(const std::string&) override { log.push_back("restore finished"); }
    void onPurchaseFailure(const std::string&, const std::string& item, BillingError error) override
    {
        log.push_back("failure " + item + " " + std::to_string(error));
    }
    void onReceivedProductInformation(const std::string&) override { log.push_back("information"); }
    Strings log;
};

// Holds no game code: the restart test needs the controller's launch step, not a scene, so that
// nothing else reacts to the recovered purchase.
class QuietApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationWillTerminate() override {}
};

kite::KTApplication* createQuietApplication(int*, int*)
{
    return new QuietApplication();
}

// Builds the same path the store uses, so a test can plant a journal for the store to read or
// delete one left behind.
std::string journalPath()
{
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + LocalStore::kJournalFile;
}

class BillingBackendAppStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    void SetUp() override
    {
        // The final 0 keeps a video driver already chosen in the environment; the offscreen one is
        // just the default for machines without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The file goes before the store object, so the next sharedStore() starts without
        // purchases left over from an interrupted run.
        std::remove(journalPath().c_str());
        LocalStore::purgeSharedStore();
    }
    void TearDown() override
    {
        // Purging the manager leaves the disposal of its backend on the main queue. The two frames
        // run it while the store still exists; dropping the store first would pull it from under
        // that queued work.
        BillingManager::purgeInstance();
        frames(2);
        LocalStore::purgeSharedStore();
        std::remove(journalPath().c_str());
    }

    // The shipped module with the store answering `answer` ("" shows the purchase sheet); purchases
    // are allowed once the manager has heard so.
    BillingManager* startShop(const std::string& answer)
    {
        BillingManager::purgeInstance();
        BillingManager* manager = BillingManager::sharedInstance();
        // The scripted answer is read from the module's backend data, so a test that wants another
        // answer needs a new manager, not another call on the old one.
        manager->setBackendData("MyBilling", "appstore.scripted.answer", answer, Framework::PLATFORM_ALL);
        manager->addDelegate(&heard, "");
        manager->init();
        manager->requestInAppPurchaseAvailable("MyBilling");
        // These frames also deliver the availability answer, so "available 1" is already in the
        // log on return. Tests that compare what a later request causes clear the log first.
        frames(2);
        return manager;
    }

    // One frame: the platform's main queue, then the answers on the game's side.
    static void frames(int count)
    {
        // With the main queue first, an answer the store gives in this pass can reach the delegate
        // in the same frame. Anything the manager queues in response, such as a consume, waits for
        // the next frame.
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    Heard heard;
};

TEST_F(BillingBackendAppStoreTest, StoreErrorCodesMapToBillingErrors)
{
    // Each pair is the store's code, then the expected BillingError. Codes 1 to 5 have a mapping
    // of their own; 0, 6 and -1 lie outside and end at 7, the value code 3 also gets.
    const std::vector<std::pair<int, int>> cases = {{1, 4}, {2, 0}, {3, 7}, {4, 2}, {5, 3}, {0, 7}, {6, 7}, {-1, 7}};
    for (const auto& [code, error] : cases) {
        EXPECT_EQ(error, qvplatform::BillingBackendAppStore::mapErrorCodes(code)) << code;
    }
}

TEST_F(BillingBackendAppStoreTest, BadStoreFilesAreRefusedAndAStoreStartsWithoutThem)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
    const std::string entry = "<key>identifier</key><string>1</string><key>product</key><string>p</string>";
    // Each journal is well-formed XML that breaks one expectation: no keys at all, a "next" that
    // is not a number, a transaction with state 2, and a transaction that is a string instead of a
    // dictionary.
    const std::vector<std::string> journals = {
        head + "</dict></plist>",
        head + "<key>next</key><string>x</string><key>transactions</key><array/></dict></plist>",
        head + "<key>next</key><string>2</string><key>transactions</key><array><dict>" + entry +
            "<key>state</key><string>2</string><key>quantity</key><string>1</string><key>finished</key>"
            "<string>false</string></dict></array></dict></plist>",
        head + "<key>next</key><string>2</string><key>transactions</key><array><string>1</string></array></dict>"
               "</plist>",
    };
    for (const std::string& journal : journals) {
        FILE* file = std::fopen(journalPath().c_str(), "wb");
        ASSERT_NE(nullptr, file);
        // The bytes may sit in the stdio buffer until fclose(), so the file has to be closed
        // before the store is asked to load it.
        std::fwrite(journal.data(), 1, journal.size(), file);
        std::fclose(file);
        // Drops the store held in memory; the next sharedStore() builds a new one, which has to
        // face the journal just written.
        LocalStore::purgeSharedStore();
        EXPECT_TRUE(LocalStore::sharedStore()->getJournal().empty()) << journal;
    }
    // The first catalogue has no product list. The second has a product with every field filled
    // in, where the price "1.2.3" with its two points is the reason for refusal.
    const std::vector<std::string> catalogues = {
        head + "</dict></plist>",
        head + "<key>products</key><array><dict><key>identifier</key><string>a</string><key>title</key>"
               "<string>A</string><key>price</key><string>1.2.3</string><key>currency</key><string>USD</string>"
               "<key>consumable</key><string>true</string></dict></array></dict></plist>",
    };
    for (const std::string& catalogue : catalogues) {
        kite::KTDictionary* data =
            kite::KTDictionary::createWithData(catalogue.data(), static_cast<unsigned int>(catalogue.size()));
        // Proves that the text parsed as a property list, so a false from readCatalogue() below
        // speaks about the content and not about broken XML.
        ASSERT_NE(nullptr, data);
        EXPECT_FALSE(LocalStore::sharedStore()->readCatalogue(data)) << catalogue;
    }
}

TEST_F(BillingBackendAppStoreTest, PricesAreFormattedForTheLocale)
{
    struct Case {
        const char* price;
        const char* currency;
        const char* locale;
        const char* expected;
    };
    // The locale decides the decimal sign and the side of the currency, and two decimals are
    // filled in: "19.9" becomes 19.90 and "3" becomes 3,00. The pound literal is split because a
    // hex escape takes in every hex digit that follows, so "\xa319" would swallow the 1 and the 9.
    const std::vector<Case> cases = {{"4.99", "USD", "en_US", "$4.99"},
                                     {"4.99", "EUR", "de_DE", "4,99 \xe2\x82\xac"},
                                     {"19.9", "GBP", "en_GB", "\xc2\xa3" "19.90"},
                                     {"3", "CHF", "fr_CH", "3,00 CHF"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, qvplatform::ProductRequest::formatPrice(c.price, c.currency, qvutil::Locale(c.locale)))
            << c.locale;
    }
}

TEST_F(BillingBackendAppStoreTest, ItemInformationArrivesPerProductThenComplete)
{
    const char* language = getenv("LANGUAGE");
    // Copied before setenv(), which may invalidate the pointer from getenv(). The pointer itself
    // is later compared with null and not read.
    const std::string previous = language != nullptr ? language : "";
    setenv("LANGUAGE", "en_US", 1);
    // The catalogue names its products by string-table keys: the player reads them in the table's
    // language.
    const std::string table = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename("l10n/en.strings");
    qvutil::LanguageParserOSXStrings parser;
    // setup() takes the folder of the tables, not one file, hence the parent path of
    // l10n/en.strings.
    qvutil::Language::setup(&parser, std::filesystem::path(table).parent_path().string(), qvutil::Locale::ENGLISH);
    BillingManager* manager = startShop("approve");
    heard.log.clear();
    manager->requestItemInformation("MyBilling");
    frames(2);
    // The delegate gets one call for the whole catalogue; the products themselves are then read
    // from the manager.
    EXPECT_EQ((Strings{"information"}), heard.log);
    const auto items = manager->getAvailableItems("MyBilling");
    ASSERT_EQ(1u, items.count(kPack3));
    EXPECT_EQ("Chest of Gold", items.at(kPack3).title);
    EXPECT_EQ("$4.99", items.at(kPack3).price);
    qvutil::Language::setup(&parser, "/nonexistent", qvutil::Locale::ENGLISH);
    // The environment belongs to the whole test process. An unset variable is unset again instead
    // of being left empty, since the two are different to a reader.
    if (language != nullptr) {
        setenv("LANGUAGE", previous.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
}

TEST_F(BillingBackendAppStoreTest, PurchasesAnswerAndAreFinishedByTheManagersConsume)
{
    struct Case {
        const char* answer;
        std::string item;
        std::string expected;
    };
    // "fail:4" shows the whole path of an error: the store fails with code 4, mapErrorCodes(4)
    // gives 2, and the delegate hears "failure ... 2". A cancelled purchase arrives as error 0,
    // and an item absent from the catalogue as 3.
    const std::vector<Case> cases = {
        {"approve", kPack3, "success " + kPack3},
        {"cancel", kPack3, "failure " + kPack3 + " 0"},
        {"fail:4", kPack1, "failure " + kPack1 + " 2"},
        // Bought by the game but sold by no store.
        {"approve", "com.qv.ashvalefree.remove_ads", "failure com.qv.ashvalefree.remove_ads 3"},
    };
    for (const Case& c : cases) {
        BillingManager* manager = startShop(c.answer);
        heard.log.clear();
        manager->requestPurchase(c.item, "MyBilling");
        // One pass of the main queue makes the purchase, the update after it tells the delegate,
        // and the manager's consume needs a further pass to reach the store.
        frames(3);
        EXPECT_EQ((Strings{c.expected}), heard.log) << c.answer;
        // Nothing stays open: the consume finished the purchase.
        EXPECT_TRUE(LocalStore::sharedStore()->getJournal().empty()) << c.answer;
    }
}

TEST_F(BillingBackendAppStoreTest, APurchaseBeforeTheCatalogueArrivedFails)
{
    // startShop() is no use here: its frames would let the catalogue arrive. The purchase also
    // goes straight to the platform side, because the manager itself refuses one, with error 2,
    // until availability is known.
    BillingManager::purgeInstance();
    BillingManager* manager = BillingManager::sharedInstance();
    manager->setBackendData("MyBilling", "appstore.scripted.answer", "approve", Framework::PLATFORM_ALL);
    manager->addDelegate(&heard, "");
    manager->init();
    // The store's answer and the purchase meet in one run of the main queue, before the catalogue.
    qvplatform::BillingManager::requestPurchase("MyBilling", kPack3);
    frames(2);
    // Error 3 is the same answer an unsold item gets: without a catalogue the store knows no
    // product.
    EXPECT_EQ((Strings{"failure " + kPack3 + " 3"}), heard.log);
}

TEST_F(BillingBackendAppStoreTest, TwoPurchasesOfOnePackAreBothFinished)
{
    BillingManager* manager = startShop("approve");
    heard.log.clear();
    manager->requestPurchase(kPack3, "MyBilling");
    manager->requestPurchase(kPack3, "MyBilling");
    // Both purchases are made before either success reaches the manager.
    qvplatform::MainQueue::run();
    // Running the main queue alone keeps both successes undelivered, so two open entries for the
    // same product stand in the journal together.
    EXPECT_EQ(2u, LocalStore::sharedStore()->getJournal().size());
    frames(3);
    EXPECT_EQ((Strings{"success " + kPack3, "success " + kPack3}), heard.log);
    // A consume names the product, not the transaction. Two successes lead to two consumes, and
    // between them they have to close both entries; closing the same one twice would leave the
    // journal with one.
    EXPECT_TRUE(LocalStore::sharedStore()->getJournal().empty());
}

TEST_F(BillingBackendAppStoreTest, ARestoreReportsManagedPurchasesAgain)
{
    const std::string catalogue =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>products</key><array>"
        "<dict><key>identifier</key><string>crown</string><key>title</key><string>Crown</string><key>price</key>"
        "<string>1</string><key>currency</key><string>USD</string><key>consumable</key><string>false</string></dict>"
        "</array></dict></plist>";
    // The catalogue is loaded into the shared store before the manager starts, and that store is
    // not purged in between, so the backend finds "crown" on sale.
    ASSERT_TRUE(LocalStore::sharedStore()->readCatalogue(
        kite::KTDictionary::createWithData(catalogue.data(), static_cast<unsigned int>(catalogue.size()))));
    BillingManager::purgeInstance();
    BillingManager* manager = BillingManager::sharedInstance();
    // The product is declared twice, once for each side: this entry makes it a managed item for
    // the manager, while consumable "false" in the catalogue tells the store to keep it.
    manager->setBackendData("MyBilling", "billingmanager.managed.item.0", "crown", Framework::PLATFORM_ALL);
    manager->setBackendData("MyBilling", "appstore.scripted.answer", "approve", Framework::PLATFORM_ALL);
    manager->addDelegate(&heard, "");
    manager->init();
    manager->requestInAppPurchaseAvailable("MyBilling");
    frames(2);
    manager->requestPurchase("crown", "MyBilling");
    frames(3);
    manager->requestRestoreTransactions("MyBilling");
    frames(3);
    // The log was not cleared, so it starts with the availability answer. The restored purchase is
    // reported through its own callback, not as a second success.
    EXPECT_EQ((Strings{"available 1", "success crown", "restored crown"}), heard.log);
    // The purchase stays for later restores; the restored copy was finished by the consume.
    ASSERT_EQ(1u, LocalStore::sharedStore()->getJournal().size());
    EXPECT_EQ(1, LocalStore::sharedStore()->getJournal()[0].state);
    // A finished managed purchase keeps its journal entry, unlike the gold packs above, whose
    // entries are gone once consumed.
    EXPECT_TRUE(LocalStore::sharedStore()->getJournal()[0].finished);
}

TEST_F(BillingBackendAppStoreTest, ThePurchaseSheetIsAnsweredByAClick)
{
    // The sheet needs a window and a director, so a full launch comes before the shop is started.
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching(qvtest::createSceneApplication, nullptr));
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    for (bool buy : {true, false}) {
        BillingManager* manager = startShop("");
        heard.log.clear();
        manager->requestPurchase(kPack3, "MyBilling");
        frames(1);
        ASSERT_NE(nullptr, director->getOverlayNode());
        auto* sheet =
            dynamic_cast<qvplatform::StorePurchaseSheet*>(director->getOverlayNode()->getChildren()->lastObject());
        ASSERT_NE(nullptr, sheet);
        kite::KTLabelTTF* button = buy ? sheet->getBuyButton() : sheet->getCancelButton();
        // A node's position is relative to its parent, so it is the parent that has to convert it
        // to world space.
        const kite::KTPoint point = button->getParent()->convertToWorldSpace(button->getPosition());
        const kite::KTSize& window = director->getWinSize();
        // Finger down and finger up carry the same finger id and position, which makes them one
        // tap on the button.
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.fingerId = 7;
            event.tfinger.x = point.x / window.width;
            // SDL gives touch positions as fractions measured from the top, while the engine
            // measures y from the bottom. At a height of 600, a button at y 150 is touched at (600
            // - 150) / 600 = 0.75.
            event.tfinger.y = (window.height - point.y) / window.height;
            controller.window()->handleEvent(event);
        }
        // The sheet has to leave the overlay while the finger-up event is handled, before another
        // frame runs; the purchase result follows in the frames after.
        EXPECT_EQ(0u, director->getOverlayNode()->getChildrenCount());
        frames(3);
        const Strings expected = {buy ? "success " + kPack3 : "failure " + kPack3 + " 0"};
        EXPECT_EQ(expected, heard.log) << buy;
        EXPECT_TRUE(LocalStore::sharedStore()->getJournal().empty());
    }
}

TEST_F(BillingBackendAppStoreTest, AnUnconsumedPurchaseComesBackOnceAfterARestart)
{
    BillingManager* manager = startShop("approve");
    heard.log.clear();
    manager->requestPurchase(kPack3, "MyBilling");
    // The store records the purchase; the game quits before hearing of it.
    qvplatform::MainQueue::run();
    // This stands in for quitting: the manager and then the store in memory go away, but the
    // journal file is kept, and it is the one thing that carries the purchase into the next start.
    BillingManager::purgeInstance();
    frames(2);
    LocalStore::purgeSharedStore();
    EXPECT_TRUE(heard.log.empty());

    // The first run has to recover the purchase; the second repeats the same start to prove that
    // it is not delivered again.
    for (int run = 0; run < 2; ++run) {
        // A new start: the controller catches the open purchase before the store backend exists.
        AppController controller;
        ASSERT_TRUE(controller.didFinishLaunching(createQuietApplication, nullptr));
        // The controller caches the pack under com.qv.ashvale, while the delegate later hears the
        // com.qv.ashvalefree identifier, so the two lists cannot be compared with each other
        // directly.
        const Strings cached = run == 0 ? Strings{"com.qv.ashvale.gold_pack_03"} : Strings{};
        EXPECT_EQ(cached, controller.getCachedPayments());
        // The launch has already closed the purchase in the journal, so from here on the
        // controller's cache has to bring it to the manager.
        EXPECT_TRUE(LocalStore::sharedStore()->getJournal().empty());
        heard.log.clear();
        startShop("approve");
        frames(2);
        // The cached purchase is reported ahead of the availability answer, so a game has to
        // accept a success before it has heard that purchases are allowed.
        const Strings expected = run == 0 ? Strings{"success " + kPack3, "available 1"} : Strings{"available 1"};
        EXPECT_EQ(expected, heard.log) << run;
        EXPECT_TRUE(controller.getCachedPayments().empty());
        BillingManager::purgeInstance();
        frames(2);
        LocalStore::purgeSharedStore();
    }
}

}  // namespace
