/*
 * Checks how BillingManager creates its modules, gates requests and routes results, using fake
 * backends in place of a store. Requests to a bridged backend are queued on the platform's main
 * queue, and its answers, fired from worker threads, wait for Framework::processFrameworkUpdates()
 * before the delegates hear them. A portable connector covers the other route, where requests run
 * at once on the caller's thread. Delegates and fakes write to one shared log, so a test can check
 * the order across both sides. Modules and their data have to be in place before init(), and a
 * purged manager still needs frames to finish its disposal.
 */
#include "framework/services/billing/BillingManager.h"

#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/billing/BillingBackend.h"
#include "framework/services/billing/BillingConnectorCpp.h"
#include "framework/services/billing/BillingConnectorObjC.h"
#include "framework/services/billing/platform/BillingManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvutil {
namespace {

using Platform = qvplatform::BillingManager;
using Strings = std::vector<std::string>;

// Shared by the delegate and the fake backends, which makes "delegate first, consume second"
// visible as plain order. It has no lock: the worker threads fire results but do not write here.
Strings g_log;

// One frame as the frame driver runs it: the per-frame queue, then the platform's main queue.
void runFrame()
{
    // An answer produced while the main queue runs comes too late for this frame's delivery and is
    // heard in the next one. That is why a full round trip takes two calls.
    Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
}

// As the platform's store services do: the answer comes from a thread of their own.
void onWorker(std::function<void()> work)
{
    std::thread worker(std::move(work));
    // Joining at once keeps the tests repeatable: the answer comes from a foreign thread, yet it
    // is already queued when this function returns.
    worker.join();
}

class Recorder : public BillingDelegate {
public:
    void onInAppPurchaseAvailable(const std::string& moduleIdentifier, bool available) override
    {
        g_log.push_back("available " + moduleIdentifier + " " + (available ? "1" : "0"));
        // The hook is optional, and calling an empty std::function throws, so it is tested first.
        // It runs after the entry is logged, which keeps the log in the order of the callbacks.
        if (onAvailable) {
            onAvailable();
        }
    }
    void onPurchaseSuccess(const std::string& moduleIdentifier, const std::string& itemIdentifier) override
    {
        g_log.push_back("success " + moduleIdentifier + " " + itemIdentifier);
    }
    void onPurchaseRestored(const std::string& moduleIdentifier, const std::string& itemIdentifier) override
    {
        g_log.push_back("restored " + moduleIdentifier + " " + itemIdentifier);
    }
    void onRestoreTransactionsFinished(const std::string& moduleIdentifier) override
    {
        g_log.push_back("restore finished " + moduleIdentifier);
    }
    void onPurchaseFailure(const std::string& moduleIdentifier, const std::string& itemIdentifier,
                           BillingError error) override
    {
        g_log.push_back("failure " + moduleIdentifier + " " + itemIdentifier + " " + std::to_string(error));
    }
    void onReceivedProductInformation(const std::string& moduleIdentifier) override
    {
        g_log.push_back("information " + moduleIdentifier);
    }
    // Lets a test act from inside a delegate call, for example to fire another result while the
    // frame queue is being worked through.
    std::function<void()> onAvailable;
};

// A platform backend that answers every request from a worker thread.
class TestStoreBackend : public qvinternal::BillingBackend {
public:
    ~TestStoreBackend() override { g_log.push_back("destroyed " + module); }
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override
    {
        // A refusal comes before the module name is stored and before "made" is logged, so a
        // refused backend leaves no entry under its module's name.
        if (backendData.count("teststore.refuse") != 0) {
            return false;
        }
        module = moduleIdentifier;
        // The backend sees its keys without the module prefix: "A.teststore.key" set on the
        // manager arrives here as "teststore.key". A module without the key logs "-".
        auto key = backendData.find("teststore.key");
        g_log.push_back("made " + module + " " + (key != backendData.end() ? key->second : "-"));
        return true;
    }
    void setup() override { g_log.push_back("setup " + module); }
    void dispose() override { g_log.push_back("dispose " + module); }
    void requestInAppPurchaseAvailable() override
    {
        g_log.push_back("asked " + module);
        onWorker([m = module]() { Platform::fireOnInAppPurchaseSupported(m, true); });
    }
    void requestItemInformation() override
    {
        onWorker([m = module]() {
            // Covers two edge cases in one answer: a null price for a listed item, and a product
            // the module does not list. The completion comes last, so the items are in place when
            // the delegates hear of it.
            Platform::fireCreateNativeItemInformation(m, "gold", "Gold", nullptr);
            Platform::fireCreateNativeItemInformation(m, "unlisted", "Other", "2");
            Platform::fireOnReceivedItemInformation(m);
        });
    }
    void requestRestoreTransactions() override { g_log.push_back("restore " + module); }
    void requestPurchase(const std::string& itemIdentifier) override
    {
        g_log.push_back("purchase " + module + " " + itemIdentifier);
        onWorker([m = module, itemIdentifier]() { Platform::fireOnRequestPurchaseSuccess(m, itemIdentifier, 1); });
    }
    // Logs without answering, so an entry here proves that the manager consumed the item after
    // reporting it.
    void consumePurchase(const std::string& itemIdentifier) override
    {
        g_log.push_back("consume " + module + " " + itemIdentifier);
    }
    std::string module;
};

// A backend without a platform half: everything happens at once on the calling thread.
class PortableConnector : public qvinternal::BillingConnectorCpp {
public:
    using BillingConnectorCpp::BillingConnectorCpp;
    void requestInAppPurchaseAvailable() override
    {
        // Called on the requester's own thread, yet the delegate does not hear of it inside the
        // request: the handler holds the result until the next frame.
        fireNativeCallback(qvinternal::BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE, {"1"}, 0, nullptr);
    }
    void requestItemInformation() override { g_log.push_back("portable information"); }
    void requestRestoreTransactions() override { g_log.push_back("portable restore"); }
    void requestPurchase(const std::string& itemIdentifier) override
    {
        // Logs the store's name for the item, to show that the mapping is available to a
        // connector; consumePurchase() below logs the name as it was handed over.
        g_log.push_back("portable purchase " + getStoreItemIdentifier(itemIdentifier));
    }
    void consumePurchase(const std::string& itemIdentifier) override
    {
        g_log.push_back("consume " + moduleIdentifier + " " + itemIdentifier);
    }
};

class BillingManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        // Connectors find a backend class by this string, so it has to match the name given in the
        // descriptor below.
        qvinternal::PlatformBackend::registerBackendClass("TestStoreBackend",
                                                          []() { return new TestStoreBackend(); });
        // Registered once for the suite: module types outlast purgeInstance(), and every manager
        // made later relies on them.
        BillingManager::registerModuleType(std::make_shared<BillingManager::Descriptor>(
            "teststore", [](const std::string& module, const std::string& type) -> qvinternal::BillingConnector* {
                // The module name "Missing" is pointed at a class that no one registers, which
                // produces the case of a backend that cannot be found.
                return new qvinternal::BillingConnectorObjC(module, type,
                                                            module == "Missing" ? "NoSuchClass" : "TestStoreBackend");
            }));
        BillingManager::registerModuleType(std::make_shared<BillingManager::Descriptor>(
            "portable", [](const std::string& module, const std::string& type) -> qvinternal::BillingConnector* {
                return new PortableConnector(module, type);
            }));
    }
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        // Purging queues the disposal of the backends. The frames run it here, and whatever it
        // logs is cleared by the next SetUp(), so it cannot leak into another test's log.
        BillingManager::purgeInstance();
        runFrame();
        runFrame();
    }

    // A fresh manager with the shipped module and the given ones (identifier, backend type, data).
    BillingManager* makeManager(const std::vector<std::pair<std::string, std::string>>& modules,
                                const std::vector<std::pair<std::string, std::string>>& data = {})
    {
        BillingManager::purgeInstance();
        BillingManager* manager = BillingManager::sharedInstance();
        for (const auto& [module, type] : modules) {
            manager->createModule(module, type, Framework::PLATFORM_ALL);
        }
        for (const auto& [key, value] : data) {
            // These keys carry their module as a prefix, such as
            // "Shop.billingmanager.consumable.item.0". They are set before init(), when the
            // backends are created and configured.
            manager->setBackendData(key, value);
        }
        manager->addDelegate(&recorder, "");
        return manager;
    }

    // Runs init() and keeps what it printed, because the failure to create a backend shows up as a
    // message and not as a return value. It hands back the same manager, so it can wrap
    // makeManager().
    BillingManager* initialized(BillingManager* manager)
    {
        testing::internal::CaptureStdout();
        manager->init();
        // GoogleTest allows one stdout capture at a time, so this one has to end before a test
        // starts its own.
        initLog = testing::internal::GetCapturedStdout();
        return manager;
    }

    Recorder recorder;
    std::string initLog;
};

