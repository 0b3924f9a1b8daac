#ifndef ASHVALE_UI_NUMBERLABEL_H
#define ASHVALE_UI_NUMBERLABEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/KTNodeRGBA.h"

namespace kite {
class KTLabelAtlas;
class KTLayerColor;
} // namespace kite

namespace ashvale {

// An integer drawn with the digit cells of a character-map image, in groups of three digits with
// the language's thousands separator between them, after an optional prefix shown for values of 1
// and more. Users animate counting by setting new values.
class NumberLabel : public kite::KTNodeRGBA
{
public:
    NumberLabel();
    ~NumberLabel() override;

    static NumberLabel* create(const std::string& file, const std::string& prefix);
    virtual bool init(const std::string& file, const std::string& prefix);
    virtual void updateLabel();

    // Switches to another character map and prefix, keeping the value.
    void reinit(const std::string& file, const std::string& prefix);

    void setValue(int value);
    // True when the value changed.
    bool updateValue(int value);
    bool updateValue(float value);
    int getValue() const { return value; }

    uint8_t getOpacity() override;
    void setOpacity(uint8_t opacity) override;
    const kite::ktColor3B& getColor() override;
    void setColor(const kite::ktColor3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // The thousands separator of the current language: its text for "T_GAME_NRSEPERATOR", ","
    // when the language has none.
    static std::string getSeparatorText();
    // The value as text in groups of three digits with that separator, for plain text labels:
    // every number a player reads is written this way.
    static std::string groupedText(int64_t value);
    // The same grouping in the cells of one of the number character maps, for its plain atlas
    // labels: a period or comma separator as the map's cell, any other as a blank cell. Negative
    // values, which these labels never show, count as 0.
    static std::string atlasText(int64_t value, const std::string& atlasFile);

    kite::KTNode* getContainer() const { return container; }
    const std::vector<kite::KTLabelAtlas*>& getGroupLabels() const { return groupLabels; }
    kite::KTLabelAtlas* getPrefixLabel() const { return prefixLabel; }
    kite::KTLayerColor* getMinusSign() const { return minusSign; }

private:
    using kite::KTNodeRGBA::init;

    // The digits of the magnitude in groups of three, the most significant (possibly shorter) first.
    static std::vector<std::string> digitGroups(uint64_t magnitude);

    // Glyph size and separator cells of the file, when the file is one of the known maps.
    void takeGlyphSize(const std::string& file);
    kite::KTLabelAtlas* createAtlasLabel(const std::string& text, int factor);
    void makePrefixLabel(const std::string& prefix, int factor);
    // The list entry at `index` showing `text`, reused or created.
    kite::KTLabelAtlas* entry(size_t index, const std::string& text, int factor);

    int value = 0;
    std::string file;
    int glyphWidth = 0;
    int glyphHeight = 0;
    char periodGlyph = '.';
    char commaGlyph = ',';
    kite::KTNode* container = nullptr;
    std::vector<kite::KTLabelAtlas*> groupLabels;
    kite::KTLabelAtlas* prefixLabel = nullptr;
    // The minus sign of negative values, a bar of its own: the maps have no cell for it.
    kite::KTLayerColor* minusSign = nullptr;
};

} // namespace ashvale

#endif
