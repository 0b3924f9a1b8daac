#pragma once

#include "engine/base/KTEGLViewProtocol.h"

namespace kite {

// The engine's facade over the one platform view (KTSDLView).
class KTEGLView : public KTEGLViewProtocol {
public:
    static KTEGLView* sharedOpenGLView();

    ~KTEGLView() override = default;

    // Stops the frame driver and takes the window off the screen.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    // Opens or closes text input; the character limit is the text field's business.
    void setIMEKeyboardState(bool open, int maxCharacters) override;
    virtual bool setContentScaleFactor(float contentScaleFactor);

private:
    KTEGLView();
};

}  // namespace kite
