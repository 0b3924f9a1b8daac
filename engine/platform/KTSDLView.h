#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/KTWindowCopy.h"

struct SDL_Window;
union SDL_Event;

namespace kite {

class KTScreenDamage;
struct KTScreenBox;

// How a finished frame reaches the window.
enum class KTPresentPath {
    // A swap after which the back buffer's pixels are undefined: every frame is drawn whole.
    Swap,
    // A swap that keeps the back buffer (EGL's preserved swap, the offscreen pixel buffer): a frame
    // may draw only what changed, but the whole frame is sent.
    KeptSwap,
    // No swap: the changed rectangles are copied from the back buffer to the window, which keeps
    // the back buffer as it is (GLX_MESA_copy_sub_buffer).
    CopyRegions,
};

// Colour formats of the surface.
extern const char* const kKTColorFormatRGBA8;
extern const char* const kKTColorFormatRGB565;

// GL depth formats a surface can ask for; 0 asks for none.
constexpr unsigned kKTDepthFormat16 = 0x81A5;
constexpr unsigned kKTDepthFormat24 = 0x81A6;
constexpr unsigned kKTDepthFormat24Stencil8 = 0x88F0;

// The touch identity of the left mouse button, which acts as one finger.
constexpr unsigned long kKTMouseTouchId = ~0UL;

// Receives the window's input, already turned into the engine's terms: touches as parallel arrays
// of identities and positions in pixels (origin top left), text as UTF-8 bytes.
class KTViewInputDelegate {
public:
    virtual ~KTViewInputDelegate() = default;
    virtual void touchesBegan(int count, unsigned long* ids, float* xs, float* ys) = 0;
    virtual void touchesMoved(int count, unsigned long* ids, float* xs, float* ys) = 0;
    virtual void touchesEnded(int count, unsigned long* ids, float* xs, float* ys) = 0;
    virtual void touchesCancelled(int count, unsigned long* ids, float* xs, float* ys) = 0;
    virtual void insertText(const char* text, int length) = 0;
    virtual void deleteBackward() = 0;
    // Key presses and releases, with the window system's key code.
    virtual void keyDown(int keyCode) = 0;
    virtual void keyUp(int keyCode) = 0;
    // The mouse for desktop players, positions in pixels (origin top left): every button that is
    // not a touch (the left one also arrives as a touch), every motion and the wheel's steps
    // (positive away from the player).
    virtual void mouseButtonDown(int, float, float) {}
    virtual void mouseButtonUp(int, float, float) {}
    virtual void mouseMoved(float, float) {}
    virtual void mouseWheel(int) {}
    // The surface took a new size in pixels (the player resized the window or changed fullscreen).
    virtual void viewResized(int, int) {}
};

// Receives the window's activity in the terms of a mobile application's life cycle: losing and
// gaining the input focus make the application inactive and active, minimising and restoring the
// window send it to the background and back.
class KTViewLifecycleDelegate {
public:
    virtual ~KTViewLifecycleDelegate() = default;
    virtual void viewWillResignActive() = 0;
    virtual void viewDidBecomeActive() = 0;
    virtual void viewDidEnterBackground() = 0;
    virtual void viewWillEnterForeground() = 0;
};

// The platform view: a window with an OpenGL ES 2.0 context. Created once at start-up; the last
// view whose surface was set up is the shared one. Headless with SDL_VIDEODRIVER=offscreen.
class KTSDLView {
public:
    // Opens a resizable window of `width` × `height` points (the whole desktop when fullscreen was
    // asked for with setOpenFullscreen); null (and a log line) when the window or its context
    // cannot be made.
    static KTSDLView* viewWithFrame(int width, int height, const char* pixelFormat = kKTColorFormatRGB565,
                                    unsigned depthFormat = 0, bool preserveBackbuffer = false,
                                    bool multiSampling = false, unsigned numberOfSamples = 0);
    static KTSDLView* sharedEGLView();
    // Whether the next view opens fullscreen.
    static void setOpenFullscreen(bool fullscreen);

    ~KTSDLView();
    KTSDLView(const KTSDLView&) = delete;
    KTSDLView& operator=(const KTSDLView&) = delete;

    // GL colour format of a colour format name: RGB565 for "EAGLColorFormat565", else RGBA8.
    static unsigned convertPixelFormat(const char* pixelFormat);