TEST_F(BillingManagerTest, TwoBridgeModulesAreConfiguredOnceAndKeptInOneDictionary)
{
    BillingManager* manager = initialized(
        makeManager({{"A", "teststore"}, {"B", "teststore"}}, {{"A.teststore.key", "a"}, {"B.teststore.key", "b"}}));
    // Results find their way back by this id: the platform side has to hold the id of the current
    // manager, or its answers go to no one.
    EXPECT_EQ(manager->getReceiverId(), Platform::getNativeMessageReceiver());
    // Both survive: the dictionary was made before the first backend.
    EXPECT_NE(nullptr, Platform::backendFor("A"));
    EXPECT_NE(nullptr, Platform::backendFor("B"));
    // With the shipped module's store backend.
    EXPECT_EQ(3, qvinternal::AbstractBackendConnector<BillingManager>::getConnectorCount(
                     qvinternal::PlatformData::kKindObjC));
    EXPECT_EQ("teststore", manager->getModuleType("A"));
    // Each backend got exactly its own module's data; set-up waits for the main queue.
    EXPECT_EQ((Strings{"made B b", "made A a"}), g_log);
    runFrame();
    EXPECT_EQ((Strings{"made B b", "made A a", "setup A", "setup B"}), g_log);
}

TEST_F(BillingManagerTest, ABackendThatCannotBeMadeLeavesItsModuleToTheDummy)
{
    // Two ways to fail: "Refuse" gets an object whose initialisation returns false, "Missing" has
    // no class at all. Both end with the same message and the same replacement.
    BillingManager* manager = initialized(makeManager(
        {{"Refuse", "teststore"}, {"Missing", "teststore"}},
        {{"Refuse.teststore.refuse", "true"}, {"Refuse.billingmanager.consumable.item.0", "gold"}}));
    EXPECT_THAT(initLog, testing::HasSubstr("Kite: Error: Failed to create backend TestStoreBackend\n"));
    EXPECT_THAT(initLog, testing::HasSubstr("Kite: Error: Failed to create backend NoSuchClass\n"));
    // The shipped module runs its store backend.
    EXPECT_THAT(initLog, testing::Not(testing::HasSubstr("Failed to create backend BillingBackendAppStore")));
    EXPECT_EQ("appstore", manager->getModuleType("MyBilling"));
    for (const char* module : {"Refuse", "Missing"}) {
        EXPECT_EQ("dummy", manager->getModuleType(module)) << module;
        EXPECT_EQ(nullptr, Platform::backendFor(module)) << module;
    }
    // The item list comes from the module's backend data, so it survives the loss of the backend.
    EXPECT_TRUE(manager->isItemEnabled("gold", "Refuse"));
    g_log.clear();
    manager->requestInAppPurchaseAvailable("Refuse");
    runFrame();
    // The dummy does answer, with "not available", so a caller is not left waiting.
    EXPECT_EQ((Strings{"available Refuse 0"}), g_log);
}

