/*
 * Opens an SDL window with an OpenGL ES 2.0 context, brings finished frames to it and turns SDL
 * events into calls on the delegates. Frames arrive by copying changed regions or by swapping
 * buffers; the choice is made anew whenever the surface size is read or the copier changes. The
 * screen damage ties drawing to presenting: anything that makes the window's or back buffer's old
 * content unreliable invalidates it. Sizes and input positions are in surface pixels, not window
 * units. The caller pumps processEvents regularly and stops when it answers false.
 */
#include "engine/platform/KTSDLView.h"

#include "engine/base/KTLog.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTGameController.h"
#include "engine/platform/KTSurfaceSize.h"
#include "engine/platform/KTWindowCopy.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace kite {

// Formats are compared by their text, not by pointer, so an equal string from elsewhere works as
// well.
const char* const kKTColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kKTColorFormatRGB565 = "EAGLColorFormat565";

namespace {

// Set by viewWithFrame after a successful setup and cleared when that view is destroyed.
KTSDLView* s_sharedView = nullptr;
// Read while a window is being opened; changing it later leaves an open window as it is.
bool s_openFullscreen = false;

// The smallest window: the design area at one pixel per point.
constexpr int kMinimumWidth = 480;
constexpr int kMinimumHeight = 320;

constexpr unsigned kGLRGB565 = 0x8D62;
constexpr unsigned kGLRGBA8 = 0x8058;

// glGetError hands out one recorded error and clears it, so a single call reports a single error
// even if more are pending.
void checkGLError(const char* where, int line)
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
    }
}

// Zero means no depth buffer; a nonzero format other than the 16-bit one asks for 24 bits.
int depthBits(unsigned depthFormat)
{
    switch (depthFormat) {
    case 0:
        return 0;
    case kKTDepthFormat16:
        return 16;
    default:
        return 24;
    }
}

// The GL driver allocates and frees large per-draw buffers every frame. The C library would hand
// that memory back to the system after each frame and take page faults to get it again on the
// next, which costs more than the drawing itself; keeping freed memory in the process avoids it.
void keepFreedMemoryInProcess()
{
    constexpr int kTrimThreshold = 256 * 1024 * 1024;
    constexpr int kTopPad = 64 * 1024 * 1024;
    constexpr int kMmapThreshold = 32 * 1024 * 1024;
    // Free memory at the heap's top is returned once it exceeds 256 MiB, and each growth of the
    // heap takes 64 MiB extra. Blocks below 32 MiB come from the heap when possible instead of
    // separate mappings, which would be unmapped as soon as they are freed.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

// Asks EGL to keep the back buffer's pixels over a swap, which lets a frame draw only what changed;
// true when the current surface does. False where the context is not EGL's (GLX) or the surface's
// configuration does not allow it.
bool keepBackBufferOverSwaps()
{
    // Both queries concern the calling thread's current context, so the view's context has to be
    // current here.
    EGLDisplay display = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) {
        return false;
    }
    // The offscreen driver draws into a pixel buffer, which a swap leaves as it is.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
        return true;
    }
    // With a single buffer there is no back buffer to lose at a swap.
    EGLint renderBuffer = EGL_BACK_BUFFER;
    if (eglQuerySurface(display, surface, EGL_RENDER_BUFFER, &renderBuffer) == EGL_TRUE &&
        renderBuffer == EGL_SINGLE_BUFFER) {
        return true;
    }
    // If the surface already preserves its buffer, nothing needs to be set.
    EGLint behaviour = EGL_BUFFER_DESTROYED;
    if (eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
        behaviour == EGL_BUFFER_PRESERVED) {
        return true;
    }
    // EGL refuses this when the surface's configuration lacks the preserved-swap bit.
    const bool set = eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
    if (!set) {
        // The refusal stays EGL's last error otherwise.
        eglGetError();
        return false;
    }
    // The attribute is read back, so true rests on what the surface reports and not just on the
    // accepted request.
    return eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
           behaviour == EGL_BUFFER_PRESERVED;
}

const char* describe(KTPresentPath path)
{
    switch (path) {
    case KTPresentPath::CopyRegions:
        return "copies of the changed regions (GLX_MESA_copy_sub_buffer)";
    case KTPresentPath::KeptSwap:
        return "swaps that keep the back buffer: frames draw what changed, but send it all";
    default:
        return "plain swaps: every frame is drawn and sent whole";
    }
}

