/*
 * Keeps the picture of one scene node inside a slot range of a shared polygon batch, which does
 * the drawing. A create call sizes the range from a frame, an animation or explicit counts, init
 * reserves it, and from then on updateBatchNode writes the frame's vertices and indices there in
 * the batch's own coordinates. Frame, visibility and scene entry lead to that full rewrite at
 * once, while a changed transform is only flagged and written at the end of visit. Colour and
 * opacity changes take the shorter path through updateColor, which touches just the vertex
 * colours.
 */
#include "framework/extensions/PolygonBatchIndexNode.h"

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/base/KTArray.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"

#include <algorithm>

namespace qvutil {

namespace {

// Source selects the init overload at compile time, so frame, animation and space share one
// failure path. A node whose init fails is deleted directly because it has not yet been handed to
// the autorelease pool.
template <typename Source>
PolygonBatchIndexNode* createWith(PolygonBatchNodeBase* batch, Source source)
{
    PolygonBatchIndexNode* node = new PolygonBatchIndexNode();
    if (!node->init(batch, source)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Returns null for an animation without frames, which makes the animation init fail before it
// reserves anything.
kite::KTSpriteFrame* firstFrame(kite::KTAnimation* animation)
{
    kite::KTArray* frames = animation->getFrames();
    if (frames == nullptr || frames->count() == 0) {
        return nullptr;
    }
    return static_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0))->getSpriteFrame();
}

} // namespace

// With batch still null, updateBatchNode and updateColor return early, so setters that run before
// init do not reach a batch.
PolygonBatchIndexNode::PolygonBatchIndexNode()
    : batch(nullptr), frame(nullptr), transformChanged(true), opacityModifyRGB(true)
{
}

// Releases the reference taken in setDisplayFrame. The batch is a plain pointer here, neither
// retained nor released, so it has to stay alive for as long as this node writes to it.
PolygonBatchIndexNode::~PolygonBatchIndexNode()
{
    if (frame != nullptr) {
        frame->release();
    }
    batch = nullptr;
}

PolygonBatchIndexNode* PolygonBatchIndexNode::create(PolygonBatchNodeBase* batch, const std::string& frameName)
{
    kite::KTSpriteFrame* found = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str());
    return found != nullptr ? create(batch, found) : nullptr;
}

PolygonBatchIndexNode* PolygonBatchIndexNode::create(PolygonBatchNodeBase* batch, kite::KTSpriteFrame* frame)
{
    return createWith(batch, frame);
}

PolygonBatchIndexNode* PolygonBatchIndexNode::create(PolygonBatchNodeBase* batch, kite::KTAnimation* animation)
{
    return createWith(batch, animation);
}

PolygonBatchIndexNode* PolygonBatchIndexNode::create(PolygonBatchNodeBase* batch, unsigned long vertexCount,
                                                     unsigned long indexCount)
{
    return createWith(batch, Space(vertexCount, indexCount));
}

// A frame without polygon data, or no frame at all, counts as a quad: 4 corners and two triangles
// of 3 indices.
PolygonBatchIndexNode::Space PolygonBatchIndexNode::computeSpaceFor(kite::KTSpriteFrame* frame)
{
    const kite::PolygonData* polygon = frame != nullptr ? frame->getPolygonData() : nullptr;
    if (polygon == nullptr) {
        return Space(4, 6);
    }
    return Space(polygon->vertices.size(), polygon->indices.size());
}

// Taking each maximum separately lets one range hold whichever frame is shown. Frames needing 6
// vertices with 12 indices and 7 vertices with 9 indices give a space of 7 and 12. No frames give
// 0 and 0.
PolygonBatchIndexNode::Space PolygonBatchIndexNode::computeSpaceFor(kite::KTAnimation* animation)
{
    Space space(0, 0);
    kite::KTArray* frames = animation->getFrames();
    for (unsigned i = 0; frames != nullptr && i < frames->count(); ++i) {
        auto* animationFrame = static_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(i));
        const Space frameSpace = computeSpaceFor(animationFrame->getSpriteFrame());
        space.first = std::max(space.first, frameSpace.first);
        space.second = std::max(space.second, frameSpace.second);
    }
    return space;
}

// The range is fixed from here on. Both failure cases are tested before the reservations because
// the batch cannot take a range back.
bool PolygonBatchIndexNode::init(PolygonBatchNodeBase* newBatch, const Space& space)
{
    if (newBatch == nullptr || !KTNodeRGBA::init()) {
        return false;
    }
    batch = newBatch;
    entry = batch->reserveVertices(space.first);
    const PolygonBatchNodeBase::SpriteEntry indexPart = batch->reserveIndices(space.second);
    // The two reservations fill different halves of an entry, so the index half is copied over to
    // make one complete entry.
    entry.indexStart = indexPart.indexStart;
    entry.indexCount = indexPart.indexCount;
    return true;
}

// The space must be reserved before setDisplayFrame, which writes through entry straight away.
bool PolygonBatchIndexNode::init(PolygonBatchNodeBase* newBatch, kite::KTSpriteFrame* newFrame)
{
    if (newFrame == nullptr || !init(newBatch, computeSpaceFor(newFrame))) {
        return false;
    }
    setDisplayFrame(newFrame);
    return true;
}

// Reserves for the whole animation but shows its first frame, so later frames fit without a new
// reservation.
bool PolygonBatchIndexNode::init(PolygonBatchNodeBase* newBatch, kite::KTAnimation* animation)
{
    kite::KTSpriteFrame* first = animation != nullptr ? firstFrame(animation) : nullptr;
    if (first == nullptr || !init(newBatch, computeSpaceFor(animation))) {
        return false;
    }
    setDisplayFrame(first);
    return true;
}

