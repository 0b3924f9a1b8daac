#include "engine/render/KTSpriteRun.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTPendingDraws.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktGLStateCache.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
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
    // The frame's rectangles the queued quads reach (see KTScreenDamage::setFrameRects), and the
    // box around them while each one's is known.
    uint64_t rects = ~0ull;
    KTScreenBox box;
    bool boxKnown = false;
};

Queue s_queue;

struct Shade {
    KTVerticalShade shade;
    // The height in the shade's space of a point of the model-view's target space:
    // yx x + yy y + yz z + y0.
    float yx = 0.0f;
    float yy = 1.0f;
    float yz = 0.0f;
    float y0 = 0.0f;
};

Shade s_shade;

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

float shadeHeight(const ktV3F_C4B_T2F& vertex)
{
    return s_shade.yx * vertex.vertices.x + s_shade.yy * vertex.vertices.y + s_shade.yz * vertex.vertices.z +
           s_shade.y0;
}

void darken(ktV3F_C4B_T2F& vertex, float height)
{
    const KTVerticalShade& shade = s_shade.shade;
    const float distance = std::min(std::fabs(height - shade.middle) / shade.reach, 1.0f);
    const float factor = 1.0f - shade.edge * distance;
    auto scale = [factor](uint8_t channel) { return static_cast<uint8_t>(channel * factor + 0.5f); };
    vertex.colors.r = scale(vertex.colors.r);
    vertex.colors.g = scale(vertex.colors.g);
    vertex.colors.b = scale(vertex.colors.b);
}

ktV3F_C4B_T2F between(const ktV3F_C4B_T2F& a, const ktV3F_C4B_T2F& b, float t)
{
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    auto mixByte = [t](uint8_t p, uint8_t q) { return static_cast<uint8_t>(std::lround(p + (q - p) * t)); };
    ktV3F_C4B_T2F out;
    out.vertices = {mix(a.vertices.x, b.vertices.x), mix(a.vertices.y, b.vertices.y), mix(a.vertices.z, b.vertices.z)};
    out.colors = {mixByte(a.colors.r, b.colors.r), mixByte(a.colors.g, b.colors.g), mixByte(a.colors.b, b.colors.b),
                  mixByte(a.colors.a, b.colors.a)};
    out.texCoords = {mix(a.texCoords.u, b.texCoords.u), mix(a.texCoords.v, b.texCoords.v)};
    return out;
}