// What the player does; window and device bookkeeping is not.
bool isInputEvent(Uint32 type)
{
    switch (type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Stores the wishes; the window and context are made by setupSurface. A null format means RGB565
// here.
KTSDLView::KTSDLView(const char* pixelFormat, unsigned depthFormat, bool preserveBackbuffer, bool multiSampling,
                     unsigned numberOfSamples)
    : pixelFormat_(pixelFormat != nullptr ? pixelFormat : kKTColorFormatRGB565),
      depthFormat_(depthFormat),
      preserveBackbuffer_(preserveBackbuffer),
      multiSampling_(multiSampling),
      requestedSamples_(numberOfSamples)
{
}

// Returns null when the window or context cannot be made; deleting the view then undoes whatever
// part of the setup succeeded. A later successful call replaces the shared view.
KTSDLView* KTSDLView::viewWithFrame(int width, int height, const char* pixelFormat, unsigned depthFormat,
                                    bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples)
{
    // Comes before the GL driver is loaded so that its allocations already follow these settings.
    keepFreedMemoryInProcess();
    KTSDLView* view = new KTSDLView(pixelFormat, depthFormat, preserveBackbuffer, multiSampling, numberOfSamples);
    if (!view->setupSurface(width, height)) {
        delete view;
        return nullptr;
    }
    s_sharedView = view;
    return view;
}

KTSDLView* KTSDLView::sharedEGLView()
{
    return s_sharedView;
}

void KTSDLView::setOpenFullscreen(bool fullscreen)
{
    s_openFullscreen = fullscreen;
}

// Anything but the RGB565 name, null included, gives RGBA8. The constructor has already replaced a
// null format by the time setupSurface asks.
unsigned KTSDLView::convertPixelFormat(const char* pixelFormat)
{
    return pixelFormat != nullptr && strcmp(pixelFormat, kKTColorFormatRGB565) == 0 ? kGLRGB565 : kGLRGBA8;
}

// The order is fixed: video system, GL attributes, window, context, then what needs a current
// context. A false return leaves partly made objects for the destructor to release.
bool KTSDLView::setupSurface(int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        KTLog("Error: %s", (std::string("kite: cannot start the video system: ") + SDL_GetError()).c_str());
        return false;
    }
    // Tells the destructor that there is an SDL_InitSubSystem call to balance.
    videoStarted_ = true;

    bool rgb565 = convertPixelFormat(pixelFormat_.c_str()) == kGLRGB565;
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both; the reset drops values left by an earlier setup.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // RGB565 asks for 5, 6 and 5 bits without alpha; otherwise each of the four channels gets 8.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, rgb565 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, rgb565 ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, rgb565 ? 0 : 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits(depthFormat_));
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthFormat_ == kKTDepthFormat24Stencil8 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multiSampling_ ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multiSampling_ ? static_cast<int>(requestedSamples_) : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_DisplayMode desktop;
    // Opening at the desktop's size lets the game lay its scenes out for the screen's shape at once.
    if (s_openFullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        width = desktop.w;
        height = desktop.h;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Recorded so that the first toggle leaves fullscreen instead of asking for it again.
        fullscreen_ = true;
    }
    window_ = SDL_CreateWindow("Ashvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window_ == nullptr) {
        KTLog("Error: %s", (std::string("kite: cannot open the window: ") + SDL_GetError()).c_str());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr || SDL_GL_MakeCurrent(window_, context_) != 0) {
        KTLog("Error: %s", (std::string("kite: cannot create the OpenGL ES 2.0 context: ") + SDL_GetError()).c_str());
        return false;
    }
    // Vsync where the display offers it; the frame driver paces by time either way.
    SDL_GL_SetSwapInterval(1);
    // Must be known before readSurfaceSize, which picks the present path by whether this copier is
    // empty.
    regionCopier_ = ktWindowRegionCopier(window_);
    // The window system starts text input on its own; the view takes it only as first responder.
    SDL_StopTextInput();
    readSurfaceSize();
    checkGLError("KTSDLView::setupSurface", __LINE__);
    return true;
}

// Releases in reverse order of creation, and the tests allow for a setup that stopped halfway.
KTSDLView::~KTSDLView()
{
    if (s_sharedView == this) {
        s_sharedView = nullptr;
    }
    if (context_ != nullptr) {
        // The context is released from the thread before it is deleted; another view's current
        // context is left alone.
        if (SDL_GL_GetCurrentContext() == context_) {
            SDL_GL_MakeCurrent(window_, nullptr);
        }
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void KTSDLView::makeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context_) {
        SDL_GL_MakeCurrent(window_, context_);
    }
}

// The view keeps the bare pointer and does not delete it, so the damage must outlive the view or
// be replaced with null first.
void KTSDLView::setScreenDamage(KTScreenDamage* damage)
{
    screenDamage_ = damage;
}

// Marks the whole screen as changed, so the next frame cannot rely on pixels drawn earlier.
void KTSDLView::forgetScreen()
{
    if (screenDamage_ != nullptr) {
        screenDamage_->invalidate();
    }
}

// True means the frame has already been sent by a swap, and the caller must not copy it again.
bool KTSDLView::swappedInsteadOfCopying()
{
    // The GL driver learns a new window size only at a swap: until then its buffer keeps the old
    // one, and a copy of the new size would reach outside it. A refused copy left the window
    // behind: the swap sends the frame whole, and the next one is drawn whole.
    if (ktWindowCopyFailed() || swapBeforeCopying_) {
        swapBeforeCopying_ = false;
        SDL_GL_SwapWindow(window_);
        forgetScreen();
        return true;
    }
    return false;
}

// Presents the whole frame; on the copying path that is one copy of the full surface.
void KTSDLView::swapBuffers()
{
    if (presentPath_ != KTPresentPath::CopyRegions) {
        SDL_GL_SwapWindow(window_);
    } else if (!swappedInsteadOfCopying()) {
        regionCopier_(0, 0, width_, height_);
    }
}

// Presents a frame of which only the boxes changed. Swaps cannot send parts, so the boxes matter
// only on the copying path.
void KTSDLView::presentChanges(const std::vector<KTScreenBox>& boxes)
{
    if (presentPath_ != KTPresentPath::CopyRegions) {
        swapBuffers();
        return;
    }
    if (swappedInsteadOfCopying()) {
        return;
    }
    for (const KTScreenBox& region : copyRegions(boxes, width_, height_)) {
        regionCopier_(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
    }
}

std::vector<KTScreenBox> KTSDLView::copyRegions(const std::vector<KTScreenBox>& boxes, int width, int height)
{
    std::vector<KTScreenBox> regions;
    for (const KTScreenBox& box : boxes) {
        // Clips to the surface: at 480 by 320, a box from (-10, 0) to (50, 400) becomes (0, 0) to
        // (50, 320). A box wholly outside ends with its far edge before its near one and is
        // dropped as empty.
        const KTScreenBox inside{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width),
                                 std::min(box.y1, height)};
        if (!inside.isEmpty()) {
            regions.push_back(inside);
        }
    }
    // Each region costs a copy call of its own, so their number is limited and boxes are joined
    // where allowed.
    KTScreenDamage::mergeBoxes(regions, KTScreenDamage::kMaxBoxes, kCopyJoinPixels);
    return regions;
}

// Copying wins even where swaps keep the buffer, because it sends just the changed parts.
KTPresentPath KTSDLView::choosePresentPath(bool canCopyRegions, bool swapKeepsBackBuffer)
{
    if (canCopyRegions) {
        return KTPresentPath::CopyRegions;
    }
    return swapKeepsBackBuffer ? KTPresentPath::KeptSwap : KTPresentPath::Swap;
}

void KTSDLView::choosePresentPath()
{
    // With a copier present, EGL is not asked at all; asking could switch the surface to preserved
    // swaps, which copying does not need.
    const KTPresentPath path =
        choosePresentPath(static_cast<bool>(regionCopier_), !regionCopier_ && keepBackBufferOverSwaps());
    // These statics are shared by all views. The flag makes the first choice be logged even when
    // it equals the initial plain swap; after that, only a change is logged.
    static bool logged = false;
    static KTPresentPath loggedPath = KTPresentPath::Swap;
    if (!logged || path != loggedPath) {
        KTLog("kite: frames reach the window by %s", describe(path));
        logged = true;
        loggedPath = path;
    }
    presentPath_ = path;
}

// An empty copier sends the view back to swaps. The path is chosen after the copier is stored, and
// the next frame is drawn whole because the old path's screen content no longer counts.
void KTSDLView::setRegionCopier(KTRegionCopier copier)
{
    regionCopier_ = std::move(copier);
    // Copies begin from the surface as it is now.
    swapBeforeCopying_ = false;
    choosePresentPath();
    forgetScreen();
}

// Prefers the size ktRealSurfaceSize finds and falls back to SDL's drawable size. It also leaves
// the view's context current, which the EGL queries behind choosePresentPath rely on.
void KTSDLView::surfaceSize(int& width, int& height)
{
    makeCurrent();
    if (!ktRealSurfaceSize(window_, width, height)) {
        SDL_GL_GetDrawableSize(window_, &width, &height);
    }
}

void KTSDLView::readSurfaceSize()
{
    const int oldWidth = width_;
    const int oldHeight = height_;
    surfaceSize(width_, height_);
    choosePresentPath();
    if (width_ != oldWidth || height_ != oldHeight) {
        // The next present must be a swap, so that the driver's buffer takes the new size before
        // any copy.
        swapBeforeCopying_ = true;
    }
    // Done even when the size is unchanged, since the present path may have changed.
    forgetScreen();
}

// The delegate hears of the new size before the scene is drawn, so that frame already uses the new
// layout.
void KTSDLView::layoutSubviews()
{
    const int oldWidth = width_;
    const int oldHeight = height_;
    readSurfaceSize();
    // Only a new size refits the design area; a content-scale change keeps its own scales.
    if ((width_ != oldWidth || height_ != oldHeight) && inputDelegate_ != nullptr) {
        inputDelegate_->viewResized(width_, height_);
    }
    if (KTMainLoopDelegate* delegate = KTDirectorCaller::sharedDirectorCaller()->getMainLoopDelegate()) {
        delegate->drawScene();
    }
}

// Hides the window; it and the context live on until the view is destroyed.
void KTSDLView::removeFromSuperview()
{
    SDL_HideWindow(window_);
}

// If SDL refuses, the recorded state stays and the listener is not called. On success the listener
// runs after any new size has been laid out.
void KTSDLView::setFullscreen(bool fullscreen)
{
    if (fullscreen == fullscreen_) {
        return;
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        KTLog("Error: %s", (std::string("kite: cannot change fullscreen: ") + SDL_GetError()).c_str());
        return;
    }
    fullscreen_ = fullscreen;
    // Some window systems change the size without an event of their own.
    int width = 0;
    int height = 0;
    surfaceSize(width, height);
    // If a size event follows anyway, layoutSubviews finds the size unchanged and does not report
    // it to the delegate twice.
    if (width != width_ || height != height_) {
        layoutSubviews();
    }
    if (fullscreenListener_) {
        fullscreenListener_(fullscreen_);
    }
}

// True means the key is used up: F11, or Enter with Alt held. Enter without Alt is left to the
// game.
bool KTSDLView::handleFullscreenKey(int keyCode, unsigned modifiers, bool repeat)
{
    const bool enter = keyCode == SDLK_RETURN || keyCode == SDLK_KP_ENTER;
    if (keyCode != SDLK_F11 && !(enter && (modifiers & KMOD_ALT) != 0)) {
        return false;
    }
    // Repeats are swallowed without toggling, so holding the key does not flip the window back and
    // forth.
    if (!repeat) {
        setFullscreen(!fullscreen_);
    }
    return true;
}

// SDL's own two sizes keep their ratio even when both name a size the display did not grant.
float KTSDLView::contentScaleFactor() const
{
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    // A drawable 960 pixels wide in a window 480 units wide gives 2.0. A width of zero gives 1.0,
    // avoiding a division by zero.
    return windowWidth > 0 && drawableWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth)
                                                : 1.0f;
}

