/*
 * Exercises a live SDL view on an offscreen 960 by 640 surface: its pixels, the way it presents
 * frames, the input it translates and the window events it follows. Tests feed synthetic SDL
 * events straight into handleEvent and then read what recording delegates stored, so no real
 * device is needed. Frame tests step the director's caller, which runs a delegate's mainLoop that
 * clears, samples and swaps. The view is handed addresses of recorders on the stack, and the tests
 * put back null or a longer-lived object before they return.
 */
#include "engine/platform/KTSDLView.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTEGLView.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kite {
namespace {

using testing::GLTestFixture;
using testing::Pixel;

class KTSDLViewTest : public GLTestFixture {};

TEST_F(KTSDLViewTest, SurfaceHasTheRequestedSizeAndFormat)
{
    // ClearingFrame relies on this identity: it swaps through the shared view, not through the
    // fixture's pointer.
    EXPECT_EQ(KTSDLView::sharedEGLView(), view_);
    EXPECT_EQ(960, view_->getWidth());
    EXPECT_EQ(640, view_->getHeight());
    EXPECT_EQ(kKTDepthFormat16, view_->depthFormat());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    // The context may give more depth bits than were asked for, so 16 is a lower bound and not an
    // exact match.
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(0x8058u, KTSDLView::convertPixelFormat(kKTColorFormatRGBA8));
    EXPECT_EQ(0x8D62u, KTSDLView::convertPixelFormat(kKTColorFormatRGB565));
}

TEST_F(KTSDLViewTest, ClearedColourReadsBackEverywhere)
{
    // The last colour has three different middle values, 51/255 = 0.2, 102/255 = 0.4 and 153/255 =
    // 0.6, so it also goes through the rounding between float and byte that the pure colours
    // avoid.
    const Pixel colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {51, 102, 153, 255}};
    for (const Pixel& colour : colours) {
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // 959 and 639 are the last column and row, so opposite corners and the centre are sampled.
        EXPECT_TRUE(pixelNear(readPixel(0, 0), colour));
        EXPECT_TRUE(pixelNear(readPixel(959, 639), colour));
        EXPECT_TRUE(pixelNear(readPixel(480, 320), colour));
    }
}

