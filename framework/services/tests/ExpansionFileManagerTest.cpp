/*
 * Checks how a request for expansion files travels from the manager to a backend and back to the
 * delegates. A dummy module answers "0" and the registered store backend answers "1", in both
 * cases through the framework's update queue and not during the request. The platform side also
 * needs the main queue, which runs its set-up, its work and its disposal. Delegates and backend
 * write to one shared list, so the tests can compare the order of events across both.
 */
#include "framework/services/expansion/ExpansionFileManager.h"

#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/expansion/ExpansionFileBackend.h"
#include "framework/services/expansion/ExpansionFileConnectorObjC.h"
#include "framework/services/expansion/platform/ExpansionFileManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qvutil {
namespace {

// Global because the backends are created by a factory and cannot be reached from the tests. SetUp
// clears it before each test.
std::vector<std::string> g_events;

class ExpansionRecorder : public ExpansionFileDelegate {
public:
    explicit ExpansionRecorder(std::string name, bool purges = false) : name(std::move(name)), purges(purges) {}
    void onExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value) override
    {
        g_events.push_back(name + " " + moduleIdentifier + " " + value);
        // Purges the manager while it is still calling its delegates, so the dispatch must not
        // depend on the instance once the first delegate has been called.
        if (purges) {
            ExpansionFileManager::purgeInstance();
        }
    }
    std::string name;
    bool purges;
};

// A platform backend that finds the files and says so with "1".
class StoreBackend : public qvinternal::ExpansionFileBackend {
public:
    // Notes the value of "store.key", or "-" if it is absent, which shows whether the module's
    // data arrived with its own prefix taken off.
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override
    {
        module = moduleIdentifier;
        auto found = backendData.find("store.key");
        g_events.push_back("backend made with " + (found != backendData.end() ? found->second : std::string("-")));
        return true;
    }
    void setup() override { g_events.push_back("setup " + module); }
    void dispose() override { g_events.push_back("dispose " + module); }
    // Reports through the platform's static function and not to a delegate, so the answer still
    // has to pass the framework's queue.
    void checkForExpansionFiles() override { qvplatform::ExpansionFileManager::fireOnExpansionFileAvailable(module, "1"); }
    std::string module;
};

class ExpansionFileManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        // Backends are found by class name, so this name has to match the one given to the
        // connector below.
        qvinternal::PlatformBackend::registerBackendClass("StoreBackend", []() { return new StoreBackend(); });
        ExpansionFileManager::registerModuleType(std::make_shared<ExpansionFileManager::Descriptor>(
            "store", [](const std::string& module, const std::string& type) -> qvinternal::ExpansionFileConnector* {
                // The module called "Missing" asks for a class nobody registered. Its backend
                // cannot be created, and the manager has to fall back to a dummy.
                return new qvinternal::ExpansionFileConnectorObjC(module, type,
                                                                  module == "Missing" ? "NoSuchClass" : "StoreBackend");
            }));
    }
    void SetUp() override { g_events.clear(); }
    void TearDown() override
    {
        // The purge only queues a backend's disposal. Running the main queue here keeps a
        // "dispose" entry from landing in the list of the next test.
        ExpansionFileManager::purgeInstance();
        Framework::processFrameworkUpdates();
        qvplatform::MainQueue::run();
    }

    // What the application does at launch.
    static ExpansionFileManager* configureAsTheGameDoes()
    {
        ExpansionFileManager* manager = ExpansionFileManager::sharedInstance();
        // "module.<name>" chooses the module's type, and "<name>.<key>" sets a value for it. The
        // module later sees that value without the first part: "googleplay.debug.logs".
        manager->setBackendData("module.ApkExpansion", "googleplay");
        manager->setBackendData("ApkExpansion.googleplay.debug.logs", "true");
        return manager;
    }

    // Delegates are not owned by the manager: these outlive it.
    ExpansionRecorder global{"global"};
    ExpansionRecorder purging{"purging", true};
    ExpansionRecorder second{"second"};
};

