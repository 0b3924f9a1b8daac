/*
 * Checks how layers sign up for touch, key and accelerometer input, and how colour, gradient and
 * multiplex layers work out their corners, children and pixels. The fixture keeps one recording
 * scene running, because a layer registers for input only once it enters a running scene. Script
 * calls go into the same log as the scene's callbacks, so tests empty it with takeLog before the
 * step they want to judge.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/KTAccelerometer.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/scene/KTLayer.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTLayerGradient.h"
#include "engine/scene/KTLayerMultiplex.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"
#include "engine/base/tests/DirectorFixture.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/platform/AccelerometerDispatcher.h"
#include "engine/platform/AccelerometerSimulation.h"

namespace kite {
namespace test {
namespace {

using testing::Pixel;

// A script engine that answers touch, keypad and accelerometer calls and notes them.
class LayerScriptEngine : public RecordingScriptEngine {
public:
    // The log belongs to the fixture. The answer is returned for touch calls of any type: with 0 a
    // layer refuses a touch, with 1 it claims it.
    LayerScriptEngine(EventLog* log, int touchAnswer) : RecordingScriptEngine(log), calls(log), answer(touchAnswer) {}
    int executeLayerTouchEvent(KTLayer*, int type, KTTouch*) override
    {
        calls->push_back("touch" + std::to_string(type));
        return answer;
    }
    int executeLayerKeypadEvent(KTLayer*, int type) override
    {
        calls->push_back("keypad" + std::to_string(type));
        return 0;
    }
    int executeAccelerometerEvent(KTLayer*, KTAcceleration* acceleration) override
    {
        // Scaled by ten and cut to a whole number to keep the entry short: a z of 0.9 is noted as
        // accelerate9.
        calls->push_back("accelerate" + std::to_string(static_cast<int>(acceleration->z * 10)));
        return 0;
    }
    EventLog* calls;
    int answer;
};

class KTLayerTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Set before a test can bring the accelerometer into being; TearDown puts the default port
        // back for the tests that follow.
        AccelerometerSimulation::setPort(0);
        scene = RecordingScene::create("scene", &log);
        director->runWithScene(scene);
        // This frame lets the scene enter. Its entries are then thrown away, so each test starts
        // with an empty log.
        frame();
        takeLog();
    }

    void TearDown() override
    {
        // A test may end with an engine still installed. The engine writes into this fixture's
        // log, so it must not outlive the fixture.
        if (KTScriptEngineManager::sharedManager()->getScriptEngine()) {
            KTScriptEngineManager::sharedManager()->removeScriptEngine();
        }
        SceneFixture::TearDown();
        // The accelerometer is shared between tests, and the accelerometer test expects none to
        // exist when it begins.
        AccelerometerSimulation::purgeAccelerometer();
        AccelerometerSimulation::setPort(AccelerometerSimulation::kDefaultPort);
    }

    KTTouchDispatcher* touches() { return KTDirector::sharedDirector()->getTouchDispatcher(); }

    LayerScriptEngine* installEngine(int touchAnswer)
    {
        auto* engine = new LayerScriptEngine(&log, touchAnswer);
        KTScriptEngineManager::sharedManager()->setScriptEngine(engine);
        // Gives up the creating reference and leaves the engine to the manager. The returned
        // pointer is borrowed: callers must not release it or use it after removeScriptEngine.
        engine->release();
        return engine;
    }

    // Sends one touch through its beginning, as the view does.
    void beginTouch(KTTouch* touch)
    {
        KTSet* set = KTSet::create();
        set->addObject(touch);
        touches()->touchesBegan(set, nullptr);
    }

    // The surface has two pixels to a design point, so (120, 70) reads pixel (240, 140). Half
    // points reach the odd rows: 299.5 reads row 599.
    Pixel pixelAtDesign(float x, float y) { return readPixel(static_cast<int>(x * 2), static_cast<int>(y * 2)); }

    RecordingScene* scene = nullptr;
};

TEST_F(KTLayerTest, ALayerIsRegisteredExactlyWhileRunningWithItsSwitchOn)
{
    KTLayer* layer = KTLayer::create();
    EXPECT_TRUE(layer->getContentSize().equals(KTSize(480, 320)));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setMouseEnabled(true);
    // The switches set so far are only remembered, because the layer is not in a running scene
    // yet.
    EXPECT_EQ(nullptr, touches()->findHandler(layer));

    scene->addChild(layer);
    KTTouchHandler* handler = touches()->findHandler(layer);
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(1u, touches()->getStandardHandlers()->count());
    EXPECT_EQ(1u, director->getKeypadDispatcher()->getDelegates()->count());

    layer->setTouchMode(kKTTouchesOneByOne);
    layer->setTouchPriority(-7);
    // Looked up again, because the mode change moves the layer from the standard list to the
    // targeted one and the earlier pointer may no longer be its handler.
    handler = touches()->findHandler(layer);
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(-7, handler->getPriority());
    EXPECT_EQ(1u, touches()->getTargetedHandlers()->count());
    EXPECT_TRUE(static_cast<KTTargetedTouchHandler*>(handler)->isSwallowsTouches());

    layer->setTouchMode(kKTTouchesAllAtOnce);
    // Returning to all-at-once mode gives a handler of priority 0, although -7 was set and never
    // taken back.
    EXPECT_EQ(0, touches()->findHandler(layer)->getPriority());

    layer->setTouchEnabled(false);
    EXPECT_EQ(nullptr, touches()->findHandler(layer));

    // The keypad switch is still on here, so it is leaving the scene that ends the registration.
    layer->removeFromParent();
    EXPECT_EQ(0u, director->getKeypadDispatcher()->getDelegates()->count());
}

TEST_F(KTLayerTest, APlainOneByOneLayerClaimsAndSwallowsEveryTouch)
{
    KTLayer* front = KTLayer::create();
    front->setTouchMode(kKTTouchesOneByOne);
    // The lower number is asked first, so this layer gets the touch before the other one, although
    // that one is added later.
    front->setTouchPriority(-1);
    front->setTouchEnabled(true);
    KTLayer* back = KTLayer::create();
    back->setTouchMode(kKTTouchesOneByOne);
    back->setTouchEnabled(true);
    scene->addChild(front);
    scene->addChild(back);

    auto* touch = new KTTouch();
    touch->setTouchInfo(0, 5, 5);
    beginTouch(touch);
    auto* frontHandler = static_cast<KTTargetedTouchHandler*>(touches()->findHandler(front));
    auto* backHandler = static_cast<KTTargetedTouchHandler*>(touches()->findHandler(back));
    EXPECT_TRUE(frontHandler->getClaimedTouches()->containsObject(touch));
    // The first layer swallowed the touch, so it never reached this handler.
    EXPECT_FALSE(backHandler->getClaimedTouches()->containsObject(touch));
    touch->release();
}

TEST_F(KTLayerTest, ScriptLayersForwardTheirInput)
{
    installEngine(0);
    KTLayer* silent = KTLayer::create();
    auto* touch = new KTTouch();
    EXPECT_FALSE(silent->ktTouchBegan(touch, nullptr));
    silent->keyBackClicked();
    silent->keyMenuClicked();
    // The touch reaches the engine without any handler registered, while the two key clicks leave
    // no entry until a keypad handler is.
    EXPECT_EQ((SceneLog{"touch0"}), takeLog());

    silent->registerScriptKeypadHandler(5);
    silent->keyBackClicked();
    silent->keyMenuClicked();
    // The back key is passed on as type 1 and the menu key as type 2.
    EXPECT_EQ((SceneLog{"keypad1", "keypad2"}), takeLog());

    KTScriptEngineManager::sharedManager()->removeScriptEngine();
    // This engine answers 1, so the same kind of touch that was refused above is now claimed.
    installEngine(1);
    KTLayer* claiming = KTLayer::create();
    claiming->registerScriptTouchHandler(9, false, -3, true);
    claiming->setTouchEnabled(true);
    scene->addChild(claiming);
    KTTouchHandler* handler = touches()->findHandler(claiming);
    ASSERT_NE(nullptr, handler);
    EXPECT_EQ(-3, handler->getPriority());
    EXPECT_TRUE(claiming->ktTouchBegan(touch, nullptr));
    takeLog();
    touch->release();
    claiming->removeFromParent();
}

TEST_F(KTLayerTest, TheAccelerometerGoesToTheLastLayerToEnter)
{
    AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::sharedAccelerometerDispather();
    EXPECT_EQ(nullptr, AccelerometerSimulation::existingAccelerometer());
    installEngine(0);
    KTLayer* layer = KTLayer::create();
    layer->setAccelerometerEnabled(true);
    // Switching it on outside a running scene does not create the accelerometer; entering the
    // scene below does.
    EXPECT_EQ(nullptr, AccelerometerSimulation::existingAccelerometer());
    scene->addChild(layer);
    takeLog();
    EXPECT_EQ(layer, dispatcher->delegate_());
    ASSERT_NE(nullptr, AccelerometerSimulation::existingAccelerometer());
    layer->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(0.5, AccelerometerSimulation::existingAccelerometer()->getUpdateInterval());

    AccelerometerSimulation::existingAccelerometer()->processNotification("x,1.5,0,0,0.9");
    // The last field of the message arrives as z: 0.9 times 10 is noted as 9.
    EXPECT_EQ((SceneLog{"accelerate9"}), takeLog());

    layer->removeFromParent();
    takeLog();
    // Only the delegate is cleared when the layer leaves. The accelerometer lives on, so the same
    // message is sent once more to show that nobody receives it.
    EXPECT_EQ(nullptr, dispatcher->delegate_());
    AccelerometerSimulation::existingAccelerometer()->processNotification("x,1.5,0,0,0.9");
    EXPECT_TRUE(takeLog().empty());
}

// The tolerance is far below one 8-bit colour step, 1 / 255 or about 0.0039, so a channel that is
// off by one fails while rounded figures such as 0.50196 for 128 / 255 pass.
void expectColor(const ktColor4F& expected, const ktColor4F& actual)
{
    EXPECT_NEAR(expected.r, actual.r, 1e-4);
    EXPECT_NEAR(expected.g, actual.g, 1e-4);
    EXPECT_NEAR(expected.b, actual.b, 1e-4);
    EXPECT_NEAR(expected.a, actual.a, 1e-4);
}

TEST_F(KTLayerTest, ColourLayerCornersFollowColourOpacityAndSize)
{
    KTLayerColor* layer = KTLayerColor::create(ktColor4B{0, 0, 0, 128});
    EXPECT_TRUE(layer->getContentSize().equals(KTSize(480, 320)));
    for (int i = 0; i < 4; ++i) {
        expectColor({0, 0, 0, 0.50196f}, layer->getSquareColors()[i]);
    }
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), layer->getBlendFunc().src);
    EXPECT_NE(nullptr, layer->getShaderProgram());

    layer->setContentSize(KTSize(100, 50));
    const ktVertex2F* v = layer->getSquareVertices();
    // The corners run bottom left, bottom right, top left, top right; the colour checks use the
    // same order.
    const float expected[4][2] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i][0], v[i].x);
        EXPECT_FLOAT_EQ(expected[i][1], v[i].y);
    }
    layer->changeWidth(30);
    // Corner 3 is the top right one, where a new width must move x from 100 to 30 and leave y at
    // 50.
    EXPECT_FLOAT_EQ(30, v[3].x);
    EXPECT_FLOAT_EQ(50, v[3].y);

    layer->setColor(ktColor3B{255, 0, 51});
    layer->setOpacity(255);
    expectColor({1, 0, 0.2f, 1}, layer->getSquareColors()[2]);

    // A cascading parent's opacity reaches the corners.
    KTLayerRGBA* parent = KTLayerRGBA::create();
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(layer);
    parent->setOpacity(51);
    // The layer's own opacity is still 255, so the parent's 51 alone sets the result: 51 / 255 is
    // 0.2.
    EXPECT_NEAR(0.2f, layer->getSquareColors()[0].a, 1e-4);
}

TEST_F(KTLayerTest, GradientCornersFollowTheVector)
{
    struct Case {
        KTPoint vector;
        bool compressed;
        // The share of the start colour at each corner. The start is opaque white and the end is
        // clear black, so all four channels equal this share.
        float t[4];
    };
    const float full = 1.0f;
    // With compression the ends of the vector reach the full colours, and a diagonal leaves 0.5 at
    // the two corners between. Without it a unit vector falls short: for (1, 0) the left corners
    // get (√2 + 1) / (2√2) = 0.85355 and the right ones (√2 − 1) / (2√2) = 0.14645.
    const Case cases[] = {
        {KTPoint(0, -1), true, {0.0f, 0.0f, full, full}},
        {KTPoint(1, 1), true, {full, 0.5f, 0.5f, 0.0f}},
        {KTPoint(1, 0), false, {0.85355f, 0.14645f, 0.85355f, 0.14645f}},
    };
    for (const Case& c : cases) {
        KTLayerGradient* gradient =
            KTLayerGradient::create(ktColor4B{255, 255, 255, 255}, ktColor4B{0, 0, 0, 0}, c.vector);
        gradient->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            expectColor({c.t[i], c.t[i], c.t[i], c.t[i]}, gradient->getSquareColors()[i]);
        }
    }

    KTLayerGradient* plain = KTLayerGradient::create(ktColor4B{10, 20, 30, 255}, ktColor4B{0, 0, 0, 0});
    plain->setVector(KTPoint(0, 0));
    // A zero vector has no direction, so even the last corner has to keep the start colour instead
    // of fading to the clear end.
    expectColor({10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}, plain->getSquareColors()[3]);
    EXPECT_EQ(30, plain->getStartColor().b);
    EXPECT_EQ(255, plain->getStartOpacity());
    EXPECT_EQ(0, plain->getEndOpacity());
}

TEST_F(KTLayerTest, MultiplexShowsOneLayerAtATime)
{
    KTLayer* first = KTLayer::create();
    KTLayer* second = KTLayer::create();
    KTLayerMultiplex* multiplex = KTLayerMultiplex::create(first, second, nullptr);
    ASSERT_NE(nullptr, multiplex);
    EXPECT_EQ(first, multiplex->getChildren()->objectAtIndex(0));
    multiplex->switchTo(1);
    EXPECT_EQ(1u, multiplex->getChildrenCount());
    EXPECT_EQ(second, multiplex->getChildren()->objectAtIndex(0));

    // Keeps the layer alive past its release by the multiplex, so that its count can still be
    // read.
    first->retain();
    const uint32_t before = first->retainCount();
    multiplex->switchTo(0);
    multiplex->switchToAndReleaseMe(1);
    // Showing the layer added a reference and hiding it took that one away again. What is missing
    // is the reference the multiplex's own list held.
    EXPECT_EQ(before - 1, first->retainCount());
    // The slot is emptied in place, so the other layers keep their indexes.
    EXPECT_EQ(nullptr, multiplex->getLayers()->getData()->items[0]);
    first->release();

    KTArray* layers = KTArray::create();
    layers->addObject(KTLayer::create());
    EXPECT_EQ(1u, KTLayerMultiplex::createWithArray(layers)->getChildrenCount());
}

TEST_F(KTLayerTest, ColourLayersDrawOnTheSurface)
{
    scene->addChild(KTLayerColor::create(ktColor4B{0, 0, 255, 255}, 200, 100));
    KTLayerColor* red = KTLayerColor::create(ktColor4B{255, 0, 0, 255}, 50, 40);
    red->setPosition(KTPoint(100, 50));
    scene->addChild(red);
    KTLayerColor* half = KTLayerColor::create(ktColor4B{255, 255, 255, 128}, 20, 20);
    half->setPosition(KTPoint(10, 10));
    scene->addChild(half);
    KTLayerGradient* gradient = KTLayerGradient::create(ktColor4B{255, 255, 255, 255}, ktColor4B{0, 0, 0, 255});
    gradient->setContentSize(KTSize(100, 100));
    gradient->setPosition(KTPoint(300, 200));
    scene->addChild(gradient);

    // Whatever was on the surface is cleared by the frame, to the director's black.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    frame();

    EXPECT_TRUE(pixelNear(pixelAtDesign(120, 70), {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(pixelAtDesign(5, 5), {0, 0, 255, 255}));
    // White at 128 over opaque blue gives red and green of 128. The alpha is blended by the same
    // factors: 128 × 128 / 255 + 255 × 127 / 255 is about 191.
    EXPECT_TRUE(pixelNear(pixelAtDesign(20, 20), {128, 128, 255, 191}, 3));
    // Right of the blue layer, which ends at 200, and left of the gradient, which starts at 300,
    // so the cleared background shows.
    EXPECT_TRUE(pixelNear(pixelAtDesign(250, 50), {0, 0, 0, 255}));
    // The gradient covers y from 200 to 300 with its start colour at the top. These three points
    // lie just inside each edge and in the middle, where white and black mix to 128.
    EXPECT_TRUE(pixelNear(pixelAtDesign(350, 299.5f), {252, 252, 252, 255}, 4));
    EXPECT_TRUE(pixelNear(pixelAtDesign(350, 200.5f), {3, 3, 3, 255}, 4));
    EXPECT_TRUE(pixelNear(pixelAtDesign(350, 250), {128, 128, 128, 255}, 4));
    EXPECT_GT(g_uNumberOfDraws, 0u);
}

} // namespace
} // namespace test
} // namespace kite
