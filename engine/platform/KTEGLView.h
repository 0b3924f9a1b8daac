#pragma once

#include "engine/base/KTEGLViewProtocol.h"
#include "engine/platform/KTSDLView.h"

namespace kite {

// The engine's facade over the one platform view (KTSDLView).
class KTEGLView : public KTEGLViewProtocol, public KTViewInputDelegate {
public:
    static KTEGLView* sharedOpenGLView();

    ~KTEGLView() override = default;

    // Stops the frame driver and takes the window off the screen.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void presentChanges(const std::vector<KTScreenBox>& boxes) override;
    bool keepsBackBuffer() const override;
    void setScreenDamage(KTScreenDamage* damage) override;
    // Opens or closes text input; the character limit is the text field's business.
    void setIMEKeyboardState(bool open, int maxCharacters) override;
    virtual bool setContentScaleFactor(float contentScaleFactor);

    // The platform view's input: touches go to the touch slots, typed text to the text-input
    // dispatcher, keys to the director's keypad dispatcher (Escape and the back key also as back
    // clicked, the menu key as menu clicked).
    void touchesBegan(int count, unsigned long* ids, float* xs, float* ys) override;
    void touchesMoved(int count, unsigned long* ids, float* xs, float* ys) override;
    void touchesEnded(int count, unsigned long* ids, float* xs, float* ys) override;
    void touchesCancelled(int count, unsigned long* ids, float* xs, float* ys) override;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    void keyDown(int keyCode) override;
    void keyUp(int keyCode) override;
    // The desktop mouse goes to the director's mouse dispatcher.
    void mouseButtonDown(int button, float x, float y) override;
    void mouseButtonUp(int button, float x, float y) override;
    void mouseMoved(float x, float y) override;
    void mouseWheel(int steps) override;
    // A new surface size: the design area keeps its size and is fitted whole into the new frame.
    void viewResized(int width, int height) override;

    // The frame took a new size in pixels after the design resolution was set. The scenes were laid
    // out for the design area, so it keeps its size: it is scaled whole into the frame, centred,
    // and the rest of the frame are bands (drawn by the letterbox). Before a design resolution is
    // set, the frame and the design area simply follow the new size.
    void resizeFrame(float width, float height);

private:
    KTEGLView();
};

}  // namespace kite
