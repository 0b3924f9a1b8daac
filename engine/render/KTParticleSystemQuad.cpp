/*
 * Turns simulated particles into quads and sends them to GL. A quad is filled by two writers:
 * initTexCoordsWithRect sets the texture coordinates of all slots in advance, and
 * updateQuadWithParticle rewrites colours and corners for each live particle. Standalone, postStep
 * then uploads the array and draw issues the first particleIdx quads; with batchNode set, the
 * quads go to the batch's atlas and draw does nothing. A change of capacity must allocate, build
 * the indices and only then call setupVBO, which uploads whatever the arrays hold. The GL calls
 * need a current context.
 */
#include "engine/render/KTParticleSystemQuad.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTParticleBatchNode.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

namespace {

// Beyond this many quads the 16-bit indices of a standalone system would wrap around.
constexpr unsigned int kMaxStandaloneParticles = 16384;

// A channel of 0 to 1 as a byte; a colour that overshoots while it fades stays in range.
uint8_t colorByte(float channel)
{
    // The clamp has to come before the cast, since converting an out-of-range float to an integer
    // type is undefined. The cast truncates: 0.5 gives 127.5 and becomes 127, while 1.2 gives 306
    // and becomes 255.
    return static_cast<uint8_t>(std::clamp(channel * 255.0f, 0.0f, 255.0f));
}

// Each quad takes four vertices, so 16384 quads use indices 0 to 65535, just what 16 bits can
// hold. One more quad would start at 65536, which wraps to 0.
bool fitsStandalone(unsigned int numberOfParticles)
{
    if (numberOfParticles <= kMaxStandaloneParticles) {
        return true;
    }
    KTLog("Error: %s", "Particle system: a standalone system holds at most 16384 particles");
    return false;
}

} // namespace

// Null and 0 mean nothing is held, which lets the destructor run even when an init failed early.
KTParticleSystemQuad::KTParticleSystemQuad() : quads(nullptr), indices(nullptr), buffersVBO{0, 0} {}

KTParticleSystemQuad::~KTParticleSystemQuad()
{
    // On joining a batch, setBatchNode has already released the arrays and the GL buffers.
    if (!batchNode) {
        freeBuffers();
    }
}

// Resets each pointer and buffer name after releasing it, so a second call does nothing.
void KTParticleSystemQuad::freeBuffers()
{
    free(quads);
    quads = nullptr;
    free(indices);
    indices = nullptr;
    if (buffersVBO[0] != 0 || buffersVBO[1] != 0) {
        glDeleteBuffers(2, buffersVBO);
        buffersVBO[0] = 0;
        buffersVBO[1] = 0;
    }
}

// A constructor cannot report failure, so init does and a null return passes it on. A caller that
// wants to keep the autoreleased object must retain it.
KTParticleSystemQuad* KTParticleSystemQuad::create()
{
    auto* system = new KTParticleSystemQuad();
    if (system->init()) {
        system->autorelease();
        return system;
    }
    system->release();
    return nullptr;
}

KTParticleSystemQuad* KTParticleSystemQuad::create(const char* plistFile)
{
    auto* system = new KTParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    system->release();
    return nullptr;
}

KTParticleSystemQuad* KTParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles)
{
    auto* system = new KTParticleSystemQuad();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    system->release();
    return nullptr;
}

bool KTParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles)
{
    // Checked before the base class allocates anything, so a refused count costs no memory.
    if (!fitsStandalone(numberOfParticles)) {
        return false;
    }
    if (!KTParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    // Relies on totalParticles, which the base init has just set.
    if (!allocMemory()) {
        return false;
    }
    // The indices must be complete before setupVBO, because that is where they are uploaded.
    initIndices();
    setupVBO();
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));
    return true;
}

