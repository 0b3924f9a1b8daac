/*
 * Shows an integer with glyphs from a digit map, its thousands split by the language's separator,
 * with an optional prefix and a minus bar. setValue() runs updateLabel(), which gets the groups
 * from digitGroups() and a label for each group or separator from entry(). groupLabels holds these
 * from the least significant on, groups at even places and separators at odd ones, and reuses them
 * between values. groupedText() and atlasText() offer the same grouping as plain text.
 */
#include "game/ui/NumberLabel.h"

#include <algorithm>
#include <cstdlib>

#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelAtlas.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "game/map/HexMap.h"

namespace ashvale {

namespace {

// Cell sizes at factor 1 and the characters that pick the separator cells. The maps start at '0',
// so ':' is cell 10 and '<' is cell 12.
struct CharacterMap {
    const char* file;
    int glyphWidth;
    int glyphHeight;
    char period;
    char comma;
};

// The larger map keeps its separators right after the digits; the others two cells later.
const CharacterMap kCharacterMaps[] = {
    {"gfx/numbers.PNG", 6, 9, '<', '='},
    {"gfx/numbers4.PNG", 15, 23, ':', ';'},
    {"gfx/numbersOutlined.PNG", 7, 10, '<', '='},
    {"gfx/numbersOutlinedBig.PNG", 14, 20, '<', '='},
};

const std::string kSeparatorKey = "T_GAME_NRSEPERATOR";

int sizeFactor()
{
    return std::max(1, static_cast<int>(FONT_SIZE_FACTOR_NUMBER));
}

} // namespace

NumberLabel::NumberLabel() = default;

// Releases the references taken with retain(); the container has none of its own and goes with the
// child list.
NumberLabel::~NumberLabel()
{
    for (kite::KTLabelAtlas* label : groupLabels) {
        label->release();
    }
    if (prefixLabel != nullptr) {
        prefixLabel->release();
    }
    if (minusSign != nullptr) {
        minusSign->release();
    }
}

std::string NumberLabel::getSeparatorText()
{
    // A key without an entry comes back as the key itself, which no digit map can draw.
    const std::string& text = qvutil::Language::getString(kSeparatorKey);
    return text == kSeparatorKey ? std::string(",") : text;
}

// Answers at least one group, as zero gives "0"; updateLabel() relies on that when it reads the
// first label.
std::vector<std::string> NumberLabel::digitGroups(uint64_t magnitude)
{
    const std::string digits = std::to_string(magnitude);
    std::vector<std::string> groups;
    // The leading group takes the odd digits: 1234567 has 7 % 3 = 1, so "1", "234", "567". An even
    // split takes 3, which avoids an empty first group.
    const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    groups.push_back(digits.substr(0, first));
    for (size_t at = first; at < digits.size(); at += 3) {
        groups.push_back(digits.substr(at, 3));
    }
    return groups;
}

std::string NumberLabel::groupedText(int64_t value)
{
    const std::string separator = getSeparatorText();
    std::string text = value < 0 ? "-" : "";
    bool first = true;
    // Negated after the conversion to unsigned, so even the lowest int64_t has a valid magnitude.
    for (const std::string& group :
         digitGroups(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value))) {
        text += (first ? "" : separator) + group;
        first = false;
    }
    return text;
}

std::string NumberLabel::atlasText(int64_t value, const std::string& atlasFile)
{
    // These stay in use for a map that isn't in the table.
    char period = '.';
    char comma = ',';
    for (const CharacterMap& map : kCharacterMaps) {
        if (atlasFile == map.file) {
            period = map.period;
            comma = map.comma;
        }
    }
    const std::string separator = getSeparatorText();
    // With gfx/numbers.PNG and a comma as separator, 12345 becomes "12=345", since '=' picks the
    // comma's cell.
    const std::string cell(1, separator == "." ? period : separator == "," ? comma : ' ');
    std::string text;
    bool first = true;
    for (const std::string& group : digitGroups(static_cast<uint64_t>(value < 0 ? 0 : value))) {
        text += (first ? "" : cell) + group;
        first = false;
    }
    return text;
}

