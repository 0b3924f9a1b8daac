/*
 * Tests the life of a manager built on AbstractManager, using a small manager, connectors and
 * delegates made for the purpose. Modules are declared and given data first; init then creates and
 * initialises their connectors. An ask on a connector queues a native callback,
 * processFrameworkUpdates brings it to onNativeCallback, and from there it reaches the delegates.
 * Connectors, bridge functions and delegates write to the shared g_events, so a test can check the
 * order of steps across them. The manager is a singleton, which TearDown purges so that the next
 * test begins with a new one.
 */
#include "framework/core/AbstractManager.h"

#include "framework/core/AbstractBackendConnector.h"
#include "framework/core/Framework.h"
#include "framework/platform/FrameworkWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qvinternal {
namespace {

// One list for all recorders, because the tests compare the order between bridge calls, connector
// steps and delegate answers. Tests clear it midway to leave out the events of their own set-up.
std::vector<std::string> g_events;

// Needed up here because the connector base takes the manager as its template argument, while the
// manager in turn takes the connector as one of its own.
class TestManager;

class TestDelegate {
public:
    virtual ~TestDelegate() {}
    virtual void onAnswer(const std::string& moduleIdentifier) = 0;
};

class TestConnector : public AbstractBackendConnector<TestManager> {
public:
    using AbstractBackendConnector<TestManager>::AbstractBackendConnector;
    // Stands for a request to a service; TestDummy is the connector here whose ask leads to an
    // answer.
    virtual void ask() = 0;
};

class TestDummy : public TestConnector {
public:
    // The type text "dummy" is what getModuleType returns once a module has fallen back to this
    // connector, and the tests recognise the fallback by it.
    explicit TestDummy(const std::string& moduleIdentifier) : TestConnector(moduleIdentifier, "dummy", "", PlatformData())
    {
    }
    void ask() override;
};

// Records the bridge calls a kind-1 connector makes.
struct Bridge {
    static void configure(int receiverId) { g_events.push_back("configure " + std::to_string(receiverId)); }
    // The module's data does not come as an argument but is read from FrameworkWrapper during the
    // call. Keys a.key and b.key add " a.key=1 b.key=2" to the event; a module without data adds
    // nothing. The class name "Missing" plays a platform class that cannot be created, and the
    // false sends the module to the dummy.
    static bool createModule(const char* moduleIdentifier, const char* platformClass)
    {
        std::string data;
        for (const auto& [key, value] : *FrameworkWrapper::getTempBackendData()) {
            data += " " + key + "=" + value;
        }
        g_events.push_back(std::string("createModule ") + moduleIdentifier + " " + platformClass + data);
        return std::string(platformClass) != "Missing";
    }
    static void initModule(const char* moduleIdentifier) { g_events.push_back(std::string("initModule ") + moduleIdentifier); }
    static void disposeModule(const char* moduleIdentifier)
    {
        g_events.push_back(std::string("disposeModule ") + moduleIdentifier);
    }
    // Fills the function table that the connector base calls through, so no real platform code is
    // needed. The kind is also the key under which getConnectorCount counts these connectors.
    static PlatformData table()
    {
        PlatformData data;
        data.kind = PlatformData::kKindObjC;
        data.configure = configure;
        data.createModule = createModule;
        data.initModule = initModule;
        data.disposeModule = disposeModule;
        return data;
    }
};

class BridgeConnector : public TestConnector {
public:
    BridgeConnector(const std::string& moduleIdentifier, const std::string& backendType, const std::string& platformClass)
        : TestConnector(moduleIdentifier, backendType, platformClass, Bridge::table())
    {
    }
    void ask() override {}
};

// A connector without a platform half that records its steps; "fails" refuses to be created.
class RecordingConnector : public TestConnector {
public:
    RecordingConnector(const std::string& moduleIdentifier, const std::string& backendType)
        : TestConnector(moduleIdentifier, backendType, "", PlatformData())
    {
    }
    bool create() override
    {
        // Recorded before the result is known, so a refused creation leaves its "create" event
        // too.
        g_events.push_back("create " + moduleIdentifier);
        return backendType != "fails";
    }
    void init() override { g_events.push_back("init " + moduleIdentifier); }
    void ask() override {}
};

class TestManager : public AbstractManager<TestManager, TestConnector, TestDelegate> {
public:
    TestManager() : AbstractManager("TestManager") {}

