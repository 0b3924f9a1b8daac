#ifndef OSTREVIA_BITMAPLABEL_H
#define OSTREVIA_BITMAPLABEL_H

#include <string>

#include "engine/base/KTNode.h"
#include "engine/text/KTLabelProtocol.h"
#include "game/ui/DefaultRGBAProtocol.h"

namespace kite {
class KTTextureAtlas;
}

namespace ostrevia {

class BitmapFont;

// One line of text in a bitmap font, drawn from one texture atlas in one draw call. "{name}"
// in the text stands for the font's frame of that exact name, so icons can stand in a line.
// The quads are rebuilt only when the text, prefix, font, colour or opacity change.
class BitmapLabel : public kite::KTNode, public kite::KTLabelProtocol, public DefaultRGBAProtocol
{
public:
    BitmapLabel();
    ~BitmapLabel() override;

    static BitmapLabel* create(const std::string& text, BitmapFont* font, const std::string& prefix);
    static BitmapLabel* create(BitmapFont* font);
    static BitmapLabel* create(BitmapFont* font, const std::string& prefix);

    using kite::KTNode::init;
    // False without a font.
    virtual bool init(BitmapFont* font);
    virtual void setString(const std::string& text);
    void setString(const char* text) override;
    const char* getString() override;
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    virtual void refreshLabelContent();
    void draw() override;

    void setBitmapFont(BitmapFont* font);
    BitmapFont* getBitmapFont() const { return font; }
    void setFontPrefix(const std::string& prefix);
    const std::string& getFontPrefix() const { return fontPrefix; }
    kite::KTTextureAtlas* getTextureAtlas() const { return atlas; }

private:
    void markDirty();

    std::string text;
    std::string fontPrefix;
    BitmapFont* font;
    kite::KTTextureAtlas* atlas;
    bool dirty;
};

} // namespace ostrevia

#endif