NumberLabel* NumberLabel::create(const std::string& file, const std::string& prefix)
{
    auto* label = new NumberLabel();
    if (!label->init(file, prefix)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool NumberLabel::init(const std::string& atlasFile, const std::string& prefix)
{
    if (!kite::KTNodeRGBA::init()) {
        return false;
    }
    file = atlasFile;
    container = kite::KTNode::create();
    addChild(container, 1);
    // The labels are cut by this cell size, so it comes before the prefix and the digits; the
    // container must exist before updateLabel() adds to it.
    takeGlyphSize(file);
    makePrefixLabel(prefix, sizeFactor());
    value = 0;
    updateLabel();
    return true;
}

// A file that isn't in the table leaves the previous sizes and separator characters in place.
void NumberLabel::takeGlyphSize(const std::string& atlasFile)
{
    for (const CharacterMap& map : kCharacterMaps) {
        if (atlasFile == map.file) {
            glyphWidth = map.glyphWidth;
            glyphHeight = map.glyphHeight;
            periodGlyph = map.period;
            commaGlyph = map.comma;
            return;
        }
    }
}

kite::KTLabelAtlas* NumberLabel::createAtlasLabel(const std::string& text, int factor)
{
    kite::KTLabelAtlas* label = kite::KTLabelAtlas::create(text.c_str(), file.c_str(), unsigned(glyphWidth * factor),
                                                           unsigned(glyphHeight * factor), '0');
    if (label == nullptr) {
        qvutil::logError("NumberLabel: cannot read the character map " + file);
        return nullptr;
    }
    // At factor 2 the cells are twice as large and the label is drawn at half scale. The content
    // size is halved too, so layout code can add up drawn widths without knowing the factor.
    label->setScale(1.0f / float(factor));
    const kite::KTSize own = label->getContentSize();
    label->setContentSize(kite::KTSize(own.width / float(factor), own.height / float(factor)));
    return label;
}

void NumberLabel::makePrefixLabel(const std::string& prefix, int factor)
{
    if (prefix.empty()) {
        return;
    }
    prefixLabel = createAtlasLabel(prefix, factor);
    if (prefixLabel != nullptr) {
        prefixLabel->retain();
        prefixLabel->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        addChild(prefixLabel);
    }
}

// Switches the map but keeps the value, the container and the minus bar. The old labels belong to
// the old map, so they are removed and updateLabel() makes new ones.
void NumberLabel::reinit(const std::string& atlasFile, const std::string& prefix)
{
    file = atlasFile;
    takeGlyphSize(file);
    for (kite::KTLabelAtlas* label : groupLabels) {
        label->removeFromParentAndCleanup(true);
        label->release();
    }
    groupLabels.clear();
    if (prefixLabel != nullptr) {
        prefixLabel->removeFromParentAndCleanup(true);
        prefixLabel->release();
        prefixLabel = nullptr;
    }
    // A switched map shows its prefix at the plain glyph size.
    makePrefixLabel(prefix, 1);
    updateLabel();
}

// Reuses the label at `index` or appends one. The index may be at most the current count, which
// updateLabel() ensures by counting up from 0; null means the map couldn't be read.
kite::KTLabelAtlas* NumberLabel::entry(size_t index, const std::string& text, int factor)
{
    kite::KTLabelAtlas* label = nullptr;
    if (index < groupLabels.size()) {
        label = groupLabels[index];
        label->setString(text.c_str());
        const kite::KTSize own = label->getContentSize();
        // The new text needs its size divided by the factor again, as in createAtlasLabel().
        label->setContentSize(kite::KTSize(own.width / float(factor), own.height / float(factor)));
    } else {
        label = createAtlasLabel(text, factor);
        if (label == nullptr) {
            return nullptr;
        }
        // A group added for a larger value looks as the ones before it.
        if (!groupLabels.empty()) {
            label->setColor(groupLabels.front()->getColor());
            label->setOpacity(groupLabels.front()->getOpacity());
        }
        // This reference is for groupLabels, apart from the one the container holds.
        label->retain();
        container->addChild(label);
        groupLabels.push_back(label);
    }
    return label;
}

void NumberLabel::updateLabel()
{
    const int factor = sizeFactor();
    // The maps hold a period and a comma; any other separator (the space Russian groups digits
    // with) is a blank cell, which the map leaves empty.
    const std::string text = getSeparatorText();
    const std::string separator(1, text == "." ? periodGlyph : text == "," ? commaGlyph : ' ');
    // All groups of a negative value stand after the sign; the magnitude may exceed int. The
    // groups are laid out from the right, the least significant first.
    const std::vector<std::string> groups =
        digitGroups(static_cast<uint64_t>(std::llabs(static_cast<long long>(value))));
    float x = 0.0f;
    size_t index = 0;
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        kite::KTLabelAtlas* label = entry(index++, *group, factor);
        if (label == nullptr) {
            return;
        }
        // x is the left end of what is placed so far. With cells of 6, the groups of 1234567 land
        // at -18, -39 and -48.
        x -= label->getContentSize().width;
        label->setPositionX(x);
        // No separator goes before the most significant group.
        if (group + 1 == groups.rend()) {
            break;
        }
        kite::KTLabelAtlas* between = entry(index++, separator, factor);
        if (between == nullptr) {
            return;
        }
        const float width = between->getContentSize().width;
        // A separator takes only half its cell: after "567" x goes from -18 to -21, and the glyph
        // is set at -22.5 to centre it in that gap.
        x -= width * 0.5f;
        between->setPositionX(x - width * 0.25f);
    }
    // Labels left from a longer number are emptied and kept: going from 1,234,567 to 12 blanks
    // four of the five.
    for (size_t i = index; i < groupLabels.size(); ++i) {
        groupLabels[i]->setString("");
    }

    if (value < 0) {
        // Made at the first negative value, with the digits' current colour and opacity, then only
        // shown or hidden.
        if (minusSign == nullptr) {
            minusSign = kite::KTLayerColor::create(kite::ktColor4B{255, 255, 255, 255});
            minusSign->retain();
            minusSign->setColor(getColor());
            minusSign->setOpacity(getOpacity());
            container->addChild(minusSign);
        }
        // Sized from the glyph: a 6 x 9 cell gives a bar 4 wide and 1.125 high with a gap of 1, so
        // -5 is 6 + 1 + 4 = 11 wide.
        const float width = std::max(1.0f, float(glyphWidth) * 2.0f / 3.0f);
        const float height = std::max(1.0f, float(glyphHeight) / 8.0f);
        const float gap = std::max(1.0f, float(glyphWidth) / 6.0f);
        minusSign->setContentSize(kite::KTSize(width, height));
        x -= gap + width;
        minusSign->setPosition(kite::KTPoint(x, (float(glyphHeight) - height) * 0.5f));
        minusSign->setVisible(true);
    } else if (minusSign != nullptr) {
        minusSign->setVisible(false);
    }

    float prefixWidth = 0.0f;
    if (prefixLabel != nullptr) {
        // Zero and negative values hide the prefix and reserve no room for it.
        prefixLabel->setVisible(value >= 1);
        if (value >= 1) {
            prefixWidth = prefixLabel->getContentSize().width;
        }
    }
    // x is negative here, so subtracting it adds the digits' width: a prefix of 6 and x = -48 make
    // 54. Moving the container by 54 puts the digits at 6 to 54, right after the prefix.
    container->setContentSize(kite::KTSize(prefixWidth - x, groupLabels.front()->getContentSize().height));
    container->setPositionX(container->getContentSize().width);
    setContentSize(container->getContentSize());
}

void NumberLabel::setValue(int newValue)
{
    value = newValue;
    updateLabel();
}

// Answers whether the value changed; an equal one skips the layout.
bool NumberLabel::updateValue(int newValue)
{
    if (newValue == value) {
        return false;
    }
    setValue(newValue);
    return true;
}

// The fraction is cut towards zero, so 3.9 counts as 3 and a change within the same whole number
// answers false.
bool NumberLabel::updateValue(float newValue)
{
    return updateValue(static_cast<int>(newValue));
}

// The labels hold the opacity themselves, so it is read back from one of them, or 255 while there
// are none.
uint8_t NumberLabel::getOpacity()
{
    return groupLabels.empty() ? 255 : groupLabels.back()->getOpacity();
}

void NumberLabel::setOpacity(uint8_t opacity)
{
    for (auto it = groupLabels.rbegin(); it != groupLabels.rend(); ++it) {
        (*it)->setOpacity(opacity);
    }
    if (prefixLabel != nullptr) {
        prefixLabel->setOpacity(opacity);
    }
    if (minusSign != nullptr) {
        minusSign->setOpacity(opacity);
    }
}

const kite::ktColor3B& NumberLabel::getColor()
{
    return groupLabels.empty() ? kite::ktWHITE : groupLabels.back()->getColor();
}

// Reaches the emptied labels too, so they show the right colour when a longer value uses them
// again.
void NumberLabel::setColor(const kite::ktColor3B& newColor)
{
    for (auto it = groupLabels.rbegin(); it != groupLabels.rend(); ++it) {
        (*it)->setColor(newColor);
    }
    if (prefixLabel != nullptr) {
        prefixLabel->setColor(newColor);
    }
    if (minusSign != nullptr) {
        minusSign->setColor(newColor);
    }
}

void NumberLabel::setOpacityModifyRGB(bool)
{
}

bool NumberLabel::isOpacityModifyRGB()
{
    return false;
}

} // namespace ashvale