    void makeCurrent();
    // Sends the whole frame to the window.
    void swapBuffers();
    // Sends a frame of which only `boxes` were drawn again: only they where regions can be copied,
    // else the whole frame.
    void presentChanges(const std::vector<KTScreenBox>& boxes);
    // The regions `presentChanges` copies for `boxes` on a surface of `width` x `height` pixels:
    // the boxes inside it, merged as `KTScreenDamage::mergeBoxes` merges them with a join cost of
    // kCopyJoinPixels. Each copy is a round trip to the display server, which costs the game's
    // process as much as many thousands of pixels cost the server to copy.
    static std::vector<KTScreenBox> copyRegions(const std::vector<KTScreenBox>& boxes, int width, int height);
    static constexpr long kCopyJoinPixels = 16384;
    // The path chosen: copying regions where a copier exists, else a swap that keeps the back
    // buffer where the surface allows it, else a plain swap.
    static KTPresentPath choosePresentPath(bool canCopyRegions, bool swapKeepsBackBuffer);
    KTPresentPath presentPath() const { return presentPath_; }
    // Presents through `copier` from now on (null: back to swaps). Found for the window system at
    // set-up; tests hand in their own.
    void setRegionCopier(KTRegionCopier copier);
    // The record of what the window shows (the director's), told whenever the window lost it: a
    // new size or way of presenting, a window uncovered, a frame swapped whole instead of copied.
    void setScreenDamage(KTScreenDamage* damage);
    // Re-reads the surface size (telling the input delegate when it changed) and lets the
    // main-loop delegate draw at once.
    void layoutSubviews();
    // Takes the window off the screen (the engine ended); the surface stays until the view is deleted.
    void removeFromSuperview();

    // Surface size in pixels.
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Pixels per window point.
    float contentScaleFactor() const;

    const std::string& pixelFormat() const { return pixelFormat_; }
    unsigned depthFormat() const { return depthFormat_; }
    bool preserveBackbuffer() const { return preserveBackbuffer_; }
    // Whether the back buffer keeps its pixels from one frame to the next (copied regions, or a
    // swap that EGL was asked to keep it over).
    bool keepsBackBuffer() const { return presentPath_ != KTPresentPath::Swap; }
    bool multiSampling() const { return multiSampling_; }
    bool isKeyboardShown() const { return false; }

    // Text input: the view takes it while it is the first responder.
    bool canBecomeFirstResponder() const { return !isUseUITextField_; }
    void becomeFirstResponder();
    void resignFirstResponder();

    void setInputDelegate(KTViewInputDelegate* delegate) { inputDelegate_ = delegate; }
    KTViewInputDelegate* getInputDelegate() const { return inputDelegate_; }
    void setLifecycleDelegate(KTViewLifecycleDelegate* delegate) { lifecycleDelegate_ = delegate; }

    // Fullscreen on the desktop's display, or back to the window. F11 and Alt+Enter toggle it;
    // the listener hears every change (the application remembers the choice). The layout follows
    // the size the surface really takes: one the display does not grant changes nothing.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }
    void setFullscreenListener(std::function<void(bool fullscreen)> listener) { fullscreenListener_ = std::move(listener); }

    // Handles every pending event; false once the window was asked to close.
    bool processEvents();
    void handleEvent(const SDL_Event& event);
    bool isCloseRequested() const { return closeRequested_; }

private:
    KTSDLView(const char* pixelFormat, unsigned depthFormat, bool preserveBackbuffer, bool multiSampling,
              unsigned numberOfSamples);
    bool setupSurface(int width, int height);
    // The surface's size in pixels as it really is, not as SDL asked for it.
    void surfaceSize(int& width, int& height);
    void readSurfaceSize();
    // Chooses how frames reach the window, logging the choice when it changes.
    void choosePresentPath();
    // On the copying path: swaps the whole frame when it cannot go by copied regions (a new size
    // the GL driver has not seen yet, a refused copy) and says whether it did.
    bool swappedInsteadOfCopying();
    // Tells the record of what the window shows that it no longer knows.
    void forgetScreen();
    void dispatchTouch(unsigned type, unsigned long id, float x, float y);
    void handleWindowEvent(unsigned char windowEvent);
    // F11 and Alt+Enter; true when the key was one of them (the game does not hear it).
    bool handleFullscreenKey(int keyCode, unsigned modifiers, bool repeat);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    std::string pixelFormat_;
    unsigned depthFormat_;
    bool preserveBackbuffer_;
    bool multiSampling_;
    unsigned requestedSamples_;
    int width_ = 0;
    int height_ = 0;
    KTPresentPath presentPath_ = KTPresentPath::Swap;
    KTRegionCopier regionCopier_;
    KTScreenDamage* screenDamage_ = nullptr;
    bool swapBeforeCopying_ = false;
    bool isUseUITextField_ = true;
    bool mouseDown_ = false;
    bool closeRequested_ = false;
    bool minimised_ = false;
    bool fullscreen_ = false;
    std::function<void(bool)> fullscreenListener_;
    KTViewInputDelegate* inputDelegate_ = nullptr;
    KTViewLifecycleDelegate* lifecycleDelegate_ = nullptr;
};

}  // namespace kite
