/*
 * Declares a label node that holds its text settings together with up to two sprites rendered from
 * them. The labelWithString templates construct, initialise and autorelease a label in one step,
 * while code that constructs one itself must call initWithString before the label has anything to
 * show. Later changes of text go through setString, which replaces both sprites, so the settings
 * fields have to stay valid for the label's whole life.
 */
#ifndef QVUTIL_KTOUTLINELABELTTF_H
#define QVUTIL_KTOUTLINELABELTTF_H

#include "engine/base/KTNode.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/text/KTLabelProtocol.h"
#include "engine/render/ktFontDefinition.h"

#include <string>

namespace kite {
class KTSprite;
}

namespace qvutil {

// System-font text drawn over a stroked copy of itself: the outline sprite first, then the plain
// text shifted by the outline width so that it sits inside the outline.
class KTOutlineLabelTTF : public kite::KTNode, public kite::KTLabelProtocol, public kite::KTRGBAProtocol
{
public:
    KTOutlineLabelTTF();
    ~KTOutlineLabelTTF() override;

    // The template parameter lets a subclass be created through the same factory; it needs a
    // default constructor and this initWithString signature. The result is autoreleased, so a
    // caller that keeps it must retain it.
    template <class Label = KTOutlineLabelTTF>
    static Label* labelWithString(const char* text, const char* fontName, float fontSize, int outlineWidth)
    {
        Label* label = new Label();
        label->initWithString(text, fontName, fontSize, outlineWidth);
        label->autorelease();
        return label;
    }

    template <class Label = KTOutlineLabelTTF>
    static Label* labelWithString(const char* text, const kite::KTSize& dimensions, kite::KTTextAlignment alignment,
                                  const char* fontName, float fontSize, int outlineWidth)
    {
        Label* label = new Label();
        label->initWithString(text, dimensions, alignment, fontName, fontSize, outlineWidth);
        label->autorelease();
        return label;
    }

    bool initWithString(const char* text, const char* fontName, float fontSize, int outlineWidth);
    bool initWithString(const char* text, const kite::KTSize& dimensions, kite::KTTextAlignment alignment,
                        const char* fontName, float fontSize, int outlineWidth);

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override;
    virtual void setOutlineColor(const kite::ktColor3B& color);
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;
    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getDisplayedOpacity() override;
    bool isCascadeColorEnabled() override;
    void setCascadeColorEnabled(bool enabled) override;
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    bool isCascadeOpacityEnabled() override;
    void setCascadeOpacityEnabled(bool enabled) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setString(const char* text) override;
    const char* getString() override;
    void draw() override;

    const kite::ktColor3B& getOutlineColor();
    void setDisplayedColor(const kite::ktColor3B& color);
    // Borrowed pointers: the next setString releases these sprites and makes new ones, so fetch
    // them again after a text change. The outline is null when the width is below 1.
    kite::KTSprite* getLabelSprite() const { return labelSprite; }
    kite::KTSprite* getOutlineSprite() const { return outlineSprite; }

private:
    // A retained sprite showing the text rendered with the given stroke in pixels.
    kite::KTSprite* renderText(int strokeWidth);

    // In pixels, already multiplied by the content scale factor.
    float fontSize;
    // As passed in, before scaling; below 1 means no outline.
    int outlineWidth;
    std::string text;
    std::string fontName;
    // In pixels like the font size; zero from the init that takes no dimensions.
    kite::KTSize dimensions;
    kite::KTTextAlignment alignment;
    // Kept apart from the sprite so that a rebuilt outline gets the same colour.
    kite::ktColor3B outlineColor;
    // Both sprites hold a reference owned by the label, released on replacement and in the
    // destructor.
    kite::KTSprite* labelSprite;
    kite::KTSprite* outlineSprite;
};

} // namespace qvutil

#endif
