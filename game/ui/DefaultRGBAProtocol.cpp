/*
 * Keeps a node's own colour and opacity apart from the displayed values, which are the own values
 * scaled by the parent's. A setter stores the own value, picks the parent's displayed value or a
 * neutral one, and passes it to the matching update method, which recomputes and, with cascading
 * on, hands the result down to the children.
 */
#include "game/ui/DefaultRGBAProtocol.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"

namespace ostrevia {

namespace {

// Scales one channel by the parent's share of 255 and drops the fraction: 200 under a parent of
// 128 gives 100.39, so 100. A parent value of 255 leaves the own value unchanged.
uint8_t cascaded(uint8_t own, uint8_t parent)
{
    return static_cast<uint8_t>(static_cast<int>(parent * own / 255.0));
}

} // namespace

DefaultRGBAProtocol::DefaultRGBAProtocol()
    : displayedOpacity(255), opacity(255), displayedColor(kite::ktWHITE), color(kite::ktWHITE),
      cascadeColorEnabled(false), cascadeOpacityEnabled(false)
{
}

// This class is no node itself, so the cast finds the node side of the object that mixes it in.
kite::KTRGBAProtocol* DefaultRGBAProtocol::parentProtocol()
{
    auto* node = dynamic_cast<kite::KTNode*>(this);
    return node != nullptr ? dynamic_cast<kite::KTRGBAProtocol*>(node->getParent()) : nullptr;
}

template <typename Fn>
void DefaultRGBAProtocol::forEachChild(Fn fn)
{
    auto* node = dynamic_cast<kite::KTNode*>(this);
    kite::KTArray* children = node != nullptr ? node->getChildren() : nullptr;
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        kite::KTObject* child = children->objectAtIndex(i);
        if (child == nullptr) {
            // A null entry ends the walk; children after it are not visited.
            break;
        }
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            fn(rgba);
        }
    }
}

void DefaultRGBAProtocol::setColor(const kite::ktColor3B& newColor)
{
    color = displayedColor = newColor;
    kite::ktColor3B parentColor = kite::ktWHITE;
    // Both flags must be on, this node's and its parent's; otherwise white stands in and the own
    // colour shows unscaled.
    kite::KTRGBAProtocol* parent = cascadeColorEnabled ? parentProtocol() : nullptr;
    if (parent != nullptr && parent->isCascadeColorEnabled()) {
        parentColor = parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void DefaultRGBAProtocol::setOpacity(uint8_t newOpacity)
{
    opacity = displayedOpacity = newOpacity;
    uint8_t parentOpacity = 255;
    kite::KTRGBAProtocol* parent = cascadeOpacityEnabled ? parentProtocol() : nullptr;
    if (parent != nullptr && parent->isCascadeOpacityEnabled()) {
        parentOpacity = parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void DefaultRGBAProtocol::updateDisplayedColor(const kite::ktColor3B& parentColor)
{
    displayedColor.r = cascaded(color.r, parentColor.r);
    displayedColor.g = cascaded(color.g, parentColor.g);
    displayedColor.b = cascaded(color.b, parentColor.b);
    if (cascadeColorEnabled) {
        forEachChild([this](kite::KTRGBAProtocol* child) { child->updateDisplayedColor(displayedColor); });
    }
}

void DefaultRGBAProtocol::updateDisplayedOpacity(uint8_t parentOpacity)
{
    displayedOpacity = cascaded(opacity, parentOpacity);
    // Children get the already scaled value, so factors multiply down the tree.
    if (cascadeOpacityEnabled) {
        forEachChild([this](kite::KTRGBAProtocol* child) { child->updateDisplayedOpacity(displayedOpacity); });
    }
}

} // namespace ostrevia
