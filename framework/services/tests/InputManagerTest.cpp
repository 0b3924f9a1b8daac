/*
 * Checks the path of controller input from raw codes through a key map to the delegates, and how a
 * device gets its map. Devices update their state at once but queue their events, which the
 * manager hands out in the next framework update. Queries can therefore see a button before any
 * delegate hears of it. Other tests parse key map documents, choose between bundled, downloaded
 * and generic maps, and run a platform backend over the main queue. Recorder and test backend
 * share the list g_heard, so expectations are plain lists of strings.
 */
#include "framework/services/input/InputManager.h"

#include "engine/base/KTSAXParser.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Framework.h"
#include "framework/core/KTData.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/input/InputBackend.h"
#include "framework/services/input/InputBackendDummy.h"
#include "framework/services/input/InputConnectorObjC.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/KeyMap.h"
#include "framework/services/input/KeyMapParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qvutil {
namespace {

namespace fs = std::filesystem;
using K = InputTypes::KeyCodes;
using A = InputTypes::Axes;

// Events in the order they were delivered. The recorder and PadBackend both write here, so a test
// has to clear it before it compares.
std::vector<std::string> g_heard;

// A stream writes 0.5 as "0.5" and 0 as "0", where std::to_string would give "0.500000" and make
// the expected strings unwieldy.
std::string number(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

class InputRecorder : public InputDelegate {
public:
    void onDeviceConnected(const std::string&, InputDevice* device) override
    {
        g_heard.push_back("connect " + device->getIdentifier());
    }
    void onDeviceDisconnected(const std::string&, InputDevice* device) override
    {
        g_heard.push_back("disconnect " + device->getIdentifier());
    }
    void onPausePressed(const std::string&, InputDevice* device) override
    {
        g_heard.push_back("pause " + device->getIdentifier());
    }
    void onGamepadButtonPressed(const std::string&, InputDevice* device, K key) override
    {
        g_heard.push_back("press " + device->getIdentifier() + " " + std::to_string(key));
        // Creates a new event from inside a callback, to show that the dispatch copes with its
        // queue growing while it hands events out.
        if (key == InputTypes::KEY_BUTTON_A && pressXOnA) {
            device->doButtonChange(InputTypes::KEY_BUTTON_X, true);
        }
    }
    void onGamepadButtonReleased(const std::string&, InputDevice* device, K key) override
    {
        g_heard.push_back("release " + device->getIdentifier() + " " + std::to_string(key));
    }
    void onGamepadAxisChanged(const std::string&, InputDevice* device, A axis, float value, float previous) override
    {
        g_heard.push_back("axis " + device->getIdentifier() + " " + std::to_string(axis) + " " + number(value) + " " +
                          number(previous));
    }
    bool pressXOnA = false;
};

// Updates come before the main queue here, so what main queue work posts to the game's side is
// heard one frame later.
void frame()
{
    Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
}

std::vector<std::string> heardInFrame()
{
    // Drops what was heard earlier, such as the "connect" left behind by connect(), so the result
    // belongs to this frame alone.
    g_heard.clear();
    frame();
    return g_heard;
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class InputManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    void SetUp() override
    {
        g_heard.clear();
        manager = InputManager::sharedInstance();
        // Initialised before the delegate is added and before the connector is fetched, because an
        // uninitialised manager answers queries with nothing.
        manager->init();
        manager->addDelegate(&recorder, "");
        connector = qvinternal::InputConnector::getModule("");
        ASSERT_NE(nullptr, connector);
    }
    void TearDown() override
    {
        // The frame after the purge clears both queues, so nothing of this test's work is left for
        // the next one.
        InputManager::purgeInstance();
        frame();
    }

    // A controller of the given ids reported by the backend, delivered.
    InputDevice* connect(const std::string& identifier, KeyMap* map = nullptr)
    {
        // Without a map the connector builds the device from its ids and picks a map for it. With
        // a map the test builds the device itself, so that raw codes translate in a known way.
        if (map == nullptr) {
            connector->fireOnDeviceConnected(identifier, "Pad", "045e", "028e");
        } else {
            auto* device = new InputDevice(connector->getModuleIdentifier(), identifier, "Pad", "1", "2", map);
            connector->fireOnDeviceConnected(device);
            // Gives up the test's own reference. The connector keeps its own for as long as the
            // device is connected, and the lookup below relies on that.
            device->release();
        }
        // The connection is an event like the others and is delivered here, before the device is
        // looked up by its identifier.
        frame();
        return connector->getDeviceForIdentifier(identifier);
    }

    InputRecorder recorder;
    InputManager* manager = nullptr;
    qvinternal::InputConnector* connector = nullptr;
};

// Events come from another thread and are still delivered by the frame on this one, in the order
// they were queued. 6 is the code of button A and 7 that of button X.
TEST_F(InputManagerTest, EventsReachTheDelegatesInQueueOrderOneFrameLater)
{
    InputDevice* pad = connect("pad1");
    ASSERT_NE(nullptr, pad);
    recorder.pressXOnA = true;
    std::thread worker([pad]() {
        pad->doButtonChange(InputTypes::KEY_BUTTON_A, true);
        pad->doAxisChange(InputTypes::AXIS_LEFT_X, 0.5f);
        pad->doButtonChange(InputTypes::KEY_BUTTON_A, false);
    });
    // Joining before the frame makes the order certain: the three events are in the queue before
    // it is handed out.
    worker.join();
    // The X pressed inside a delegate is queued behind the swap and waits for the next frame.
    EXPECT_EQ((std::vector<std::string>{"press pad1 6", "axis pad1 1 0.5 0", "release pad1 6"}), heardInFrame());
    EXPECT_EQ((std::vector<std::string>{"press pad1 7"}), heardInFrame());
    EXPECT_TRUE(heardInFrame().empty());
}

// The device must stay usable until its queued events are out, so the press of A and the
// disconnection are both reported with it. The press of B was made after the disconnection and is
// dropped.
TEST_F(InputManagerTest, ADisconnectDeliversEarlierEventsWithTheDeviceAndDropsLaterOnes)
{
    InputDevice* pad = connect("pad1");
    pad->doButtonChange(InputTypes::KEY_BUTTON_A, true);
    connector->fireOnDeviceDisconnected("pad1");
    pad->doButtonChange(InputTypes::KEY_BUTTON_B, true);
    // An identifier no device has is ignored and leaves no event behind.
    connector->fireOnDeviceDisconnected("nobody");
    EXPECT_EQ((std::vector<std::string>{"press pad1 6", "disconnect pad1"}), heardInFrame());
    EXPECT_EQ(nullptr, connector->getDeviceForIdentifier("pad1"));
    // The built-in device stays connected when the last controller leaves.
    EXPECT_EQ((std::vector<std::string>{"<internal>"}), manager->getConnectedDevices(""));
}

// Switching dispatch off discards events but not the state behind them: the button and the axis
// keep their new values, and the later reset still knows what to release.
TEST_F(InputManagerTest, WhileDispatchIsOffOnlyConnectionsPassAndTheResetReportsTheReleases)
{
    InputDevice* pad = connect("pad1");
    manager->setDispatchEvents(false);
    pad->doButtonChange(InputTypes::KEY_BUTTON_A, true);
    pad->doAxisChange(InputTypes::AXIS_RIGHT_X, -1.0f);
    connector->fireOnPauseButtonPressed("pad1");
    connector->fireOnDeviceConnected("pad2", "Pad", "045e", "028e");
    EXPECT_EQ((std::vector<std::string>{"connect pad2"}), heardInFrame());
    // Queued while dispatch is off, yet reported, because the switch counts at the moment the
    // frame hands events out and not when they are queued. The axis goes from -1 to 0 first, then
    // button A is released.
    connector->fireOnResetKeys("pad1");
    manager->setDispatchEvents(true);
    EXPECT_EQ((std::vector<std::string>{"axis pad1 3 0 -1", "release pad1 6"}), heardInFrame());
}

TEST_F(InputManagerTest, BeforeInitEveryGetterAnswersNothingAndNoFrameDispatches)
{
    // Throws away the manager SetUp had initialised. The fixture's manager and connector pointers
    // belong to it, so the rest of this test works only with the new one.
    InputManager::purgeInstance();
    InputManager* fresh = InputManager::sharedInstance();
    fresh->addDelegate(&recorder, "");
    // Queues an event and asks for an update directly. Without init() the event must not reach the
    // recorder, although it was added as a delegate.
    fresh->fireOnDeviceConnected("InputProvider", "<internal>");
    fresh->updateInstance();
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(fresh->getConnectedDevices("").empty());
    EXPECT_EQ(nullptr, fresh->getDefaultDevice(""));
    EXPECT_TRUE(fresh->getDeviceForPlayer(0, "").empty());
    EXPECT_EQ(nullptr, fresh->getDeviceForIdentifier("<internal>", ""));
    EXPECT_FALSE(fresh->isButtonPressed(0, InputTypes::KEY_BUTTON_A, ""));
    EXPECT_FALSE(fresh->isButtonPressed("<internal>", InputTypes::KEY_BUTTON_A, ""));
    EXPECT_EQ(0.0f, fresh->getAxisState(0, InputTypes::AXIS_LEFT_X, ""));
    EXPECT_EQ(0.0f, fresh->getAxisState("<internal>", InputTypes::AXIS_LEFT_X, ""));
}

// The default device exists from the start but does not show up in lists until a controller has
// come. From then on it stands first, before the controllers.
TEST_F(InputManagerTest, PlayerQueriesSeeTheDefaultDeviceOnceAControllerCame)
{
    EXPECT_TRUE(manager->getConnectedDevices("").empty());
    EXPECT_EQ(manager->getDefaultDevice(""), manager->getDeviceForIdentifier("<internal>", ""));
    connect("pad1");
    EXPECT_EQ((std::vector<std::string>{"<internal>", "pad1"}), manager->getConnectedDevices(""));
    EXPECT_EQ((std::vector<std::string>{"<internal>", "pad1"}), manager->getDeviceForPlayer(0, ""));
    EXPECT_TRUE(manager->getDeviceForPlayer(1, "").empty());
    // No frame is run between this press and the queries, so they read the device's state and do
    // not wait for the event. An unknown player or identifier answers false.
    manager->getDeviceForIdentifier("pad1", "")->doButtonChange(InputTypes::KEY_BUTTON_B, true);
    EXPECT_TRUE(manager->isButtonPressed(0, InputTypes::KEY_BUTTON_B, ""));
    EXPECT_TRUE(manager->isButtonPressed("pad1", InputTypes::KEY_BUTTON_B, ""));
    EXPECT_FALSE(manager->isButtonPressed(1, InputTypes::KEY_BUTTON_B, ""));
    EXPECT_FALSE(manager->isButtonPressed("pad9", InputTypes::KEY_BUTTON_B, ""));
}

// One player can hold several devices, and the one pushed furthest decides. At -0.6 and 0.6 the
// magnitudes are equal, so pad1, connected first, wins with -0.6. At 0.2 and -0.8 the second wins,
// sign included.
TEST_F(InputManagerTest, APlayersAxisIsTheValueOfLargestMagnitudeTheEarlierDeviceWinningTies)
{
    InputDevice* first = connect("pad1");
    InputDevice* second = connect("pad2");
    const struct {
        float first;
        float second;
        float expected;
    } cases[] = {{-0.6f, 0.6f, -0.6f}, {0.2f, -0.8f, -0.8f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.3f}};
    // Both axes are set in each round, so no value of an earlier case remains. After the last one
    // pad1 stands at 0.3, which the query by identifier below relies on.
    for (const auto& c : cases) {
        first->doAxisChange(InputTypes::AXIS_LEFT_X, c.first);
        second->doAxisChange(InputTypes::AXIS_LEFT_X, c.second);
        EXPECT_EQ(c.expected, manager->getAxisState(0, InputTypes::AXIS_LEFT_X, "")) << c.first << " " << c.second;
    }
    EXPECT_EQ(0.0f, manager->getAxisState(1, InputTypes::AXIS_LEFT_X, ""));
    EXPECT_EQ(0.3f, manager->getAxisState("pad1", InputTypes::AXIS_LEFT_X, ""));
}

// A raw axis can act as a pair of keys, the first for its negative and the second for its positive
// side. The threshold of 0.75 itself counts as pressed, and 0.74 already releases.
TEST_F(InputManagerTest, AnAxisWorksAsTwoKeysWithInclusiveThresholds)
{
    auto* map = new KeyMap("1", "2", "Pad", InputTypes::LAYOUT_GENERIC);
    map->addAxisToButtonMapping(9, InputTypes::KEY_DPAD_UP, InputTypes::KEY_DPAD_DOWN);
    // With KEY_NONE on one side that direction is silent, which the last step shows by pushing
    // axis 10 to -1.
    map->addAxisToButtonMapping(10, InputTypes::KEY_NONE, InputTypes::KEY_DPAD_DOWN);
    InputDevice* pad = connect("pad1", map);
    // The device holds the map from here on, so the test can drop its own reference, but only
    // after connect() has handed it over.
    map->release();
    // The steps run on one device and build on each other. From -1 to 1 the old key is released
    // before the new one is pressed, and repeating 1 reports nothing, since only changes are
    // events.
    const struct {
        int raw;
        float value;
        std::vector<std::string> heard;
    } steps[] = {
        {9, -0.75f, {"press pad1 1"}},
        {9, -0.74f, {"release pad1 1"}},
        {9, 0.75f, {"press pad1 2"}},
        {9, 0.74f, {"release pad1 2"}},
        {9, -1.0f, {"press pad1 1"}},
        {9, 1.0f, {"release pad1 1", "press pad1 2"}},
        {9, 1.0f, {}},
        {10, -1.0f, {}},
    };
    for (const auto& step : steps) {
        pad->axisChanged(step.raw, step.value);
        EXPECT_EQ(step.heard, heardInFrame()) << step.raw << " " << step.value;
    }
}

// Without flag 1 a raw trigger value between -1 and 1 is moved to 0 to 1 as (raw + 1) / 2: -1
// gives 0, 0 gives 0.5 and 1 gives 1. With the flag it is stored as it came, so 0.3 stays 0.3.
TEST_F(InputManagerTest, TriggersAreNormalisedWithoutFlagOneAndRestAtZeroAfterAReset)
{
    const struct {
        int flags;
        float raw;
        float stored;
    } cases[] = {{0, -1.0f, 0.0f}, {0, 0.0f, 0.5f}, {0, 1.0f, 1.0f}, {1, 0.3f, 0.3f}, {1, 0.0f, 0.0f}};
    // Devices of earlier rounds stay connected, so each round needs an identifier of its own.
    int made = 0;
    for (const auto& c : cases) {
        auto* map = new KeyMap("1", "2", "Pad", InputTypes::LAYOUT_GENERIC);
        map->setFlags(c.flags);
        map->addAxisMapping(17, InputTypes::AXIS_LEFT_TRIGGER);
        map->addButtonToAxisMapping(20, InputTypes::AXIS_RIGHT_TRIGGER);
        const std::string identifier = "pad" + std::to_string(++made);
        InputDevice* pad = connect(identifier, map);
        map->release();
        pad->axisChanged(17, c.raw);
        EXPECT_EQ(c.stored, pad->getAxisValue(InputTypes::AXIS_LEFT_TRIGGER)) << c.flags << " " << c.raw;
        // A button can drive an axis as well: pressed, it sets the trigger to its full value of 1.
        pad->pressButton(20, true);
        EXPECT_EQ(1.0f, pad->getAxisValue(InputTypes::AXIS_RIGHT_TRIGGER));
        // The reset sets the stored values to zero directly. If it fed a raw 0 through the
        // conversion, a trigger without the flag would rest at 0.5.
        pad->resetDevice();
        EXPECT_EQ(0.0f, pad->getAxisValue(InputTypes::AXIS_LEFT_TRIGGER));
        EXPECT_EQ(0.0f, pad->getAxisValue(InputTypes::AXIS_RIGHT_TRIGGER));
        // Lets the events of the first reset go out. The second reset then finds a device at rest
        // and must add none.
        frame();
        // A device at rest reports nothing when reset.
        pad->resetDevice();
        EXPECT_TRUE(heardInFrame().empty()) << c.flags << " " << c.raw;
    }
}

// The raw vertical axis is turned round, so 0.25 is reported as -0.25 and pushing up is positive.
// Codes outside the enumerations are neither stored nor reported, and asking for them gives false
// or 0.
TEST_F(InputManagerTest, SticksReportUpAsPositiveAndCodesOutOfRangeAreIgnored)
{
    InputDevice* pad = connect("pad1");
    pad->axisChanged(1, 0.25f);
    pad->doButtonChange(static_cast<K>(0), true);
    pad->doButtonChange(static_cast<K>(16), true);
    pad->doAxisChange(static_cast<A>(7), 1.0f);
    pad->doAxisChange(static_cast<A>(-1), 1.0f);
    EXPECT_EQ((std::vector<std::string>{"axis pad1 2 -0.25 0"}), heardInFrame());
    EXPECT_FALSE(pad->isButtonPressed(static_cast<K>(16)));
    EXPECT_EQ(0.0f, pad->getAxisValue(static_cast<A>(7)));
}

// Summarises every map of a list, and what raw codes 1 (button), 2 (axis), 3 (button to axis) and
// 4 (axis to buttons) translate to.
std::string describe(const std::vector<KeyMap*>& maps)
{
    std::string text;
    for (KeyMap* map : maps) {
        // Stands for the last part of the text, "n" with the negative and the positive key. A code
        // without a mapping reads as 0, so an empty map ends in "k0 a0 b0 n0,0".
        const AxisToButtonMap keys = map->getKeyCodeFromAxis(4);
        text += "[" + map->getVendorId() + "/" + map->getProductId() + " " + map->getName() +
                " L" + std::to_string(map->getLayout()) + " F" + std::to_string(map->hasFlag(1)) +
                std::to_string(map->hasFlag(2)) + " k" + std::to_string(map->getKeyCode(1)) + " a" +
                std::to_string(map->getAxis(2)) + " b" + std::to_string(map->getAxisFromButton(3)) + " n" +
                std::to_string(keys.negativeKey) + "," + std::to_string(keys.positiveKey) + "]";
    }
    return text;
}

// Runs a document through the SAX parser into a list of maps and returns them as text, so that a
// case can compare whole results as strings.
std::string parse(const std::string& xml)
{
    std::vector<KeyMap*> maps;
    qvinternal::KeyMapParser reader(maps);
    kite::KTSAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&reader);
    parser.parseString(xml);
    // The text has to be taken before the loop below releases the maps, because the list holds
    // plain pointers that may be invalid afterwards.
    const std::string text = describe(maps);
    for (KeyMap* map : maps) {
        map->release();
    }
    return text;
}

TEST(KeyMapParserTest, ReadsKeyMapFiles)
{
    // Each case names the document and the text describe() must give for it. In the full map the
    // flags value 3 sets both bit 1 and bit 2, hence "F11". Where a document is refused, or has no
    // complete map, the list stays empty and so does the text.
    const struct {
        const char* name;
        const char* xml;
        const char* maps;
    } cases[] = {
        {"full map",
         "<maps><keyMap vendorId='045e' productId='028e' name='Pad' layout='xbox'>"
         "<button scanCode='1' keyCode='6'/><axis scanCode='2' axis='5'/><buttonToAxis scanCode='3' axis='6'/>"
         "<axisToButton scanCode='4' keyCodeNegative='1' keyCodePositive='2'/><flags value='3'/></keyMap></maps>",
         "[045e/028e Pad L1 F11 k6 a5 b6 n1,2]"},
        {"no productId makes no map, later elements go to the earlier one",
         "<m><keyMap vendorId='1' productId='1' layout='apple'/><keyMap vendorId='2'/><button scanCode='1' "
         "keyCode='7'/><keyMap vendorId='3' productId=''/></m>",
         "[1/1  L4 F00 k7 a0 b0 n0,0]"},
        {"elements before any map are ignored", "<m><button scanCode='1' keyCode='6'/></m>", ""},
        {"duplicate ids replace the earlier map and move to the end",
         "<m><keyMap vendorId='1' productId='1' name='old'/><keyMap vendorId='2' productId='2' name='other'/>"
         "<keyMap vendorId='1' productId='1' name='new' layout='playstation'/></m>",
         "[2/2 other L0 F00 k0 a0 b0 n0,0][1/1 new L2 F00 k0 a0 b0 n0,0]"},
        {"values out of range leave the mapping out",
         "<m><keyMap vendorId='1' productId='1' layout='Xbox'><button scanCode='1' keyCode='16'/>"
         "<button scanCode='-1' keyCode='6'/><button keyCode='6'/><axis scanCode='2' axis='7'/>"
         "<buttonToAxis scanCode='3' axis='0'/><axisToButton scanCode='4' keyCodeNegative='0' "
         "keyCodePositive='2'/><button scanCode='99999999999' keyCode='6'/></keyMap></m>",
         "[1/1  L0 F00 k0 a0 b0 n0,0]"},
        {"numbers read as atoi does, a later mapping replaces an earlier one",
         "<m><keyMap vendorId='1' productId='1' layout='ouya'><button scanCode=' 1x' keyCode='5'/>"
         "<button scanCode='+1' keyCode='6abc'/><axis scanCode='2' axis='x'/></keyMap></m>",
         "[1/1  L3 F00 k6 a0 b0 n0,0]"},
        {"flags without value clear all flags",
         "<m><keyMap vendorId='1' productId='1' layout='samsung_ei_gp20'><flags value='3'/><flags/></keyMap></m>",
         "[1/1  L5 F00 k0 a0 b0 n0,0]"},
        {"a broken document adds nothing", "<m><keyMap vendorId='1' productId='1'></m>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.maps, parse(c.xml)) << c.name;
    }
}

// Chooses a device's key map from the bundle's "keymap.xml", an earlier download, or the generic map.
class KeyMapChoiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    void SetUp() override
    {
        // Stands in for the application's bundle. It is a folder of its own, added as a search
        // path, so that "keymap.xml" can be present or absent from case to case.
        bundle = fs::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "bundle";
        fs::create_directories(bundle);
        // The download lies in the writable path itself, beside the bundle folder, so removing
        // that folder does not remove it.
        remote = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + qvinternal::REMOTE_KEYMAP_FILE;
        kite::KTFileUtils::sharedFileUtils()->addSearchPath(bundle.c_str());
    }
    void TearDown() override
    {
        // The search path and the cached lookups belong to a shared object. They are taken back
        // before the files go, so later tests do not look for maps here.
        kite::KTFileUtils::sharedFileUtils()->removeSearchPath(bundle.c_str());
        kite::KTFileUtils::sharedFileUtils()->purgeCachedEntries();
        fs::remove_all(bundle);
        fs::remove(remote);
        InputManager::purgeInstance();
        frame();
    }

    fs::path bundle;
    std::string remote;
};

// A device first looks for the map with its own vendor and product ids, and otherwise takes the
// first map of the list. The generic map is used only when neither file gave one.
TEST_F(KeyMapChoiceTest, DevicesGetTheMapOfTheirIdsElseTheFirstMap)
{
    const char* xbox = "<m><keyMap vendorId='045e' productId='028e' name='Xbox'/>"
                       "<keyMap vendorId='054c' productId='05c4' name='DualShock'/></m>";
    const char* newer = "<m><keyMap vendorId='054c' productId='05c4' name='DualShock 2'/></m>";
    // A null document means the file does not exist in that case. In the fourth row the download
    // replaces only the entry with the same ids, so "Xbox" stays first and the default device
    // keeps it.
    const struct {
        const char* name;
        const char* bundled;
        const char* downloaded;
        const char* vendorId;
        const char* productId;
        const char* expected;
        const char* defaultDevice;
    } cases[] = {
        {"no file", nullptr, nullptr, "054c", "05c4", "Generic Controller", "Generic Controller"},
        {"unknown ids take the first map", xbox, nullptr, "1234", "5678", "Xbox", "Xbox"},
        {"own ids", xbox, nullptr, "054c", "05c4", "DualShock", "Xbox"},
        {"the download replaces the bundled map", xbox, newer, "054c", "05c4", "DualShock 2", "Xbox"},
        {"download only", nullptr, newer, "1", "1", "DualShock 2", "DualShock 2"},
    };
    for (const auto& c : cases) {
        fs::remove(bundle / "keymap.xml");
        fs::remove(remote);
        if (c.bundled != nullptr) {
            writeFile(bundle / "keymap.xml", c.bundled);
        }
        if (c.downloaded != nullptr) {
            writeFile(remote, c.downloaded);
        }
        // File lookups are cached, and the files have just been changed, so without this a case
        // could be answered from the one before.
        kite::KTFileUtils::sharedFileUtils()->purgeCachedEntries();
        // A new backend for each case, because the files are read when it is created and not on
        // each question for a map.
        qvinternal::InputBackendDummy probe("Probe");
        ASSERT_TRUE(probe.create());
        EXPECT_EQ(c.expected, probe.getKeyMap(c.vendorId, c.productId)->getName()) << c.name;
        EXPECT_EQ(c.defaultDevice, probe.getDefaultDevice()->getKeyMap()->getName()) << c.name;
    }
}

// No key map file exists in this test, so the backend is left with the built-in map. It carries
// the raw trigger flag, so trigger values pass through it unscaled.
TEST_F(KeyMapChoiceTest, TheGenericMapTranslatesTheCommonCodes)
{
    qvinternal::InputBackendDummy probe("Probe");
    ASSERT_TRUE(probe.create());
    KeyMap* generic = probe.getKeyMap("0000", "0000");
    EXPECT_TRUE(generic->isGeneric());
    EXPECT_TRUE(probe.getDefaultDevice()->hasDefaultKeymap());
    EXPECT_TRUE(generic->hasFlag(KeyMap::FLAG_RAW_TRIGGERS));
    EXPECT_EQ(InputTypes::KEY_BUTTON_A, generic->getKeyCode(304));
    EXPECT_EQ(InputTypes::KEY_THUMB_RIGHT, generic->getKeyCode(318));
    EXPECT_EQ(InputTypes::AXIS_RIGHT_Y, generic->getAxis(14));
    EXPECT_EQ(InputTypes::AXIS_RIGHT_TRIGGER, generic->getAxis(18));
}

TEST_F(KeyMapChoiceTest, ADownloadedMapIsStoredAndGivenToTheDevicesItFits)
{
    InputManager* manager = InputManager::sharedInstance();
    manager->init();
    qvinternal::InputConnector* connector = qvinternal::InputConnector::getModule("");
    connector->fireOnDeviceConnected("pad1", "Pad", "054c", "05c4");
    frame();
    InputDevice* pad = connector->getDeviceForIdentifier("pad1");
    ASSERT_TRUE(pad->hasDefaultKeymap());

    const std::string xml = "<m><keyMap vendorId='054c' productId='05c4' name='DualShock'/></m>";
    // A 404 must neither store nor apply the data, although it is a valid document. This has to
    // come before the 200, which creates the file whose absence is checked.
    connector->onRemoteKeyMapLoaded(404, KTData::create(xml.size(), const_cast<char*>(xml.data()), true));
    EXPECT_FALSE(fs::exists(remote));
    connector->onRemoteKeyMapLoaded(200, KTData::create(xml.size(), const_cast<char*>(xml.data()), true));
    EXPECT_TRUE(fs::exists(remote));
    // The same device object as before, so a connected controller changes its map without
    // reconnecting. The default device does not have these ids and keeps the generic map.
    EXPECT_EQ("DualShock", pad->getKeyMap()->getName());
    EXPECT_EQ("Generic Controller", connector->getDefaultDevice()->getKeyMap()->getName());
    // The manager hears of the refresh and lets it pass.
    frame();
}

// A platform backend that only says what was asked of it.
class PadBackend : public qvinternal::InputBackend {
public:
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData&) override
    {
        module = moduleIdentifier;
        return true;
    }
    void setup() override { g_heard.push_back("setup " + module); }
    void dispose() override { g_heard.push_back("dispose " + module); }
    void update() override { g_heard.push_back("update " + module); }
    std::string module;
};

