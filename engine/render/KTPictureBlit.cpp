#include "engine/render/KTPictureBlit.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTLog.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/kmMat4.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

namespace {

// How far a corner may lie from square, and an edge from a pixel's centre, in window pixels.
constexpr float kTolerance = 1e-3f;

// Whether an edge at `at` window pixels lies on a pixel's centre, where the rule that decides
// which pixel a quad's edge fills depends on which way the rows run.
bool onCentre(float at)
{
    const float fraction = at - std::floor(at);
    return std::fabs(fraction - 0.5f) < kTolerance;
}

} // namespace

bool KTPictureBlit::Place::operator==(const Place& other) const
{
    return texture == other.texture && version == other.version && surface[0] == other.surface[0] &&
           surface[1] == other.surface[1] && std::memcmp(viewport, other.viewport, sizeof(viewport)) == 0 &&
           std::memcmp(corners, other.corners, sizeof(corners)) == 0;
}

KTPictureBlit::~KTPictureBlit()
{
    drop();
}

void KTPictureBlit::drop()
{
    if (copyFramebuffer != 0) {
        glDeleteFramebuffers(1, &copyFramebuffer);
        copyFramebuffer = 0;
    }
    if (copyTexture != 0) {
        ktGLDeleteTexture(copyTexture);
        copyTexture = 0;
    }
    copyWidth = 0;
    copyHeight = 0;
    madeValid = false;
}

bool KTPictureBlit::place(KTRenderTexture* picture, const KTRect& rect, KTScreenBox& filled)
{
    KTDirector* director = KTDirector::sharedDirector();
    const KTScreenDamage& damage = director->getScreenDamage();
    KTEGLViewProtocol* view = director->getOpenGLView();
    if (refused || picture == nullptr || view == nullptr || damage.isNoting() || damage.isMeasuring() ||
        damage.isOffscreen() || ktGLBoundFramebuffer(GL_DRAW_FRAMEBUFFER) != 0) {
        return false;
    }
    if (!KTConfiguration::sharedConfiguration()->supportsFramebufferBlit()) {
        refused = true;
        return false;
    }
    // GL blits into a multisampled framebuffer only from one of its own kind.
    if (ktGLDrawFramebufferIsMultisampled()) {
        return false;
    }
    Place now;
    now.texture = picture->getSprite()->getTexture()->getName();
    now.version = ktGLTextureVersion(now.texture);
    const KTSize& frame = view->getFrameSize();
    now.surface[0] = static_cast<int>(frame.width);
    now.surface[1] = static_cast<int>(frame.height);
    ktGLGetViewport(now.viewport);
    // The quad's corners on the window, as GL places them.
    kmMat4 modelView;
    kmMat4 projection;
    kmMat4 mvp;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmMat4Multiply(&mvp, &projection, &modelView);
    const float xs[2] = {rect.origin.x, rect.origin.x + rect.size.width};
    const float ys[2] = {rect.origin.y, rect.origin.y + rect.size.height};
    float windowX[2][2];
    float windowY[2][2];
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const float* m = mvp.mat;
            const float x = m[0] * xs[i] + m[4] * ys[j] + m[12];
            const float y = m[1] * xs[i] + m[5] * ys[j] + m[13];
            const float w = m[3] * xs[i] + m[7] * ys[j] + m[15];
            if (std::fabs(w - 1.0f) >= kTolerance) {
                return false;
            }
            windowX[i][j] = (x / w + 1.0f) * 0.5f * static_cast<float>(now.viewport[2]) + static_cast<float>(now.viewport[0]);
            windowY[i][j] = (y / w + 1.0f) * 0.5f * static_cast<float>(now.viewport[3]) + static_cast<float>(now.viewport[1]);
        }
    }
    // Square: the corners of one x share their window x, those of one y their window y.
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(windowX[k][0] - windowX[k][1]) >= kTolerance ||
            std::fabs(windowY[0][k] - windowY[1][k]) >= kTolerance) {
            return false;
        }
    }
    now.corners[0] = std::min(windowX[0][0], windowX[1][0]);
    now.corners[1] = std::min(windowY[0][0], windowY[0][1]);
    now.corners[2] = std::max(windowX[0][0], windowX[1][0]);
    now.corners[3] = std::max(windowY[0][0], windowY[0][1]);
    for (const float edge : now.corners) {
        if (onCentre(edge)) {
            return false;
        }
    }
    // The pixels whose centres lie inside the quad, within the viewport and the window.
    KTScreenBox box{static_cast<int>(std::ceil(now.corners[0] - 0.5f)), static_cast<int>(std::ceil(now.corners[1] - 0.5f)),
                    static_cast<int>(std::ceil(now.corners[2] - 0.5f)), static_cast<int>(std::ceil(now.corners[3] - 0.5f))};
    box = box.cutTo(KTScreenBox{now.viewport[0], now.viewport[1], now.viewport[0] + now.viewport[2],
                                now.viewport[1] + now.viewport[3]});
    box = box.cutTo(KTScreenBox{0, 0, now.surface[0], now.surface[1]});
    if (box.isEmpty()) {
        return false;
    }
    const bool held = seenValid && seen == now;
    seen = now;
    seenValid = true;
    if (!(madeValid && made == now)) {
        madeValid = false;
        if (!held || !make(picture, rect, now)) {
            return false;
        }
        made = now;
        madeValid = true;
    }
    filledBox = box;
    filled = box;
    return true;
}

