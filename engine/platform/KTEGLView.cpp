/*
 * Joins the engine to the one SDL view: drawing and window requests go down to KTSDLView, and
 * input comes back through the delegate interface that the constructor registers. The methods that
 * need the platform view fetch it on each call and cope with null, so they may be called before it
 * exists or after it is gone. A new window size either becomes the frame size or, once a
 * resolution policy is set, refits the design area into the new frame.
 */
#include "engine/platform/KTEGLView.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTIMEDispatcher.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTMouseDelegate.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTSDLView.h"
#include "engine/platform/KTViewBands.h"

#include <SDL.h>

#include <algorithm>

namespace kite {

// The engine's key and button numbers are SDL's, passed through unchanged.
static_assert(kKTKeyRight == SDLK_RIGHT && kKTKeyLeft == SDLK_LEFT && kKTKeyDown == SDLK_DOWN && kKTKeyUp == SDLK_UP,
              "arrow keys");
static_assert(kKTKeyPlus == SDLK_PLUS && kKTKeyEquals == SDLK_EQUALS && kKTKeyMinus == SDLK_MINUS &&
                  kKTKeyPadPlus == SDLK_KP_PLUS && kKTKeyPadMinus == SDLK_KP_MINUS,
              "zoom keys");
static_assert(kKTKeyTab == SDLK_TAB && kKTKeyReturn == SDLK_RETURN && kKTKeyPadEnter == SDLK_KP_ENTER &&
                  kKTKeyEscape == SDLK_ESCAPE,
              "menu keys");
static_assert(kKTMouseButtonLeft == SDL_BUTTON_LEFT && kKTMouseButtonMiddle == SDL_BUTTON_MIDDLE &&
                  kKTMouseButtonRight == SDL_BUTTON_RIGHT,
              "mouse buttons");

KTEGLView::KTEGLView()
{
    // This runs once, on the first sharedOpenGLView call, so the platform view has to exist by
    // then; otherwise the sizes start at 0 x 0 and no input delegate is registered.
    KTSDLView* view = KTSDLView::sharedEGLView();
    float width = view != nullptr ? static_cast<float>(view->getWidth()) : 0.0f;
    float height = view != nullptr ? static_cast<float>(view->getHeight()) : 0.0f;
    screenSize_ = KTSize(width, height);
    designResolutionSize_ = screenSize_;
    if (view != nullptr) {
        view->setInputDelegate(this);
    }
}

KTEGLView* KTEGLView::sharedOpenGLView()
{
    // Built on the first call and kept until the process exits; callers must not delete it.
    static KTEGLView instance;
    return &instance;
}

void KTEGLView::end()
{
    KTViewBands::purge();
    // Also raises the driver's quit request, so a running runLoop stops before its next pass. When
    // end is called from inside a frame, the driver object outlives this line.
    KTDirectorCaller::destroy();
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->removeFromSuperview();
    }
}

bool KTEGLView::isOpenGLReady()
{
    return KTSDLView::sharedEGLView() != nullptr;
}

void KTEGLView::swapBuffers()
{
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        // The bands have to be drawn before the swap, or the frame shown would lack them.
        KTViewBands::draw(viewPortRect_, screenSize_);
        view->swapBuffers();
    }
}

void KTEGLView::presentChanges(const std::vector<KTScreenBox>& boxes)
{
    KTSDLView* view = KTSDLView::sharedEGLView();
    if (view == nullptr) {
        return;
    }
    KTViewBands::draw(viewPortRect_, screenSize_);
    // The bands stretch the viewport's outer columns (or rows): a box that reaches them changes
    // its stretch of each band too.
    std::vector<KTScreenBox> shown = boxes;
    const int left = static_cast<int>(viewPortRect_.origin.x);
    const int bottom = static_cast<int>(viewPortRect_.origin.y);
    const int right = static_cast<int>(viewPortRect_.origin.x + viewPortRect_.size.width);
    const int top = static_cast<int>(viewPortRect_.origin.y + viewPortRect_.size.height);
    const int width = static_cast<int>(screenSize_.width);
    const int height = static_cast<int>(screenSize_.height);
    // The loop walks the caller's list and not the copy, because push_back on shown could
    // invalidate iterators into it.
    for (const KTScreenBox& box : boxes) {
        // With a viewport from x 100 to 900 in a frame 1000 wide, the box {100, 20, 300, 60}
        // touches the left edge and adds {0, 20, 100, 60}. A box starting at x 150 and ending at
        // 300 adds nothing. The other three sides work the same way, and a side without a band is
        // skipped.
        if (left > 0 && box.x0 <= left) {
            shown.push_back({0, box.y0, left, box.y1});
        }
        if (right < width && box.x1 >= right) {
            shown.push_back({right, box.y0, width, box.y1});
        }
        if (bottom > 0 && box.y0 <= bottom) {
            shown.push_back({box.x0, 0, box.x1, bottom});
        }
        if (top < height && box.y1 >= top) {
            shown.push_back({box.x0, top, box.x1, height});
        }
    }
    view->presentChanges(shown);
}

