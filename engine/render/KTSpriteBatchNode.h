#ifndef KITE_RENDER_KTSPRITEBATCHNODE_H
#define KITE_RENDER_KTSPRITEBATCHNODE_H

#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTTextureProtocol.h"

namespace kite {

class KTArray;
class KTSprite;
class KTTexture2D;
class KTTextureAtlas;

constexpr unsigned kKTDefaultSpriteBatchCapacity = 29;

// Draws many sprites of one texture with one draw call. Its children and all their sprite
// descendants keep their quads in one texture atlas in paint order; the descendants array runs
// parallel to the atlas, so descendant i owns quad i.
class KTSpriteBatchNode : public KTNode, public KTTextureProtocol {
public:
    KTSpriteBatchNode();
    ~KTSpriteBatchNode() override;

    static KTSpriteBatchNode* createWithTexture(KTTexture2D* texture,
                                               unsigned capacity = kKTDefaultSpriteBatchCapacity);
    static KTSpriteBatchNode* create(const char* file, unsigned capacity = kKTDefaultSpriteBatchCapacity);

    bool init() override;
    // Capacity 0 means the default.
    bool initWithTexture(KTTexture2D* texture, unsigned capacity);
    bool initWithFile(const char* file, unsigned capacity);

    void addChild(KTNode* child) override;
    void addChild(KTNode* child, int zOrder) override;
    // The child must be a sprite using the batch texture.
    void addChild(KTNode* child, int zOrder, int tag) override;
    void removeChild(KTNode* child, bool cleanup) override;
    using KTNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(KTNode* child, int zOrder) override;
    void sortAllChildren() override;
    void draw() override;
    void visit() override;

    KTTexture2D* getTexture() override;
    void setTexture(KTTexture2D* texture) override;
    void setBlendFunc(ktBlendFunc blendFunc) override;
    ktBlendFunc getBlendFunc() override;

    KTTextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(KTTextureAtlas* atlas);
    KTArray* getDescendants() const { return descendants; }

    // True when the node and all its descendants are sprites, as everything a batch draws must be.
    static bool isSpriteTree(KTNode* node);

    void reorderBatch(bool reorder);
    void removeChildAtIndex(unsigned index, bool cleanup);
    void increaseAtlasCapacity();

    void insertChild(KTSprite* sprite, unsigned index);
    void appendChild(KTSprite* sprite);
    void removeSpriteFromAtlas(KTSprite* sprite);
    // `parent` is a descendant or this batch node itself.
    unsigned rebuildIndexInOrder(KTNode* parent, unsigned index);
    unsigned highestAtlasIndexInChild(KTSprite* sprite);
    unsigned lowestAtlasIndexInChild(KTSprite* sprite);
    unsigned atlasIndexForChild(KTSprite* sprite, int z);

    // Quads of sprites that are not children (the tiles of a tile map).
    void insertQuadFromSprite(KTSprite* sprite, unsigned index);
    void updateQuadFromSprite(KTSprite* sprite, unsigned index);
    KTSpriteBatchNode* addSpriteWithoutQuad(KTSprite* child, unsigned z, int tag);

    // Straight-alpha textures blend by source alpha; the function is never set back to GL_ONE.
    void updateBlendFunc();
    // Exchanges two descendants and their quads.
    void swap(unsigned oldIndex, unsigned newIndex);
    // Places the sprite and its descendants at consecutive indices from *curIndex, each parent
    // between its negative and non-negative children.
    void updateAtlasIndex(KTSprite* sprite, int* curIndex);

private:
    // Grows the atlas until `index` fits and one more quad can be added; false when it cannot.
    bool growToFit(unsigned index);

    KTTextureAtlas* textureAtlas;
    ktBlendFunc blendFunc;
    KTArray* descendants;
};

} // namespace kite

#endif