bool KTPictureBlit::prepareTarget(int width, int height)
{
    if (copyFramebuffer != 0 && width == copyWidth && height == copyHeight) {
        return true;
    }
    drop();
    const GLuint bound = ktGLBoundFramebuffer(GL_FRAMEBUFFER);
    // In the window's byte order where the driver offers it, so that a blit is a copy of rows
    // rather than a conversion.
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    std::vector<GLenum> formats{GL_RGBA};
    if (configuration->checkForGLExtension("GL_EXT_texture_format_BGRA8888")) {
        formats.insert(formats.begin(), GL_BGRA_EXT);
    }
    for (GLenum format : formats) {
        glGenTextures(1, &copyTexture);
        ktGLBindTexture2D(copyTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &copyFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTexture, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, bound);
        if (complete) {
            break;
        }
        drop();
    }
    // A format refused leaves its error behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (copyFramebuffer == 0) {
        KTLog("Error: kite: %s", "KTPictureBlit: no framebuffer for a still picture's copy; it is drawn as a quad");
        refused = true;
        return false;
    }
    copyWidth = width;
    copyHeight = height;
    return true;
}

bool KTPictureBlit::make(KTRenderTexture* picture, const KTRect& rect, const Place& place)
{
    const int width = place.surface[0];
    const int height = place.surface[1];
    if (width <= 0 || height <= 0 || !prepareTarget(width, height)) {
        return false;
    }
    KTSpriteRun::flush();
    const GLuint bound = ktGLBoundFramebuffer(GL_FRAMEBUFFER);
    KTOffscreenDrawing offscreen;
    glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
    offscreen.begin();
    // Upside down: the projection mirrored, and the viewport with it.
    glViewport(place.viewport[0], height - place.viewport[1] - place.viewport[3], place.viewport[2], place.viewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmMat4 mirror;
    kmMat4Scaling(&mirror, 1.0f, -1.0f, 1.0f);
    kmMat4 mirrored;
    kmMat4Multiply(&mirrored, &mirror, &projection);
    kmGLLoadMatrix(&mirrored);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    picture->getSprite()->getTexture()->drawInRect(rect);
    KTSpriteRun::flush();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    offscreen.end(copyTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, bound);
    glViewport(place.viewport[0], place.viewport[1], place.viewport[2], place.viewport[3]);
    return true;
}

bool KTPictureBlit::copy(const std::vector<KTScreenBox>& parts)
{
    if (!madeValid || copyFramebuffer == 0) {
        return false;
    }
    KTSpriteRun::flush();
    // A blit obeys the scissor test, and a software renderer copies rows as they are only
    // without one: the scissor cuts the parts here instead.
    const bool scissored = ktGLIsEnabled(GL_SCISSOR_TEST);
    KTScreenBox within = filledBox;
    if (scissored) {
        GLint box[4] = {0, 0, 0, 0};
        ktGLGetScissorBox(box);
        within = within.cutTo(KTScreenBox{box[0], box[1], box[0] + box[2], box[1] + box[3]});
        glDisable(GL_SCISSOR_TEST);
    }
    const GLuint reading = ktGLBoundFramebuffer(GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffer);
    for (const KTScreenBox& laid : parts) {
        const KTScreenBox part = laid.cutTo(within);
        if (part.isEmpty()) {
            continue;
        }
        // The copy's rows run from the window's top: the blit turns them over.
        glBlitFramebuffer(part.x0, copyHeight - part.y0, part.x1, copyHeight - part.y1, part.x0, part.y0, part.x1,
                          part.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reading);
    if (scissored) {
        glEnable(GL_SCISSOR_TEST);
    }
    return true;
}

} // namespace kite
