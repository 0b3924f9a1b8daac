/*
 * Builds a label from a character-map image and hands it to the label item's initWithLabel, which
 * does the rest of the setup. Both factories end in initWithString, and the shorter one passes no
 * target or selector.
 */
#include "engine/menus/KTMenuItemAtlasFont.h"

#include "engine/text/KTLabelAtlas.h"

namespace kite {

KTMenuItemAtlasFont* KTMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap)
{
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

KTMenuItemAtlasFont* KTMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, KTObject* target,
                                                 SEL_MenuHandler selector)
{
    auto* item = new KTMenuItemAtlasFont();
    item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    item->autorelease();
    return item;
}

// The start character goes through unsigned char before it is widened. Where char is signed, a
// code of 200 is stored as -56 and would otherwise become a huge unsigned number instead of 200.
bool KTMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                         char startCharMap, KTObject* target, SEL_MenuHandler selector)
{
    // A character map that cannot be read leaves the item without a label rather than with a
    // half-made one that cannot draw.
    KTLabelAtlas* label = KTLabelAtlas::create(value, charMapFile, static_cast<unsigned>(itemWidth),
                                               static_cast<unsigned>(itemHeight),
                                               static_cast<unsigned>(static_cast<unsigned char>(startCharMap)));
    // A null label is accepted here: setLabel then adds no child and leaves the content size
    // alone.
    return initWithLabel(label, target, selector);
}

} // namespace kite
