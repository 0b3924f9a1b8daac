#ifndef KITE_TEXT_KTBMFONTCONFIGURATION_H
#define KITE_TEXT_KTBMFONTCONFIGURATION_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

#include <uthash.h>

#include <cstdint>
#include <set>
#include <string>

namespace kite {

// One glyph of a bitmap font, in pixels of the font image.
struct _BMFontDef {
    unsigned int charID;
    KTRect rect;
    int16_t xOffset;
    int16_t yOffset;
    int16_t xAdvance;
};

struct _BMFontPadding {
    int left;
    int top;
    int right;
    int bottom;
};

struct tFontDefHashElement {
    unsigned int key;
    _BMFontDef fontDef;
    UT_hash_handle hh;
};

struct tKerningHashElement {
    int key;
    int amount;
    UT_hash_handle hh;
};

// What a bitmap-font description (the text form) says about one font. Immutable once parsed;
// shared through the process-wide cache of FNTConfigLoadFile.
class KTBMFontConfiguration : public KTObject {
public:
    KTBMFontConfiguration();
    ~KTBMFontConfiguration() override;

    static KTBMFontConfiguration* create(const char* fntFile);
    bool initWithFNTfile(const char* fntFile);

    std::string description() const;
    std::set<unsigned int>* getCharacterSet() const { return characterSet; }

    // The glyph of `charID`, null when the font has none (the later of two lines with one id).
    const _BMFontDef* fontDefinition(unsigned int charID) const;
    // Kerning of the pair (first, second), 0 when the font lists none.
    int kerningAmount(unsigned int first, unsigned int second) const;

    tFontDefHashElement* fontDefDictionary;
    int commonHeight;
    _BMFontPadding padding;
    std::string atlasName;
    tKerningHashElement* kerningDictionary;

private:
    // The new character set, or null (logged) when the file cannot be read.
    std::set<unsigned int>* parseConfigFile(const char* fntFile);
    void parseInfoArguments(const std::string& line);
    void parseCommonArguments(const std::string& line);
    void parseImageFileName(const std::string& line, const char* fntFile);
    void parseCharacterDefinition(const std::string& line, std::set<unsigned int>* characters);
    void parseKerningEntry(const std::string& line);
    void purgeFontDefDictionary();
    void purgeKerningDictionary();

    std::set<unsigned int>* characterSet;
};

// The cached configuration of `fntFile` (keyed by the name as given), read on first use; null
// when the file cannot be read.
KTBMFontConfiguration* FNTConfigLoadFile(const char* fntFile);
// Forgets every cached configuration; labels keep the ones they retain.
void FNTConfigRemoveCache();

} // namespace kite

#endif
