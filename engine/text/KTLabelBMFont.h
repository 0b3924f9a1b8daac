#ifndef KITE_TEXT_KTLABELBMFONT_H
#define KITE_TEXT_KTLABELBMFONT_H

#include "engine/base/KTNodeRGBA.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/text/KTLabelProtocol.h"
#include "engine/render/ktFontDefinition.h"

#include <string>

namespace kite {

class KTBMFontConfiguration;
class KTSprite;

// Automatic width: no wrapping.
constexpr float kKTLabelAutomaticWidth = -1;

// A text drawn with a bitmap font: one sprite per character, cut from the font image and batched
// under the label. The sprite of the character at index i is the child with tag i; sprites are
// reused across text changes and hidden when the text gets shorter.
class KTLabelBMFont : public KTSpriteBatchNode, public KTLabelProtocol, public KTRGBAProtocol {
public:
    KTLabelBMFont();
    ~KTLabelBMFont() override;

    static KTLabelBMFont* create();
    static KTLabelBMFont* create(const char* text, const char* fntFile);
    static KTLabelBMFont* create(const char* text, const char* fntFile, float width);
    static KTLabelBMFont* create(const char* text, const char* fntFile, float width, KTTextAlignment alignment);
    static KTLabelBMFont* create(const char* text, const char* fntFile, float width, KTTextAlignment alignment,
                                 const KTPoint& imageOffset);
    // Forgets every cached font configuration.
    static void purgeCachedData();

    bool init() override;
    bool initWithString(const char* text, const char* fntFile, float width = kKTLabelAutomaticWidth,
                        KTTextAlignment alignment = kKTTextAlignmentLeft, const KTPoint& imageOffset = KTPointZero);

    using KTSpriteBatchNode::setScale;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setAnchorPoint(const KTPoint& point) override;

    void setString(const char* text) override;
    virtual void setString(const char* text, bool needUpdateLabel);
    const char* getString() override;
    virtual void setCString(const char* text);
    virtual void updateLabel();
    virtual void setAlignment(KTTextAlignment value);
    virtual void setWidth(float value);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    bool isOpacityModifyRGB() override;
    void setOpacityModifyRGB(bool value) override;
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
    virtual void setString(const unsigned short* text, bool needUpdateLabel);

    void setFntFile(const char* fntFile);
    const char* getFntFile() const { return fntFile.c_str(); }
    KTBMFontConfiguration* getConfiguration() const { return configuration; }

protected:
    void createFontChars();
    int kerningAmountForFirst(unsigned short first, unsigned short second);
    // The texture of the font's page image; null (logged, naming `file`) when it cannot be loaded.
    static KTTexture2D* pageTexture(KTBMFontConfiguration* font, const char* file);
    float getLetterPosXLeft(KTSprite* sprite);
    float getLetterPosXRight(KTSprite* sprite);
    void wrapLines();
    void alignLines();

    unsigned short* string;
    std::string fntFile;
    unsigned short* initialString;
    std::string initialStringUTF8;
    KTTextAlignment alignment;
    float width;
    KTBMFontConfiguration* configuration;
    bool lineBreakWithoutSpaces;
    KTPoint imageOffset;
    uint8_t displayedOpacity;
    uint8_t realOpacity;
    ktColor3B displayedColor;
    ktColor3B realColor;
    bool cascadeColorEnabled;
    bool cascadeOpacityEnabled;
    bool opacityModifyRGB;
};

} // namespace kite

#endif