// The new frame is fitted to the range reserved at init: a larger polygon is cut off, and a quad
// needs at least 4 vertices and 6 indices. The content size follows the untrimmed size, so
// anchoring does not shift between differently trimmed frames. A null frame keeps the last content
// size and blanks the range.
void PolygonBatchIndexNode::setDisplayFrame(kite::KTSpriteFrame* newFrame)
{
    kite::ktSetRetained(frame, newFrame);
    if (frame != nullptr) {
        setContentSize(frame->getOriginalSize());
    }
    updateBatchNode();
}

bool PolygonBatchIndexNode::isFrameDisplayed(kite::KTSpriteFrame* candidate)
{
    return candidate == frame;
}

kite::KTSpriteFrame* PolygonBatchIndexNode::displayFrame()
{
    return frame;
}

// Rewrites the whole range, or blanks it when the node is hidden or has no frame.
void PolygonBatchIndexNode::updateBatchNode()
{
    if (batch == nullptr) {
        return;
    }
    if (isVisible() && frame != nullptr) {
        kite::KTAffineTransform transform{};
        // Without both parents there is no common world space to convert through, so the frame is
        // written untransformed. onEnter repeats the write once the node is in the scene.
        const bool placed = getParent() != nullptr && batch->getParent() != nullptr;
        if (placed) {
            // Goes from this node to world space and from there into the batch's space, so the
            // node need not be a child of the batch.
            transform = kite::KTAffineTransformConcat(nodeToWorldTransform(), batch->worldToNodeTransform());
        }
        batch->setSpriteFrame(entry, frame, placed ? &transform : nullptr);
        // Writing the frame resets its vertices to opaque white, so the node's colour has to be
        // put back afterwards.
        updateColor();
    } else {
        batch->clearIndices(entry);
    }
    // Cleared last, because computing the transform above can pass through nodeToParentTransform
    // and raise the flag for a change this write already includes.
    transformChanged = false;
}

// Colours every reserved vertex, including those the current frame does not use.
void PolygonBatchIndexNode::updateColor()
{
    if (batch == nullptr) {
        return;
    }
    kite::ktColor3B color = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    // Scales the colour by opacity to match premultiplied texture data. Red 200 at opacity 128
    // becomes 200 * 128 / 255 = 100; the product is computed as int, so it does not overflow 8
    // bits.
    if (opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * opacity / 255);
        color.g = static_cast<uint8_t>(color.g * opacity / 255);
        color.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    for (unsigned long i = 0; i < entry.vertexCount; ++i) {
        batch->setVertexColor(entry.vertexStart + i, color.r, color.g, color.b);
        batch->setVertexOpacity(entry.vertexStart + i, opacity);
    }
}

void PolygonBatchIndexNode::setVisible(bool visible)
{
    KTNodeRGBA::setVisible(visible);
    updateBatchNode();
}

void PolygonBatchIndexNode::onEnter()
{
    KTNodeRGBA::onEnter();
    updateBatchNode();
}

// The flag is tested after the base visit, so a transform recomputed during that visit is written
// in the same pass.
void PolygonBatchIndexNode::visit()
{
    KTNodeRGBA::visit();
    if (transformChanged) {
        updateBatchNode();
    }
}

// Used as the hook for noticing movement. transformDirty has to be read before the base call,
// which may recompute the transform and clear it.
kite::KTAffineTransform PolygonBatchIndexNode::nodeToParentTransform()
{
    if (transformDirty) {
        transformChanged = true;
    }
    return KTNodeRGBA::nodeToParentTransform();
}

// Recomputes the displayed opacity from the parent at once. 255 is the neutral factor when there
// is no parent with colour support or it does not cascade opacity.
void PolygonBatchIndexNode::setOpacity(uint8_t opacity)
{
    KTNodeRGBA::setOpacity(opacity);
    auto* parentColour = dynamic_cast<kite::KTRGBAProtocol*>(getParent());
    const bool cascade = parentColour != nullptr && parentColour->isCascadeOpacityEnabled();
    updateDisplayedOpacity(cascade ? parentColour->getDisplayedOpacity() : 255);
}

// Also the entry point for a cascade from the parent, so the batch's vertices follow a parent's
// fade without a full rewrite.
void PolygonBatchIndexNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    KTNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// Works like setOpacity, with white as the neutral parent colour.
void PolygonBatchIndexNode::setColor(const kite::ktColor3B& color)
{
    KTNodeRGBA::setColor(color);
    auto* parentColour = dynamic_cast<kite::KTRGBAProtocol*>(getParent());
    const bool cascade = parentColour != nullptr && parentColour->isCascadeColorEnabled();
    updateDisplayedColor(cascade ? parentColour->getDisplayedColor() : kite::ktWHITE);
}

void PolygonBatchIndexNode::updateDisplayedColor(const kite::ktColor3B& parentColor)
{
    KTNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

// Switching the mode changes the stored RGB values whenever opacity is below 255, so the vertices
// are recoloured immediately.
void PolygonBatchIndexNode::setOpacityModifyRGB(bool value)
{
    opacityModifyRGB = value;
    updateColor();
}

bool PolygonBatchIndexNode::isOpacityModifyRGB()
{
    return opacityModifyRGB;
}

} // namespace qvutil
