#include "engine/render/KTSpriteRun.h"

#include "engine/base/KTPendingDraws.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktGLStateCache.h"

#include <cstring>

namespace kite {

namespace {

// One draw call reaches this many quads with 16-bit indices.
constexpr unsigned kMaxRunQuads = 16384;
constexpr unsigned kFirstCapacity = 64;

struct Queue {
    KTTextureAtlas* atlas = nullptr;
    ktV3F_C4B_T2F_Quad* quads = nullptr;
    unsigned count = 0;
    KTTexture2D* texture = nullptr;
    KTGLProgram* program = nullptr;
    ktBlendFunc blendFunc{0, 0};
    kmMat4 projection{};
};

Queue s_queue;

bool isAffine(const kmMat4& m)
{
    return m.mat[3] == 0.0f && m.mat[7] == 0.0f && m.mat[11] == 0.0f && m.mat[15] == 1.0f;
}

void place(ktV3F_C4B_T2F& out, const ktV3F_C4B_T2F& in, const float* m)
{
    const float x = in.vertices.x;
    const float y = in.vertices.y;
    const float z = in.vertices.z;
    out.vertices = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                    m[2] * x + m[6] * y + m[10] * z + m[14]};
    out.colors = in.colors;
    out.texCoords = in.texCoords;
}

// Room for one more quad: a first buffer, or one twice as large keeping the queued quads. False
// (the atlas logged it) when memory ran out; the queue is then empty.
bool makeRoom()
{
    if (s_queue.atlas == nullptr) {
        s_queue.atlas = new KTTextureAtlas();
        if (!s_queue.atlas->initWithTexture(nullptr, kFirstCapacity)) {
            s_queue.atlas->release();
            s_queue.atlas = nullptr;
            return false;
        }
    } else {
        const unsigned doubled = s_queue.count * 2 > kFirstCapacity ? s_queue.count * 2 : kFirstCapacity;
        if (!s_queue.atlas->resizeCapacity(doubled < kMaxRunQuads ? doubled : kMaxRunQuads)) {
            s_queue.atlas->setTexture(nullptr);
            s_queue.count = 0;
            return false;
        }
    }
    s_queue.quads = s_queue.atlas->getQuads();
    return true;
}

} // namespace

bool KTSpriteRun::append(const ktV3F_C4B_T2F_Quad& quad, KTTexture2D* texture, KTGLProgram* program,
                         const ktBlendFunc& blendFunc)
{
    if (program == nullptr || !program->transformsByMVPOnly()) {
        return false;
    }
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    if (!isAffine(modelView)) {
        return false;
    }
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    if (pending && (texture != s_queue.texture || program != s_queue.program ||
                    blendFunc.src != s_queue.blendFunc.src || blendFunc.dst != s_queue.blendFunc.dst ||
                    s_queue.count == kMaxRunQuads ||
                    memcmp(projection.mat, s_queue.projection.mat, sizeof(projection.mat)) != 0)) {
        drawPending();
    }
    if (s_queue.atlas == nullptr || s_queue.count == s_queue.atlas->getCapacity()) {
        if (!makeRoom()) {
            pending = false;
            return false;
        }
    }
    if (!pending) {
        pending = true;
        KTPendingDraws::setFlush(&KTSpriteRun::flush);
        s_queue.texture = texture;
        s_queue.program = program;
        s_queue.blendFunc = blendFunc;
        s_queue.projection = projection;
        // Kept alive until drawn.
        s_queue.atlas->setTexture(texture);
    }
    ktV3F_C4B_T2F_Quad& queued = s_queue.quads[s_queue.count++];
    place(queued.tl, quad.tl, modelView.mat);
    place(queued.bl, quad.bl, modelView.mat);
    place(queued.tr, quad.tr, modelView.mat);
    place(queued.br, quad.br, modelView.mat);
    return true;
}

void KTSpriteRun::drawPending()
{
    pending = false;
    kmMat4 identity;
    kmMat4Identity(&identity);
    s_queue.program->use();
    s_queue.program->setUniformsForBuiltins(s_queue.projection, identity);
    ktGLBlendFunc(s_queue.blendFunc.src, s_queue.blendFunc.dst);
    s_queue.atlas->setDirty(true);
    s_queue.atlas->drawNumberOfQuads(s_queue.count, 0);
    s_queue.atlas->setTexture(nullptr);
    s_queue.count = 0;
}

void KTSpriteRun::purge()
{
    flush();
    if (s_queue.atlas != nullptr) {
        s_queue.atlas->release();
    }
    s_queue = Queue();
}

} // namespace kite