// A frame delegate that clears to its colour and samples the surface before presenting it.
class ClearingFrame : public KTMainLoopDelegate {
public:
    void mainLoop() override
    {
        // Counted before the colour is chosen, so the first frame is number 1. Odd frames clear to
        // red and even ones to blue.
        ++frames;
        float level = (frames % 2 == 1) ? 1.0f : 0.0f;
        glClearColor(level, 0.0f, 1.0f - level, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<Pixel> pixel(1);
        // Read before the swap, because GL does not in general promise what the back buffer holds
        // after one. The call writes four bytes, so a Pixel has to be exactly R, G, B and A.
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        samples.push_back(pixel[0]);
        KTSDLView::sharedEGLView()->swapBuffers();
    }
    // Counted apart from mainLoop, so that a scene asked for by a layout can be told from a
    // stepped frame.
    void drawScene() override { ++scenesDrawn; }

    int frames = 0;
    int scenesDrawn = 0;
    std::vector<Pixel> samples;
};

TEST_F(KTSDLViewTest, FramesSteppedThroughTheDriverDrawOnTheSurface)
{
    ClearingFrame frame;
    caller_->setMainLoopDelegate(&frame);
    stepFrames(3);
    // Must stop the test on failure: with fewer frames the samples read below would lie past the
    // end of the vector.
    ASSERT_EQ(3, frame.frames);
    EXPECT_TRUE(pixelNear(frame.samples[0], {255, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(frame.samples[1], {0, 0, 255, 255}));
    EXPECT_TRUE(pixelNear(frame.samples[2], {255, 0, 0, 255}));

    // The count covers the whole test: the three steps and this layout together ask for one
    // drawScene.
    view_->layoutSubviews();
    EXPECT_EQ(1, frame.scenesDrawn);
    EXPECT_EQ(960, view_->getWidth());
}

// Stands in for the person who brings the window back: from the timer thread it ends the run
// loop and wakes it with an event.
Uint32 endRunLoop(Uint32, void*)
{
    // The request comes before the event. A loop woken first could find no request and go back to
    // waiting.
    KTDirectorCaller::sharedDirectorCaller()->requestQuit();
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    // Returning 0 tells SDL not to repeat the timer, so it fires once.
    return 0;
}

TEST_F(KTSDLViewTest, AHiddenWindowDrawsNothingUntilItShowsAgain)
{
    ClearingFrame frame;
    caller_->setMainLoopDelegate(&frame);
    caller_->startMainLoop();
    // SDL_GL_GetCurrentWindow answers for the context current on this thread, so the view's
    // context has to be made current first.
    view_->makeCurrent();
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(nullptr, window);
    SDL_HideWindow(window);
    // Time moves on before the loop runs, so that the zero frames below come from the hidden
    // window and not from a frame that was not yet due.
    advanceClock(1.0);
    const SDL_TimerID timer = SDL_AddTimer(20, endRunLoop, nullptr);
    // SDL_AddTimer returns 0 on failure. Going on without the timer would leave runLoop with
    // nothing here to end it.
    ASSERT_NE(0, timer);
    EXPECT_EQ(0, caller_->runLoop());
    EXPECT_EQ(0, frame.frames);

    SDL_ShowWindow(window);
    // One step gives one frame, so the time spent hidden is not made up with extra frames.
    stepFrames(1);
    EXPECT_EQ(1, frame.frames);
    // The ended loop's driver goes; the next test gets a fresh one.
    KTDirectorCaller::destroy();
    // The shared caller has just been destroyed, so the fixture's pointer is cleared instead of
    // being left dangling.
    caller_ = nullptr;
}

TEST_F(KTSDLViewTest, FramesReachTheWindowByThePathTheSurfaceAllows)
{
    struct Case {
        bool canCopyRegions;
        bool swapKeepsBackBuffer;
        KTPresentPath path;
    };
    // These are the four combinations of two flags. Copying wins whenever it is possible, whatever
    // a swap does; a swap that keeps the back buffer matters only without copying; the plain swap
    // is what remains.
    const Case cases[] = {{true, true, KTPresentPath::CopyRegions},
                          {true, false, KTPresentPath::CopyRegions},
                          {false, true, KTPresentPath::KeptSwap},
                          {false, false, KTPresentPath::Swap}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.path, KTSDLView::choosePresentPath(c.canCopyRegions, c.swapKeepsBackBuffer));
    }
    // The offscreen surface is a pixel buffer that a swap leaves as it is.
    EXPECT_EQ(KTPresentPath::KeptSwap, view_->presentPath());
    EXPECT_TRUE(view_->keepsBackBuffer());
}

TEST_F(KTSDLViewTest, ACopyingViewSendsOnlyTheChangedRegionsInsideTheSurface)
{
    // Holds a corner and a size, as the copier receives them, while KTScreenBox holds two corners:
    // the box {10, 20, 110, 70} is the region {10, 20, 100, 50}.
    struct Region {
        int x, y, width, height;
        bool operator==(const Region& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };
    // The record of what the window shows, as the director hands it to the view, knowing the frame
    // on the screen.
    KTScreenDamage damage;
    // The view gets the address of a local, so the last statement of the test takes it back.
    view_->setScreenDamage(&damage);
    const int viewport[4] = {0, 0, 960, 640};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<KTScreenBox> drawn;
    // Listing, ending and committing one frame, in this order, make the record know the screen.
    // Without that, the later check that it has forgotten the screen would prove nothing.
    damage.beginListing(viewport, 960, 640, clear);
    damage.endListing(true, drawn);
    damage.commit();
    ASSERT_TRUE(damage.knowsScreen());

    std::vector<Region> copied;
    // The lambda holds a reference to `copied`, so the vector is declared first and the copier is
    // removed before the test ends.
    view_->setRegionCopier([&copied](int x, int y, int width, int height) { copied.push_back({x, y, width, height}); });
    EXPECT_EQ(KTPresentPath::CopyRegions, view_->presentPath());
    // A copy leaves the back buffer's content in place, so the next frame can still draw only its
    // changes over it.
    EXPECT_TRUE(view_->keepsBackBuffer());
    EXPECT_FALSE(damage.knowsScreen()) << "a new way of presenting starts from a whole frame";

    // Rows count from the bottom, as the boxes and the copy both count them; what lies outside
    // the surface or covers nothing is not sent; boxes near each other go in one copy.
    const std::vector<KTScreenBox> boxes = {
        {10, 20, 110, 70}, {-5, -5, 3, 3}, {950, 630, 1000, 700}, {5, 5, 5, 9}, {980, 10, 990, 20}};
    // The second box is clipped to {0, 0, 3, 3} and joins the first as {0, 0, 110, 70}. The third
    // is clipped to {950, 630, 960, 640}, which is 10 by 10. The fourth has no width, and the
    // fifth starts right of column 959.
    view_->presentChanges(boxes);
    const std::vector<Region> expected = {{0, 0, 110, 70}, {950, 630, 10, 10}};
    EXPECT_EQ(expected, copied);

    // The engine's facade passes the boxes through; a whole frame is one region, the surface.
    copied.clear();
    glView_->presentChanges({{10, 20, 110, 70}});
    glView_->swapBuffers();
    const std::vector<Region> facade = {{10, 20, 100, 50}, {0, 0, 960, 640}};
    EXPECT_EQ(facade, copied);

    // Without the copy, the view swaps again.
    view_->setRegionCopier(nullptr);
    // Emptied once the copier is gone, so that any entry found afterwards would come from a copier
    // still in use.
    copied.clear();
    view_->presentChanges(boxes);
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(KTPresentPath::KeptSwap, view_->presentPath());
    view_->setScreenDamage(nullptr);
}

// Calls a static function with plain numbers, so it is a TEST without the fixture and needs
// neither a view nor a GL context.
TEST(KTSDLViewCopyTest, CopiesJoinBoxesOnlyWhereTheBoxAroundThemAddsFewPixels)
{
    struct Case {
        const char* what;
        std::vector<KTScreenBox> boxes;
        std::vector<KTScreenBox> regions;
    };
    // Thirty-two cells of 16 by 16 pixels with gaps of 4; the last ends at 20 * 31 + 16 = 636. The
    // box around them has 636 * 16 = 10176 pixels, against 32 * 256 = 8192 in the cells.
    std::vector<KTScreenBox> row;
    for (int i = 0; i < 32; ++i) {
        row.push_back({20 * i, 300, 20 * i + 16, 316});
    }
    // What joining adds decides each case. The narrow gap adds 10 * 100 = 1000 pixels and the
    // overlapping pair 90000 - 70000 = 20000, and both are joined. The diagonal pair would add 384
    // * 384 - 2 * 192 * 192 = 73728, so it stays apart.
    const std::vector<Case> cases = {
        {"far apart", {{0, 0, 100, 100}, {860, 540, 960, 640}}, {{0, 0, 100, 100}, {860, 540, 960, 640}}},
        {"a narrow gap", {{100, 100, 300, 200}, {310, 100, 500, 200}}, {{100, 100, 500, 200}}},
        {"overlapping", {{100, 100, 300, 300}, {200, 200, 400, 400}}, {{100, 100, 400, 400}}},
        {"diagonal, the corners too large", {{0, 0, 192, 192}, {192, 192, 384, 384}},
         {{0, 0, 192, 192}, {192, 192, 384, 384}}},
        {"a row of cells", row, {{0, 300, 636, 316}}},
        {"outside the surface", {{-50, -50, -10, -10}, {900, 600, 1000, 700}}, {{900, 600, 960, 640}}},
    };
    for (const Case& c : cases) {
        // The results are compared as vectors, so the order of the regions counts as well as their
        // corners.
        const std::vector<KTScreenBox> regions = KTSDLView::copyRegions(c.boxes, 960, 640);
        EXPECT_EQ(c.regions, regions) << c.what;
        // Every pixel of a box inside the surface is copied.
        for (const KTScreenBox& box : c.boxes) {
            // Clipping can turn a box outside the surface inside out: {-50, -50, -10, -10} becomes
            // x0 = 0 with x1 = -10. Such a box is skipped as empty, since no region has to hold
            // it.
            const KTScreenBox inside{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, 960),
                                     std::min(box.y1, 640)};
            if (inside.isEmpty()) {
                continue;
            }
            // A single region has to hold the whole clipped box; several regions covering it
            // between them would not pass.
            const bool held = std::any_of(regions.begin(), regions.end(), [&](const KTScreenBox& r) {
                return r.x0 <= inside.x0 && r.y0 <= inside.y0 && r.x1 >= inside.x1 && r.y1 >= inside.y1;
            });
            EXPECT_TRUE(held) << c.what;
        }
    }
}

// One delegate call in flat form. `kind` names the call and carries a text, key, button or step
// argument after a colon; fields that a call has no use for are 0.
struct RecordedInput {
    std::string kind;
    int count;
    unsigned long id;
    float x;
    float y;
};

// Puts touches, text, keys and resizes into one list in the order they arrive, so a test can check
// their order across kinds.
class RecordingInput : public KTViewInputDelegate {
public:
    void touchesBegan(int n, unsigned long* ids, float* xs, float* ys) override { record("began", n, ids, xs, ys); }
    void touchesMoved(int n, unsigned long* ids, float* xs, float* ys) override { record("moved", n, ids, xs, ys); }
    void touchesEnded(int n, unsigned long* ids, float* xs, float* ys) override { record("ended", n, ids, xs, ys); }
    void touchesCancelled(int n, unsigned long* ids, float* xs, float* ys) override
    {
        record("cancelled", n, ids, xs, ys);
    }
    // Built from pointer and length, so it does not depend on a terminating null.
    void insertText(const char* text, int length) override { events.push_back({"text:" + std::string(text, length), 0, 0, 0, 0}); }
    void deleteBackward() override { events.push_back({"delete", 0, 0, 0, 0}); }
    void keyDown(int key) override { events.push_back({"down:" + std::to_string(key), 0, 0, 0, 0}); }
    void keyUp(int key) override { events.push_back({"up:" + std::to_string(key), 0, 0, 0, 0}); }
    void viewResized(int width, int height) override
    {
        // A resize has no position, so its width and height travel in x and y.
        events.push_back({"resized", 0, 0, float(width), float(height)});
    }

    std::vector<RecordedInput> events;

private:
    void record(const char* kind, int n, unsigned long* ids, float* xs, float* ys)
    {
        // Keeps the size of the batch but only its first touch, so it needs n to be at least 1.
        events.push_back({kind, n, ids[0], xs[0], ys[0]});
    }
};

SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y)
{
    // Zeroed first, so fields left unset are 0. A `which` of 0 also keeps the event apart from
    // SDL_TOUCH_MOUSEID, the mark of mouse events that SDL makes from touches.
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.which = 0;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event key(Uint32 type, SDL_Keycode sym)
{
    // Only the type and the key code are filled in; modifiers, scancode and repeat count stay 0.
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    return event;
}

class KTSDLViewInputTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first because view_ is used right after it. TearDown runs in the
        // opposite order, detaching the recorder while the view is still there.
        GLTestFixture::SetUp();
        view_->setInputDelegate(&input_);
    }
    void TearDown() override
    {
        // A test cut short by a failed ASSERT may still have text input switched on.
        view_->resignFirstResponder();
        view_->setInputDelegate(nullptr);
        GLTestFixture::TearDown();
    }
    RecordingInput input_;
};