bool KTParticleSystemQuad::allocMemory()
{
    free(quads);
    free(indices);
    quads = static_cast<ktV3F_C4B_T2F_Quad*>(calloc(totalParticles, sizeof(ktV3F_C4B_T2F_Quad)));
    // Widening before the multiplication keeps the product from wrapping in 32 bits where size_t
    // is larger.
    indices = static_cast<uint16_t*>(calloc(static_cast<size_t>(totalParticles) * 6, sizeof(uint16_t)));
    // calloc may return null for zero elements, which is not a failure; hence the test of the
    // count.
    if (totalParticles > 0 && (!quads || !indices)) {
        KTLog("Error: %s", "kite: Particle system: not enough memory");
        // One of the two may have succeeded. Both are dropped so that neither array is left
        // without the other.
        free(quads);
        quads = nullptr;
        free(indices);
        indices = nullptr;
        return false;
    }
    return true;
}

void KTParticleSystemQuad::initIndices()
{
    for (unsigned int i = 0; i < totalParticles; ++i) {
        // Two triangles share the vertices first + 1 and first + 2. For i = 2, first is 8 and the
        // six indices are 8, 9, 10 and 11, 10, 9.
        const auto first = static_cast<uint16_t>(i * 4);
        uint16_t* six = indices + i * 6;
        six[0] = first;
        six[1] = static_cast<uint16_t>(first + 1);
        six[2] = static_cast<uint16_t>(first + 2);
        six[3] = static_cast<uint16_t>(first + 3);
        six[4] = static_cast<uint16_t>(first + 2);
        six[5] = static_cast<uint16_t>(first + 1);
    }
}

