#include "engine/render/KTDrawNotes.h"

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTPendingDraws.h"
#include "engine/base/KTTypes.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/ktGLStateCache.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kite {

namespace {

KTScreenDamage& screenDamage()
{
    return KTDirector::sharedDirector()->getScreenDamage();
}

} // namespace

uint64_t ktDrawState(KTScreenDamage& damage, const KTGLProgram* program, int textureUnits)
{
    const uint64_t uniforms = program != nullptr ? program->drawnUniformsHash(damage) : 0;
    return KTScreenDamage::combine(ktGLDrawStateHash(textureUnits), uniforms);
}

std::shared_ptr<const KTTexelFootprint> ktDrawnFootprint(const KTGLProgram* program, unsigned texture,
                                                         bool blendLeavesZero)
{
    if (program == nullptr || texture == 0 || !blendLeavesZero) {
        return nullptr;
    }
    // The programs whose fragment is the texel times a colour: a zero texel stays zero.
    KTShaderCache* shaders = KTShaderCache::sharedShaderCache();
    for (const char* key : {kKTShader_PositionTextureColor, kKTShader_PositionTextureColorAlphaTest,
                            kKTShader_PositionTexture, kKTShader_PositionTexture_uColor}) {
        if (shaders->programForKey(key) == program) {
            return KTTexelFootprint::of(texture);
        }
    }
    return nullptr;
}

bool ktProgramReplacesUnderOpaqueTexels(const KTGLProgram* program)
{
    if (program == nullptr) {
        return false;
    }
    KTShaderCache* shaders = KTShaderCache::sharedShaderCache();
    for (const char* key : {kKTShader_PositionTextureColor, kKTShader_PositionTextureColorAlphaTest,
                            kKTShader_PositionTexture}) {
        if (shaders->programForKey(key) == program) {
            return true;
        }
    }
    return false;
}

bool ktDrawsReplaceWhatTheyFill()
{
    if (ktGLIsEnabled(GL_STENCIL_TEST) || ktGLIsEnabled(GL_DEPTH_TEST)) {
        return false;
    }
    GLboolean channels[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    ktGLGetColorMask(channels);
    return channels[0] != GL_FALSE && channels[1] != GL_FALSE && channels[2] != GL_FALSE && channels[3] != GL_FALSE;
}

bool ktSkipDraw(const KTGLProgram* program, int textureUnits, const void* positions, size_t count, int components,
                size_t stride, std::initializer_list<KTDrawnBytes> bytes)
{
    KTScreenDamage& damage = screenDamage();
    if (damage.isMeasuring()) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        damage.measureVertices(positions, count, components, stride, modelView, projection);
        return true;
    }
    if (damage.getFrameBox() != nullptr) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        if (damage.drawsByFrameRects()) {
            KTScreenDamage::Box box;
            if (!damage.verticesBox(positions, count, components, stride, modelView, projection, box)) {
                damage.setDrawRects(~0ull);
                return false;
            }
            const uint64_t reached = damage.rectsReachedByBox(box);
            damage.setDrawRects(reached, box);
            return reached == 0;
        }
        return damage.isOutsideFrameBox(positions, count, components, stride, modelView, projection);
    }
    if (!damage.isNoting()) {
        return false;
    }
    uint64_t content = ktDrawState(damage, program, textureUnits);
    for (const KTDrawnBytes& part : bytes) {
        if (part.data != nullptr && part.size > 0) {
            content = KTScreenDamage::combine(content, KTScreenDamage::hashBytes(part.data, part.size));
        }
    }
    kmMat4 modelView;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    damage.noteVertices(content, positions, count, components, stride, modelView, projection);
    return true;
}

bool ktSkipQuads(const KTGLProgram* program, int textureUnits, const void* quads, size_t count)
{
    KTScreenDamage& damage = screenDamage();
    if (damage.isMeasuring()) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        damage.measureQuads(quads, count, sizeof(ktV3F_C4B_T2F_Quad), sizeof(ktV3F_C4B_T2F), modelView, projection);
        return true;
    }
    if (damage.getFrameBox() != nullptr) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        if (damage.drawsByFrameRects()) {
            kmMat4 mvp;
            kmMat4Multiply(&mvp, &projection, &modelView);
            uint64_t reached = 0;
            // The box around the quads, while each one's is known.
            KTScreenDamage::Box around;
            bool known = true;
            const auto* quad = static_cast<const ktV3F_C4B_T2F_Quad*>(quads);
            for (size_t i = 0; i < count; ++i) {
                KTScreenDamage::Box box;
                if (!damage.quadBox(&quad[i], sizeof(ktV3F_C4B_T2F), mvp, box)) {
                    reached = ~0ull;
                    known = false;
                    break;
                }
                reached |= damage.rectsReachedByBox(box);
                around = i == 0 ? box : around.unitedWith(box);
            }
            if (known && count > 0) {
                damage.setDrawRects(reached, around);
            } else {
                damage.setDrawRects(reached);
            }
            return reached == 0;
        }
        return damage.isOutsideFrameBox(quads, count * 4, 3, sizeof(ktV3F_C4B_T2F), modelView, projection);
    }
    if (!damage.isNoting()) {
        return false;
    }
    kmMat4 modelView;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    GLint texture = 0;
    if (textureUnits == 1) {
        texture = ktGLBoundTexture2D(0);
    }
    damage.noteQuads(ktDrawState(damage, program, textureUnits), quads, count, sizeof(ktV3F_C4B_T2F_Quad),
                     sizeof(ktV3F_C4B_T2F), modelView, projection,
                     texture > 0 ? ktDrawnFootprint(program, static_cast<unsigned>(texture),
                                                    ktGLBlendLeavesZeroUnchanged())
                                 : nullptr,
                     offsetof(ktV3F_C4B_T2F, texCoords));
    return true;
}

