#ifndef KITE_BASE_KTNODERGBA_H
#define KITE_BASE_KTNODERGBA_H

#include <cstdint>

#include "engine/base/KTNode.h"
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

// A node implementing the colour protocol.
class KTNodeRGBA : public KTNode, public KTRGBAProtocol {
public:
    KTNodeRGBA();

    static KTNodeRGBA* create();
    bool init() override;

    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    bool isCascadeOpacityEnabled() override;
    void setCascadeOpacityEnabled(bool enabled) override;
    const ktColor3B& getColor() override;
    const ktColor3B& getDisplayedColor() override;
    void setColor(const ktColor3B& color) override;
    void updateDisplayedColor(const ktColor3B& parentColor) override;
    bool isCascadeColorEnabled() override;
    void setCascadeColorEnabled(bool enabled) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

protected:
    uint8_t displayedOpacity;
    uint8_t realOpacity;
    ktColor3B displayedColor;
    ktColor3B realColor;
    bool cascadeColorEnabled;
    bool cascadeOpacityEnabled;
};

} // namespace kite

#endif