// The flag works inversely: false means this view takes typed text and Backspace itself.
void KTSDLView::becomeFirstResponder()
{
    isUseUITextField_ = false;
    SDL_StartTextInput();
}

// From here on typed text is ignored, and Backspace reaches the delegate as an ordinary key.
void KTSDLView::resignFirstResponder()
{
    isUseUITextField_ = true;
    SDL_StopTextInput();
}

// Empties the event queue without waiting. Once a close has been requested, every later call
// answers false too; ending the program is up to the caller.
bool KTSDLView::processEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
    return !closeRequested_;
}

// Wraps one touch in arrays of length one, as the delegate's methods expect. The arrays live on
// the stack, so they are valid only during the call.
void KTSDLView::dispatchTouch(unsigned type, unsigned long id, float x, float y)
{
    if (inputDelegate_ == nullptr) {
        return;
    }
    unsigned long ids[] = {id};
    float xs[] = {x};
    float ys[] = {y};
    switch (type) {
    case SDL_FINGERDOWN:
        inputDelegate_->touchesBegan(1, ids, xs, ys);
        break;
    case SDL_FINGERMOTION:
        inputDelegate_->touchesMoved(1, ids, xs, ys);
        break;
    default:
        inputDelegate_->touchesEnded(1, ids, xs, ys);
        break;
    }
}

