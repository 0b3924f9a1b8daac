/*
 * Keeps typed preferences in one lazily loaded, process-wide store and moves values over from an
 * older XML file one key at a time. Getters go through valueForKey, which migrates the key if the
 * old file still holds it, and then convert the stored type to the one asked for. Setters drop the
 * old entry and change memory only; a flush, a migration, a purge or a normal process exit writes
 * the store to disk. The XML path is set in sharedUserDefault, the only way to get an instance, so
 * it is ready before a key is looked up.
 */
#include "engine/platform/KTUserDefault.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTFileUtilsLinux.h"
#include "engine/base/KTLog.h"
#include "engine/platform/KTPropertyList.h"

namespace kite {

namespace {

const char* const kStoreFileName = "UserDefaults.plist";
const char* const kXMLFileName = "UserDefault.xml";

KTUserDefault* s_sharedUserDefault = nullptr;
std::string s_xmlFilePath;
bool s_isFilePathInitialized = false;

// The process-wide typed store behind the user defaults, loaded from the writable folder on
// first use and written out when synchronised (and when the process ends).
class Store {
public:
    // The file name is appended without a separator, so the writable path has to end in one.
    Store() : m_path(KTFileUtils::sharedFileUtils()->getWritablePath() + kStoreFileName), m_dirty(false)
    {
        if (KTFileUtils::sharedFileUtils()->isFileExist(m_path) &&
            (!KTPropertyList::readFromFile(m_path, m_values) ||
             m_values.getType() != KTPropertyList::Type::kDictionary)) {
            KTLog("Warning: %s", ("user defaults in " + m_path + " unreadable, starting empty").c_str());
            // Replaces whatever a failed read left behind. The store is not marked dirty here, so
            // the unreadable file stays on disk until a value is set and written.
            m_values = KTPropertyList(KTPropertyList::Type::kDictionary);
        }
    }

    ~Store() { synchronize(); }

    const KTPropertyList* find(const std::string& key) const { return m_values.objectForKey(key); }

    void set(const std::string& key, const KTPropertyList& value)
    {
        m_values.setObject(key, value);
        m_dirty = true;
    }

