/*
 * Declares a label item that is made from text and a character-map image, and that inherits its
 * zooming, greying and activation from the label item.
 */
#ifndef KITE_MENUS_KTMENUITEMATLASFONT_H
#define KITE_MENUS_KTMENUITEMATLASFONT_H

#include "engine/menus/KTMenuItemLabel.h"

namespace kite {

// A label item whose label draws from a character-map image.
class KTMenuItemAtlasFont : public KTMenuItemLabel {
public:
    static KTMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap);
    static KTMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap, KTObject* target, SEL_MenuHandler selector);
    // The item width and height are converted to unsigned for the label, so they must not be
    // negative.
    bool initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight, char startCharMap,
                        KTObject* target, SEL_MenuHandler selector);
};

} // namespace kite

#endif