// Darkens a placed quad by the shade; a level quad across the middle is cut there into `quads`
// (one or two).
unsigned shadeQuad(const ktV3F_C4B_T2F_Quad& quad, ktV3F_C4B_T2F_Quad* quads)
{
    const float tl = shadeHeight(quad.tl);
    const float tr = shadeHeight(quad.tr);
    const float bl = shadeHeight(quad.bl);
    const float br = shadeHeight(quad.br);
    const float middle = s_shade.shade.middle;
    const bool level = std::fabs(tl - tr) < 1e-3f && std::fabs(bl - br) < 1e-3f;
    const bool across = (bl < middle && tl > middle) || (bl > middle && tl < middle);
    unsigned count = 1;
    quads[0] = quad;
    if (level && across) {
        const float t = (middle - bl) / (tl - bl);
        const ktV3F_C4B_T2F left = between(quad.bl, quad.tl, t);
        const ktV3F_C4B_T2F right = between(quad.br, quad.tr, t);
        quads[0].tl = left;
        quads[0].tr = right;
        quads[1] = quad;
        quads[1].bl = left;
        quads[1].br = right;
        count = 2;
    }
    for (unsigned i = 0; i < count; ++i) {
        for (ktV3F_C4B_T2F* vertex : {&quads[i].tl, &quads[i].tr, &quads[i].bl, &quads[i].br}) {
            darken(*vertex, shadeHeight(*vertex));
        }
    }
    return count;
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
        // Each quad was listed or cut by append.
        s_queue.atlas->setTracksScreen(false);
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
    KTScreenDamage& damage = KTDirector::sharedDirector()->getScreenDamage();
    const bool noting = damage.isNoting();
    if (!noting && pending && (texture != s_queue.texture || program != s_queue.program ||
                    blendFunc.src != s_queue.blendFunc.src || blendFunc.dst != s_queue.blendFunc.dst ||
                    s_queue.count == kMaxRunQuads ||
                    memcmp(projection.mat, s_queue.projection.mat, sizeof(projection.mat)) != 0)) {
        drawPending();
    }
    ktV3F_C4B_T2F_Quad placed;
    place(placed.tl, quad.tl, modelView.mat);
    place(placed.bl, quad.bl, modelView.mat);
    place(placed.tr, quad.tr, modelView.mat);
    place(placed.br, quad.br, modelView.mat);
    if (damage.isMeasuring()) {
        kmMat4 identity;
        kmMat4Identity(&identity);
        damage.measureQuads(&placed, 1, sizeof(ktV3F_C4B_T2F_Quad), sizeof(ktV3F_C4B_T2F), identity, projection);
        return true;
    }
    ktV3F_C4B_T2F_Quad shaded[2];
    // A frame drawing a box of the screen leaves out what lies outside it; drawing several, what
    // reaches none of them, and the run is drawn in those its quads reach.
    uint64_t reached = ~0ull;
    KTScreenBox placedBox;
    bool placedKnown = false;
    if (damage.drawsByFrameRects()) {
        placedKnown = damage.quadBox(&placed, sizeof(ktV3F_C4B_T2F), projection, placedBox);
        reached = placedKnown ? damage.rectsReachedByBox(placedBox) : ~0ull;
        if (reached == 0) {
            return true;
        }
    } else if (damage.getFrameBox() != nullptr &&
               damage.isQuadOutsideFrameBox(&placed, sizeof(ktV3F_C4B_T2F), projection)) {
        return true;
    }
    const unsigned count = shading ? shadeQuad(placed, shaded) : 1;
    if (noting) {
        // Listed, not drawn: the quads were placed by the model-view already.
        const GLuint name = texture != nullptr ? texture->getName() : 0;
        const uint64_t words[4] = {ktGLBlendHash(blendFunc.src, blendFunc.dst), program->drawnUniformsHash(damage),
                                   name, ktGLTextureVersion(name)};
        kmMat4 identity;
        kmMat4Identity(&identity);
        // The blend function the run will draw with decides whether empty texels leave the
        // pixels under them: it is set only when the run is drawn. A shade only darkens the
        // colours (a zero texel stays zero) and cuts a quad where its texels stay in place.
        std::shared_ptr<const KTTexelFootprint> footprint;
        const bool keepsUnderZero = (blendFunc.src == GL_ONE || blendFunc.src == GL_SRC_ALPHA) &&
                                    (blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA || blendFunc.dst == GL_ONE);
        if (name != 0) {
            footprint = ktDrawnFootprint(program, name, keepsUnderZero);
        }
        const ktV3F_C4B_T2F_Quad* quads = shading ? shaded : &placed;
        // Blended by the source's alpha at full alpha, an opaque texel replaces the pixel.
        bool covers = footprint != nullptr && footprint->hasOpaque() && blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA &&
                      ktProgramReplacesUnderOpaqueTexels(program);
        for (unsigned i = 0; covers && i < count; ++i) {
            covers = quads[i].tl.colors.a == 255 && quads[i].bl.colors.a == 255 && quads[i].tr.colors.a == 255 &&
                     quads[i].br.colors.a == 255;
        }
        // A scissor the listing does not know of would keep the quad from what it is taken to cover.
        covers = covers && ktDrawsReplaceWhatTheyFill() &&
                 (damage.getClip() != nullptr || !ktGLIsEnabled(GL_SCISSOR_TEST));
        damage.noteQuads(KTScreenDamage::hashBytes(words, sizeof(words), 0x72756eull), quads, count,
                         sizeof(ktV3F_C4B_T2F_Quad), sizeof(ktV3F_C4B_T2F), identity, projection, footprint,
                         offsetof(ktV3F_C4B_T2F, texCoords), covers);
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (pending && s_queue.count == kMaxRunQuads) {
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
            s_queue.rects = 0;
            s_queue.box = placedBox;
            s_queue.boxKnown = placedKnown;
            // Kept alive until drawn.
            s_queue.atlas->setTexture(texture);
        }
        s_queue.quads[s_queue.count++] = shading ? shaded[i] : placed;
        s_queue.rects |= reached;
        s_queue.boxKnown = s_queue.boxKnown && placedKnown;
        if (s_queue.boxKnown) {
            s_queue.box = s_queue.box.unitedWith(placedBox);
        }
    }
    return true;
}

void KTSpriteRun::setShade(const KTVerticalShade& shade)
{
    // The queued quads were placed in the space of the model-view of their own time; the shade
    // reads heights back in the space of this one.
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4 inverse;
    if (shade.reach <= 0.0f || !isAffine(modelView) || kmMat4Inverse(&inverse, &modelView) == nullptr) {
        clearShade();
        return;
    }
    s_shade.shade = shade;
    s_shade.yx = inverse.mat[1];
    s_shade.yy = inverse.mat[5];
    s_shade.yz = inverse.mat[9];
    s_shade.y0 = inverse.mat[13];
    shading = true;
}

void KTSpriteRun::clearShade()
{
    shading = false;
}

void KTSpriteRun::drawPending()
{
    pending = false;
    kmMat4 identity;
    kmMat4Identity(&identity);
    s_queue.program->use();
    s_queue.program->setUniformsForBuiltins(s_queue.projection, identity);
    ktGLBlendFunc(s_queue.blendFunc.src, s_queue.blendFunc.dst);
    KTScreenDamage& damage = KTDirector::sharedDirector()->getScreenDamage();
    if (s_queue.boxKnown) {
        damage.setDrawRects(s_queue.rects, s_queue.box);
    } else {
        damage.setDrawRects(s_queue.rects);
    }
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