    TestConnector* createDummyConnector(const std::string& moduleIdentifier) override
    {
        return new TestDummy(moduleIdentifier);
    }
    bool onNativeCallback(int /*callbackId*/, const std::string& moduleIdentifier,
                          const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                          char* /*data*/) override
    {
        // getDelegates picks the list: the module's own if it has entries, otherwise the global
        // one. The callback number is ignored, as there is one kind of answer here.
        for (TestDelegate* delegate : getDelegates(moduleIdentifier)) {
            delegate->onAnswer(moduleIdentifier);
        }
        return false;
    }
};

// Defined down here because it needs the complete TestManager. The answer is addressed by receiver
// id and not by pointer, so one that is still queued when its manager is purged can be recognised
// and dropped. It arrives at the next processFrameworkUpdates, not within ask.
void TestDummy::ask()
{
    NativeMessageHandler::fireNativeCallback(TestManager::sharedInstance()->getReceiverId(), 0, moduleIdentifier, {}, 0,
                                             nullptr);
}

// Being a KTObject, it lets the tests read from retainCount how many lists hold it: the count
// starts at 1 and each list adds 1. An instance on the stack must be out of the lists before it
// goes out of scope, or a later release would touch a dead object.
class CountingDelegate : public TestDelegate, public kite::KTObject {
public:
    explicit CountingDelegate(std::string name) : name(std::move(name)) {}
    void onAnswer(const std::string& moduleIdentifier) override { g_events.push_back(name + " " + moduleIdentifier); }
    std::string name;
};

class AbstractManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qvutil::Framework::startup();
        auto recording = [](const std::string& module, const std::string& type) -> TestConnector* {
            return new RecordingConnector(module, type);
        };
        // Both types share one factory; RecordingConnector::create tells them apart by the type
        // text and refuses "fails".
        TestManager::registerModuleType(std::make_shared<TestManager::Descriptor>("recording", recording));
        TestManager::registerModuleType(std::make_shared<TestManager::Descriptor>("fails", recording));
        TestManager::registerModuleType(std::make_shared<TestManager::Descriptor>(
            "null", [](const std::string&, const std::string&) -> TestConnector* { return nullptr; }));
        TestManager::registerModuleType(std::make_shared<TestManager::Descriptor>(
            "bridge", [](const std::string& module, const std::string& type) -> TestConnector* {
                // The module name picks the outcome: "Broken" gets the class that
                // Bridge::createModule refuses, other names get one that works.
                return new BridgeConnector(module, type, module == "Broken" ? "Missing" : "BridgeBackend");
            }));
    }
    void SetUp() override { g_events.clear(); }
    void TearDown() override
    {
        // The purge comes first, so that answers still queued for this manager find no receiver
        // when the queue is emptied and cannot reach the next test.
        TestManager::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
    }

    static TestManager* manager() { return TestManager::sharedInstance(); }

    // The log goes to standard output, which is caught while the action runs. A failed expectation
    // inside the action prints there as well, so its message would turn up in the compared text.
    static std::string captureLog(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(AbstractManagerTest, WithoutModulesInitMakesTheDummyModule)
{
    manager()->init();
    // An empty identifier stands for the sole module, so it finds the dummy that init made.
    TestConnector* dummy = manager()->getModule("", true);
    ASSERT_NE(nullptr, dummy);
    EXPECT_EQ("DummyModule", dummy->getModuleIdentifier());
    EXPECT_EQ("dummy", manager()->getModuleType("DummyModule"));
}

TEST_F(AbstractManagerTest, GetModuleMissesAreLoggedOnlyWhenAsked)
{
    manager()->createModule("One", "recording", qvutil::Framework::PLATFORM_ALL);
    manager()->createModule("Two", "recording", qvutil::Framework::PLATFORM_ALL);
    // With two modules an empty identifier is ambiguous and gives null, both before init and after
    // it.
    EXPECT_EQ("Kite: Error: No module identifier given , but module list has more than on entry\n",
              captureLog([]() { EXPECT_EQ(nullptr, manager()->getModule("", true)); }));
    manager()->init();
    EXPECT_EQ("Kite: Error: No module identifier given , but module list has more than on entry\n",
              captureLog([]() { EXPECT_EQ(nullptr, manager()->getModule("", true)); }));
    EXPECT_EQ("Kite: Error: Module Three not found in module list\n",
              captureLog([]() { EXPECT_EQ(nullptr, manager()->getModule("Three", true)); }));
    EXPECT_EQ("", captureLog([]() {
                  EXPECT_EQ(nullptr, manager()->getModule("Three", false));
                  // For an unknown module getModuleType returns the text "null" and logs nothing.
                  EXPECT_EQ("null", manager()->getModuleType("Three"));
              }));
    EXPECT_EQ("recording", manager()->getModuleType("Two"));
}

TEST_F(AbstractManagerTest, ConnectorsAreCreatedDescendingAndInitialisedAscending)
{
    // Must stay sorted by byte value, upper case before lower, so that "AdC" precedes "Adm": the
    // expected events are derived from this order.
    const std::vector<std::string> identifiers = {
        "AdColonyDailyRewardInterstitial", "AdColonyInterstitials",        "AdColonyRewardInterstitials",
        "AdmobInterstitials",              "ChartboostInterstitials",      "DefaultInterstitials",
        "TapsellInterstitials",            "UnityAdsDailyRewardInterstitial", "UnityAdsInterstitial",
        "UnityAdsRewardedInterstitial"};
    for (auto identifier = identifiers.rbegin(); identifier != identifiers.rend(); ++identifier) {
        manager()->createModule(*identifier, "recording", qvutil::Framework::PLATFORM_ALL);
    }
    manager()->init();
    // The creations all come before the first init, so a connector can count on the others
    // existing when its own init runs.
    std::vector<std::string> expected;
    for (auto identifier = identifiers.rbegin(); identifier != identifiers.rend(); ++identifier) {
        expected.push_back("create " + *identifier);
    }
    for (const std::string& identifier : identifiers) {
        expected.push_back("init " + identifier);
    }
    EXPECT_EQ(expected, g_events);
}

TEST_F(AbstractManagerTest, ModulesWithoutAWorkingConnectorRunTheDummyAndStillAnswer)
{
    // Three ways to end without a connector: create returns false, the type is not registered, and
    // the factory returns null. Each leads to the dummy under the module's own identifier.
    manager()->createModule("Failing", "fails", qvutil::Framework::PLATFORM_ALL);
    manager()->createModule("Unknown", "nosuchtype", qvutil::Framework::PLATFORM_ALL);
    manager()->createModule("Nothing", "null", qvutil::Framework::PLATFORM_ALL);
    manager()->init();
    for (const char* identifier : {"Failing", "Unknown", "Nothing"}) {
        EXPECT_EQ("dummy", manager()->getModuleType(identifier)) << identifier;
    }

    CountingDelegate delegate("global");
    manager()->addDelegate(&delegate, "");
    // Drops the "create Failing" event, so that what follows shows the answer alone.
    g_events.clear();
    manager()->getModule("Unknown", true)->ask();
    // Nothing has arrived yet, because ask just queues the answer; the delegate hears of it in
    // processFrameworkUpdates.
    EXPECT_TRUE(g_events.empty());
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::string>{"global Unknown"}), g_events);
    // The delegate lives on the stack, so it has to leave the list before the test ends and
    // TearDown purges the manager.
    manager()->removeDelegate(&delegate, "");
}

