/*
 * Packs the quads of several particle systems into one atlas and draws them together. The order of
 * the child array is also the order of the quad runs, so adding, removing and reordering each
 * change both and then renumber the runs through updateAllAtlasIndexes. Quads have to be moved or
 * removed while the old start indexes are still known. Drawing bypasses the children: visit
 * applies this node's transform and draw submits the whole atlas.
 */
#include "engine/render/KTParticleBatchNode.h"

#include <GLES2/gl2.h>

#include "engine/base/KTArray.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTParticleSystem.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"

namespace kite {

KTParticleBatchNode::KTParticleBatchNode() : textureAtlas(nullptr), blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA} {}

KTParticleBatchNode::~KTParticleBatchNode()
{
    if (textureAtlas) {
        textureAtlas->release();
    }
}

KTParticleBatchNode* KTParticleBatchNode::createWithTexture(KTTexture2D* texture, unsigned int capacity)
{
    auto* batch = new KTParticleBatchNode();
    batch->initWithTexture(texture, capacity);
    batch->autorelease();
    return batch;
}

KTParticleBatchNode* KTParticleBatchNode::create(const char* imageFile, unsigned int capacity)
{
    auto* batch = new KTParticleBatchNode();
    batch->initWithFile(imageFile, capacity);
    batch->autorelease();
    return batch;
}

bool KTParticleBatchNode::initWithTexture(KTTexture2D* texture, unsigned int capacity)
{
    textureAtlas = new KTTextureAtlas();
    textureAtlas->initWithTexture(texture, capacity);
    if (!children) {
        children = KTArray::createWithCapacity(capacity);
        children->retain();
    }
    blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));
    return true;
}

bool KTParticleBatchNode::initWithFile(const char* imageFile, unsigned int capacity)
{
    return initWithTexture(KTTextureCache::sharedTextureCache()->addImage(imageFile), capacity);
}

void KTParticleBatchNode::addChild(KTNode* child, int zOrder, int tag)
{
    auto* system = dynamic_cast<KTParticleSystem*>(child);
    if (!system) {
        KTLog("Error: %s", "Particle batch node: only particle systems can be added");
        return;
    }
    // The first system decides the blend for the whole batch, since all the quads are drawn with a
    // single blend function.
    if (!children || children->count() == 0) {
        blendFunc = system->getBlendFunc();
    }
    const unsigned int position = addChildHelper(system, zOrder, tag);
    unsigned int index = 0;
    if (position > 0) {
        auto* previous = static_cast<KTParticleSystem*>(children->objectAtIndex(position - 1));
        // The new run starts where the previous child's ends: a start of 100 and a total of 50
        // give 150. The total counts the particles a system may hold, not those alive.
        index = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChildQuads(system, index);
    system->setBatchNode(this);
}

// Equal z-orders count as not greater, so a newcomer lands behind its equals: among 0, 1, 1, 3 a
// child of z 1 takes position 3.
unsigned int KTParticleBatchNode::searchNewPositionInChildrenForZ(int z)
{
    const unsigned int count = children->count();
    for (unsigned int i = 0; i < count; ++i) {
        if (static_cast<KTNode*>(children->objectAtIndex(i))->getZOrder() > z) {
            return i;
        }
    }
    return count;
}

unsigned int KTParticleBatchNode::addChildHelper(KTParticleSystem* child, int z, int childTag)
{
    if (!children) {
        children = KTArray::createWithCapacity(4);
        children->retain();
    }
    const unsigned int position = searchNewPositionInChildrenForZ(z);
    children->insertObject(child, position);
    child->setTag(childTag);
    child->_setZOrder(z);
    child->setParent(this);
    // A child that joins a batch already on stage has missed the batch's own enter calls, so it
    // gets them here.
    if (running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return position;
}

void KTParticleBatchNode::increaseAtlasCapacityTo(unsigned int quantity)
{
    if (!textureAtlas->resizeCapacity(quantity)) {
        KTLog("Error: %s", "kite: WARNING: Not enough memory to resize the atlas");
    }
}

void KTParticleBatchNode::insertChildQuads(KTParticleSystem* child, unsigned int index)
{
    child->setAtlasIndex(index);
    const unsigned int total = child->getTotalParticles();
    const unsigned int used = textureAtlas->getTotalQuads();
    // Grows to exactly what is needed and blanks the new tail. With 400 quads used, a capacity of
    // 500 and a child of 200, the capacity becomes 600 and quads 400 to 599 are emptied.
    if (used + total > textureAtlas->getCapacity()) {
        increaseAtlasCapacityTo(used + total);
        textureAtlas->fillWithEmptyQuadsFromIndex(textureAtlas->getCapacity() - total, total);
    }
    // Quads of the children after this one move up to make room for its run.
    if (index < used) {
        textureAtlas->moveQuadsFromIndex(index, index + total);
    }
    // The total is raised after the move, so during the move the atlas still counts only the
    // earlier quads. The renumbering then shifts the start of each later child.
    textureAtlas->increaseTotalQuadsWith(total);
    updateAllAtlasIndexes();
}

// Rebuilds the start indexes as a running sum in child order: totals of 100, 50 and 30 give 0, 100
// and 150. It moves no quads, so callers must bring the atlas into the same order themselves.
void KTParticleBatchNode::updateAllAtlasIndexes()
{
    unsigned int index = 0;
    for (KTObject* object : *children) {
        auto* child = static_cast<KTParticleSystem*>(object);
        child->setAtlasIndex(index);
        index += child->getTotalParticles();
    }
}

void KTParticleBatchNode::removeChild(KTNode* child, bool cleanup)
{
    if (!child || !children || !children->containsObject(child)) {
        return;
    }
    auto* system = static_cast<KTParticleSystem*>(child);
    // Keeps the system alive to the end of this method, even if the child array held the last
    // reference.
    system->retain();
    // The start index is valid only until the renumbering below, so the quads go first. The run
    // freed at the end of the atlas is then blanked: taking 50 from 300 clears quads 250 to 299.
    textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), system->getTotalParticles());
    textureAtlas->fillWithEmptyQuadsFromIndex(textureAtlas->getTotalQuads(), system->getTotalParticles());
    system->setBatchNode(nullptr);
    // The removed run must not count when the others are renumbered.
    KTNode::removeChild(system, cleanup);
    updateAllAtlasIndexes();
    system->release();
}