    void synchronize()
    {
        // Without changes nothing is written. A failed write leaves the flag set, so the next call
        // tries again.
        if (m_dirty && m_values.writeToFile(m_path)) {
            m_dirty = false;
        }
    }

private:
    std::string m_path;
    KTPropertyList m_values;
    bool m_dirty;
};

std::unique_ptr<Store> s_store;

Store& store()
{
    if (!s_store) {
        s_store.reset(new Store());
    }
    return *s_store;
}

const char* skipSpaces(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

int clampToInt(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Casting a double outside int's range is undefined, so the limits are tested before the cast: 3e9
// gives INT_MAX, NaN gives 0 and -2.7 gives -2.
int clampToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return value >= static_cast<double>(INT_MAX) ? INT_MAX
           : value <= static_cast<double>(INT_MIN) ? INT_MIN
                                                    : static_cast<int>(value);
}

// Parsing stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0.
// Going through long long lets "3000000000" clamp to INT_MAX.
int intFromText(const char* text)
{
    return clampToInt(std::strtoll(text, nullptr, 10));
}

// Conversions of stored values, as the platform's number and string objects answer them.
bool boolOf(const KTPropertyList& value)
{
    switch (value.getType()) {
    case KTPropertyList::Type::kBoolean:
        return value.getBoolean();
    case KTPropertyList::Type::kInteger:
        return value.getInteger() != 0;
    case KTPropertyList::Type::kReal:
        return value.getReal() != 0;
    default: {
        // A text is true when it starts (after spaces, a sign and zeros) with Y, T or a digit 1 to 9.
        const char* text = skipSpaces(value.getText().c_str());
        if (*text == '+' || *text == '-') {
            ++text;
        }
        while (*text == '0') {
            ++text;
        }
        // strchr also finds the terminating zero, so the second test keeps an empty or used-up
        // text false. " -007" reaches '7' and is true; "0.5" stops at '.' and is false.
        return std::strchr("YyTt123456789", *text) != nullptr && *text != '\0';
    }
    }
}

int intOf(const KTPropertyList& value)
{
    switch (value.getType()) {
    case KTPropertyList::Type::kBoolean:
        return value.getBoolean() ? 1 : 0;
    case KTPropertyList::Type::kInteger:
        return clampToInt(value.getInteger());
    case KTPropertyList::Type::kReal:
        return clampToInt(value.getReal());
    default:
        return intFromText(value.getText().c_str());
    }
}

double doubleOf(const KTPropertyList& value)
{
    switch (value.getType()) {
    case KTPropertyList::Type::kBoolean:
        return value.getBoolean() ? 1 : 0;
    case KTPropertyList::Type::kInteger:
        return static_cast<double>(value.getInteger());
    case KTPropertyList::Type::kReal:
        return value.getReal();
    default:
        return std::atof(value.getText().c_str());
    }
}

// Only the exact text "true" counts here, unlike the looser reading in boolOf: "TRUE" and "1" both
// become false.
KTPropertyList boolFromOldText(const char* text)
{
    return KTPropertyList::makeBoolean(std::strcmp(text, "true") == 0);
}

KTPropertyList integerFromOldText(const char* text)
{
    return KTPropertyList::makeInteger(intFromText(text));
}

KTPropertyList floatFromOldText(const char* text)
{
    // Narrowed to float before it is stored, so a later getDoubleForKey sees the float nearest to
    // the text, about 0.100000001 for "0.1".
    return KTPropertyList::makeReal(static_cast<float>(std::atof(text)));
}

KTPropertyList doubleFromOldText(const char* text)
{
    return KTPropertyList::makeReal(std::atof(text));
}

KTPropertyList stringFromOldText(const char* text)
{
    return KTPropertyList::makeString(text);
}

} // namespace

KTUserDefault::KTUserDefault() {}

KTUserDefault::~KTUserDefault()
{
    // Clears the shared pointer so that sharedUserDefault makes a new instance instead of
    // returning a deleted one.
    s_sharedUserDefault = nullptr;
}

KTUserDefault* KTUserDefault::sharedUserDefault()
{
    initXMLFilePath();
    if (!s_sharedUserDefault) {
        s_sharedUserDefault = new KTUserDefault();
    }
    return s_sharedUserDefault;
}

void KTUserDefault::purgeSharedUserDefault()
{
    delete s_sharedUserDefault;
    // Destroying the store writes its pending changes; the next call to store() loads the file
    // again.
    s_store.reset();
}

bool KTUserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

bool KTUserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    const KTPropertyList* value = valueForKey(key, &boolFromOldText);
    // The default stands in only for an absent or null key. A value stored as another type is
    // converted, not rejected, and the other getters follow the same rule.
    return value ? boolOf(*value) : defaultValue;
}

int KTUserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

int KTUserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    const KTPropertyList* value = valueForKey(key, &integerFromOldText);
    return value ? intOf(*value) : defaultValue;
}

float KTUserDefault::getFloatForKey(const char* key)
{
    return getFloatForKey(key, 0.0f);
}

float KTUserDefault::getFloatForKey(const char* key, float defaultValue)
{
    const KTPropertyList* value = valueForKey(key, &floatFromOldText);
    return value ? static_cast<float>(doubleOf(*value)) : defaultValue;
}

double KTUserDefault::getDoubleForKey(const char* key)
{
    return getDoubleForKey(key, 0.0);
}

double KTUserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    const KTPropertyList* value = valueForKey(key, &doubleFromOldText);
    return value ? doubleOf(*value) : defaultValue;
}

std::string KTUserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, "");
}

std::string KTUserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    const KTPropertyList* value = valueForKey(key, &stringFromOldText);
    // Numbers and booleans are answered too, through describe(), rather than giving the default.
    return value ? value->describe() : defaultValue;
}

void KTUserDefault::setBoolForKey(const char* key, bool value)
{
    setValueForKey(key, KTPropertyList::makeBoolean(value));
}

void KTUserDefault::setIntegerForKey(const char* key, int value)
{
    setValueForKey(key, KTPropertyList::makeInteger(value));
}

