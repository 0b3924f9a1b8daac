#pragma once

#include "engine/base/KTDirector.h"
#include "framework/core/testing/SceneApplication.h"
#include "framework/platform/AppController.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

inline std::unique_ptr<AppController>& testWindowSlot()
{
    static std::unique_ptr<AppController> opened;
    return opened;
}

// Closes the window at the end of the run, while the framework still runs.
class TestWindowEnvironment : public ::testing::Environment {
public:
    void TearDown() override { testWindowSlot().reset(); }
};

inline ::testing::Environment* const testWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestWindowEnvironment());

// The binary's one window over an empty scene, opened on first use; null when it cannot open.
inline AppController* testWindow()
{
    if (!testWindowSlot()) {
        testWindowSlot() = std::make_unique<AppController>();
        if (!testWindowSlot()->didFinishLaunching(createSceneApplication, nullptr)) {
            testWindowSlot().reset();
        }
    }
    return testWindowSlot().get();
}

// A finger put down and lifted at `point` (world space) of the test window.
inline void tapTestWindow(const kite::KTPoint& point)
{
    const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = 5;
        event.tfinger.x = point.x / window.width;
        event.tfinger.y = (window.height - point.y) / window.height;
        testWindow()->window()->handleEvent(event);
    }
}

}  // namespace qvtest
