#ifndef KITE_MENUS_KTMENUITEMFONT_H
#define KITE_MENUS_KTMENUITEMFONT_H

#include <string>

#include "engine/menus/KTMenuItemLabel.h"

namespace kite {

// A label item with a system-font label; new items take the process-wide default font.
class KTMenuItemFont : public KTMenuItemLabel {
public:
    KTMenuItemFont();

    static void setFontSize(unsigned int size);
    static unsigned int fontSize();
    static void setFontName(const char* name);
    static const char* fontName();

    static KTMenuItemFont* create(const char* value);
    static KTMenuItemFont* create(const char* value, KTObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* value, KTObject* target, SEL_MenuHandler selector);

    // Change this item's font and remake its label.
    void setFontSizeObj(unsigned int size);
    unsigned int fontSizeObj();
    void setFontNameObj(const char* name);
    const char* fontNameObj();

private:
    void recreateLabel();

    unsigned int itemFontSize;
    std::string itemFontName;
};

} // namespace kite

#endif
