/*
 * Draws a whole tree of sprites that share one texture with a single drawQuads call on a texture
 * atlas. Adding a sprite gives it and its sprite children a quad each and records them in
 * descendants, a flat list in which a sprite's place, its atlas index and its quad's slot are
 * meant to agree. New quads go at the end, and sortAllChildren later moves them into drawing
 * order: children with negative z, then the sprite, then its other children. visit sorts first,
 * then applies the node's transform, and draw lets the sprites refresh their quads just before the
 * atlas is drawn. The methods at the end place quads at indices chosen by the caller instead.
 */
#include "engine/render/KTSpriteBatchNode.h"

#include "engine/base/KTArray.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/ktCArray.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <utility>

namespace kite {

namespace {

KTSprite* spriteAt(KTArray* array, unsigned index)
{
    // The cast is unchecked. It holds because addChild turns away any tree that contains a node
    // other than a sprite.
    return static_cast<KTSprite*>(array->objectAtIndex(index));
}

unsigned childCount(KTNode* node)
{
    KTArray* children = node->getChildren();
    return children != nullptr ? children->count() : 0;
}

} // namespace

KTSpriteBatchNode::KTSpriteBatchNode()
    : textureAtlas(nullptr), blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, descendants(nullptr)
{
}

KTSpriteBatchNode::~KTSpriteBatchNode()
{
    if (textureAtlas != nullptr) {
        textureAtlas->release();
    }
    if (descendants != nullptr) {
        descendants->release();
    }
}

KTSpriteBatchNode* KTSpriteBatchNode::createWithTexture(KTTexture2D* texture, unsigned capacity)
{
    KTSpriteBatchNode* batch = new KTSpriteBatchNode();
    batch->initWithTexture(texture, capacity);
    batch->autorelease();
    return batch;
}

KTSpriteBatchNode* KTSpriteBatchNode::create(const char* file, unsigned capacity)
{
    KTSpriteBatchNode* batch = new KTSpriteBatchNode();
    batch->initWithFile(file, capacity);
    batch->autorelease();
    return batch;
}

bool KTSpriteBatchNode::init()
{
    // A blank texture stands in until setTexture supplies a real one, and capacity 0 selects the
    // default capacity.
    KTTexture2D* empty = new KTTexture2D();
    empty->autorelease();
    return initWithTexture(empty, 0);
}

bool KTSpriteBatchNode::initWithFile(const char* file, unsigned capacity)
{
    return initWithTexture(KTTextureCache::sharedTextureCache()->addImage(file), capacity);
}

// May run again on a live node: the old atlas is released and replaced, while existing children
// and descendants arrays are kept. The blend function goes back to the premultiplied default
// first, because updateBlendFunc only ever changes it for textures with straight alpha.
bool KTSpriteBatchNode::initWithTexture(KTTexture2D* texture, unsigned capacity)
{
    blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    if (capacity == 0) {
        capacity = kKTDefaultSpriteBatchCapacity;
    }
    KTTextureAtlas* atlas = new KTTextureAtlas();
    atlas->initWithTexture(texture, capacity);
    if (textureAtlas != nullptr) {
        textureAtlas->release();
    }
    // The reference from new passes to this node, so no retain is needed here; the destructor or
    // the next replacement releases it.
    textureAtlas = atlas;
    updateBlendFunc();

    if (children == nullptr) {
        children = new KTArray(capacity);
    }
    if (descendants == nullptr) {
        descendants = new KTArray(capacity);
    }
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));
    return true;
}

