#ifndef ASHVALE_UI_TESTS_CONTROLLERSCENETEST_H
#define ASHVALE_UI_TESTS_CONTROLLERSCENETEST_H

// A running scene with the game's controller stack: the input service on its system backend, the
// controller manager, and SDL virtual pads plugged in by the test. Each step pumps the window's
// events, then runs one frame of the given length on the manual clock.

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/testing/KTVirtualGamepad.h"
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/input/InputManager.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/IUtilityServices.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace test {

// Notes the keep-awake requests; the other services do nothing.
class ScreenServices : public IUtilityServices {
public:
    void pauseSound() override {}
    void resumeSound() override {}
    void setControllerDispatchEvents(bool) override {}
    void resetControllerDevices() override {}
    void setKeepScreenOn(bool keepOn) override { calls.push_back(keepOn ? "screenOn" : "screenOff"); }
    std::string getOnlineParticipantId() override { return ""; }
    bool getParticipantPlayerIdentifier(const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    std::string getLanguageString(const std::string& key) override { return key; }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
};

// Notes controller game events as "event:argument".
class ControllerEventLog : public IGameEventReceiver {
public:
    ControllerEventLog()
    {
        for (GameEvent event : {98, 99, 100, 101, 102, 103}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 10);
        }
    }
    ~ControllerEventLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }

    void handleEvent(const Message& message) override
    {
        events.push_back(std::to_string(message.getEventID()) + ":" + std::to_string(message.getArg1()));
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<std::string> events;
};

class ControllerSceneTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        qvutil::Framework::startup();
        Utility::setServices(&services);
        qvutil::InputManager::sharedInstance()->init();
        qvplatform::MainQueue::run();
        ControllerManager::createControllerManager();
        ControllerManager::sharedInstance()->inputEnabled = true;
    }

    void TearDown() override
    {
        pads.clear();
        step();
        if (ControllerManager* manager = ControllerManager::sharedInstance()) {
            manager->dispose();
        }
        qvutil::InputManager::purgeInstance();
        qvplatform::MainQueue::run();
        Utility::setServices(nullptr);
        UiSceneTest::TearDown();
    }

    kite::testing::KTVirtualGamepad& plugPad()
    {
        pads.push_back(std::make_unique<kite::testing::KTVirtualGamepad>());
        return *pads.back();
    }

    // Pad changes reach the game in the frame that follows the pump.
    void step(double seconds = 1.0 / 60)
    {
        kite::testing::GLTestEnvironment::view()->processEvents();
        frame(seconds);
        qvplatform::MainQueue::run();
    }

    void tapButton(kite::testing::KTVirtualGamepad& pad, SDL_GameControllerButton button)
    {
        pad.setButton(button, true);
        step();
        pad.setButton(button, false);
        step();
    }

    ScreenServices services;
    std::vector<std::unique_ptr<kite::testing::KTVirtualGamepad>> pads;
};

} // namespace test
} // namespace ashvale

#endif
