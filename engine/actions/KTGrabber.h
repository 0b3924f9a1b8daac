#ifndef KITE_ACTIONS_KTGRABBER_H
#define KITE_ACTIONS_KTGRABBER_H

#include "engine/base/KTObject.h"
#include "engine/render/KTDrawNotes.h"

namespace kite {

class KTTexture2D;

// A framebuffer object that points rendering at a texture, and puts the previous framebuffer and
// clear colour back afterwards.
class KTGrabber : public KTObject {
public:
    KTGrabber();
    ~KTGrabber() override;

    // Attaches the texture as the framebuffer's colour buffer; false when GL cannot render into it.
    bool grab(KTTexture2D* texture);
    // Renders into the grabbed texture from here on, starting from transparent black.
    void beforeRender(KTTexture2D* texture);
    void afterRender(KTTexture2D* texture);

private:
    unsigned int fbo;
    int oldFBO;
    float oldClearColor[4];
    KTOffscreenDrawing offscreen;
};

} // namespace kite

#endif