TEST_F(AbstractManagerTest, ASecondInitChangesNothing)
{
    manager()->createModule("One", "recording", qvutil::Framework::PLATFORM_ALL);
    manager()->init();
    const int receiverId = manager()->getReceiverId();
    EXPECT_GE(receiverId, 2);
    // From here on a repeated creation or init of the connector would show up as an event.
    g_events.clear();
    manager()->init();
    EXPECT_EQ(receiverId, manager()->getReceiverId());
    EXPECT_TRUE(g_events.empty());
}

TEST_F(AbstractManagerTest, DelegatesAreRetainedPerListAndModuleListsReplaceTheGlobalOne)
{
    CountingDelegate* delegate = new CountingDelegate("delegate");
    manager()->createModule("One", "dummy", qvutil::Framework::PLATFORM_ALL);
    manager()->init();

    manager()->addDelegate(delegate, "One");
    manager()->addDelegate(delegate, "One");
    manager()->addDelegate(nullptr, "One");
    // One reference from new and one from the module's list: adding the same delegate twice counts
    // once, and null is ignored.
    EXPECT_EQ(2u, delegate->retainCount());
    manager()->addDelegate(delegate, "");
    // The global list holds a reference of its own, which makes three.
    EXPECT_EQ(3u, delegate->retainCount());

    CountingDelegate global("global");
    manager()->addDelegate(&global, "");
    manager()->getModule("One", true)->ask();
    qvutil::Framework::processFrameworkUpdates();
    // Module One has a list of its own, so the global list is not asked: the delegate in both
    // lists hears the answer once and the global one not at all.
    EXPECT_EQ((std::vector<std::string>{"delegate One"}), g_events);

    g_events.clear();
    manager()->removeDelegate(delegate, "One");
    manager()->removeDelegate(delegate, "One");
    // The first removal drops the module list's reference, 3 to 2; the second finds nothing and
    // must not release again.
    EXPECT_EQ(2u, delegate->retainCount());
    manager()->getModule("One", true)->ask();
    qvutil::Framework::processFrameworkUpdates();
    // With the module's list empty the global list takes over, in the order in which the delegates
    // were added.
    EXPECT_EQ((std::vector<std::string>{"delegate One", "global One"}), g_events);

    manager()->removeAllDelegates();
    // Just the reference from new is left, which the release below gives back.
    EXPECT_EQ(1u, delegate->retainCount());
    EXPECT_EQ(1u, global.retainCount());
    delegate->release();
}

