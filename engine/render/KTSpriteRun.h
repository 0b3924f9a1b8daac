#ifndef KITE_RENDER_KTSPRITERUN_H
#define KITE_RENDER_KTSPRITERUN_H

#include "engine/base/KTTypes.h"

namespace kite {

class KTGLProgram;
class KTTexture2D;

// Sprites drawn one after another with the same texture, program and blend function share one
// draw call. Each quad is moved by the current model-view on the CPU and queued in one growing
// vertex buffer; the queue is drawn with the projection as the only matrix when a quad of other
// state comes, when it holds 16,384 quads (16-bit indices), and before anything else touches GL:
// the state cache wrappers, changed uniforms, the director's clear and frame end, scissor,
// viewport, stencil, frame buffer switches and read-backs all flush it first.
// A darkening by height: red, green and blue are multiplied by 1 - edge * min(|y - middle| / reach, 1).
struct KTVerticalShade {
    float middle = 0.0f;
    float reach = 1.0f;
    float edge = 0.0f;
};

class KTSpriteRun {
public:
    // Queues `quad` (in the space of the current model-view) drawn with the given state; false
    // when it cannot be queued (a program that places vertices by more than its matrix, a
    // model-view that is not affine, no memory): the caller then draws it itself.
    static bool append(const ktV3F_C4B_T2F_Quad& quad, KTTexture2D* texture, KTGLProgram* program,
                       const ktBlendFunc& blendFunc);
    // Draws the queued quads, if any.
    static void flush()
    {
        if (pending) {
            drawPending();
        }
    }
    // Draws the queue and frees the buffer.
    static void purge();

    // While a shade is set, the colours of the quads queued are darkened by it at each vertex, y
    // being the vertex's height in the space of the model-view current at `setShade`. Colours blend
    // linearly, so sprites darkened this way show the picture a band of that darkening drawn over
    // them shows, without the band's fill of the screen. The shade is exact for quads whose sides
    // are level (a quad across the middle is cut there); a turned quad across the middle takes the
    // straight line between its corners' shades. Quads that cannot be queued are not darkened.
    static void setShade(const KTVerticalShade& shade);
    static void clearShade();
    static bool isShading() { return shading; }

private:
    static void drawPending();

    inline static bool pending = false;
    inline static bool shading = false;
};

} // namespace kite

#endif