TEST_F(BillingManagerTest, OperationsRunAfterTheFrameAndTheirResultsReachTheDelegatesAFrameLater)
{
    BillingManager* manager = initialized(
        makeManager({{"Shop", "teststore"}}, {{"Shop.billingmanager.consumable.item.0", "gold"}}));
    g_log.clear();
    manager->requestInAppPurchaseAvailable("Shop");
    // The request is merely queued: nothing happens within the caller's own call.
    EXPECT_TRUE(g_log.empty());
    runFrame();
    // The set-up was queued by init() and therefore runs ahead of the first request. The answer
    // fired in this pass is not in the log yet.
    EXPECT_EQ((Strings{"setup Shop", "asked Shop"}), g_log);
    runFrame();
    EXPECT_EQ((Strings{"setup Shop", "asked Shop", "available Shop 1"}), g_log);

    g_log.clear();
    manager->requestItemInformation("Shop");
    manager->requestPurchase("gold", "Shop");
    runFrame();
    EXPECT_EQ((Strings{"purchase Shop gold"}), g_log);
    // The title has been fired but not delivered, so the item still has the empty one it got from
    // the backend data.
    EXPECT_EQ("", manager->getAvailableItems("Shop").at("gold").title);
    runFrame();
    // The delegates hear of the purchase before it is consumed, which runs after the frame.
    EXPECT_EQ((Strings{"purchase Shop gold", "information Shop", "success Shop gold", "consume Shop gold"}), g_log);
    // Shows what became of the backend's answer: the title is filled in, the null price reads as
    // an empty string, and "unlisted" was dropped because the module does not list it.
    const PurchaseItem gold = manager->getAvailableItems("Shop").at("gold");
    EXPECT_EQ("Gold", gold.title);
    EXPECT_EQ("", gold.price);
    EXPECT_EQ(1u, manager->getAvailableItems("Shop").size());
}

