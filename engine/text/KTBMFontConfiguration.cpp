/*
 * Reads the text form of a bitmap-font description into a glyph table, a kerning table, a few
 * metrics and the path of the font image. Loading goes through a cache keyed by file name; on a
 * miss the file is split into lines, and each line is sent by its prefix to a parser that pulls
 * out `key=value` fields. A malformed line is logged and skipped, while an unreadable file,
 * another form or a font of several pages fails the whole load. The tables are uthash lists of
 * heap elements owned by the configuration, and a null head pointer stands for an empty table.
 */
#include "engine/text/KTBMFontConfiguration.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"

#include <cstdio>
#include <vector>

namespace kite {

namespace {

// Created by the first load and set back to null when the cache is removed, so a later load starts
// a new one.
KTDictionary* configurations = nullptr;

// The text of `key`'s value in `line`: from the key up to the next blank or the line's end.
bool fieldOf(const std::string& line, const char* key, std::string& field)
{
    // Takes the first match anywhere in the line, even inside a longer word, so a key must not
    // turn up earlier in the line as the tail of another one.
    size_t start = line.find(key);
    if (start == std::string::npos) {
        return false;
    }
    size_t end = line.find(' ', start);
    field = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

// True only when every value was converted. A field that breaks off early may already have written
// its first values, so callers with several values read into locals.
template <class... Values>
bool scanField(const std::string& line, const char* key, const char* format, Values*... values)
{
    std::string field;
    return fieldOf(line, key, field) && std::sscanf(field.c_str(), format, values...) == sizeof...(Values);
}

void warnMalformed(const std::string& line)
{
    // The line is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    KTLog("Warning: %s", ("kite: KTBMFontConfiguration: skipping malformed line: " + line).c_str());
}

// The other forms the font tools write, which this reader does not read; null for the text form.
const char* unsupportedForm(const std::string& text)
{
    // The binary mark must be the very first bytes, whereas the two checks below skip leading
    // blanks and line breaks.
    if (text.compare(0, 3, "BMF") == 0) {
        return "the binary form";
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '<') {
        return "the XML form";
    }
    if (first != std::string::npos && text[first] == '{') {
        return "the JSON form";
    }
    return nullptr;
}

// Whether a "common" line declares more than one page, or a "page" line names another than 0.
bool usesSeveralPages(const std::string& line)
{
    // A line without a readable count or id is not taken for a font of several pages. "pages=2" or
    // "page id=1" is enough to refuse the font.
    int count = 1;
    if (line.compare(0, 17, "common lineHeight") == 0) {
        return scanField(line, "pages=", "pages=%d", &count) && count > 1;
    }
    return line.compare(0, 7, "page id") == 0 && scanField(line, "id=", "id=%d", &count) && count != 0;
}

} // namespace

KTBMFontConfiguration::KTBMFontConfiguration()
    : fontDefDictionary(nullptr), commonHeight(0), padding{0, 0, 0, 0}, kerningDictionary(nullptr),
      characterSet(nullptr)
{
}

// The tables hold plain heap elements that uthash does not free, so they are emptied one by one.
KTBMFontConfiguration::~KTBMFontConfiguration()
{
    purgeFontDefDictionary();
    purgeKerningDictionary();
    atlasName.clear();
    delete characterSet;
}

KTBMFontConfiguration* KTBMFontConfiguration::create(const char* fntFile)
{
    KTBMFontConfiguration* configuration = new KTBMFontConfiguration();
    if (configuration->initWithFNTfile(fntFile)) {
        configuration->autorelease();
        return configuration;
    }
    configuration->release();
    return nullptr;
}

// Both tables are emptied before the file is read, so a failed call does not bring their old
// contents back. The character set is replaced only on success.
bool KTBMFontConfiguration::initWithFNTfile(const char* fntFile)
{
    purgeKerningDictionary();
    purgeFontDefDictionary();
    std::set<unsigned int>* characters = parseConfigFile(fntFile);
    if (!characters) {
        return false;
    }
    delete characterSet;
    characterSet = characters;
    return true;
}

std::string KTBMFontConfiguration::description() const
{
    char text[1024];
    // Text beyond 1023 characters is cut, which a long image path can cause.
    std::snprintf(text, sizeof text, "<KTBMFontConfiguration = %08zX | Glphys:%d Kernings:%d | Image = %s>",
                  reinterpret_cast<size_t>(this), static_cast<int>(HASH_COUNT(fontDefDictionary)),
                  static_cast<int>(HASH_COUNT(kerningDictionary)), atlasName.c_str());
    return text;
}

const _BMFontDef* KTBMFontConfiguration::fontDefinition(unsigned int charID) const
{
    tFontDefHashElement* element = nullptr;
    HASH_FIND_INT(fontDefDictionary, &charID, element);
    return element ? &element->fontDef : nullptr;
}

int KTBMFontConfiguration::kerningAmount(unsigned int first, unsigned int second) const
{
    // Packs the pair into one int, the first character in the high half: (65, 86) gives 65 * 65536
    // + 86 = 4259926. Only the low 16 bits of each id count, and parseKerningEntry must build its
    // key in the same way.
    int key = static_cast<int>(((first & 0xFFFF) << 16) | (second & 0xFFFF));
    tKerningHashElement* element = nullptr;
    HASH_FIND_INT(kerningDictionary, &key, element);
    return element ? element->amount : 0;
}

// Fills the member tables as it goes but collects the character ids in a new set, which passes to
// the caller on success and is deleted here when a page check fails.
std::set<unsigned int>* KTBMFontConfiguration::parseConfigFile(const char* fntFile)
{
    std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    KTString* contents = KTString::createWithContentsOfFile(fullPath.c_str());
    if (!contents) {
        KTLog("Error: %s", (std::string("kite: Error parsing FNTfile ") + (fntFile ? fntFile : "")).c_str());
        return nullptr;
    }
    const std::string text = contents->getCString();
    if (const char* form = unsupportedForm(text)) {
        KTLog("Error: %s", ("kite: KTBMFontConfiguration: " + fullPath + ": " + form + " is not supported").c_str());
        return nullptr;
    }
    std::set<unsigned int>* characters = new std::set<unsigned int>();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a line break moves `start` to the end of the text, which ends the
        // loop.
        start = end == std::string::npos ? text.size() : end + 1;
        // Checked before the line is parsed, so that a second page's image never replaces
        // atlasName.
        if (usesSeveralPages(line)) {
            KTLog("Error: %s",
                  ("kite: KTBMFontConfiguration: " + fullPath + ": fonts with several pages are not supported").c_str());
            delete characters;
            return nullptr;
        }
        if (line.compare(0, 9, "info face") == 0) {
            parseInfoArguments(line);
        } else if (line.compare(0, 17, "common lineHeight") == 0) {
            parseCommonArguments(line);
        } else if (line.compare(0, 7, "page id") == 0) {
            // The full path is passed on because the image name is resolved relative to the
            // description file.
            parseImageFileName(line, fullPath.c_str());
        } else if (line.compare(0, 7, "chars c") == 0) {
            // The "chars count" line also begins with "char"; without this earlier branch it would
            // be reported as a malformed glyph.
            continue;
        } else if (line.compare(0, 4, "char") == 0) {
            parseCharacterDefinition(line, characters);
        } else if (line.compare(0, 13, "kerning first") == 0) {
            parseKerningEntry(line);
        }
    }
    return characters;
}

void KTBMFontConfiguration::parseInfoArguments(const std::string& line)
{
    // Reads into a local so that a line with fewer than four numbers leaves the old padding whole.
    // The file's order is top, right, bottom, left, unlike the order of the struct's fields.
    _BMFontPadding read;
    if (!scanField(line, "padding=", "padding=%d,%d,%d,%d", &read.top, &read.right, &read.bottom, &read.left)) {
        warnMalformed(line);
        return;
    }
    padding = read;
}

void KTBMFontConfiguration::parseCommonArguments(const std::string& line)
{
    if (!scanField(line, "lineHeight=", "lineHeight=%d", &commonHeight)) {
        warnMalformed(line);
    }
}

void KTBMFontConfiguration::parseImageFileName(const std::string& line, const char* fntFile)
{
    // Takes the first quoted text of the line: file="digits.png" yields digits.png. Without an
    // opening quote `close` is also npos, so one test covers both missing quotes.
    size_t open = line.find('"');
    size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) {
        warnMalformed(line);
        return;
    }
    std::string image = line.substr(open + 1, close - open - 1);
    atlasName = KTFileUtils::sharedFileUtils()->fullPathFromRelativeFile(image.c_str(), fntFile);
}