TEST_F(KTSDLViewInputTest, LeftMouseButtonActsAsOneTouchInPixels)
{
    // Mouse positions arrive in window units and leave in pixels. The checks multiply by the same
    // factor, so they hold for a scale of 1 as well as 2.
    float scale = view_->contentScaleFactor();
    view_->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    view_->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 40));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 110;
    motion.motion.y = 50;
    view_->handleEvent(motion);
    view_->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 60));
    // The button is up by now, so this motion belongs to no touch and the list stays at three
    // events.
    view_->handleEvent(motion);

    ASSERT_EQ(3u, input_.events.size());
    const char* kinds[] = {"began", "moved", "ended"};
    const float xs[] = {100, 110, 120};
    const float ys[] = {40, 50, 60};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i], input_.events[i].kind);
        EXPECT_EQ(1, input_.events[i].count);
        // A mouse has no finger id, so its touch carries this fixed one from press to release.
        EXPECT_EQ(kKTMouseTouchId, input_.events[i].id);
        EXPECT_FLOAT_EQ(xs[i] * scale, input_.events[i].x);
        EXPECT_FLOAT_EQ(ys[i] * scale, input_.events[i].y);
    }
}

// The desktop mouse as the mouse delegate sees it: buttons, motion and wheel steps.
class RecordingMouse : public RecordingInput {
public:
    // Mouse calls go to a list of their own, so the inherited `events` shows whether the same
    // input also arrived as touches.
    void mouseButtonDown(int button, float x, float y) override { mouse.push_back({"press:" + std::to_string(button), 1, 0, x, y}); }
    void mouseButtonUp(int button, float x, float y) override { mouse.push_back({"release:" + std::to_string(button), 1, 0, x, y}); }
    void mouseMoved(float x, float y) override { mouse.push_back({"move", 1, 0, x, y}); }
    void mouseWheel(int steps) override { mouse.push_back({"wheel:" + std::to_string(steps), 0, 0, 0, 0}); }
    std::vector<RecordedInput> mouse;
};