void KTSDLView::handleWindowEvent(unsigned char windowEvent)
{
    switch (windowEvent) {
    case SDL_WINDOWEVENT_CLOSE:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        layoutSubviews();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window system may have lost what the window showed.
        forgetScreen();
        KTDirectorCaller::sharedDirectorCaller()->noteActivity();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (lifecycleDelegate_ != nullptr) {
            lifecycleDelegate_->viewWillResignActive();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (lifecycleDelegate_ != nullptr) {
            lifecycleDelegate_->viewDidBecomeActive();
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The flag pairs the two calls: the background is reported once, however many minimise
        // events arrive.
        if (!minimised_) {
            minimised_ = true;
            if (lifecycleDelegate_ != nullptr) {
                lifecycleDelegate_->viewDidEnterBackground();
            }
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        // SDL also sends these events when a window that was not minimised is maximised or
        // restored; the foreground is reported only after a background.
        if (minimised_) {
            minimised_ = false;
            if (lifecycleDelegate_ != nullptr) {
                lifecycleDelegate_->viewWillEnterForeground();
            }
        }
        break;
    default:
        break;
    }
}

void KTSDLView::handleEvent(const SDL_Event& event)
{
    // Mouse positions come in window units and are multiplied by this; at a scale of 2, x 240
    // becomes 480. Fingers, from 0 to 1, are multiplied by the surface size instead, so both end
    // in pixels.
    float scale = contentScaleFactor();
    if (isInputEvent(event.type)) {
        KTDirectorCaller::sharedDirectorCaller()->noteActivity();
    }
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window.event);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Finger positions come normalised to the window.
        dispatchTouch(event.type, static_cast<unsigned long>(event.tfinger.fingerId), event.tfinger.x * width_,
                      event.tfinger.y * height_);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as mouse events of their own; those are already handled as fingers.
        if (event.button.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        // The left button counts twice, first as a touch with the mouse's id and then as a mouse
        // button. Other buttons are reported only as buttons.
        if (event.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = true;
            dispatchTouch(SDL_FINGERDOWN, kKTMouseTouchId, event.button.x * scale, event.button.y * scale);
        }
        if (inputDelegate_ != nullptr) {
            inputDelegate_->mouseButtonDown(event.button.button, event.button.x * scale, event.button.y * scale);
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        // Moves count as a touch only while the left button is held; plain mouse movement is
        // reported regardless.
        if (mouseDown_) {
            dispatchTouch(SDL_FINGERMOTION, kKTMouseTouchId, event.motion.x * scale, event.motion.y * scale);
        }
        if (inputDelegate_ != nullptr) {
            inputDelegate_->mouseMoved(event.motion.x * scale, event.motion.y * scale);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        // A release without a press seen before must not end a touch that never began.
        if (mouseDown_ && event.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = false;
            dispatchTouch(SDL_FINGERUP, kKTMouseTouchId, event.button.x * scale, event.button.y * scale);
        }
        if (inputDelegate_ != nullptr) {
            inputDelegate_->mouseButtonUp(event.button.button, event.button.x * scale, event.button.y * scale);
        }
        break;
    case SDL_MOUSEWHEEL:
        // Flipped wheels report inverted values, so -1 becomes 1 and the delegate sees one sense
        // of direction. Purely horizontal scrolling has y 0 and is skipped.
        if (event.wheel.which != SDL_TOUCH_MOUSEID && event.wheel.y != 0 && inputDelegate_ != nullptr) {
            const int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            inputDelegate_->mouseWheel(steps);
        }
        break;
    case SDL_TEXTINPUT:
        if (!isUseUITextField_ && inputDelegate_ != nullptr) {
            // The length is in UTF-8 bytes, not characters: "é" counts as 2.
            inputDelegate_->insertText(event.text.text, static_cast<int>(strlen(event.text.text)));
        }
        break;
    case SDL_KEYDOWN:
        // Fullscreen keys work even without a delegate and are not passed on as key presses.
        if (handleFullscreenKey(event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0) ||
            inputDelegate_ == nullptr) {
            break;
        }
        // While the view takes text, Backspace deletes instead of arriving as keyDown.
        if (!isUseUITextField_ && event.key.keysym.sym == SDLK_BACKSPACE) {
            inputDelegate_->deleteBackward();
        } else {
            inputDelegate_->keyDown(event.key.keysym.sym);
        }
        break;
    case SDL_KEYUP:
        // Releases are not filtered, so the delegate may get a keyUp without a keyDown, as after
        // F11 or Backspace during text input.
        if (inputDelegate_ != nullptr) {
            inputDelegate_->keyUp(event.key.keysym.sym);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        // Controllers are handled apart from the input delegate, so these events arrive even when
        // none is set.
        KTGameController::handleEvent(event);
        break;
    default:
        break;
    }
}

}  // namespace kite