TEST_F(AbstractManagerTest, BridgeConnectorsConfigureOnceAndPurgingHandsOverTheNewReceiver)
{
    manager()->createModule("First", "bridge", qvutil::Framework::PLATFORM_ALL);
    manager()->setBackendData("First", "b.key", "2", qvutil::Framework::PLATFORM_ALL);
    manager()->setBackendData("First", "a.key", "1", qvutil::Framework::PLATFORM_ALL);
    manager()->createModule("Second", "bridge", qvutil::Framework::PLATFORM_ALL);
    manager()->createModule("Broken", "bridge", qvutil::Framework::PLATFORM_ALL);
    CountingDelegate* delegate = new CountingDelegate("delegate");
    manager()->addDelegate(delegate, "");
    manager()->init();
    const std::string receiver = std::to_string(manager()->getReceiverId());
    // Three bridge modules lead to one configure call, ahead of the first creation. Creation runs
    // in descending order, Second, First, Broken, though First was declared before Second. Broken
    // is refused and disposed at once, before the others are initialised in ascending order.
    EXPECT_EQ((std::vector<std::string>{"configure " + receiver, "createModule Second BridgeBackend",
                                        "createModule First BridgeBackend a.key=1 b.key=2",
                                        "createModule Broken Missing", "disposeModule Broken", "initModule First",
                                        "initModule Second"}),
              g_events);
    EXPECT_EQ("dummy", manager()->getModuleType("Broken"));
    // Broken was disposed and no longer counts, which leaves First and Second.
    EXPECT_EQ(2, AbstractBackendConnector<TestManager>::getConnectorCount(PlatformData::kKindObjC));
    EXPECT_EQ(2u, delegate->retainCount());

    g_events.clear();
    TestManager::purgeInstance();
    // The purge disposes of the connectors in ascending order, and Broken, already disposed, does
    // not come up again.
    EXPECT_EQ((std::vector<std::string>{"disposeModule First", "disposeModule Second"}), g_events);
    EXPECT_EQ(0, AbstractBackendConnector<TestManager>::getConnectorCount(PlatformData::kKindObjC));
    // The purge also released the delegate, from 2 back to 1, so removing it by hand is not
    // needed.
    EXPECT_EQ(1u, delegate->retainCount());
    delegate->release();

    g_events.clear();
    manager()->createModule("First", "bridge", qvutil::Framework::PLATFORM_ALL);
    manager()->init();
    // With no connector left from the old manager, the first new one configures the platform
    // again. Without that call the platform would go on answering to the old receiver id.
    EXPECT_EQ("configure " + std::to_string(manager()->getReceiverId()), g_events.at(0));
    EXPECT_NE(receiver, std::to_string(manager()->getReceiverId()));
}

TEST_F(AbstractManagerTest, AnAnswerForAPurgedManagerIsDroppedWithAWarning)
{
    manager()->init();
    const int receiverId = manager()->getReceiverId();
    // The answer is queued for the old manager, which is gone before the queue runs; the new
    // manager with its delegate must not get it.
    manager()->getModule("", true)->ask();
    TestManager::purgeInstance();
    CountingDelegate delegate("new");
    manager()->addDelegate(&delegate, "");
    EXPECT_EQ("Kite: Warning: No receiver found: " + std::to_string(receiverId) + "\n",
              captureLog([]() { qvutil::Framework::processFrameworkUpdates(); }));
    EXPECT_TRUE(g_events.empty());
    // Takes the stack delegate out of the new manager while it still exists.
    manager()->removeAllDelegates();
}

// Inherits the suite set-up as well, so in a full run Framework::startup and the type
// registrations happen a second time in the same process and must stand being repeated.
class ModuleConfigurationTest : public AbstractManagerTest {};

TEST_F(ModuleConfigurationTest, ASecondDeclarationKeepsTheFirstTypeAndEmptiesTheData)
{
    manager()->createModule("One", "recording", qvutil::Framework::PLATFORM_ALL);
    manager()->setBackendData("One", "key", "value", qvutil::Framework::PLATFORM_ALL);
    // The flat form "module.One" declares the module again. "other" is not a registered type, so
    // had it replaced the first one, the module would end up as "dummy" below instead of
    // "recording".
    manager()->setBackendData("module.One", "other");
    EXPECT_TRUE(manager()->getBackendData("One").empty());
    manager()->init();
    EXPECT_EQ("recording", manager()->getModuleType("One"));
}

