/*
 * Follows input from the platform view to the game in two stages. The first feeds raw touches to a
 * bare view and checks the scaling to design units and the slot numbers handed out as touch ids.
 * The second feeds SDL events to the shared view with a running scene, and checks what a layer and
 * a text delegate receive. Positions in the first stage are view locations with y downwards; the
 * layer reports GL locations with y upwards.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/base/KTIMEDelegate.h"
#include "engine/base/KTIMEDispatcher.h"
#include "engine/scene/KTLayer.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDelegate.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTSDLView.h"

namespace kite {
namespace test {
namespace {

// One touch set as the view handed it over: the phase and each touch's id and view location.
struct Delivery {
    std::string phase;
    // Runs parallel to points: the same index is the same touch.
    std::vector<int> ids;
    std::vector<KTPoint> points;
};

class DeliveryRecorder : public EGLTouchDelegate {
public:
    void touchesBegan(KTSet* set, KTEvent*) override { note("began", set); }
    void touchesMoved(KTSet* set, KTEvent*) override { note("moved", set); }
    void touchesEnded(KTSet* set, KTEvent*) override { note("ended", set); }
    void touchesCancelled(KTSet* set, KTEvent*) override { note("cancelled", set); }

    std::vector<Delivery> deliveries;

private:
    // Copies ids and positions out during the call, because a touch object goes on changing with
    // later moves while earlier deliveries must keep what they saw.
    void note(const char* phase, KTSet* set)
    {
        Delivery delivery{phase, {}, {}};
        for (KTObject* object : *set) {
            auto* touch = static_cast<KTTouch*>(object);
            delivery.ids.push_back(touch->getID());
            delivery.points.push_back(touch->getLocationInView());
        }
        deliveries.push_back(delivery);
    }
};

// Gives the view protocol the platform functions it needs without opening a window, so slots and
// scaling can be tested alone.
class SlotView : public KTEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool, int) override {}
};

class KTTouchSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setFrameSize(1136, 640);
        // With the height fixed at 320, the scale is 640 / 320 = 2 on both axes, and the design
        // width becomes 1136 / 2 = 568 instead of the 480 asked for.
        view.setDesignResolutionSize(480, 320, kResolutionFixedHeight);
        view.setTouchDelegate(&recorder);
    }

    // The view takes parallel arrays; the addresses of the parameters serve as arrays of one.
    void begin(unsigned long id, float x, float y) { view.handleTouchesBegin(1, &id, &x, &y); }
    void move(unsigned long id, float x, float y) { view.handleTouchesMove(1, &id, &x, &y); }
    void end(unsigned long id) { finish(id, false); }
    void cancel(unsigned long id) { finish(id, true); }

    void finish(unsigned long id, bool cancelled)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (cancelled) {
            view.handleTouchesCancel(1, &id, &x, &y);
        } else {
            view.handleTouchesEnd(1, &id, &x, &y);
        }
    }

    // Needs at least one delivery, since back() on an empty vector is undefined.
    const Delivery& last() const { return recorder.deliveries.back(); }

    SlotView view;
    DeliveryRecorder recorder;
};

TEST_F(KTTouchSlotTest, FramePixelsBecomeDesignUnits)
{
    EXPECT_FLOAT_EQ(2.0f, view.getScaleX());
    EXPECT_FLOAT_EQ(2.0f, view.getScaleY());
    EXPECT_TRUE(view.getDesignResolutionSize().equals(KTSize(568, 320)));
    EXPECT_TRUE(view.getViewPortRect().equals(KTRect(0, 0, 1136, 640)));

    begin(42, 100, 40);
    ASSERT_EQ(1u, recorder.deliveries.size());
    EXPECT_TRUE(last().points[0].equals(KTPoint(50, 20)));
    move(42, 120, 60);
    EXPECT_EQ("moved", last().phase);
    EXPECT_TRUE(last().points[0].equals(KTPoint(60, 30)));
    end(42);
    EXPECT_EQ("ended", last().phase);
}

TEST_F(KTTouchSlotTest, SlotsAreReusedAsSoonAsTheirTouchEnds)
{
    begin(1, 0, 0);
    begin(2, 0, 0);
    // The id delivered is the slot, not the platform's number. Touch 1 has slot 0 and touch 2 slot
    // 1; ending 1 lets touch 3 take slot 0, and cancelling 2 lets touch 4 take slot 1.
    EXPECT_EQ(std::vector<int>{1}, last().ids);
    end(1);
    begin(3, 0, 0);
    EXPECT_EQ(std::vector<int>{0}, last().ids);
    cancel(2);
    EXPECT_EQ("cancelled", last().phase);
    begin(4, 0, 0);
    EXPECT_EQ(std::vector<int>{1}, last().ids);
    // A beginning for a touch already known is ignored.
    const size_t before = recorder.deliveries.size();
    begin(4, 5, 5);
    EXPECT_EQ(before, recorder.deliveries.size());
    end(3);
    end(4);
}

TEST_F(KTTouchSlotTest, ASixteenthTouchIsIgnoredForItsWholeLife)
{
    std::vector<unsigned long> ids;
    std::vector<float> xs;
    std::vector<float> ys;
    // Makes ids 100 to 115. There are 15 slots, so 115 finds none and is left out of the set.
    for (unsigned long i = 0; i < 16; ++i) {
        ids.push_back(100 + i);
        xs.push_back(2.0f * i);
        ys.push_back(0.0f);
    }
    view.handleTouchesBegin(16, ids.data(), xs.data(), ys.data());
    ASSERT_EQ(15u, last().ids.size());

    // Moving the ignored touch delivers nothing, and the last delivery is still the beginning.
    // Ending it does deliver a set, but an empty one.
    move(115, 1, 1);
    EXPECT_EQ("began", last().phase);
    end(115);
    EXPECT_EQ("ended", last().phase);
    EXPECT_TRUE(last().ids.empty());

    // Ending the fifteen frees every slot: fifteen new touches fit again.
    view.handleTouchesEnd(15, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(15u, last().ids.size());
    view.handleTouchesBegin(15, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(15u, last().ids.size());
    view.handleTouchesCancel(15, ids.data(), xs.data(), ys.data());
    EXPECT_EQ(15u, last().ids.size());
}

// A layer that notes the touches it claims and the keys it gets, in GL coordinates.
class InputLayer : public KTLayer {
public:
    // Calls init() before the layer is used and returns it autoreleased, so the scene it is added
    // to has to keep it alive.
    static InputLayer* create(SceneLog* log)
    {
        auto* layer = new InputLayer(log);
        layer->init();
        layer->autorelease();
        return layer;
    }

    bool ktTouchBegan(KTTouch* touch, KTEvent*) override
    {
        note("began", touch);
        // Claiming the touch is what brings its moves and its end to this layer.
        return true;
    }
    void ktTouchMoved(KTTouch* touch, KTEvent*) override { note("moved", touch); }
    void ktTouchEnded(KTTouch* touch, KTEvent*) override { note("ended", touch); }
    void keyBackClicked() override { log->push_back("back"); }
    void ktKeyDown(ktKeypadCode code) override { log->push_back("down" + std::to_string(code)); }
    void ktKeyUp(ktKeypadCode code) override { log->push_back("up" + std::to_string(code)); }

private:
    explicit InputLayer(SceneLog* layerLog) : log(layerLog) {}
    void note(const char* phase, KTTouch* touch)
    {
        // getLocation() counts y from the bottom of the design area, so the numbers in the log are
        // turned over from those of the events.
        const KTPoint p = touch->getLocation();
        char text[64];
        std::snprintf(text, sizeof text, "%s%d(%.0f,%.0f)", phase, touch->getID(), p.x, p.y);
        log->push_back(text);
    }
    SceneLog* log;
};

// Agrees to being attached and detached, so the dispatcher can make it the receiver of typed text.
class TextRecorder : public KTIMEDelegate {
public:
    explicit TextRecorder(SceneLog* textLog) : log(textLog) {}

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Builds the string from the length given and does not rely on a closing zero byte.
    void insertText(const char* text, int length) override { log->push_back("text:" + std::string(text, length)); }
    void deleteBackward() override { log->push_back("delete"); }

private:
    SceneLog* log;
};

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse, which it
// gives in window units. The braces zero the fields that are not set.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event mouseButton(Uint32 type, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    return event;
}

class KTViewInputTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        director->setOpenGLView(KTEGLView::sharedOpenGLView());
        scene = RecordingScene::create("scene", &sceneLog);
        layer = InputLayer::create(&log);
        // One-by-one mode makes the layer a targeted delegate, which is why it overrides the
        // single touch calls and not those for sets.
        layer->setTouchMode(kKTTouchesOneByOne);
        layer->setTouchEnabled(true);
        layer->setKeypadEnabled(true);
        scene->addChild(layer);
        director->runWithScene(scene);
        // One frame runs with the new scene before the log is emptied, so a test starts with a
        // layer that is taking part and no entries left from the set-up.
        frame();
        takeLog();
    }

    void TearDown() override
    {
        // The purge ends the view it has; the shared window stays for the other tests.
        director->setOpenGLView(view);
        SceneFixture::TearDown();
    }

    // Hands the event straight to the view without going through SDL's queue, so its effects are
    // in the log on return.
    void inject(const SDL_Event& event) { view_->handleEvent(event); }

    // Keeps the scene's own entries apart from the input entries the tests compare.
    SceneLog sceneLog;
    RecordingScene* scene = nullptr;
    InputLayer* layer = nullptr;
};

TEST_F(KTViewInputTest, FingersAndTheLeftButtonReachTheLayerInDesignCoordinates)
{
    inject(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    inject(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    inject(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    inject(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    inject(mouseButton(SDL_MOUSEBUTTONUP, 100, 50));
    inject(finger(SDL_FINGERDOWN, 8, 0.0f, 1.0f));
    inject(finger(SDL_FINGERUP, 8, 0.0f, 1.0f));
    // The design area is 480 by 320. The finger at (0.25, 0.5) is at (120, 160) from the top and,
    // turned over, from the bottom too. The mouse at (100, 50) halves to (50, 25), and 320 - 25 =
    // 295. The button takes slot 1 while finger 7 holds slot 0, which finger 8 gets later.
    EXPECT_EQ((SceneLog{"began0(120,160)", "moved0(240,160)", "began1(50,295)", "ended0(240,160)", "ended1(50,295)",
                        "began0(0,0)", "ended0(0,0)"}),
              takeLog());
}

TEST_F(KTViewInputTest, KeysReachKeypadDelegatesAndTypedTextTheAttachedDelegate)
{
    inject(keyEvent(SDL_KEYDOWN, SDLK_a));
    inject(keyEvent(SDL_KEYUP, SDLK_a));
    inject(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    // A key is passed on by its SDL key code, 97 for a. Escape gives the ordinary key down and
    // then the back call as well.
    EXPECT_EQ((SceneLog{"down97", "up97", "down27", "back"}), takeLog());

    TextRecorder text(&log);
    ASSERT_TRUE(text.attachWithIME());
    // Attaching the delegate is not enough: the same text event is delivered while the keyboard
    // state is on and dropped after it is turned off.
    KTEGLView::sharedOpenGLView()->setIMEKeyboardState(true, 0);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "h\xc3\xa9");
    inject(typed);
    // While text input is on, backspace becomes a deletion for the delegate and no key down
    // reaches the layer.
    inject(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    KTEGLView::sharedOpenGLView()->setIMEKeyboardState(false, 0);
    inject(typed);
    EXPECT_EQ((SceneLog{"text:h\xc3\xa9", "delete"}), takeLog());
    // Has to come before text goes out of scope, or the dispatcher would be left with a delegate
    // that no longer exists.
    EXPECT_TRUE(text.detachWithIME());
}

TEST_F(KTViewInputTest, ALayerLeavingTheSceneGetsNoMoreInput)
{
    // The layer may be destroyed here, so the pointer is not used again. Neither touches nor the
    // back key may reach it once it has left the scene.
    layer->removeFromParent();
    inject(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    inject(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    inject(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(takeLog().empty());
}

} // namespace
} // namespace test
} // namespace kite