TEST_F(KTSDLViewInputTest, MouseButtonsMotionAndWheelReachTheMouseDelegate)
{
    RecordingMouse mouse;
    view_->setInputDelegate(&mouse);
    const float scale = view_->contentScaleFactor();
    view_->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 15;
    motion.motion.y = 16;
    view_->handleEvent(motion);
    view_->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 15, 16));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    view_->handleEvent(wheel);
    // With this flag SDL reports the wheel with its sign reversed, so the view turns it back: the
    // same y of 2 gives "wheel:2" before and "wheel:-2" now.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    view_->handleEvent(wheel);
    // A touch's mouse copy is left to the finger events.
    SDL_Event touchCopy = mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1);
    // SDL sends a touch both as a finger and as a mouse event with this id. Passing on both would
    // report one touch twice.
    touchCopy.button.which = SDL_TOUCH_MOUSEID;
    view_->handleEvent(touchCopy);

    ASSERT_EQ(5u, mouse.mouse.size());
    // SDL numbers the right button 3. The fifth event is the flipped wheel, so the touch copy has
    // left no entry.
    const char* kinds[] = {"press:3", "move", "release:3", "wheel:2", "wheel:-2"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kinds[i], mouse.mouse[i].kind);
    }
    EXPECT_FLOAT_EQ(5 * scale, mouse.mouse[0].x);
    EXPECT_FLOAT_EQ(16 * scale, mouse.mouse[1].y);
    // The right button is no touch.
    EXPECT_TRUE(mouse.events.empty());
    view_->setInputDelegate(&input_);
}