// Uses the connector without a manager or fixture, so it starts the framework, clears the list and
// purges by itself. Each call to the backend has to wait for the main queue.
TEST(InputDispatcherTest, BackendsAreSetUpPolledAndDisposedOnTheMainQueue)
{
    Framework::startup();
    qvinternal::PlatformBackend::registerBackendClass("PadBackend", []() { return new PadBackend(); });
    g_heard.clear();
    {
        // The block ends the life of both connectors. The one with a backend queues its disposal
        // then, and the one whose creation failed has nothing to dispose of.
        qvinternal::InputConnectorObjC missing("Gone", "system", "NoSuchClass");
        EXPECT_FALSE(missing.create());
        qvinternal::InputConnectorObjC pad("Pad", "system", "PadBackend");
        ASSERT_TRUE(pad.create());
        // init() and update() only queue their work. The main queue keeps their order, so the
        // backend is set up before it is first polled.
        pad.init();
        pad.update();
        EXPECT_TRUE(g_heard.empty());
        qvplatform::MainQueue::run();
        EXPECT_EQ((std::vector<std::string>{"setup Pad", "update Pad"}), g_heard);
    }
    qvinternal::InputConnectorObjC later("Later", "system", "PadBackend");
    // create() was not called on this connector, so there is no backend to poll. The queue runs
    // the disposal of "Pad" and nothing for "Later".
    later.update();
    qvplatform::MainQueue::run();
    EXPECT_EQ((std::vector<std::string>{"setup Pad", "update Pad", "dispose Pad"}), g_heard);
    InputManager::purgeInstance();
}

}  // namespace
}  // namespace qvutil