TEST_F(BillingManagerTest, AResultFiredWhileTheFrameQueueRunsArrivesInTheNextFrame)
{
    initialized(makeManager({{"Shop", "teststore"}}));
    // The second result is fired while the first is being delivered. Leaving it for the next frame
    // means a callback that keeps firing cannot hold up the current one.
    recorder.onAvailable = []() { onWorker([]() { Platform::fireOnReceivedItemInformation("Shop"); }); };
    onWorker([]() { Platform::fireOnInAppPurchaseSupported("Shop", true); });
    g_log.clear();
    // Running the frame queue alone is enough, since both results are fired directly and no
    // request has to pass through the main queue.
    Framework::processFrameworkUpdates();
    EXPECT_EQ((Strings{"available Shop 1"}), g_log);
    Framework::processFrameworkUpdates();
    EXPECT_EQ((Strings{"available Shop 1", "information Shop"}), g_log);
}

TEST_F(BillingManagerTest, AModuleDisposedBeforeItsQueuedTaskRunsServesTheTaskFirst)
{
    BillingManager* manager = initialized(makeManager({{"Shop", "teststore"}}));
    // Noted before the purge, because the warning further down names the id of a manager that is
    // gone by then.
    const int oldReceiver = manager->getReceiverId();
    // Reports availability straight to the manager, so that the purchase passes the gate without a
    // round trip through the backend.
    manager->onNativeCallback(qvinternal::BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE, "Shop", {"1"}, 0, nullptr);
    manager->requestPurchase("gold", "Shop");
    BillingManager::purgeInstance();
    // The lookup forgets the backend at once, but the object has to live on until the tasks
    // already queued for it have run.
    EXPECT_EQ(nullptr, Platform::backendFor("Shop"));
    g_log.clear();
    qvplatform::MainQueue::run();
    // The disposal is queued behind the purchase, so the order is set-up, purchase, dispose,
    // destroy. Destroying the backend at the purge would leave the first two tasks without an
    // object.
    EXPECT_EQ((Strings{"setup Shop", "purchase Shop gold", "dispose Shop", "destroyed Shop"}), g_log);
    // The answer finds no receiver any more.
    testing::internal::CaptureStdout();
    Framework::processFrameworkUpdates();
    EXPECT_EQ("Kite: Warning: No receiver found: " + std::to_string(oldReceiver) + "\n",
              testing::internal::GetCapturedStdout());
    // A module without a backend gets no task at all.
    BillingManager_requestPurchase("Shop", "gold");
    // The C entry point has to accept null for both strings; the unchanged log shows that nothing
    // came of the call.
    BillingManager_consumePurchase(nullptr, nullptr);
    runFrame();
    EXPECT_EQ((Strings{"setup Shop", "purchase Shop gold", "dispose Shop", "destroyed Shop"}), g_log);
}