void KTOffscreenDrawing::begin()
{
    screenDamage().beginOffscreen();
    scissor = ktGLIsEnabled(GL_SCISSOR_TEST);
    if (scissor) {
        ktGLGetScissorBox(box);
        glDisable(GL_SCISSOR_TEST);
    }
}

void KTOffscreenDrawing::end(unsigned texture)
{
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
        scissor = false;
    }
    screenDamage().endOffscreen();
    ktGLTextureChanged(texture);
}

void KTClippedDrawing::begin(const KTScreenBox& box)
{
    KTPendingDraws::flush();
    KTScreenDamage& damage = screenDamage();
    const KTScreenBox* before = damage.getClip();
    clipBefore = before != nullptr;
    KTScreenBox cut = box;
    if (before != nullptr) {
        clip = *before;
        cut = KTScreenBox{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
                          std::min(box.y1, clip.y1)};
    }
    scissorBefore = ktGLIsEnabled(GL_SCISSOR_TEST);
    ktGLGetScissorBox(scissorBox);
    damage.setClip(&cut);
    KTScreenBox scissor = cut;
    if (const KTScreenBox* frame = damage.getFrameBox()) {
        scissor = KTScreenBox{std::max(cut.x0, frame->x0), std::max(cut.y0, frame->y0), std::min(cut.x1, frame->x1),
                              std::min(cut.y1, frame->y1)};
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.x0, scissor.y0, std::max(scissor.x1 - scissor.x0, 0), std::max(scissor.y1 - scissor.y0, 0));
}

void KTClippedDrawing::end()
{
    KTPendingDraws::flush();
    screenDamage().setClip(clipBefore ? &clip : nullptr);
    if (scissorBefore) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
}

bool ktNoteChangingViewport()
{
    KTScreenDamage& damage = screenDamage();
    if (damage.isMeasuring()) {
        damage.measureViewport();
        return true;
    }
    if (!damage.isNoting()) {
        return false;
    }
    damage.noteViewport(damage.unique());
    return true;
}

void ktNoteCover(const float corners[8])
{
    KTScreenDamage& damage = screenDamage();
    if (!damage.isNoting() || damage.isMeasuring() || ktGLIsEnabled(GL_BLEND) ||
        !ktDrawsReplaceWhatTheyFill()) {
        return;
    }
    kmMat4 modelView;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    damage.noteCover(corners, modelView, projection);
}

} // namespace kite

