#pragma once

#include "engine/base/KTGeometry.h"

#include <GLES2/gl2.h>

namespace kite {

class KTGLProgram;

// Fills the bands a window leaves around the design area when its shape differs from it. The
// scene's outermost column (or row) of pixels is stretched across each band and dimmed, so the
// bands carry the colours of the scene beside them instead of black bars.
class KTLetterbox {
public:
    // How much of the edge colour the bands keep.
    static constexpr float kBrightness = 0.6f;

    static KTLetterbox* sharedLetterbox();
    // Frees the GL objects; call while the GL context exists.
    static void purgeSharedLetterbox();
    // The shared letterbox's drawBands, in the shape the GL view's KTViewBands takes.
    static void drawSharedBands(const KTRect& viewport, const KTSize& frame);

    // Draws the bands of a `frame` (pixels) around `viewport` (pixels, origin bottom left) from the
    // picture in the back buffer. Nothing when the viewport covers the frame.
    void drawBands(const KTRect& viewport, const KTSize& frame);

private:
    KTLetterbox() = default;
    ~KTLetterbox();
    bool prepareProgram();
    // Copies the two outer columns (`vertical`) or rows of the viewport into the edge texture.
    void copyEdges(const KTRect& viewport, bool vertical);
    void drawQuad(const float* positions, const float* texCoords);

    KTGLProgram* program = nullptr;
    GLint brightnessLocation = -1;
    GLuint edgeTexture = 0;
    GLsizei edgeWidth = 0;
    GLsizei edgeHeight = 0;
};

}  // namespace kite
