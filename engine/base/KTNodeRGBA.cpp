#include "engine/base/KTNodeRGBA.h"

#include "engine/base/KTArray.h"

namespace kite {

namespace {

uint8_t cascaded(uint8_t real, uint8_t parent)
{
    return static_cast<uint8_t>(real * parent / 255.0);
}

// Calls fn on every child that carries colour, in drawing-array order.
template <typename Fn>
void forEachRGBAChild(KTArray* children, Fn fn)
{
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        KTObject* child = children->objectAtIndex(i);
        if (!child) {
            break;
        }
        if (auto* rgba = dynamic_cast<KTRGBAProtocol*>(child)) {
            fn(rgba);
        }
    }
}

} // namespace

KTNodeRGBA::KTNodeRGBA()
    : displayedOpacity(255), realOpacity(255), displayedColor(ktWHITE), realColor(ktWHITE),
      cascadeColorEnabled(false), cascadeOpacityEnabled(false)
{
}

KTNodeRGBA* KTNodeRGBA::create()
{
    KTNodeRGBA* node = new KTNodeRGBA();
    node->init();
    node->autorelease();
    return node;
}

bool KTNodeRGBA::init()
{
    displayedOpacity = realOpacity = 255;
    displayedColor = realColor = ktWHITE;
    cascadeOpacityEnabled = cascadeColorEnabled = false;
    return true;
}

uint8_t KTNodeRGBA::getOpacity()
{
    return realOpacity;
}

uint8_t KTNodeRGBA::getDisplayedOpacity()
{
    return displayedOpacity;
}

void KTNodeRGBA::setOpacity(uint8_t opacity)
{
    displayedOpacity = realOpacity = opacity;
    if (cascadeOpacityEnabled) {
        uint8_t parentOpacity = 255;
        auto* rgbaParent = dynamic_cast<KTRGBAProtocol*>(parent);
        if (rgbaParent && rgbaParent->isCascadeOpacityEnabled()) {
            parentOpacity = rgbaParent->getDisplayedOpacity();
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

void KTNodeRGBA::updateDisplayedOpacity(uint8_t parentOpacity)
{
    displayedOpacity = cascaded(realOpacity, parentOpacity);
    if (cascadeOpacityEnabled) {
        forEachRGBAChild(children, [this](KTRGBAProtocol* child) { child->updateDisplayedOpacity(displayedOpacity); });
    }
}

bool KTNodeRGBA::isCascadeOpacityEnabled()
{
    return cascadeOpacityEnabled;
}

void KTNodeRGBA::setCascadeOpacityEnabled(bool enabled)
{
    cascadeOpacityEnabled = enabled;
}

const ktColor3B& KTNodeRGBA::getColor()
{
    return realColor;
}

const ktColor3B& KTNodeRGBA::getDisplayedColor()
{
    return displayedColor;
}

void KTNodeRGBA::setColor(const ktColor3B& color)
{
    displayedColor = realColor = color;
    if (cascadeColorEnabled) {
        ktColor3B parentColor = ktWHITE;
        auto* rgbaParent = dynamic_cast<KTRGBAProtocol*>(parent);
        if (rgbaParent && rgbaParent->isCascadeColorEnabled()) {
            parentColor = rgbaParent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

void KTNodeRGBA::updateDisplayedColor(const ktColor3B& parentColor)
{
    displayedColor.r = cascaded(realColor.r, parentColor.r);
    displayedColor.g = cascaded(realColor.g, parentColor.g);
    displayedColor.b = cascaded(realColor.b, parentColor.b);
    if (cascadeColorEnabled) {
        forEachRGBAChild(children, [this](KTRGBAProtocol* child) { child->updateDisplayedColor(displayedColor); });
    }
}

bool KTNodeRGBA::isCascadeColorEnabled()
{
    return cascadeColorEnabled;
}

void KTNodeRGBA::setCascadeColorEnabled(bool enabled)
{
    cascadeColorEnabled = enabled;
}

} // namespace kite