bool KTEGLView::keepsBackBuffer() const
{
    KTSDLView* view = KTSDLView::sharedEGLView();
    return view != nullptr && view->keepsBackBuffer();
}

void KTEGLView::setScreenDamage(KTScreenDamage* damage)
{
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->setScreenDamage(damage);
    }
}

void KTEGLView::setIMEKeyboardState(bool open, int)
{
    KTSDLView* view = KTSDLView::sharedEGLView();
    if (view == nullptr) {
        return;
    }
    if (open) {
        view->becomeFirstResponder();
    } else {
        view->resignFirstResponder();
    }
}

bool KTEGLView::setContentScaleFactor(float contentScaleFactor)
{
    // The scale is stored even without a platform view, and the result is true either way.
    scaleX_ = contentScaleFactor;
    scaleY_ = contentScaleFactor;
    if (KTSDLView* view = KTSDLView::sharedEGLView()) {
        view->layoutSubviews();
    }
    return true;
}

void KTEGLView::resizeFrame(float width, float height)
{
    // An empty size is ignored, so the last usable frame stays in force.
    if (width <= 0.0f || height <= 0.0f) {
        return;
    }
    if (resolutionPolicy_ == kResolutionUnKnown) {
        setFrameSize(width, height);
        return;
    }
    refitFrame(width, height);
    KTDirector* director = KTDirector::sharedDirector();
    // The director's viewport is reset only when it is showing this view; it may have another one
    // or none yet.
    if (director->getOpenGLView() == this) {
        director->setViewport();
    }
}

void KTEGLView::viewResized(int width, int height)
{
    resizeFrame(static_cast<float>(width), static_cast<float>(height));
}

void KTEGLView::touchesBegan(int count, unsigned long* ids, float* xs, float* ys)
{
    handleTouchesBegin(count, ids, xs, ys);
}

void KTEGLView::touchesMoved(int count, unsigned long* ids, float* xs, float* ys)
{
    handleTouchesMove(count, ids, xs, ys);
}

void KTEGLView::touchesEnded(int count, unsigned long* ids, float* xs, float* ys)
{
    handleTouchesEnd(count, ids, xs, ys);
}

void KTEGLView::touchesCancelled(int count, unsigned long* ids, float* xs, float* ys)
{
    handleTouchesCancel(count, ids, xs, ys);
}

void KTEGLView::insertText(const char* text, int length)
{
    KTIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, length);
}

void KTEGLView::deleteBackward()
{
    KTIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void KTEGLView::keyDown(int keyCode)
{
    KTKeypadDispatcher* keypad = KTDirector::sharedDirector()->getKeypadDispatcher();
    // The raw key code goes out first and the back or menu message second, so Escape reaches the
    // keypad dispatcher twice. A release sends the code alone.
    keypad->dispatchKeypadDown(keyCode);
    if (keyCode == SDLK_ESCAPE || keyCode == SDLK_AC_BACK) {
        keypad->dispatchKeypadMSG(kTypeBackClicked);
    } else if (keyCode == SDLK_MENU || keyCode == SDLK_APPLICATION) {
        keypad->dispatchKeypadMSG(kTypeMenuClicked);
    }
}

void KTEGLView::keyUp(int keyCode)
{
    KTDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadUp(keyCode);
}

void KTEGLView::mouseButtonDown(int button, float x, float y)
{
    handleMousePressed(button, x, y);
}

void KTEGLView::mouseButtonUp(int button, float x, float y)
{
    handleMouseReleased(button, x, y);
}

void KTEGLView::mouseMoved(float x, float y)
{
    handleMouseMoved(x, y);
}

void KTEGLView::mouseWheel(int steps)
{
    handleMouseWheel(steps);
}

}  // namespace kite
