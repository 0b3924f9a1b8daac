/*
 * Moves an already laid-out node tree from one window size to another by rewriting positions,
 * sizes and scales in place. The entry point checks the sizes, then two helpers call each other:
 * one walks a child list, the other adapts a single node. The walk goes deeper only through nodes
 * that cover the whole old window unscaled, so the coordinates it meets are window coordinates;
 * any other node is carried over as one piece. Nothing is remembered between calls, so the old
 * size passed in must be the one the nodes are laid out for now.
 */
#include "game/match/WindowAnchors.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "engine/scene/KTLayer.h"

namespace ashvale {

namespace {

// A size within this of the old window's counts as the window's.
constexpr float kWholeTolerance = 1.0f;

bool spans(float length, float window)
{
    return window > 0.0f && length >= window - kWholeTolerance;
}

void followNode(kite::KTNode* node, const kite::KTSize& from, const kite::KTSize& to,
                const std::vector<kite::KTNode*>& skipped);

void followChildren(kite::KTNode* parent, const kite::KTSize& from, const kite::KTSize& to,
                    const std::vector<kite::KTNode*>& skipped)
{
    kite::KTArray* children = parent->getChildren();
    if (children == nullptr) {
        return;
    }
    // A copy: nothing is added or taken away meanwhile, but the list is the parent's.
    std::vector<kite::KTNode*> nodes;
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (auto* child = dynamic_cast<kite::KTNode*>(children->objectAtIndex(i))) {
            nodes.push_back(child);
        }
    }
    for (kite::KTNode* child : nodes) {
        // A skipped node keeps its whole subtree as it is, since the walk reaches children only
        // through their parent.
        if (std::find(skipped.begin(), skipped.end(), child) == skipped.end()) {
            followNode(child, from, to, skipped);
        }
    }
}

void followNode(kite::KTNode* node, const kite::KTSize& from, const kite::KTSize& to,
                const std::vector<kite::KTNode*>& skipped)
{
    const kite::KTSize content = node->getContentSize();
    const kite::KTPoint position = node->getPosition();
    // A node of the whole window at its origin: it takes the new window and its children follow.
    const kite::KTPoint corner = node->isIgnoreAnchorPointForPosition()
                                     ? position
                                     : kite::KTPoint(position.x - node->getAnchorPointInPoints().x,
                                                     position.y - node->getAnchorPointInPoints().y);
    // Scale 1 and a corner at the origin make the node's inner coordinates equal the window's, so
    // the same two sizes hold for its children.
    if (std::fabs(content.width - from.width) <= kWholeTolerance &&
        std::fabs(content.height - from.height) <= kWholeTolerance && node->getScaleX() == 1.0f &&
        node->getScaleY() == 1.0f && std::fabs(corner.x) <= kWholeTolerance && std::fabs(corner.y) <= kWholeTolerance) {
        node->setContentSize(to);
        if (!node->isIgnoreAnchorPointForPosition()) {
            // Keeps the corner at the origin: with an anchor of 0.5, a width going from 480 to 600
            // puts the position at 300.
            node->setPosition(kite::KTPoint(to.width * node->getAnchorPoint().x, to.height * node->getAnchorPoint().y));
        }
        followChildren(node, from, to, skipped);
        return;
    }
    const kite::KTRect box = node->boundingBox();
    kite::KTPoint moved = position;
    kite::KTSize size = content;
    const bool layer = dynamic_cast<kite::KTLayer*>(node) != nullptr;
    // Along each side: a node as long as the window's side grows with it, anything else keeps
    // its distance from the nearer edge or the middle.
    if (spans(box.size.width, from.width) && from.width > 0.0f) {
        moved.x = position.x * to.width / from.width;
        // A layer gets a new content size, because scaling it would stretch its children too;
        // other nodes multiply the scale they already have.
        if (layer) {
            size.width = content.width * to.width / from.width;
        } else {
            node->setScaleX(node->getScaleX() * to.width / from.width);
        }
    } else {
        // The third is chosen by the middle of the box, so the node's anchor point does not affect
        // it.
        moved.x += WindowAnchors::shift(box.getMidX(), from.width, to.width);
    }
    if (spans(box.size.height, from.height) && from.height > 0.0f) {
        moved.y = position.y * to.height / from.height;
        if (layer) {
            size.height = content.height * to.height / from.height;
        } else {
            node->setScaleY(node->getScaleY() * to.height / from.height);
        }
    } else {
        moved.y += WindowAnchors::shift(box.getMidY(), from.height, to.height);
    }
    if (!size.equals(content)) {
        node->setContentSize(size);
    }
    node->setPosition(moved);
}

} // namespace

// From 480 to 600, a point at 100 moves 0, one at 240 moves 60 and one at 400 moves 120. A point
// exactly on a third's border counts as the middle.
float WindowAnchors::shift(float at, float from, float to)
{
    const float change = to - from;
    if (at < from / 3.0f) {
        return 0.0f;
    }
    if (at > from * 2.0f / 3.0f) {
        return change;
    }
    return change * 0.5f;
}

void WindowAnchors::follow(kite::KTNode* parent, const kite::KTSize& from, const kite::KTSize& to,
                           const std::vector<kite::KTNode*>& skipped)
{
    if (parent == nullptr || from.width <= 0.0f || from.height <= 0.0f || to.width <= 0.0f || to.height <= 0.0f ||
        from.equals(to)) {
        return;
    }
    followChildren(parent, from, to, skipped);
}

} // namespace ashvale
