/*
 * Fills the bars between a viewport and the edges of its frame with a dimmed, stretched copy of
 * the viewport's outermost pixels. drawBands finds which sides have bars, has prepareProgram build
 * the shader on first need, lets copyEdges copy two edge lines from the framebuffer into a small
 * texture, and stretches them outwards through drawQuad. The scene must already be drawn, because
 * its pixels are the source. One shared instance keeps the program and texture between calls, and
 * all of the drawing needs a current GL context.
 */
#include "engine/render/KTLetterbox.h"

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/ktGLStateCache.h"

#include <cmath>

namespace kite {

namespace {

KTLetterbox* s_sharedLetterbox = nullptr;

// Positions come in clip space, so the drawing needs no matrices.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
varying vec2 v_texCoord;
uniform sampler2D KT_Texture0;
uniform float u_brightness;
void main()
{
    gl_FragColor = vec4(texture2D(KT_Texture0, v_texCoord).rgb * u_brightness, 1.0);
}
)";

// Bands thinner than half a pixel are rounding, not bands.
constexpr float kMinimumBand = 0.5f;

}  // namespace

KTLetterbox* KTLetterbox::sharedLetterbox()
{
    // Created on first use, so a call after purgeSharedLetterbox starts again with a new instance.
    if (s_sharedLetterbox == nullptr) {
        s_sharedLetterbox = new KTLetterbox();
    }
    return s_sharedLetterbox;
}

void KTLetterbox::purgeSharedLetterbox()
{
    // The destructor deletes GL objects, so purge while their context is still current.
    delete s_sharedLetterbox;
    s_sharedLetterbox = nullptr;
}

void KTLetterbox::drawSharedBands(const KTRect& viewport, const KTSize& frame)
{
    sharedLetterbox()->drawBands(viewport, frame);
}

KTLetterbox::~KTLetterbox()
{
    if (edgeTexture != 0) {
        ktGLDeleteTexture(edgeTexture);
    }
    if (program != nullptr) {
        program->release();
    }
}

bool KTLetterbox::prepareProgram()
{
    // `program` is set only after everything has succeeded. A failure leaves it null, and the next
    // call tries again.
    if (program != nullptr) {
        return true;
    }
    auto* made = new KTGLProgram();
    if (!made->initWithVertexShaderByteArray(kVertexShader, kFragmentShader)) {
        made->release();
        return false;
    }
    // GL applies attribute locations when linking, so they have to be set before link.
    made->addAttribute(kKTAttributeNamePosition, kKTVertexAttrib_Position);
    made->addAttribute(kKTAttributeNameTexCoord, kKTVertexAttrib_TexCoords);
    if (!made->link()) {
        made->release();
        return false;
    }
    made->updateUniforms();
    program = made;
    brightnessLocation = program->getUniformLocationForName("u_brightness");
    return true;
}

void KTLetterbox::copyEdges(const KTRect& viewport, bool vertical)
{
    const GLint x = static_cast<GLint>(std::lround(viewport.origin.x));
    const GLint y = static_cast<GLint>(std::lround(viewport.origin.y));
    const GLsizei width = static_cast<GLsizei>(std::lround(viewport.size.width));
    const GLsizei height = static_cast<GLsizei>(std::lround(viewport.size.height));
    // For side bars the texture is 2 texels wide and as tall as the viewport; for bars above and
    // below it is as wide as the viewport and 2 texels high.
    const GLsizei textureWidth = vertical ? 2 : width;
    const GLsizei textureHeight = vertical ? height : 2;
    if (edgeTexture == 0) {
        glGenTextures(1, &edgeTexture);
    }
    ktGLBindTexture2D(edgeTexture);
    // Storage is made anew only when the size changes, which includes a switch between side bars
    // and top and bottom bars.
    if (textureWidth != edgeWidth || textureHeight != edgeHeight) {
        // RGB is part of every surface format, so the copy works from any back buffer.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        // There are no mipmaps, so the default minifying filter would leave the texture
        // incomplete. Clamping repeats the end texel for coordinates outside 0 to 1, which the
        // corners rely on.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        edgeWidth = textureWidth;
        edgeHeight = textureHeight;
    }
    if (vertical) {
        // Column 0 takes the viewport's first column and column 1 its last: with x 100 and width
        // 600 those are frame columns 100 and 699.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, 1, height);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, x + width - 1, y, 1, height);
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, 1);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 1, x, y + height - 1, width, 1);
    }
}