void KTUserDefault::setFloatForKey(const char* key, float value)
{
    setValueForKey(key, KTPropertyList::makeReal(value));
}

void KTUserDefault::setDoubleForKey(const char* key, double value)
{
    setValueForKey(key, KTPropertyList::makeReal(value));
}

void KTUserDefault::setStringForKey(const char* key, const std::string& value)
{
    setValueForKey(key, KTPropertyList::makeString(value));
}

void KTUserDefault::flush()
{
    store().synchronize();
}

// The getter that reads an old value first fixes its stored type through `fromOldText`: "7.9"
// first read by getIntegerForKey is kept as the integer 7. An old value replaces one already in
// the store under the same key.
const KTPropertyList* KTUserDefault::valueForKey(const char* key, KTPropertyList (*fromOldText)(const char* text))
{
    if (!key) {
        return nullptr;
    }
    // Owns the node returned below, so it has to live as long as the node is used.
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, document);
    if (node) {
        const char* text = node->GetText();
        if (text) {
            // The text belongs to the node, so it must be converted before deleteNode frees it.
            const KTPropertyList value = fromOldText(text);
            deleteNode(document, node);
            store().set(key, value);
            store().synchronize();
        } else {
            // An element without text carries no value; it is dropped and the store alone answers.
            deleteNode(document, node);
        }
    }
    return store().find(key);
}

void KTUserDefault::setValueForKey(const char* key, const KTPropertyList& value)
{
    if (!key) {
        return;
    }
    tinyxml2::XMLDocument document;
    // The old entry has to go, or the next read would migrate it over the value set here.
    // deleteNode accepts the null that comes back when there is no such entry.
    deleteNode(document, getXMLNodeForKey(key, document));
    store().set(key, value);
}

void KTUserDefault::initXMLFilePath()
{
    if (!s_isFilePathInitialized) {
        s_xmlFilePath = KTFileUtilsLinux::getCachesDirectory() + "/" + kXMLFileName;
        s_isFilePathInitialized = true;
    }
}

bool KTUserDefault::isXMLFileExist()
{
    FILE* file = std::fopen(s_xmlFilePath.c_str(), "r");
    if (!file) {
        return false;
    }
    std::fclose(file);
    return true;
}

bool KTUserDefault::createXMLFile()
{
    return false;
}

const std::string& KTUserDefault::getXMLFilePath()
{
    return s_xmlFilePath;
}

// Reads and parses the file anew on each lookup for as long as it exists. The node returned points
// into `document`, and null means there is nothing to migrate.
tinyxml2::XMLElement* KTUserDefault::getXMLNodeForKey(const char* key, tinyxml2::XMLDocument& document)
{
    if (!key || !isXMLFileExist()) {
        return nullptr;
    }
    unsigned long size = 0;
    unsigned char* data = KTFileUtils::sharedFileUtils()->getFileData(s_xmlFilePath.c_str(), "rb", &size, false);
    // A document that does not parse whole is never written back, so a damaged file loses nothing more.
    const bool parsed =
        data && document.Parse(reinterpret_cast<const char*>(data), size) == tinyxml2::XML_SUCCESS;
    // tinyxml2 parses its own copy of the text, so the buffer can go before the nodes are used.
    delete[] data;
    tinyxml2::XMLElement* root = parsed ? document.RootElement() : nullptr;
    if (!root) {
        KTLog("Warning: %s", "can not read xml file");
        return nullptr;
    }
    // Once the last value has moved out, only an empty root remains. The following lookup removes
    // the file here, and later ones stop at the existence check.
    if (!root->FirstChildElement()) {
        std::remove(s_xmlFilePath.c_str());
        return nullptr;
    }
    // Keys are the names of elements directly under the root; with duplicates, the first one is
    // taken.
    return root->FirstChildElement(key);
}

void KTUserDefault::deleteNode(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* node)
{
    if (!node) {
        return;
    }
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, which must not end up in the file.
    KTFileUtils::writeFileAtomically(s_xmlFilePath, printer.CStr(), printer.CStrSize() - 1);
}

} // namespace kite
