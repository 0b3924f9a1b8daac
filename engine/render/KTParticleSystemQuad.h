#ifndef KITE_RENDER_KTPARTICLESYSTEMQUAD_H
#define KITE_RENDER_KTPARTICLESYSTEMQUAD_H

#include <cstdint>

#include "engine/base/KTTypes.h"
#include "engine/render/KTParticleSystem.h"

namespace kite {

class KTSpriteFrame;

// Draws a particle system as one textured, coloured, optionally rotated square per particle.
// Standalone it owns a quad per particle slot, an index buffer and two GL buffers and draws
// with one indexed call; in a particle batch node it writes into the batch's atlas instead.
// Indices are 16-bit, so a standalone system holds at most 16384 particles.
class KTParticleSystemQuad : public KTParticleSystem {
public:
    KTParticleSystemQuad();
    ~KTParticleSystemQuad() override;

    static KTParticleSystemQuad* create();
    static KTParticleSystemQuad* create(const char* plistFile);
    static KTParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    void draw() override;
    void setBatchNode(KTParticleBatchNode* batchNode) override;
    void setTotalParticles(unsigned int total) override;
    void setTexture(KTTexture2D* texture) override;
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
    void updateQuadWithParticle(sKTParticle* particle, const KTPoint& newPosition) override;
    void postStep() override;

    bool allocMemory();
    void initIndices();
    void setupVBO();
    // New GL buffers for a recreated GL context.
    void listenBackToForeground(KTObject* object);
    // Texture coordinates of every quad slot from a rectangle in points.
    void initTexCoordsWithRect(const KTRect& pointRect);
    void setTextureWithRect(KTTexture2D* texture, const KTRect& rect);
    // Uses the frame's texture whole; its rectangle and offset are not used.
    void setDisplayFrame(KTSpriteFrame* spriteFrame);

    ktV3F_C4B_T2F_Quad* getQuads() const { return quads; }
    uint16_t* getIndices() const { return indices; }
    const uint32_t* getBuffersVBO() const { return buffersVBO; }

protected:
    void freeBuffers();

    ktV3F_C4B_T2F_Quad* quads;
    uint16_t* indices;
    uint32_t buffersVBO[2];
};

} // namespace kite

#endif