TEST_F(KTSDLViewInputTest, FingersKeepTheirIdentityAndBecomePixels)
{
    // SDL gives finger positions as fractions of the window: 0.5 of 960 is 480 and 0.25 of 640 is
    // 160.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    view_->handleEvent(finger);
    finger.type = SDL_FINGERUP;
    view_->handleEvent(finger);

    ASSERT_EQ(2u, input_.events.size());
    EXPECT_EQ("began", input_.events[0].kind);
    EXPECT_EQ("ended", input_.events[1].kind);
    EXPECT_EQ(7ul, input_.events[0].id);
    EXPECT_FLOAT_EQ(480.0f, input_.events[0].x);
    EXPECT_FLOAT_EQ(160.0f, input_.events[0].y);
}

TEST_F(KTSDLViewInputTest, TextGoesInOnlyWhileTheViewIsFirstResponder)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "h\xC3\xA9", sizeof(text.text.text));

    // The answer follows the present state: false before becomeFirstResponder and true after it.
    EXPECT_FALSE(view_->canBecomeFirstResponder());
    view_->handleEvent(text);
    view_->handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    view_->becomeFirstResponder();
    EXPECT_TRUE(view_->canBecomeFirstResponder());
    view_->handleEvent(text);
    view_->handleEvent(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    view_->handleEvent(key(SDL_KEYUP, SDLK_BACKSPACE));
    view_->resignFirstResponder();
    view_->handleEvent(text);

    std::vector<std::string> kinds;
    for (const RecordedInput& event : input_.events) {
        kinds.push_back(event.kind);
    }
    // Backspace takes two roads. Outside text input it is a key down, while during text input it
    // becomes deleteBackward in place of the key down; its key up is passed on during text input
    // too. Of the three text events only the middle one arrives, as the other two come before and
    // after the view is first responder.
    std::vector<std::string> expected = {"down:" + std::to_string(SDLK_BACKSPACE), "text:h\xC3\xA9", "delete",
                                         "up:" + std::to_string(SDLK_BACKSPACE)};
    EXPECT_EQ(expected, kinds);
}

}  // namespace
}  // namespace kite

