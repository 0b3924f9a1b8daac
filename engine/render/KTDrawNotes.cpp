#include "engine/render/KTDrawNotes.h"

#include <GLES2/gl2.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTTypes.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/ktGLStateCache.h"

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

} // namespace kite