void KTBMFontConfiguration::parseCharacterDefinition(const std::string& line, std::set<unsigned int>* characters)
{
    _BMFontDef definition;
    float x, y, width, height;
    // All eight fields must be read before anything is stored, so a broken line adds neither a
    // glyph nor a character id.
    if (!scanField(line, "id=", "id=%u", &definition.charID) || !scanField(line, "x=", "x=%f", &x) ||
        !scanField(line, "y=", "y=%f", &y) || !scanField(line, "width=", "width=%f", &width) ||
        !scanField(line, "height=", "height=%f", &height) ||
        !scanField(line, "xoffset=", "xoffset=%hd", &definition.xOffset) ||
        !scanField(line, "yoffset=", "yoffset=%hd", &definition.yOffset) ||
        !scanField(line, "xadvance=", "xadvance=%hd", &definition.xAdvance)) {
        warnMalformed(line);
        return;
    }
    definition.rect = KTRect(x, y, width, height);
    tFontDefHashElement* element = new tFontDefHashElement();
    element->key = definition.charID;
    element->fontDef = definition;
    // uthash links the element itself and does not copy it, so it must stay allocated until the
    // purge.
    HASH_ADD_INT(fontDefDictionary, key, element);
    characters->insert(definition.charID);
}

void KTBMFontConfiguration::parseKerningEntry(const std::string& line)
{
    int first, second, amount;
    if (!scanField(line, "first=", "first=%d", &first) || !scanField(line, "second=", "second=%d", &second) ||
        !scanField(line, "amount=", "amount=%d", &amount)) {
        warnMalformed(line);
        return;
    }
    tKerningHashElement* element = new tKerningHashElement();
    // The casts to unsigned keep the shift defined when the first id has its upper bit set.
    element->key = static_cast<int>(((static_cast<unsigned int>(first) & 0xFFFF) << 16) |
                                    (static_cast<unsigned int>(second) & 0xFFFF));
    element->amount = amount;
    HASH_ADD_INT(kerningDictionary, key, element);
}