void KTParticleSystemQuad::setupVBO()
{
    if (buffersVBO[0] != 0 || buffersVBO[1] != 0) {
        // glGenBuffers overwrites the names, so the old buffers must be deleted first or they
        // could no longer be reached.
        glDeleteBuffers(2, buffersVBO);
    }
    glGenBuffers(2, buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // Reserves room for totalParticles quads. This buffer is dynamic because postStep refills it,
    // while the indices change only with the capacity.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ktV3F_C4B_T2F_Quad) * totalParticles), quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * totalParticles), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void KTParticleSystemQuad::listenBackToForeground(KTObject*)
{
    // Standalone, the quads and indices are still in main memory, so the new buffers are filled
    // without running the simulation again.
    setupVBO();
}

void KTParticleSystemQuad::initTexCoordsWithRect(const KTRect& pointRect)
{
    const float scale = KTDirector::sharedDirector()->getContentScaleFactor();
    // Points become pixels, because the texture is measured in pixels below. At a scale of 2, a
    // rectangle 32 points wide covers 64 pixels, and on a texture 128 pixels wide right becomes
    // left + 0.5.
    const KTRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                      pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (texture) {
        wide = static_cast<float>(texture->getPixelsWide());
        high = static_cast<float>(texture->getPixelsHigh());
    }
    // Avoids dividing by zero; the coordinates already in the quads stay as they are.
    if (wide == 0.0f || high == 0.0f) {
        return;
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;
    const float bottom = (rect.origin.y + rect.size.height) / high;

    ktV3F_C4B_T2F_Quad* target = quads;
    unsigned int start = 0;
    // In a batch the system owns only the run of totalParticles quads from atlasIndex on, and must
    // not write outside it.
    if (batchNode) {
        target = batchNode->getTextureAtlas()->getQuads();
        start = atlasIndex;
    }
    if (!target) {
        return;
    }
    // Covers all slots and not just the live ones: updateQuadWithParticle never writes texture
    // coordinates, so a slot must have them before a particle reaches it.
    for (unsigned int i = start; i < start + totalParticles; ++i) {
        target[i].tl.texCoords = {left, top};
        target[i].tr.texCoords = {right, top};
        target[i].bl.texCoords = {left, bottom};
        target[i].br.texCoords = {right, bottom};
    }
}

void KTParticleSystemQuad::setTextureWithRect(KTTexture2D* newTexture, const KTRect& rect)
{
    // Compares GL names and not pointers: a different object with the same name leaves the present
    // one in place. The coordinates are recomputed either way, since the rectangle may be new.
    if (!texture || !newTexture || newTexture->getName() != texture->getName()) {
        KTParticleSystem::setTexture(newTexture);
    }
    initTexCoordsWithRect(rect);
}

void KTParticleSystemQuad::setTexture(KTTexture2D* newTexture)
{
    if (!newTexture) {
        // Calls the base version by name, as a plain call would come back here. Without a texture,
        // draw returns at once.
        KTParticleSystem::setTexture(nullptr);
        return;
    }
    const KTSize size = newTexture->getContentSize();
    setTextureWithRect(newTexture, KTRect(0.0f, 0.0f, size.width, size.height));
}

void KTParticleSystemQuad::setDisplayFrame(KTSpriteFrame* spriteFrame)
{
    KTTexture2D* frameTexture = spriteFrame->getTexture();
    // Neither the frame nor its texture may be null. With the same texture already set nothing
    // happens, so coordinates set earlier from a rectangle are kept.
    if (!texture || frameTexture->getName() != texture->getName()) {
        setTexture(frameTexture);
    }
}

void KTParticleSystemQuad::updateQuadWithParticle(sKTParticle* particle, const KTPoint& newPosition)
{
    ktV3F_C4B_T2F_Quad* quad;
    if (batchNode) {
        quad = &batchNode->getTextureAtlas()->getQuads()[atlasIndex + particle->atlasIndex];
    } else {
        // Here particleIdx is the slot the base class is working on.
        quad = &quads[particleIdx];
    }

    const ktColor4F& c = particle->color;
    // With opacityModifyRGB, a colour of 1, 0.5, 0 at alpha 0.5 becomes 127, 63, 0, 127; without
    // it, 255, 127, 0, 127.
    const ktColor4B color = opacityModifyRGB
                                ? ktColor4B{colorByte(c.r * c.a), colorByte(c.g * c.a), colorByte(c.b * c.a), colorByte(c.a)}
                                : ktColor4B{colorByte(c.r), colorByte(c.g), colorByte(c.b), colorByte(c.a)};
    quad->bl.colors = color;
    quad->br.colors = color;
    quad->tl.colors = color;
    quad->tr.colors = color;

    const float h = particle->size / 2.0f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    // An unrotated square needs no sine or cosine; the other branch gives the same corners by
    // plain addition.
    if (particle->rotation != 0.0f) {
        // Degrees to radians, negated to turn clockwise with y up. For a rotation of 90 and h = 5,
        // cr is about 0 and sr about -1, so the bottom left corner at (-5, -5) moves to (-5, 5).
        const float r = -particle->rotation * 0.017453292f;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        auto corner = [cr, sr, x, y](ktVertex3F& vertex, float dx, float dy) {
            vertex.x = dx * cr - dy * sr + x;
            vertex.y = dx * sr + dy * cr + y;
        };
        corner(quad->bl.vertices, -h, -h);
        corner(quad->br.vertices, h, -h);
        corner(quad->tr.vertices, h, h);
        corner(quad->tl.vertices, -h, h);
    } else {
        quad->bl.vertices.x = x - h;
        quad->bl.vertices.y = y - h;
        quad->br.vertices.x = x + h;
        quad->br.vertices.y = y - h;
        quad->tl.vertices.x = x - h;
        quad->tl.vertices.y = y + h;
        quad->tr.vertices.x = x + h;
        quad->tr.vertices.y = y + h;
    }
}

void KTParticleSystemQuad::postStep()
{
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // glBufferSubData cannot enlarge a buffer, so setupVBO must have reserved at least
    // totalParticles quads before this runs.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(ktV3F_C4B_T2F_Quad) * totalParticles), quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void KTParticleSystemQuad::draw()
{
    if (!texture || batchNode) {
        return;
    }
    KTGLProgram* program = getShaderProgram();
    if (!program) {
        return;
    }
    ktGLEnable(glServerState);
    program->use();
    program->setUniformsForBuiltins();
    ktGLBindTexture2D(texture->getName());
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    // A true answer ends the draw before any buffer is bound and before the draw counter moves;
    // program, texture and blending are already set.
    if (ktSkipQuads(program, 1, quads, particleIdx)) {
        return;
    }

    constexpr GLsizei stride = sizeof(ktV3F_C4B_T2F);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // With an array buffer bound, the last argument is a byte offset into it and not an address.
    glVertexAttribPointer(kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(ktV3F_C4B_T2F, vertices)));
    // GL_TRUE maps the bytes 0 to 255 back to 0 to 1 for the shader.
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(ktV3F_C4B_T2F, colors)));
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(ktV3F_C4B_T2F, texCoords)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    // Written quads fill the slots from the front, so three particles take the first 18 indices.
    // The null is offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleIdx * 6), GL_UNSIGNED_SHORT, nullptr);
    // Left bound, these buffers would make later code that passes client memory pointers have them
    // read as offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ++g_uNumberOfDraws;
}

void KTParticleSystemQuad::setTotalParticles(unsigned int total)
{
    if (total > allocatedParticles) {
        // A batch keeps the quads of its systems in runs of a fixed length.
        if (batchNode) {
            KTLog("Error: %s", "Particle system: cannot grow while in a particle batch node");
            return;
        }
        if (!fitsStandalone(total)) {
            return;
        }
        auto* newParticles = static_cast<sKTParticle*>(realloc(particles, sizeof(sKTParticle) * total));
        // Each result is stored at once, because a successful realloc invalidates the old pointer
        // even if a later one fails. After a partial failure the counts are unchanged, so an
        // enlarged block merely has spare room.
        if (newParticles) {
            particles = newParticles;
        }
        auto* newQuads = static_cast<ktV3F_C4B_T2F_Quad*>(realloc(quads, sizeof(ktV3F_C4B_T2F_Quad) * total));
        if (newQuads) {
            quads = newQuads;
        }
        auto* newIndices = static_cast<uint16_t*>(realloc(indices, sizeof(uint16_t) * 6 * total));
        if (newIndices) {
            indices = newIndices;
        }
        if (!newParticles || !newQuads || !newIndices) {
            KTLog("Error: %s", "Particle system: out of memory");
            return;
        }
        std::fill_n(particles, total, sKTParticle());
        memset(quads, 0, sizeof(ktV3F_C4B_T2F_Quad) * total);
        memset(indices, 0, sizeof(uint16_t) * 6 * total);
        allocatedParticles = total;
        // Must be set before the next two calls, which both size their work by it.
        totalParticles = total;
        initIndices();
        setupVBO();
        // The zeroed quads lost their texture coordinates.
        if (texture) {
            const KTSize size = texture->getContentSize();
            initTexCoordsWithRect(KTRect(0.0f, 0.0f, size.width, size.height));
        }
    } else {
        // The arrays and GL buffers keep their size; only the part in use changes.
        totalParticles = total;
    }
    // A lowered total can lie below the number of live particles, and growing has cleared their
    // records, so both paths start over.
    resetSystem();
}

void KTParticleSystemQuad::setBatchNode(KTParticleBatchNode* batch)
{
    if (batchNode == batch) {
        return;
    }
    // Saved before the base call, since the old batch decides which branch runs and supplies the
    // texture on leaving.
    KTParticleBatchNode* oldBatch = batchNode;
    KTParticleSystem::setBatchNode(batch);

    if (!batch) {
        allocMemory();
        initIndices();
        // The new quads are zeroed, and setTexture gives them texture coordinates again. setupVBO
        // follows so that its upload includes them.
        setTexture(oldBatch->getTexture());
        setupVBO();
    } else if (!oldBatch) {
        ktV3F_C4B_T2F_Quad* batchQuads = batch->getTextureAtlas()->getQuads();
        if (quads && totalParticles > 0) {
            // Carries colours, corners and texture coordinates over in one copy. Nothing is
            // checked here: atlasIndex must already be set and the atlas must have room for
            // totalParticles quads from there. The system's own storage may go only after this.
            memcpy(batchQuads + atlasIndex, quads, sizeof(ktV3F_C4B_T2F_Quad) * totalParticles);
        }
        freeBuffers();
    }
}

} // namespace kite