// Every program links each GL draw and clear through these (see CMakeLists.txt). While a frame
// draws only its changed rectangles in one walk of the scene, a draw for the screen is made once
// under the scissor of each rectangle it reaches (the ones its question, ktSkipDraw and its kin,
// found), so that it changes no pixel outside them; a clear clears each rectangle. A debug build
// also checks that no draw bound for the screen is made while the director lists a frame: such a
// draw did not ask ktSkipDraw or ktSkipQuads, so the frame's comparison misses it and it lands
// outside the boxes the frame draws.
namespace {

unsigned long s_glDrawCalls = 0;

#ifndef NDEBUG
void checkNotListing(const char* call)
{
    kite::KTDirector* director = kite::KTDirector::existingDirector();
    if (director != nullptr && director->getScreenDamage().isNoting()) {
        std::fprintf(stderr,
                     "Error: kite: %s bound for the screen while the director lists a frame: a draw asks ktSkipDraw "
                     "or ktSkipQuads first\n",
                     call);
        std::abort();
    }
}
#else
void checkNotListing(const char*)
{
}
#endif

// Makes `call` once in each frame rectangle of `mask`, cut to the clip, and sets the scissor back
// to the frame's box cut to the clip; or once as it is while the frame has no rectangles.
template <typename Call>
void inFrameRects(uint64_t mask, bool all, Call call)
{
    kite::KTDirector* director = kite::KTDirector::existingDirector();
    kite::KTScreenDamage* damage = director != nullptr ? &director->getScreenDamage() : nullptr;
    if (damage == nullptr || !damage->drawsByFrameRects()) {
        call();
        return;
    }
    using Box = kite::KTScreenDamage::Box;
    const kite::KTScreenDamage::Box* clip = damage->getClip();
    auto cut = [clip](const Box& box) {
        return clip == nullptr ? box
                               : Box{std::max(box.x0, clip->x0), std::max(box.y0, clip->y0), std::min(box.x1, clip->x1),
                                     std::min(box.y1, clip->y1)};
    };
    const std::vector<Box>& rects = damage->getFrameRects();
    // The frame draws under its scissors whatever a node left of the test.
    glEnable(GL_SCISSOR_TEST);
    const Box frame = cut(*damage->getFrameBox());
    // A draw whose pixels lie in a box (known) is made once under the scissor of each rectangle
    // that parts of that box in the rectangles it reaches make up when put side by side: it fills
    // the pixels it fills in the rectangles one by one, in fewer calls (a sprite over a stack of
    // bands of the frame's rectangles, in one).
    if (const Box* drawn = all ? nullptr : damage->getDrawBox(); drawn != nullptr && (mask & (mask - 1)) != 0) {
        Box parts[64];
        size_t count = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            if ((mask & (1ull << i)) != 0) {
                const Box part = cut(rects[i]).cutTo(*drawn);
                if (!part.isEmpty()) {
                    parts[count++] = part;
                }
            }
        }
        // Two parts of the same width one on the other, or of the same height side by side, are
        // one rectangle.
        for (bool joined = true; joined && count > 1;) {
            joined = false;
            for (size_t a = 0; a < count && !joined; ++a) {
                for (size_t b = a + 1; b < count && !joined; ++b) {
                    Box& p = parts[a];
                    const Box& q = parts[b];
                    const bool stacked = p.x0 == q.x0 && p.x1 == q.x1 && (p.y1 == q.y0 || q.y1 == p.y0);
                    const bool beside = p.y0 == q.y0 && p.y1 == q.y1 && (p.x1 == q.x0 || q.x1 == p.x0);
                    if (stacked || beside) {
                        p = p.unitedWith(q);
                        parts[b] = parts[--count];
                        joined = true;
                    }
                }
            }
        }
        for (size_t i = 0; i < count; ++i) {
            glScissor(parts[i].x0, parts[i].y0, parts[i].x1 - parts[i].x0, parts[i].y1 - parts[i].y0);
            call();
        }
        glScissor(frame.x0, frame.y0, std::max(frame.x1 - frame.x0, 0), std::max(frame.y1 - frame.y0, 0));
        return;
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!all && (mask & (1ull << i)) == 0) {
            continue;
        }
        const Box box = cut(rects[i]);
        if (box.isEmpty()) {
            continue;
        }
        glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        call();
    }
    glScissor(frame.x0, frame.y0, std::max(frame.x1 - frame.x0, 0), std::max(frame.y1 - frame.y0, 0));
}

uint64_t drawRects()
{
    kite::KTDirector* director = kite::KTDirector::existingDirector();
    return director != nullptr ? director->getScreenDamage().getDrawRects() : ~0ull;
}

} // namespace

extern "C" void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);

namespace kite {

void ktDrawArraysInFrameRects(unsigned mode, int first, int count)
{
    kite::KTDirector* director = kite::KTDirector::existingDirector();
    if (director == nullptr || !director->getScreenDamage().drawsByFrameRects()) {
        glDrawArrays(mode, first, count);
        return;
    }
    checkNotListing("glDrawArrays");
    ++s_glDrawCalls;
    __real_glDrawArrays(mode, first, count);
}

unsigned long ktGLDrawCalls()
{
    return s_glDrawCalls;
}

} // namespace kite

extern "C" {

void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glClear(GLbitfield mask);
void __real_glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                              GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter);

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    checkNotListing("glDrawArrays");
    inFrameRects(drawRects(), false, [&] {
        ++s_glDrawCalls;
        __real_glDrawArrays(mode, first, count);
    });
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    checkNotListing("glDrawElements");
    inFrameRects(drawRects(), false, [&] {
        ++s_glDrawCalls;
        __real_glDrawElements(mode, count, type, indices);
    });
}

void __wrap_glClear(GLbitfield mask)
{
    checkNotListing("glClear");
    inFrameRects(0, true, [&] { __real_glClear(mask); });
}

// A blit to the window is a copy that no scissor of the frame's rectangles cuts: its caller cuts
// it (KTPictureBlit). It is not counted among the draw calls.
void __wrap_glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                              GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter)
{
    if (kite::ktGLBoundFramebuffer(GL_DRAW_FRAMEBUFFER) == 0) {
        checkNotListing("glBlitFramebuffer");
    }
    __real_glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

} // extern "C"
