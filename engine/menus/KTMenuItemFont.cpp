/*
 * Makes label items from a system font. A default font name and size are shared by the whole
 * process, and each item copies them when it is initialised. Changing an item's own font builds a
 * new label with the old text and swaps it in.
 */
#include "engine/menus/KTMenuItemFont.h"

#include "engine/text/KTLabelTTF.h"

namespace kite {

namespace {

// A static inside a function is created on first use, so the default is ready even for calls made
// during static initialisation.
unsigned int& defaultFontSize()
{
    static unsigned int size = 32;
    return size;
}

std::string& defaultFontName()
{
    static std::string name = "Marker Felt";
    return name;
}

} // namespace

KTMenuItemFont::KTMenuItemFont() : itemFontSize(0) {}

void KTMenuItemFont::setFontSize(unsigned int size)
{
    defaultFontSize() = size;
}

unsigned int KTMenuItemFont::fontSize()
{
    return defaultFontSize();
}

void KTMenuItemFont::setFontName(const char* name)
{
    // The name is copied into a std::string, so it must not be null.
    defaultFontName() = name;
}

const char* KTMenuItemFont::fontName()
{
    // The pointer refers to the shared string and may become invalid at the next setFontName.
    return defaultFontName().c_str();
}

KTMenuItemFont* KTMenuItemFont::create(const char* value)
{
    return create(value, nullptr, nullptr);
}

KTMenuItemFont* KTMenuItemFont::create(const char* value, KTObject* target, SEL_MenuHandler selector)
{
    auto* item = new KTMenuItemFont();
    item->initWithString(value, target, selector);
    item->autorelease();
    return item;
}

bool KTMenuItemFont::initWithString(const char* value, KTObject* target, SEL_MenuHandler selector)
{
    // The item keeps its own copy of the defaults, so a later setFontName or setFontSize affects
    // new items only.
    itemFontName = defaultFontName();
    itemFontSize = defaultFontSize();
    KTLabelTTF* label = KTLabelTTF::create(value, itemFontName.c_str(), static_cast<float>(itemFontSize));
    return initWithLabel(label, target, selector);
}

void KTMenuItemFont::recreateLabel()
{
    // The old text has to be read before setLabel, which removes the old label from the item.
    auto* current = dynamic_cast<KTLabelTTF*>(getLabel());
    KTLabelTTF* label = KTLabelTTF::create(current ? current->getString() : "", itemFontName.c_str(),
                                           static_cast<float>(itemFontSize));
    setLabel(label);
}

void KTMenuItemFont::setFontSizeObj(unsigned int size)
{
    itemFontSize = size;
    recreateLabel();
}

unsigned int KTMenuItemFont::fontSizeObj()
{
    return itemFontSize;
}

void KTMenuItemFont::setFontNameObj(const char* name)
{
    itemFontName = name;
    recreateLabel();
}

const char* KTMenuItemFont::fontNameObj()
{
    return itemFontName.c_str();
}

} // namespace kite
