#include "engine/render/KTDrawNotes.h"

#include <GLES2/gl2.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTTypes.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/ktGLStateCache.h"

#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>
#endif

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

bool ktSkipDraw(const KTGLProgram* program, int textureUnits, const void* positions, size_t count, int components,
                size_t stride, std::initializer_list<KTDrawnBytes> bytes)
{
    KTScreenDamage& damage = screenDamage();
    if (damage.getFrameBox() != nullptr) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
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
    if (damage.getFrameBox() != nullptr) {
        kmMat4 modelView;
        kmMat4 projection;
        kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
        kmGLGetMatrix(KM_GL_PROJECTION, &projection);
        return damage.isOutsideFrameBox(quads, count * 4, 3, sizeof(ktV3F_C4B_T2F), modelView, projection);
    }
    if (!damage.isNoting()) {
        return false;
    }
    kmMat4 modelView;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    damage.noteQuads(ktDrawState(damage, program, textureUnits), quads, count, sizeof(ktV3F_C4B_T2F_Quad),
                     sizeof(ktV3F_C4B_T2F), modelView, projection);
    return true;
}

void KTOffscreenDrawing::begin()
{
    screenDamage().beginOffscreen();
    scissor = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    if (scissor) {
        glGetIntegerv(GL_SCISSOR_BOX, box);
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

bool ktNoteChangingViewport()
{
    KTScreenDamage& damage = screenDamage();
    if (!damage.isNoting()) {
        return false;
    }
    damage.noteViewport(damage.unique());
    return true;
}

void ktNoteCover(const float corners[8])
{
    KTScreenDamage& damage = screenDamage();
    if (!damage.isNoting() || glIsEnabled(GL_BLEND) != GL_FALSE || glIsEnabled(GL_STENCIL_TEST) != GL_FALSE ||
        glIsEnabled(GL_DEPTH_TEST) != GL_FALSE) {
        return;
    }
    GLboolean channels[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, channels);
    if (channels[0] == GL_FALSE || channels[1] == GL_FALSE || channels[2] == GL_FALSE || channels[3] == GL_FALSE) {
        return;
    }
    kmMat4 modelView;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    damage.noteCover(corners, modelView, projection);
}

} // namespace kite

#ifndef NDEBUG
// Debug builds link every GL draw and clear of the program through these (see CMakeLists.txt). A
// draw bound for the screen made while the director lists a frame did not ask ktSkipDraw or
// ktSkipQuads: the frame's comparison misses it, and it lands outside the boxes the frame draws.
namespace {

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

} // namespace

extern "C" {

void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glClear(GLbitfield mask);

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    checkNotListing("glDrawArrays");
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    checkNotListing("glDrawElements");
    __real_glDrawElements(mode, count, type, indices);
}

void __wrap_glClear(GLbitfield mask)
{
    checkNotListing("glClear");
    __real_glClear(mask);
}

} // extern "C"
#endif
