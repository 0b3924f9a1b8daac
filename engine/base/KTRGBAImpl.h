/*
 * Gives node classes a colour and an opacity that can pass down the node tree. A setter stores the
 * real value and, when this node cascades, fetches the parent's displayed value and calls the
 * matching update method. That method computes the displayed value and pushes it on to the
 * children that carry colour, which do the same in turn. The template reads the parent and
 * children members of its base class, so Base must provide both.
 */
#ifndef KITE_BASE_KTRGBAIMPL_H
#define KITE_BASE_KTRGBAIMPL_H

#include <cstdint>

#include "engine/base/KTArray.h"
#include "engine/base/KTTypes.h"

namespace kite {

// Colour and opacity that can cascade to children: a displayed value is the real value times
// the parent's displayed value / 255, truncated.
class KTRGBAProtocol {
public:
    virtual ~KTRGBAProtocol() = default;
    virtual void setColor(const ktColor3B& color) = 0;
    virtual const ktColor3B& getColor() = 0;
    virtual const ktColor3B& getDisplayedColor() = 0;
    virtual uint8_t getDisplayedOpacity() = 0;
    virtual uint8_t getOpacity() = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() = 0;
    virtual bool isCascadeColorEnabled() = 0;
    virtual void setCascadeColorEnabled(bool enabled) = 0;
    virtual void updateDisplayedColor(const ktColor3B& parentColor) = 0;
    virtual bool isCascadeOpacityEnabled() = 0;
    virtual void setCascadeOpacityEnabled(bool enabled) = 0;
    virtual void updateDisplayedOpacity(uint8_t parentOpacity) = 0;
};

// The colour protocol on top of a node class (a plain node, a layer): the one implementation
// every coloured node kind shares.
template <class Base>
class KTRGBAImpl : public Base, public KTRGBAProtocol {
public:
    uint8_t getOpacity() override { return realOpacity; }
    uint8_t getDisplayedOpacity() override { return displayedOpacity; }

    void setOpacity(uint8_t opacity) override
    {
        // Without cascading this is the whole effect: the displayed value equals the real one, and
        // neither parent nor children are consulted.
        displayedOpacity = realOpacity = opacity;
        if (cascadeOpacityEnabled) {
            uint8_t parentOpacity = 255;
            // A missing parent or one without the colour protocol gives null here, and the 255
            // above then leaves the real opacity unchanged.
            auto* rgbaParent = dynamic_cast<KTRGBAProtocol*>(this->parent);
            if (rgbaParent && rgbaParent->isCascadeOpacityEnabled()) {
                parentOpacity = rgbaParent->getDisplayedOpacity();
            }
            updateDisplayedOpacity(parentOpacity);
        }
    }

    void updateDisplayedOpacity(uint8_t parentOpacity) override
    {
        // Computed from the real value, not the last displayed one, so repeated updates do not
        // darken the node step by step. The node's own cascade flag does not matter here; it only
        // decides whether the children are told.
        displayedOpacity = cascaded(realOpacity, parentOpacity);
        if (cascadeOpacityEnabled) {
            // Passing on the displayed value makes the factors accumulate: below a node displayed
            // at 128, a child with real opacity 128 shows 64, and its own child with 255 shows 64
            // too, if both upper nodes cascade.
            forEachRGBAChild([this](KTRGBAProtocol* child) { child->updateDisplayedOpacity(displayedOpacity); });
        }
    }

    bool isCascadeOpacityEnabled() override { return cascadeOpacityEnabled; }
    // Only stores the flag; displayed values change at the next setter or update call.
    void setCascadeOpacityEnabled(bool enabled) override { cascadeOpacityEnabled = enabled; }

    const ktColor3B& getColor() override { return realColor; }
    const ktColor3B& getDisplayedColor() override { return displayedColor; }

    void setColor(const ktColor3B& color) override
    {
        displayedColor = realColor = color;
        if (cascadeColorEnabled) {
            ktColor3B parentColor = ktWHITE;
            auto* rgbaParent = dynamic_cast<KTRGBAProtocol*>(this->parent);
            if (rgbaParent && rgbaParent->isCascadeColorEnabled()) {
                parentColor = rgbaParent->getDisplayedColor();
            }
            updateDisplayedColor(parentColor);
        }
    }

    void updateDisplayedColor(const ktColor3B& parentColor) override
    {
        displayedColor.r = cascaded(realColor.r, parentColor.r);
        displayedColor.g = cascaded(realColor.g, parentColor.g);
        displayedColor.b = cascaded(realColor.b, parentColor.b);
        if (cascadeColorEnabled) {
            forEachRGBAChild([this](KTRGBAProtocol* child) { child->updateDisplayedColor(displayedColor); });
        }
    }

    bool isCascadeColorEnabled() override { return cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { cascadeColorEnabled = enabled; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    // Both opacities 255, both colours white, no cascading.
    void resetColors()
    {
        displayedOpacity = realOpacity = 255;
        displayedColor = realColor = ktWHITE;
    }

    uint8_t displayedOpacity = 255;
    uint8_t realOpacity = 255;
    ktColor3B displayedColor = ktWHITE;
    ktColor3B realColor = ktWHITE;
    bool cascadeColorEnabled = false;
    bool cascadeOpacityEnabled = false;

private:
    // The product is formed as int, so two bytes cannot overflow it. A real value of 200 under a
    // parent at 128 gives 25600 / 255 = 100.39, stored as 100.
    static uint8_t cascaded(uint8_t real, uint8_t parent) { return static_cast<uint8_t>(real * parent / 255.0); }

    // Calls fn on every child that carries colour, in drawing-array order.
    template <typename Fn>
    void forEachRGBAChild(Fn fn)
    {
        KTArray* children = this->children;
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            KTObject* child = children->objectAtIndex(i);
            if (!child) {
                break;
            }
            // A child without the protocol is skipped together with everything below it, since
            // only coloured nodes pass values on.
            if (auto* rgba = dynamic_cast<KTRGBAProtocol*>(child)) {
                fn(rgba);
            }
        }
    }
};

} // namespace kite

#endif
