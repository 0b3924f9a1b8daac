#ifndef KITE_RENDER_KTPARTICLEBATCHNODE_H
#define KITE_RENDER_KTPARTICLEBATCHNODE_H

#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTTextureProtocol.h"

namespace kite {

class KTParticleSystem;
class KTTexture2D;
class KTTextureAtlas;

constexpr unsigned int kKTParticleDefaultCapacity = 500;

// Draws the particles of several quad systems sharing one texture with one texture atlas and
// one draw call. Children are particle systems only, kept in ascending z-order; each owns a
// contiguous run of the atlas's quads starting at the sum of the totals of the children before
// it, and writes its particles straight into them. The children themselves are never visited.
class KTParticleBatchNode : public KTNode, public KTTextureProtocol {
public:
    KTParticleBatchNode();
    ~KTParticleBatchNode() override;

    static KTParticleBatchNode* createWithTexture(KTTexture2D* texture,
                                                  unsigned int capacity = kKTParticleDefaultCapacity);
    static KTParticleBatchNode* create(const char* imageFile, unsigned int capacity = kKTParticleDefaultCapacity);
    bool initWithTexture(KTTexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* imageFile, unsigned int capacity);

    using KTNode::addChild;
    void addChild(KTNode* child, int zOrder, int tag) override;
    using KTNode::removeChild;
    void removeChild(KTNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(KTNode* child, int zOrder) override;
    void draw() override;
    void visit() override;

    KTTexture2D* getTexture() override;
    void setTexture(KTTexture2D* texture) override;
    void setBlendFunc(ktBlendFunc blendFunc) override { this->blendFunc = blendFunc; }
    ktBlendFunc getBlendFunc() override { return blendFunc; }
    virtual KTTextureAtlas* getTextureAtlas() { return textureAtlas; }
    virtual void setTextureAtlas(KTTextureAtlas* atlas) { textureAtlas = atlas; }

    void removeChildAtIndex(unsigned int index, bool cleanup);
    // Hides atlas quad number `particleIndex` by collapsing it to the origin.
    void disableParticle(unsigned int particleIndex);
    void updateBlendFunc();

private:
    // Inserts the child into the child array by z-order; returns its position.
    unsigned int addChildHelper(KTParticleSystem* child, int zOrder, int tag);
    void insertChildQuads(KTParticleSystem* child, unsigned int index);
    void updateAllAtlasIndexes();
    void increaseAtlasCapacityTo(unsigned int quantity);
    // Position a child of this z-order takes: before the first child of a greater one.
    unsigned int searchNewPositionInChildrenForZ(int zOrder);

    KTTextureAtlas* textureAtlas;
    ktBlendFunc blendFunc;
};

} // namespace kite

#endif
