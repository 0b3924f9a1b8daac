#ifndef ASHVALE_UI_TESTS_UISCENETEST_H
#define ASHVALE_UI_TESTS_UISCENETEST_H

// A running scene on the offscreen surface (480 x 320 points over 960 x 640 pixels), frames run
// by hand, touches injected through the director's touch dispatcher at points of the screen (GL
// coordinates, origin bottom left), pixels read back by point.

#include <GLES2/gl2.h>

#include <map>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/tests/SceneFixture.h"

namespace ashvale {
namespace test {

using kite::testing::Pixel;

constexpr Pixel kBlack = {0, 0, 0, 255};
constexpr Pixel kRedPixel = {255, 0, 0, 255};
constexpr Pixel kGreenPixel = {0, 255, 0, 255};

enum class Phase { Began, Moved, Ended, Cancelled };

class UiSceneTest : public kite::test::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        scene = kite::KTScene::create();
        director->runWithScene(scene);
        frame();
    }

    void TearDown() override
    {
        director->setContentScaleFactor(1.0f);
        director->getTouchDispatcher()->setDispatchEvents(true);
        for (auto& entry : touches) {
            entry.second->release();
        }
        SceneFixture::TearDown();
    }

    // Sends one phase of finger `id` at screen point (x, y).
    void touch(Phase phase, int id, float x, float y)
    {
        kite::KTTouch*& finger = touches[id];
        if (finger == nullptr) {
            finger = new kite::KTTouch();
        }
        finger->setTouchInfo(id, x, kite::testing::kTestDesignHeight - y);
        kite::KTSet* set = kite::KTSet::create();
        set->addObject(finger);
        kite::KTTouchDispatcher* dispatcher = director->getTouchDispatcher();
        switch (phase) {
        case Phase::Began:
            dispatcher->touchesBegan(set, nullptr);
            break;
        case Phase::Moved:
            dispatcher->touchesMoved(set, nullptr);
            break;
        case Phase::Ended:
            dispatcher->touchesEnded(set, nullptr);
            break;
        case Phase::Cancelled:
            dispatcher->touchesCancelled(set, nullptr);
            break;
        }
    }

    // A solid layer of the colour, `width` x `height` points at `x`, `y` of its parent.
    static kite::KTLayerColor* solid(const Pixel& c, float x, float y, float width, float height)
    {
        kite::KTLayerColor* layer = kite::KTLayerColor::create(kite::ktColor4B{c.r, c.g, c.b, 255}, width, height);
        layer->setPosition(kite::KTPoint(x, y));
        return layer;
    }

    // The drawn pixel at the centre of screen point (x, y).
    static Pixel at(float x, float y) { return readPixel(int(x * 2.0f + 1.0f), int(y * 2.0f + 1.0f)); }

    kite::KTScene* scene = nullptr;
    std::map<int, kite::KTTouch*> touches;
};

} // namespace test
} // namespace ashvale

#endif