TEST_F(BillingManagerTest, ResultsForReceiverZeroAreDroppedAndUnkeptBytesAreFreed)
{
    // Receiver 0 means that no one is listening: the result disappears without the "No receiver
    // found" warning that an outdated id causes.
    BillingManager_configure(0);
    testing::internal::CaptureStdout();
    Platform::fireOnReceivedItemInformation("Shop");
    runFrame();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(g_log.empty());

    initialized(makeManager({{"Shop", "teststore"}}));
    g_log.clear();
    const std::vector<char> bytes(64, 'x');
    // The manager answers false: the handler frees its copy (the leak check would tell).
    Platform::fire(qvinternal::BILLING_CALLBACK_ITEM_INFORMATION_COMPLETE, "Shop", {}, bytes.data(), bytes.size());
    runFrame();
    // The frame queue runs before the main queue, so the fired result is logged ahead of the
    // set-up that init() had queued earlier.
    EXPECT_EQ((Strings{"information Shop", "setup Shop"}), g_log);
}

TEST_F(BillingManagerTest, ItemsComeFromTheBackendData)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> data;
        Strings items;
    };
    // Items are numbered from 0 and the scan stops at the first missing or empty entry: with "a"
    // at 0 and "c" at 2, index 1 is missing and "c" is not read. An item found in both lists
    // counts as consumable, whichever the data names first. A mapping alone does not list an item.
    const Case cases[] = {
        {"gap at 1 ends the scan",
         {{"L.billingmanager.consumable.item.0", "a"}, {"L.billingmanager.consumable.item.2", "c"}},
         {"a consumable"}},
        {"an empty value ends the scan",
         {{"L.billingmanager.managed.item.0", "m"}, {"L.billingmanager.managed.item.1", ""},
          {"L.billingmanager.managed.item.2", "n"}},
         {"m managed"}},
        {"listed as both stays consumable",
         {{"L.billingmanager.managed.item.0", "x"}, {"L.billingmanager.consumable.item.0", "x"},
          {"L.billingmanager.managed.item.1", "y"}},
         {"x consumable", "y managed"}},
        {"none", {{"L.billingmanager.map.items.a", "store.a"}}, {}},
    };
    for (const Case& c : cases) {
        // No descriptor is registered here for the type "none"; the items are read all the same,
        // which shows that they do not depend on a working backend.
        BillingManager* manager = initialized(makeManager({{"L", "none"}}, c.data));
        Strings items;
        for (const auto& [identifier, item] : manager->getAvailableItems("L")) {
            EXPECT_EQ(identifier, item.identifier);
            EXPECT_EQ("", item.title + item.price);
            items.push_back(identifier + (item.consumable ? " consumable" : " managed"));
            EXPECT_TRUE(manager->isItemEnabled(identifier, "L"));
            EXPECT_EQ(item.consumable, manager->isItemConsumable(identifier, "L"));
        }
        EXPECT_EQ(c.items, items) << c.name;
    }
    // The manager still standing here is the one from the last case, which had a mapping but no
    // items, so "a" from the first case must not have survived.
    EXPECT_FALSE(BillingManager::sharedInstance()->isItemEnabled("a", "L"));
    EXPECT_TRUE(BillingManager::sharedInstance()->getAvailableItems("Nobody").empty());
}