void KTSpriteBatchNode::updateBlendFunc()
{
    KTTexture2D* texture = textureAtlas->getTexture();
    // With straight alpha the colour must be multiplied by alpha while blending. For a
    // premultiplied texture, or none, blendFunc stays as it was.
    if (texture != nullptr && !texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

KTTexture2D* KTSpriteBatchNode::getTexture()
{
    return textureAtlas->getTexture();
}

void KTSpriteBatchNode::setTexture(KTTexture2D* texture)
{
    textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void KTSpriteBatchNode::setBlendFunc(ktBlendFunc value)
{
    blendFunc = value;
}

ktBlendFunc KTSpriteBatchNode::getBlendFunc()
{
    return blendFunc;
}

// The node holds one reference to its atlas, so the new one is retained and the old one released.
// Passing the current atlas changes nothing.
void KTSpriteBatchNode::setTextureAtlas(KTTextureAtlas* atlas)
{
    if (atlas == textureAtlas) {
        return;
    }
    if (atlas != nullptr) {
        atlas->retain();
    }
    if (textureAtlas != nullptr) {
        textureAtlas->release();
    }
    textureAtlas = atlas;
}

bool KTSpriteBatchNode::isSpriteTree(KTNode* node)
{
    // dynamic_cast yields null for a null node too, so a null child is rejected along with nodes
    // that are not sprites. The check goes through all levels because appendChild later casts
    // every descendant without checking.
    if (dynamic_cast<KTSprite*>(node) == nullptr) {
        return false;
    }
    if (KTArray* nodeChildren = node->getChildren()) {
        for (KTObject* object : *nodeChildren) {
            if (!isSpriteTree(static_cast<KTNode*>(object))) {
                return false;
            }
        }
    }
    return true;
}

void KTSpriteBatchNode::reorderBatch(bool reorder)
{
    // Decides whether the next sortAllChildren renumbers the sprites and moves their quads or
    // returns at once.
    reorderChildDirty = reorder;
}

void KTSpriteBatchNode::addChild(KTNode* child)
{
    KTNode::addChild(child);
}

void KTSpriteBatchNode::addChild(KTNode* child, int z)
{
    KTNode::addChild(child, z);
}

void KTSpriteBatchNode::addChild(KTNode* child, int z, int childTag)
{
    if (!isSpriteTree(child)) {
        KTLog("Error: %s", "kite: KTSpriteBatchNode only takes sprites as children");
        return;
    }
    auto* sprite = static_cast<KTSprite*>(child);
    KTTexture2D* texture = textureAtlas->getTexture();
    KTTexture2D* spriteTexture = sprite->getTexture();
    // Textures are compared by GL name, not by pointer, so two texture objects that wrap the same
    // GL texture are accepted. The test is skipped if either side has no texture.
    if (texture != nullptr && spriteTexture != nullptr && spriteTexture->getName() != texture->getName()) {
        KTLog("Error: %s", "kite: KTSprite is not using the same texture id as its KTSpriteBatchNode");
        return;
    }
    KTNode::addChild(child, z, childTag);
    appendChild(sprite);
}

void KTSpriteBatchNode::reorderChild(KTNode* child, int z)
{
    if (z == child->getZOrder()) {
        return;
    }
    KTNode::reorderChild(child, z);
}

void KTSpriteBatchNode::removeChild(KTNode* child, bool cleanup)
{
    // A node that is not our child owns no quad here.
    if (child == nullptr || children == nullptr || !children->containsObject(child)) {
        return;
    }
    // The quads go first, while the child is still held by the children array; the base call may
    // drop the last reference to it.
    removeSpriteFromAtlas(static_cast<KTSprite*>(child));
    KTNode::removeChild(child, cleanup);
}

void KTSpriteBatchNode::removeChildAtIndex(unsigned index, bool cleanup)
{
    removeChild(static_cast<KTNode*>(children->objectAtIndex(index)), cleanup);
}

void KTSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // descendants also lists sprites nested below the direct children, so this one loop detaches
    // the whole tree from the batch. It has to run before the list is emptied.
    for (KTObject* object : *descendants) {
        static_cast<KTSprite*>(object)->setBatchNode(nullptr);
    }
    KTNode::removeAllChildrenWithCleanup(cleanup);
    descendants->removeAllObjects();
    textureAtlas->removeAllQuads();
}

void KTSpriteBatchNode::increaseAtlasCapacity()
{
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 keeps small atlases from getting
    // stuck, since integer division would otherwise leave 0, 1 and 2 unchanged; with it they
    // become 1, 2 and 4.
    const unsigned capacity = (textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!textureAtlas->resizeCapacity(capacity)) {
        KTLog("Error: %s", "kite: WARNING: Not enough memory to resize the atlas");
    }
}

// Grows the atlas until index is a valid slot and at least one slot is free. With a full atlas of
// 29 and index 50, capacity goes to 40 and then 54. Returns false once a resize brings no gain,
// which also ends the loop when memory runs out; callers must then leave the atlas alone.
bool KTSpriteBatchNode::growToFit(unsigned index)
{
    while (index >= textureAtlas->getCapacity() || textureAtlas->getCapacity() == textureAtlas->getTotalQuads()) {
        const unsigned before = textureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (textureAtlas->getCapacity() <= before) {
            return false;
        }
    }
    return true;
}

// Adds the sprite and its subtree at the end of the atlas, each parent before its children
// whatever their z. This order is provisional: the dirty flag set here makes the next
// sortAllChildren put the quads in drawing order. Marking the sprite dirty asks for its quad to be
// recomputed for the batch.
void KTSpriteBatchNode::appendChild(KTSprite* sprite)
{
    reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (!growToFit(textureAtlas->getTotalQuads())) {
        sprite->setBatchNode(nullptr);
        return;
    }
    descendants->addObject(sprite);
    // The new last place in descendants must equal the slot after the last quad, so both lists
    // have to be the same length beforehand.
    const unsigned index = descendants->count() - 1;
    sprite->setAtlasIndex(index);
    textureAtlas->insertQuad(&sprite->getQuad(), index);

    if (KTArray* spriteChildren = sprite->getChildren()) {
        for (KTObject* object : *spriteChildren) {
            appendChild(static_cast<KTSprite*>(object));
        }
    }
}

// Inserts the sprite in the middle of the atlas, then its children around it. With the sprite at 3
// and children of z -1 and 0, the first child takes slot 3 and pushes the sprite to 4, and the
// second then takes 5. Children must be handled in array order, since each position is worked out
// from the siblings already placed.
void KTSpriteBatchNode::insertChild(KTSprite* sprite, unsigned index)
{
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    if (!growToFit(index)) {
        sprite->setBatchNode(nullptr);
        return;
    }
    textureAtlas->insertQuad(&sprite->getQuad(), index);
    descendants->insertObject(sprite, index);
    // Sprites behind the new one moved up a slot, so their stored indices follow. The loop starts
    // at index + 1 because the new sprite already has its own.
    for (unsigned i = index + 1; i < descendants->count(); ++i) {
        KTSprite* later = spriteAt(descendants, i);
        later->setAtlasIndex(later->getAtlasIndex() + 1);
    }
    if (KTArray* spriteChildren = sprite->getChildren()) {
        for (KTObject* object : *spriteChildren) {
            auto* child = static_cast<KTSprite*>(object);
            insertChild(child, atlasIndexForChild(child, child->getZOrder()));
        }
    }
}

void KTSpriteBatchNode::removeSpriteFromAtlas(KTSprite* sprite)
{
    // Only a sprite that belongs to this batch and has an index within the used quads gives up a
    // quad; otherwise another sprite's quad could be removed.
    if (sprite->getBatchNode() == this && sprite->getAtlasIndex() < textureAtlas->getTotalQuads()) {
        textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    }
    sprite->setBatchNode(nullptr);

    const unsigned index = descendants->indexOfObject(sprite);
    if (index != KT_INVALID_INDEX) {
        descendants->removeObjectAtIndex(index);
        // After the removal, index already holds the next sprite, so the loop starts there.
        // Removing 2 out of 0 to 4 turns 3 and 4 into 2 and 3.
        for (unsigned i = index; i < descendants->count(); ++i) {
            KTSprite* later = spriteAt(descendants, i);
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
    }

    if (KTArray* spriteChildren = sprite->getChildren()) {
        for (KTObject* object : *spriteChildren) {
            if (auto* child = dynamic_cast<KTSprite*>(object)) {
                removeSpriteFromAtlas(child);
            }
        }
    }
}

// Numbers a subtree in drawing order and returns the next free index. Starting at 5, a sprite with
// children of z -1 and 2 gives 5 to the first child, 6 to itself and 7 to the second, and returns
// 8. The batch node itself takes no index. Only the stored indices change; quads and descendants
// are not moved.
unsigned KTSpriteBatchNode::rebuildIndexInOrder(KTNode* parent, unsigned index)
{
    KTArray* parentChildren = parent->getChildren();
    if (parentChildren != nullptr) {
        for (KTObject* object : *parentChildren) {
            auto* child = static_cast<KTSprite*>(object);
            if (child->getZOrder() < 0) {
                index = rebuildIndexInOrder(child, index);
            }
        }
    }
    if (parent != this) {
        static_cast<KTSprite*>(parent)->setAtlasIndex(index);
        ++index;
    }
    if (parentChildren != nullptr) {
        for (KTObject* object : *parentChildren) {
            auto* child = static_cast<KTSprite*>(object);
            if (child->getZOrder() >= 0) {
                index = rebuildIndexInOrder(child, index);
            }
        }
    }
    return index;
}

// Goes down through the last child at each level to a leaf and returns its index. A sprite without
// children answers with its own. The result depends on the order of the child arrays.
unsigned KTSpriteBatchNode::highestAtlasIndexInChild(KTSprite* sprite)
{
    while (childCount(sprite) > 0) {
        sprite = static_cast<KTSprite*>(sprite->getChildren()->lastObject());
    }
    return sprite->getAtlasIndex();
}

unsigned KTSpriteBatchNode::lowestAtlasIndexInChild(KTSprite* sprite)
{
    while (childCount(sprite) > 0) {
        sprite = spriteAt(sprite->getChildren(), 0);
    }
    return sprite->getAtlasIndex();
}

// Finds the slot where a sprite should be inserted. The sprite must already be in its parent's
// children, because the slot is derived from the sibling just before it.
unsigned KTSpriteBatchNode::atlasIndexForChild(KTSprite* sprite, int z)
{
    KTNode* parent = sprite->getParent();
    KTArray* siblings = parent->getChildren();
    const unsigned position = siblings->indexOfObject(sprite);
    KTSprite* previous = position > 0 ? spriteAt(siblings, position - 1) : nullptr;

    if (parent == this) {
        return position == 0 ? 0 : highestAtlasIndexInChild(previous) + 1;
    }
    auto* parentSprite = static_cast<KTSprite*>(parent);
    if (position == 0) {
        // A first child with negative z takes the parent's own slot, and the insertion pushes the
        // parent up behind it.
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    }
    // Siblings on the same side of the parent follow each other directly. If the previous one is
    // negative and this one is not, the parent lies between them: with the parent at 4, this
    // sprite goes to 5.
    if ((previous->getZOrder() < 0) == (z < 0)) {
        return highestAtlasIndexInChild(previous) + 1;
    }
    return parentSprite->getAtlasIndex() + 1;
}

void KTSpriteBatchNode::sortAllChildren()
{
    if (!reorderChildDirty) {
        return;
    }
    KTNode::sortAllChildren();
    if (children == nullptr || children->count() == 0) {
        return;
    }
    // The child arrays are sorted before any index is given out, because updateAtlasIndex relies
    // on negative z coming first in them.
    for (KTObject* object : *children) {
        static_cast<KTNode*>(object)->sortAllChildren();
    }
    // One counter runs through all the subtrees, so the indices come out consecutive over the
    // whole batch.
    int index = 0;
    for (KTObject* object : *children) {
        updateAtlasIndex(static_cast<KTSprite*>(object), &index);
    }
}

// Walks a subtree in drawing order and gives each sprite the next index, moving its quad there if
// it was elsewhere. The sprite is placed just before its first child with z >= 0, or after the
// loop if all its children are negative.
void KTSpriteBatchNode::updateAtlasIndex(KTSprite* sprite, int* curIndex)
{
    auto place = [this, sprite, curIndex]() {
        const unsigned old = sprite->getAtlasIndex();
        const unsigned current = static_cast<unsigned>(*curIndex);
        sprite->setAtlasIndex(current);
        sprite->setOrderOfArrival(0);
        if (old != current) {
            swap(old, current);
        }
        ++*curIndex;
    };

    KTArray* spriteChildren = sprite->getChildren();
    if (spriteChildren == nullptr || spriteChildren->count() == 0) {
        place();
        return;
    }
    bool placed = false;
    if (spriteAt(spriteChildren, 0)->getZOrder() >= 0) {
        place();
        placed = true;
    }
    for (KTObject* object : *spriteChildren) {
        auto* child = static_cast<KTSprite*>(object);
        if (!placed && child->getZOrder() >= 0) {
            place();
            placed = true;
        }
        updateAtlasIndex(child, curIndex);
    }
    if (!placed) {
        place();
    }
}

// Exchanges two slots in both the quads and descendants, then corrects the index of the sprite
// that was pushed out; the caller has already set the index of the other. To turn A, B, C into C,
// A, B, C swaps 2 with 0, giving C, B, A, and A then swaps 2 with 1.
void KTSpriteBatchNode::swap(unsigned oldIndex, unsigned newIndex)
{
    ktV3F_C4B_T2F_Quad* quads = textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    descendants->exchangeObjectAtIndex(oldIndex, newIndex);
    spriteAt(descendants, oldIndex)->setAtlasIndex(oldIndex);
}

void KTSpriteBatchNode::visit()
{
    if (!visible) {
        return;
    }
    kmGLPushMatrix();
    KTGridBase* activeGrid = isGridActive() ? grid : nullptr;
    if (activeGrid) {
        // The grid's picture is taken in window space, so the ancestors' transforms go in first.
        gridBeforeDraw(activeGrid);
        transformAncestors();
    }
    // Sorting has to come before draw, since the order of the quads in the atlas is the order in
    // which sprites cover each other. Children are not visited one by one; draw handles them.
    sortAllChildren();
    transform();
    draw();
    if (activeGrid) {
        gridAfterDraw(activeGrid);
    }
    kmGLPopMatrix();
    orderOfArrival = 0;
}

void KTSpriteBatchNode::draw()
{
    if (textureAtlas->getTotalQuads() == 0) {
        return;
    }
    ktGLEnable(getGLServerState());
    if (shaderProgram != nullptr) {
        shaderProgram->use();
        shaderProgram->setUniformsForBuiltins();
    }
    if (children != nullptr) {
        for (KTObject* object : *children) {
            // Called on direct children only; deeper sprites are reached through their parents'
            // updateTransform. This must precede drawQuads so that the atlas holds the current
            // positions.
            static_cast<KTNode*>(object)->updateTransform();
        }
    }
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    textureAtlas->drawQuads();
}

// Inserts a quad at a slot chosen by the caller and fills it at once through updateTransform. The
// sprite is not added to children or descendants, so sorting and removal here do not know about
// it. The batch node and index must be set before updateTransform, which needs them to find the
// slot.
void KTSpriteBatchNode::insertQuadFromSprite(KTSprite* sprite, unsigned index)
{
    if (!growToFit(index)) {
        return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    textureAtlas->insertQuad(&sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Rewrites the quad at index from the sprite without inserting a new one, so later quads keep
// their slots.
void KTSpriteBatchNode::updateQuadFromSprite(KTSprite* sprite, unsigned index)
{
    if (!growToFit(index)) {
        return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Registers a sprite for a quad that is managed elsewhere; z serves as both atlas index and z
// order. descendants is kept sorted by atlas index here, so a place in the list need not equal the
// index: with 2, 5 and 9 present, 7 goes in at place 2.
KTSpriteBatchNode* KTSpriteBatchNode::addSpriteWithoutQuad(KTSprite* child, unsigned z, int childTag)
{
    child->setAtlasIndex(z);
    unsigned position = 0;
    while (position < descendants->count() && spriteAt(descendants, position)->getAtlasIndex() < z) {
        ++position;
    }
    descendants->insertObject(child, position);
    // Calling the base version directly avoids this class's addChild, which would append a quad.
    KTNode::addChild(child, static_cast<int>(z), childTag);
    // Clears the reorder flag after the child is added, since a sort would renumber the sprites
    // and swap quads, losing the indices chosen by the caller.
    reorderBatch(false);
    return this;
}

} // namespace kite