TEST_F(ModuleConfigurationTest, EntriesForAnotherPlatformAreIgnored)
{
    // The expected values hold on Linux: there the Android module is not declared at all, and data
    // for it meets the same warning as data for an unknown identifier.
    manager()->createModule("Android", "recording", qvutil::Framework::PLATFORM_ANDROID);
    manager()->createModule("Linux", "recording", qvutil::Framework::PLATFORM_LINUX);
    EXPECT_EQ("Kite: Warning: Warning: no module has been configured for the identifier Android\n",
              captureLog([]() { manager()->setBackendData("Android", "key", "v", qvutil::Framework::PLATFORM_ALL); }));
    EXPECT_EQ("", captureLog([]() {
                  // Data for another platform is skipped without a warning, as the module itself
                  // exists.
                  manager()->setBackendData("Linux", "key", "ios", qvutil::Framework::PLATFORM_IOS);
                  manager()->setBackendData("Linux", "key", "linux", qvutil::Framework::PLATFORM_LINUX);
              }));
    EXPECT_EQ((TestManager::BackendData{{"key", "linux"}}), manager()->getBackendData("Linux"));
    manager()->init();
    EXPECT_EQ("null", manager()->getModuleType("Android"));
    EXPECT_EQ("recording", manager()->getModuleType("Linux"));
}

TEST_F(ModuleConfigurationTest, FlatKeys)
{
    manager()->setBackendData("module.InfoDialog", "recording");
    manager()->setBackendData("module.xmodule", "recording");
    // A leading platform name is taken off and decides whether the entry counts. The text up to
    // the next dot is the module and the rest is the key, so this one stores "info.custom.text"
    // for InfoDialog. The ios and android lines come later but do not overwrite it.
    manager()->setBackendData("linux.InfoDialog.info.custom.text", "linux text");
    manager()->setBackendData("ios.InfoDialog.info.custom.text", "ios text");
    manager()->setBackendData("android.InfoDialog.info.custom.text", "android text");
    // Without a platform name an entry counts here too, and a later value replaces the earlier one
    // for the same key.
    manager()->setBackendData("InfoDialog.info.debug.logs", "none");
    manager()->setBackendData("InfoDialog.info.debug.logs", "later");
    manager()->setBackendData("InfoDialog.", "empty key");
    // Only the exact beginning "module." declares a module.
    manager()->setBackendData("xmodule.Foo.bar", "x");
    manager()->setBackendData("xmodule.Foo", "y");
    EXPECT_EQ((TestManager::BackendData{{"", "empty key"},
                                        {"info.custom.text", "linux text"},
                                        {"info.debug.logs", "later"}}),
              manager()->getBackendData("InfoDialog"));
    // The key begins after the first dot and may hold further dots, so "xmodule.Foo.bar" gives the
    // key "Foo.bar".
    EXPECT_EQ((TestManager::BackendData{{"Foo", "y"}, {"Foo.bar", "x"}}), manager()->getBackendData("xmodule"));

    EXPECT_EQ("Kite: Warning: Warning: no module has been configured for the identifier googleplay\n",
              captureLog([]() { manager()->setBackendData("googleplay.debug.logs", "true"); }));
    // Data for an undeclared module is dropped, not kept for a later declaration.
    EXPECT_TRUE(manager()->getBackendData("googleplay").empty());
}

TEST_F(ModuleConfigurationTest, AfterInitConfigurationIsRefused)
{
    manager()->setBackendData("module.One", "recording");
    manager()->init();
    // Three calls give two warnings: createModule after init is refused without one. The
    // four-argument form names the bare key, here "key", and not the module.
    EXPECT_EQ("Kite: Warning: Cannot set item data for key module.Two: Backend is already initialized.\n"
              "Kite: Warning: Cannot set item data for key key: Backend is already initialized.\n",
              captureLog([]() {
                  manager()->setBackendData("module.Two", "recording");
                  manager()->setBackendData("One", "key", "value", qvutil::Framework::PLATFORM_ALL);
                  manager()->createModule("Three", "recording", qvutil::Framework::PLATFORM_ALL);
              }));
    EXPECT_EQ("null", manager()->getModuleType("Two"));
    EXPECT_EQ("null", manager()->getModuleType("Three"));
    EXPECT_TRUE(manager()->getBackendData("One").empty());
}

}  // namespace
}  // namespace qvinternal