TEST_F(ExpansionFileManagerTest, TheShippedModuleAnswersAvailableOnTheNextFrame)
{
    ExpansionFileManager* manager = configureAsTheGameDoes();
    EXPECT_EQ((std::map<std::string, std::string>{{"googleplay.debug.logs", "true"}}),
              manager->getBackendData("ApkExpansion"));
    manager->addDelegate(&global, "");
    manager->init();
    // The type "googleplay" is not registered in this program, so the module is a dummy and its
    // answer is "0".
    EXPECT_EQ("dummy", manager->getModuleType("ApkExpansion"));

    manager->checkForExpansionFiles("ApkExpansion");
    EXPECT_TRUE(g_events.empty());
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"global ApkExpansion 0"}), g_events);

    // With a single module an empty identifier means that one, so this request and the next both
    // answer and the list grows from one entry to three.
    manager->checkForExpansionFiles("");
    manager->checkForExpansionFiles("ApkExpansion");
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"global ApkExpansion 0", "global ApkExpansion 0", "global ApkExpansion 0"}),
              g_events);
}

TEST_F(ExpansionFileManagerTest, ARequestBeforeInitIsIgnoredSilently)
{
    ExpansionFileManager* manager = configureAsTheGameDoes();
    manager->addDelegate(&global, "");
    testing::internal::CaptureStdout();
    manager->checkForExpansionFiles("ApkExpansion");
    Framework::processFrameworkUpdates();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(g_events.empty());
}

// Two delegates of the module's own silence the global one. The first purges the manager in its
// callback, and the second must still be called, in the order of registration.
TEST_F(ExpansionFileManagerTest, ModuleDelegatesReplaceGlobalOnesAndMayPurgeTheManager)
{
    ExpansionFileManager* manager = configureAsTheGameDoes();
    manager->addDelegate(&global, "");
    manager->addDelegate(&purging, "ApkExpansion");
    manager->addDelegate(&second, "ApkExpansion");
    manager->init();
    manager->checkForExpansionFiles("ApkExpansion");
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"purging ApkExpansion 0", "second ApkExpansion 0"}), g_events);
}

TEST_F(ExpansionFileManagerTest, OtherCallbackIdentifiersChangeNothing)
{
    ExpansionFileManager* manager = configureAsTheGameDoes();
    manager->addDelegate(&global, "");
    manager->init();
    // The callback returns false and the test frees the buffer itself, so the manager must not
    // free or keep it when it does not handle the identifier.
    char* data = new char[1];
    EXPECT_FALSE(manager->onNativeCallback(1, "ApkExpansion", {"0"}, 1, data));
    delete[] data;
    EXPECT_TRUE(g_events.empty());
}

// Follows one backend from creation to disposal. Creation happens inside init(), whereas set-up,
// the request and the disposal wait for the main queue.
TEST_F(ExpansionFileManagerTest, APlatformBackendIsMadeStartedAskedAndDisposedThroughTheBridge)
{
    ExpansionFileManager* manager = ExpansionFileManager::sharedInstance();
    manager->setBackendData("module.Store", "store");
    manager->setBackendData("Store.store.key", "abc");
    manager->setBackendData("module.Missing", "store");
    manager->addDelegate(&global, "");
    testing::internal::CaptureStdout();
    manager->init();
    EXPECT_EQ("Kite: Error: Failed to create backend NoSuchClass\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("store", manager->getModuleType("Store"));
    EXPECT_EQ("dummy", manager->getModuleType("Missing"));
    EXPECT_EQ((std::vector<std::string>{"backend made with abc"}), g_events);

    manager->checkForExpansionFiles("Store");
    manager->checkForExpansionFiles("Missing");
    // A frame: the no-op backend's answer arrives, then the main queue runs the platform backend's
    // set-up queued at init and its work, whose answer comes one frame later.
    Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"backend made with abc", "global Missing 0", "setup Store"}), g_events);
    Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"backend made with abc", "global Missing 0", "setup Store", "global Store 1"}),
              g_events);

    g_events.clear();
    ExpansionFileManager::purgeInstance();
    EXPECT_TRUE(g_events.empty());
    // Only now does the disposal run, although the manager is already gone, so the queued work has
    // to keep the backend alive by itself.
    qvplatform::MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"dispose Store"}), g_events);
}

}  // namespace
}  // namespace qvutil
