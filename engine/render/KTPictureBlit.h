#ifndef KITE_RENDER_KTPICTUREBLIT_H
#define KITE_RENDER_KTPICTUREBLIT_H

#include <cstdint>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTScreenDamage.h"

namespace kite {

class KTRenderTexture;

// A still picture that replaces what lies under it (a render texture's texture drawn as one quad
// without blending by its program, as KTTexture2D::drawInRect draws it) shown by framebuffer
// blits of the parts a frame draws instead of by its quad.
//
// A software renderer copies the rows of a blit as they are (no shading) only between pictures of
// one byte order whose rows run the same way and whose pixels lie one on one, and it keeps a
// window's rows from the top, a texture's from the bottom. So the blits read a copy of what the
// quad shows on the window, made in a texture of the window's size (in the window's byte order
// where GL offers it) by drawing the quad there upside down: the projection mirrored and the
// viewport with it, which the renderer rasterizes as it rasterizes the window's own upside-down
// rows, so every pixel of the copy is the one the quad gives the window, whatever the scale
// between the picture's texels and the window's pixels. The copy is made once the picture (its
// texture's version) and its place have held for a frame: a picture that moves or changes every
// frame is drawn as its quad.
class KTPictureBlit {
public:
    KTPictureBlit() = default;
    KTPictureBlit(const KTPictureBlit&) = delete;
    KTPictureBlit& operator=(const KTPictureBlit&) = delete;
    ~KTPictureBlit();

    // Whether `picture`'s texture, drawn now by drawInRect(`rect`) (the model-view and projection
    // of now, the texture's sampling, no blending) can reach the window by blits from a copy made
    // for it; then `filled` is the box of window pixels the quad fills. False (draw the quad)
    // while the frame is listed or drawn into a texture, the quad does not lie square on the
    // window or ends on a pixel's centre, GL has no blits, the window is multisampled, or the
    // picture or its place changed since the frame before.
    bool place(KTRenderTexture* picture, const KTRect& rect, KTScreenBox& filled);
    // Copies the placed picture's `parts` (boxes of window pixels inside `filled`) to the window,
    // cut to the scissor; false (nothing copied) without a copy placed.
    bool copy(const std::vector<KTScreenBox>& parts);
    // Frees the copy.
    void drop();

private:
    // Where a picture lies on the window: its texture and the texture's version, the window's
    // size and viewport, and the quad's corners in window pixels.
    struct Place {
        unsigned texture = 0;
        uint64_t version = 0;
        int surface[2] = {0, 0};
        int viewport[4] = {0, 0, 0, 0};
        float corners[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool operator==(const Place& other) const;
    };

    // Draws the quad upside down into the copy; false when GL refuses a target.
    bool make(KTRenderTexture* picture, const KTRect& rect, const Place& place);
    // The copy's texture and framebuffer of the window's size, in the window's byte order where GL
    // has it; false when GL refuses them.
    bool prepareTarget(int width, int height);

    // The place last seen, and the one the copy was made for.
    Place seen;
    bool seenValid = false;
    Place made;
    bool madeValid = false;
    KTScreenBox filledBox;
    unsigned copyTexture = 0;
    unsigned copyFramebuffer = 0;
    int copyWidth = 0;
    int copyHeight = 0;
    // Set once blits or the copy's target turn out not to be there.
    bool refused = false;
};

} // namespace kite

#endif