void KTBMFontConfiguration::purgeFontDefDictionary()
{
    tFontDefHashElement* element;
    tFontDefHashElement* next;
    // HASH_ITER fetches the next element before the body runs, which allows deleting the current
    // one. Removing the last one sets the head to null, so the table can be filled again.
    HASH_ITER(hh, fontDefDictionary, element, next) {
        HASH_DEL(fontDefDictionary, element);
        delete element;
    }
}

void KTBMFontConfiguration::purgeKerningDictionary()
{
    tKerningHashElement* element;
    tKerningHashElement* next;
    HASH_ITER(hh, kerningDictionary, element, next) {
        HASH_DEL(kerningDictionary, element);
        delete element;
    }
}

KTBMFontConfiguration* FNTConfigLoadFile(const char* fntFile)
{
    if (!configurations) {
        configurations = new KTDictionary();
    }
    // The name is not resolved first, so two spellings of one path are parsed and cached
    // separately.
    std::string name = fntFile ? fntFile : "";
    KTBMFontConfiguration* configuration = static_cast<KTBMFontConfiguration*>(configurations->objectForKey(name));
    if (!configuration) {
        configuration = KTBMFontConfiguration::create(fntFile);
        // A failed load is not cached, so the next request for that name tries the file again.
        if (configuration) {
            configurations->setObject(configuration, name);
        }
    }
    return configuration;
}

void FNTConfigRemoveCache()
{
    if (configurations) {
        configurations->removeAllObjects();
        configurations->release();
        configurations = nullptr;
    }
}

} // namespace kite