void KTParticleBatchNode::removeChildAtIndex(unsigned int index, bool cleanup)
{
    removeChild(static_cast<KTNode*>(children->objectAtIndex(index)), cleanup);
}

void KTParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // The systems are detached while the array still lists them; after the base call they can no
    // longer be reached from here.
    if (children) {
        for (KTObject* object : *children) {
            static_cast<KTParticleSystem*>(object)->setBatchNode(nullptr);
        }
    }
    KTNode::removeAllChildrenWithCleanup(cleanup);
    textureAtlas->removeAllQuads();
}

void KTParticleBatchNode::reorderChild(KTNode* child, int z)
{
    // Going on with an equal z would move the child behind the others that share it.
    if (z == child->getZOrder()) {
        return;
    }
    if (children->count() > 1) {
        auto* system = static_cast<KTParticleSystem*>(child);
        const unsigned int oldIndex = children->indexOfObject(child);
        unsigned int newIndex = searchNewPositionInChildrenForZ(z);
        // The search still counted the child at its old place, so a move towards the end is one
        // too far. With z-orders 0, 1, 2, giving the first child z 1 finds position 2, which
        // becomes 1 once it is taken out.
        if (oldIndex < newIndex) {
            --newIndex;
        }
        if (oldIndex != newIndex) {
            system->retain();
            children->removeObjectAtIndex(oldIndex);
            children->insertObject(system, newIndex);
            system->release();
            // The old start must be read before the renumbering overwrites it; the quad move needs
            // both ends.
            const unsigned int oldAtlasIndex = system->getAtlasIndex();
            updateAllAtlasIndexes();
            const unsigned int newAtlasIndex = system->getAtlasIndex();
            textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), newAtlasIndex);
            system->updateWithNoTime();
        }
    }
    child->_setZOrder(z);
}

// The index counts from the start of the atlas, not of a system: particle 5 of a system starting
// at 100 is 105. With its corners on one x and y the quad has no area, so it covers no pixels.
void KTParticleBatchNode::disableParticle(unsigned int particleIndex)
{
    ktV3F_C4B_T2F_Quad& quad = textureAtlas->getQuads()[particleIndex];
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
}

void KTParticleBatchNode::visit()
{
    if (!visible) {
        return;
    }
    kmGLPushMatrix();
    // Chosen once, so that gridBeforeDraw and gridAfterDraw run as a pair within this visit.
    KTGridBase* activeGrid = isGridActive() ? grid : nullptr;
    if (activeGrid) {
        // The grid's picture is taken in window space, so the ancestors' transforms go in first.
        gridBeforeDraw(activeGrid);
        transformAncestors();
    }
    transform();
    draw();
    if (activeGrid) {
        gridAfterDraw(activeGrid);
    }
    kmGLPopMatrix();
}

void KTParticleBatchNode::draw()
{
    if (textureAtlas->getTotalQuads() == 0) {
        return;
    }
    KTGLProgram* program = getShaderProgram();
    if (!program) {
        return;
    }
    ktGLEnable(glServerState);
    program->use();
    program->setUniformsForBuiltins();
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    textureAtlas->drawQuads();
}

KTTexture2D* KTParticleBatchNode::getTexture()
{
    return textureAtlas->getTexture();
}

void KTParticleBatchNode::setTexture(KTTexture2D* texture)
{
    textureAtlas->setTexture(texture);
    // Only the premultiplied default is replaced, so a blend pair chosen by the caller survives a
    // change of texture. updateBlendFunc has no such check and overwrites any pair when the
    // texture is not premultiplied.
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc.src == GL_ONE &&
        blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void KTParticleBatchNode::updateBlendFunc()
{
    KTTexture2D* texture = textureAtlas->getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

} // namespace kite