void KTLetterbox::drawQuad(const float* positions, const float* texCoords)
{
    // The pointers are client memory, so no array buffer may be bound, or GL would take them as
    // offsets into it. drawBands unbinds it first.
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void KTLetterbox::drawBands(const KTRect& viewport, const KTSize& frame)
{
    const float left = viewport.origin.x;
    const float bottom = viewport.origin.y;
    // In a 1000 x 600 frame, a viewport at x 100 with size 800 x 600 leaves 100 on the left and on
    // the right, and nothing above or below.
    const float right = frame.width - viewport.origin.x - viewport.size.width;
    const float top = frame.height - viewport.origin.y - viewport.size.height;
    const bool vertical = left >= kMinimumBand || right >= kMinimumBand;
    const bool horizontal = bottom >= kMinimumBand || top >= kMinimumBand;
    // prepareProgram comes last, so no shader is built while there are no bars. Viewports under
    // one pixel are refused because their sides are divisors below.
    if ((!vertical && !horizontal) || viewport.size.width < 1.0f || viewport.size.height < 1.0f ||
        !prepareProgram()) {
        return;
    }
    // Flushed before the state changes below and before copyEdges reads the framebuffer, since
    // whatever is drawn later would be absent from the copied edges.
    KTSpriteRun::flush();
    GLint savedViewport[4] = {};
    ktGLGetViewport(savedViewport);
    const bool scissor = ktGLIsEnabled(GL_SCISSOR_TEST);
    // A scissor box left by the scene could cut off the bars, which lie outside the viewport.
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With the viewport covering the whole frame, clip space -1 to 1 spans the frame, as the
    // conversions below assume.
    glViewport(0, 0, static_cast<GLsizei>(frame.width), static_cast<GLsizei>(frame.height));
    // The bands were cleared to black and the fragments are opaque, so any blend function the
    // scene left draws them as they are.
    program->use();
    program->setUniformLocationWith1f(brightnessLocation, kBrightness);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_TexCoords);

    // Frame pixels to clip space, and to the edge texture's coordinate along the viewport.
    const auto clipX = [&](float x) { return 2.0f * x / frame.width - 1.0f; };
    const auto clipY = [&](float y) { return 2.0f * y / frame.height - 1.0f; };
    const auto alongY = [&](float y) { return (y - viewport.origin.y) / viewport.size.height; };
    const auto alongX = [&](float x) { return (x - viewport.origin.x) / viewport.size.width; };
    if (vertical) {
        copyEdges(viewport, true);
        // With bars on all four sides these leave the range 0 to 1: a viewport at y 50 with height
        // 500 in a 600 high frame gives -0.1 and 1.1. Clamping then fills the corners with the end
        // texel.
        const float v0 = alongY(0.0f);
        const float v1 = alongY(frame.height);
        const float edgeX[2] = {left, frame.width - right};
        const float outerX[2] = {0.0f, frame.width};
        // These are the centres of the two texels, so linear filtering does not mix the left edge
        // with the right one.
        const float column[2] = {0.25f, 0.75f};
        // Side 0 is the left bar, from the frame's edge to the viewport's: in the 1000 wide
        // example clip x runs from -1 to -0.8. A side without a bar gives a quad of no width,
        // which draws nothing.
        for (int side = 0; side < 2; ++side) {
            const float x0 = clipX(outerX[side]);
            const float x1 = clipX(edgeX[side]);
            const float positions[] = {x0, -1.0f, x1, -1.0f, x0, 1.0f, x1, 1.0f};
            const float texCoords[] = {column[side], v0, column[side], v0, column[side], v1, column[side], v1};
            drawQuad(positions, texCoords);
        }
    }
    // This copy reads only inside the viewport, so the side bars just drawn do not affect it.
    // These quads span the full frame width and cover the corners again.
    if (horizontal) {
        copyEdges(viewport, false);
        const float u0 = alongX(0.0f);
        const float u1 = alongX(frame.width);
        const float edgeY[2] = {bottom, frame.height - top};
        const float outerY[2] = {0.0f, frame.height};
        const float row[2] = {0.25f, 0.75f};
        for (int side = 0; side < 2; ++side) {
            const float y0 = clipY(outerY[side]);
            const float y1 = clipY(edgeY[side]);
            const float positions[] = {-1.0f, y0, 1.0f, y0, -1.0f, y1, 1.0f, y1};
            const float texCoords[] = {u0, row[side], u1, row[side], u0, row[side], u1, row[side]};
            drawQuad(positions, texCoords);
        }
    }
    // Only the viewport and the scissor test are put back; the program, texture and array buffer
    // bindings stay as this drawing left them.
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
}

}  // namespace kite