TEST_F(BillingManagerTest, CallbacksDecodeWithAndWithoutAConnector)
{
    BillingManager* manager = initialized(
        makeManager({{"Portable", "portable"}}, {{"Portable.billingmanager.consumable.item.0", "gold"}}));
    struct Case {
        int id;
        const char* module;
        Strings arguments;
        Strings heard;
    };
    // Each row pairs a callback with a known module or with "Gone". Numbers come as text: " 2"
    // counts as available, "1.5" as not available, and the error "7x" falls back to 0 while "3"
    // stays 3. A success for an unknown module turns into failure 4, whereas its restore is
    // dropped without a call.
    const Case cases[] = {
        {0, "Portable", {"gold", "1"}, {"success Portable gold", "consume Portable gold"}},
        {0, "Gone", {"gold", "1"}, {"failure Gone gold 4"}},
        {1, "Portable", {"gold", "3"}, {"failure Portable gold 3"}},
        {1, "Gone", {"gold", "7x"}, {"failure Gone gold 0"}},
        {2, "Portable", {"gold", "1"}, {"restored Portable gold", "consume Portable gold"}},
        {2, "Gone", {"gold", "1"}, {}},
        {3, "Portable", {}, {"restore finished Portable"}},
        {3, "Gone", {}, {}},
        {4, "Portable", {" 2"}, {"available Portable 1"}},
        {4, "Gone", {"1.5"}, {"available Gone 0"}},
        {4, "Portable", {}, {"available Portable 0"}},
        {5, "Gone", {}, {"information Gone"}},
        {6, "Portable", {"gold", "Gold", "1 EUR"}, {}},
        {6, "Portable", {"silver", "Silver", "2 EUR"}, {}},
        {6, "Gone", {"gold", "Other", "3 EUR"}, {}},
        {7, "Portable", {"gold"}, {}},
    };
    // One manager serves all rows, so the item details delivered by the rows with id 6 are still
    // there for the check after the loop.
    for (const Case& c : cases) {
        g_log.clear();
        testing::internal::CaptureStdout();
        // False tells the caller that the manager did not keep the bytes, which leaves them to the
        // caller to free.
        EXPECT_FALSE(manager->onNativeCallback(c.id, c.module, c.arguments, 0, nullptr));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.heard, g_log) << c.id << " " << c.module;
    }
    const auto items = manager->getAvailableItems("Portable");
    // "silver" is not listed by the module and was not added, and the details sent for "Gone" did
    // not overwrite those of "gold".
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("Gold", items.at("gold").title);
    EXPECT_EQ("1 EUR", items.at("gold").price);
}

TEST_F(BillingManagerTest, APortableBackendMapsItemIdentifiersAndAnswersThroughTheHandler)
{
    // Two game identifiers, "gold" and "more", share one store identifier, so the way back from
    // "s.gold" is ambiguous; the checks below pin it to "gold". Names without a mapping pass
    // through unchanged in both directions.
    BillingManager* manager = initialized(makeManager(
        {{"Portable", "portable"}},
        {{"Portable.billingmanager.consumable.item.0", "gold"}, {"Portable.billingmanager.map.items.gold", "s.gold"},
         {"Portable.billingmanager.map.items.more", "s.gold"}}));
    auto* connector = dynamic_cast<qvinternal::BillingConnectorCpp*>(manager->getModule("Portable", false));
    ASSERT_NE(nullptr, connector);
    EXPECT_EQ("s.gold", connector->getStoreItemIdentifier("gold"));
    EXPECT_EQ("plain", connector->getStoreItemIdentifier("plain"));
    EXPECT_EQ("gold", connector->getGameItemIdentifier("s.gold"));
    EXPECT_EQ("s.other", connector->getGameItemIdentifier("s.other"));
    manager->requestInAppPurchaseAvailable("Portable");
    // Although the connector answers inside the request, the delegate is not called from within
    // it, so a caller need not expect to be re-entered.
    EXPECT_TRUE(g_log.empty());
    runFrame();
    EXPECT_EQ((Strings{"available Portable 1"}), g_log);
}

