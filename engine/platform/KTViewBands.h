#ifndef KITE_PLATFORM_KTVIEWBANDS_H
#define KITE_PLATFORM_KTVIEWBANDS_H

#include "engine/base/KTGeometry.h"

namespace kite {

// What the GL view draws into the bands a window leaves around the design area, just before it
// swaps the buffers, and frees when it ends. The renderer's letterbox draws them; the director
// hands it to the view when it takes the view, since the view stands below the renderer. While
// none is set the bands stay as they are.
class KTViewBands {
public:
    // `viewport` in pixels with the origin bottom left, `frame` the window's size in pixels.
    using Draw = void (*)(const KTRect& viewport, const KTSize& frame);
    using Purge = void (*)();

    static void set(Draw draw, Purge purge)
    {
        s_draw = draw;
        s_purge = purge;
    }
    static void draw(const KTRect& viewport, const KTSize& frame)
    {
        if (s_draw) {
            s_draw(viewport, frame);
        }
    }
    // What is set, so that a caller can put it back after replacing it.
    static Draw getDraw() { return s_draw; }
    static Purge getPurge() { return s_purge; }

    // Frees what drawing the bands made; call while the GL context exists.
    static void purge()
    {
        if (s_purge) {
            s_purge();
        }
    }

private:
    inline static Draw s_draw = nullptr;
    inline static Purge s_purge = nullptr;
};

} // namespace kite

#endif