namespace kite {
namespace {

// Stores one word per call, so a whole sequence can be compared at once.
class RecordingLifecycle : public KTViewLifecycleDelegate {
public:
    void viewWillResignActive() override { calls.push_back("resign"); }
    void viewDidBecomeActive() override { calls.push_back("active"); }
    void viewDidEnterBackground() override { calls.push_back("background"); }
    void viewWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

SDL_Event windowEvent(SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

TEST_F(KTSDLViewTest, FocusAndMinimisingDriveTheLifecycle)
{
    RecordingLifecycle lifecycle;
    view_->setLifecycleDelegate(&lifecycle);
    // Traced in order: active, resign, background, nothing, foreground, active, nothing. Seven
    // events make five calls, because the second minimise and the last restore change no state.
    for (SDL_WindowEventID id : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
                                 SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED,
                                 SDL_WINDOWEVENT_RESTORED}) {
        view_->handleEvent(windowEvent(id));
    }
    view_->setLifecycleDelegate(nullptr);
    // Sent with no delegate attached: the view has to cope with null, and the list must not grow.
    view_->handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // A second minimise or a restore of a window that is not minimised says nothing.
    EXPECT_EQ(lifecycle.calls,
              (std::vector<std::string>{"active", "resign", "background", "foreground", "active"}));
}

// The offscreen driver, like an X display without a window manager, keeps its surface on a
// fullscreen request while SDL reports the screen's size: the layout stays as it was, and a second
// F11 leaves the window as it is too.
TEST_F(KTSDLViewInputTest, FullscreenTheDisplayDoesNotGrantLeavesTheLayoutAsItWas)
{
    for (const bool fullscreen : {true, false}) {
        view_->handleEvent(key(SDL_KEYDOWN, SDLK_F11));
        SDL_Event event;
        // Toggling fullscreen puts window events into SDL's queue. They are drained into the view
        // before the checks, or a size change still waiting there would go unnoticed.
        while (SDL_PollEvent(&event) != 0) {
            view_->handleEvent(event);
        }
        EXPECT_EQ(fullscreen, view_->isFullscreen());
        int sdlWidth = 0;
        int sdlHeight = 0;
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &sdlWidth, &sdlHeight);
        // Makes sure that the case is real: SDL's size differs from the surface, so a view that
        // took SDL's word would fail the next checks.
        EXPECT_NE(960, sdlWidth) << "SDL takes the screen's size as granted";
        EXPECT_EQ(960, view_->getWidth());
        EXPECT_EQ(640, view_->getHeight());
        EXPECT_FLOAT_EQ(1.0f, view_->contentScaleFactor());
    }
    // Any entry is a failure: no resize may be announced, and F11 itself is not passed on as a
    // key.
    for (const RecordedInput& event : input_.events) {
        ADD_FAILURE() << "the delegate heard " << event.kind;
    }
}

}  // namespace
}  // namespace kite