TEST_F(BillingManagerTest, RequestsPassTheGatesOnlyWhilePurchasesAreAvailable)
{
    enum Request { kInformation, kRestore, kPurchase };
    struct Case {
        const char* availability;
        Request request;
        Strings now;
        Strings nextFrame;
    };
    // A null availability means that nothing has been reported yet, and it blocks requests just as
    // "0" does. Blocked information and restore requests vanish silently, but a blocked purchase
    // is answered with error 2.
    const Case cases[] = {
        {nullptr, kInformation, {}, {}},
        {nullptr, kRestore, {}, {}},
        // The caller waiting for the purchase hears that it is not allowed.
        {nullptr, kPurchase, {}, {"failure Portable gold 2"}},
        {"1", kInformation, {"portable information"}, {}},
        {"1", kRestore, {"portable restore"}, {}},
        {"1", kPurchase, {"portable purchase s.gold"}, {}},
        {"0", kPurchase, {}, {"failure Portable gold 2"}},
    };
    for (const Case& c : cases) {
        // Every case needs a new manager, because a reported availability stays with the old one
        // and would open the gate for the cases after it.
        BillingManager* manager = initialized(makeManager(
            {{"Portable", "portable"}},
            {{"Portable.billingmanager.consumable.item.0", "gold"}, {"Portable.billingmanager.map.items.gold", "s.gold"}}));
        if (c.availability != nullptr) {
            manager->onNativeCallback(qvinternal::BILLING_CALLBACK_IN_APP_PURCHASE_AVAILABLE, "Portable",
                                      {c.availability}, 0, nullptr);
        }
        g_log.clear();
        switch (c.request) {
        case kInformation:
            manager->requestItemInformation("Portable");
            break;
        case kRestore:
            manager->requestRestoreTransactions("Portable");
            break;
        case kPurchase:
            manager->requestPurchase("gold", "Portable");
            break;
        }
        // Splits what the request did at once from what the next frame brings. The portable
        // requests land in the first part; the refusal of a purchase lands in the second, as it
        // travels through the queue like other results.
        const Strings now = g_log;
        g_log.clear();
        runFrame();
        EXPECT_EQ(c.now, now) << (c.availability ? c.availability : "unknown") << " " << c.request;
        EXPECT_EQ(c.nextFrame, g_log) << (c.availability ? c.availability : "unknown") << " " << c.request;
    }
}

TEST_F(BillingManagerTest, BeforeInitEveryRequestIsIgnored)
{
    BillingManager* manager = makeManager({{"Portable", "portable"}});
    manager->requestInAppPurchaseAvailable("Portable");
    manager->requestPurchase("gold", "Portable");
    runFrame();
    // Before init() even the purchase stays unanswered, unlike the refusal with error 2 that an
    // initialised manager sends.
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(manager->isItemEnabled("gold", "Portable"));
    initialized(manager);
    // The same manager works once it is initialised, and it answers for a module it does not have:
    // availability is reported as 0 instead of leaving the caller without a reply.
    manager->requestInAppPurchaseAvailable("Gone");
    runFrame();
    EXPECT_EQ((Strings{"available Gone 0"}), g_log);
}

}  // namespace
}  // namespace qvutil
