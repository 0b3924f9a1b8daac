/*
 * Turns XML property lists into trees of values and back. Reading goes from the file's bytes
 * through a tinyxml2 document to a recursive walk that builds one value per element; writing walks
 * the tree the same way into an XML printer. A dictionary is two parallel vectors, so whatever
 * changes one must change the other at the same index. Errors are logged where they are found and
 * passed up as false, which ends the whole read.
 */
#include "engine/platform/KTPropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"

namespace kite {

namespace {

// Lacks the opening "<!" and closing ">" because XMLPrinter::PushUnknown adds them.
const char* const kDoctype =
    "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

void logParseError(const std::string& message)
{
    KTLog("Error: %s", ("property list: " + message).c_str());
}

// GetText answers null for an element without text, such as <string></string>; that becomes an
// empty string here.
std::string elementText(const tinyxml2::XMLElement* element)
{
    const char* text = element->GetText();
    return text ? std::string(text) : std::string();
}

std::string trimmed(const std::string& text)
{
    const char* spaces = " \t\r\n";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

// Accepts a whole decimal number with white space around it: " 42 " gives 42, while "12a" fails
// because the scan stops at the "a". Empty text fails too.
bool parseInteger(const std::string& text, long long& value)
{
    const std::string digits = trimmed(text);
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old error
    // must be cleared first.
    errno = 0;
    value = std::strtoll(digits.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Same scheme as parseInteger: the text must be used up to its end, so "1.5x" is refused.
bool parseReal(const std::string& text, double& value)
{
    const std::string digits = trimmed(text);
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(digits.c_str(), &end);
    return *end == '\0';
}

// Builds the value for one element and calls itself for the children of arrays and dictionaries.
// When a child fails, result may already hold the items read before it, so callers must not use it
// after false.
bool parseValue(const tinyxml2::XMLElement* element, KTPropertyList& result)
{
    const std::string name = element->Name();
    if (name == "string") {
        result = KTPropertyList::makeString(elementText(element));
    } else if (name == "integer") {
        long long value = 0;
        if (!parseInteger(elementText(element), value)) {
            logParseError("bad integer \"" + elementText(element) + "\"");
            return false;
        }
        result = KTPropertyList::makeInteger(value);
    } else if (name == "real") {
        double value = 0;
        if (!parseReal(elementText(element), value)) {
            logParseError("bad real \"" + elementText(element) + "\"");
            return false;
        }
        result = KTPropertyList::makeReal(value);
    } else if (name == "true" || name == "false") {
        result = KTPropertyList::makeBoolean(name == "true");
    } else if (name == "date" || name == "data") {
        result = KTPropertyList::makeString(
            elementText(element), name == "date" ? KTPropertyList::Type::kDate : KTPropertyList::Type::kData);
    } else if (name == "array") {
        result = KTPropertyList(KTPropertyList::Type::kArray);
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            KTPropertyList item;
            if (!parseValue(child, item)) {
                return false;
            }
            result.addItem(item);
        }
    } else if (name == "dict") {
        result = KTPropertyList(KTPropertyList::Type::kDictionary);
        // Children come in pairs, a key and then its value, so each round consumes two elements.
        for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            if (std::string(child->Name()) != "key") {
                logParseError(std::string("expected a key in a dictionary, found <") + child->Name() + ">");
                return false;
            }
            const tinyxml2::XMLElement* valueElement = child->NextSiblingElement();
            if (!valueElement) {
                logParseError("key \"" + elementText(child) + "\" has no value");
                return false;
            }
            KTPropertyList value;
            if (!parseValue(valueElement, value)) {
                return false;
            }
            // A key that occurs twice keeps its first position and takes the later value.
            result.setObject(elementText(child), value);
            // Stepping onto the value lets the loop's own advance land on the next key.
            child = valueElement;
        }
    } else {
        logParseError("unknown element <" + name + ">");
        return false;
    }
    return true;
}

// Text made only of white space would be dropped by the reader as formatting; a CDATA section
// keeps it.
void pushText(tinyxml2::XMLPrinter& printer, const std::string& text)
{
    // Empty text does not count as blank and is pushed as plain text.
    const bool blank = !text.empty() && text.find_first_not_of(" \t\r\n") == std::string::npos;
    printer.PushText(text.c_str(), blank);
}

// The counterpart of parseValue: the element names written here must stay the ones read there.
// Numbers go through describe(), so a real is written with just the digits it needs to read back
// exactly.
void printValue(tinyxml2::XMLPrinter& printer, const KTPropertyList& value)
{
    switch (value.getType()) {
    case KTPropertyList::Type::kString:
        printer.OpenElement("string");
        pushText(printer, value.getText());
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kInteger:
        printer.OpenElement("integer");
        pushText(printer, value.describe());
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kReal:
        printer.OpenElement("real");
        pushText(printer, value.describe());
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kBoolean:
        // A boolean is carried by the element's name alone and has no text.
        printer.OpenElement(value.getBoolean() ? "true" : "false");
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kDate:
    case KTPropertyList::Type::kData:
        printer.OpenElement(value.getType() == KTPropertyList::Type::kDate ? "date" : "data");
        pushText(printer, value.getText());
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kArray:
        printer.OpenElement("array");
        for (const KTPropertyList& item : value.getItems()) {
            printValue(printer, item);
        }
        printer.CloseElement();
        break;
    case KTPropertyList::Type::kDictionary:
        printer.OpenElement("dict");
        for (size_t i = 0; i < value.getKeys().size(); ++i) {
            printer.OpenElement("key");
            pushText(printer, value.getKeys()[i]);
            printer.CloseElement();
            printValue(printer, value.getValues()[i]);
        }
        printer.CloseElement();
        break;
    }
}

} // namespace

// Sets the scalar fields to zero, so a getter that does not fit the type answers a harmless
// default.
KTPropertyList::KTPropertyList(Type type) : m_type(type), m_integer(0), m_real(0), m_boolean(false) {}

// The type is taken as given; kString, kDate and kData are the ones whose text is printed by
// printValue.
KTPropertyList KTPropertyList::makeString(const std::string& text, Type type)
{
    KTPropertyList value(type);
    value.m_text = text;
    return value;
}

KTPropertyList KTPropertyList::makeInteger(long long integer)
{
    KTPropertyList value(Type::kInteger);
    value.m_integer = integer;
    return value;
}

KTPropertyList KTPropertyList::makeReal(double real)
{
    KTPropertyList value(Type::kReal);
    value.m_real = real;
    return value;
}

KTPropertyList KTPropertyList::makeBoolean(bool boolean)
{
    KTPropertyList value(Type::kBoolean);
    value.m_boolean = boolean;
    return value;
}

std::string KTPropertyList::describe() const
{
    char buffer[64];
    switch (m_type) {
    case Type::kInteger:
        std::snprintf(buffer, sizeof(buffer), "%lld", m_integer);
        return buffer;
    case Type::kReal:
        // Tries more digits until the text reads back as the same double: 2.5 gives "2" at one
        // digit, which differs, then "2.5" at two. Seventeen digits are enough for every finite
        // double.
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(buffer, sizeof(buffer), "%.*g", precision, m_real);
            if (std::strtod(buffer, nullptr) == m_real) {
                break;
            }
        }
        return buffer;
    case Type::kBoolean:
        return m_boolean ? "1" : "0";
    // Covers the text types; an array or dictionary gives an empty string, since its m_text is not
    // filled.
    default:
        return m_text;
    }
}

// For arrays. On a dictionary it would add a value without a key and break the shared indexes.
void KTPropertyList::addItem(const KTPropertyList& value)
{
    m_items.push_back(value);
}

// Searches the keys in order and returns null when the key is absent. The pointer leads into
// m_items, so adding or removing entries may leave it dangling.
const KTPropertyList* KTPropertyList::objectForKey(const std::string& key) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    return found == m_keys.end() ? nullptr : &m_items[found - m_keys.begin()];
}

void KTPropertyList::setObject(const std::string& key, const KTPropertyList& value)
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end()) {
        m_items[found - m_keys.begin()] = value;
        return;
    }
    m_keys.push_back(key);
    m_items.push_back(value);
}

void KTPropertyList::removeObjectForKey(const std::string& key)
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    if (found != m_keys.end()) {
        // The value goes first because its index is computed from found, which erasing the key
        // invalidates.
        m_items.erase(m_items.begin() + (found - m_keys.begin()));
        m_keys.erase(found);
    }
}

// Accepts a value inside <plist> or standing alone as the root. In a <plist>, the first child
// element is read and later ones are ignored.
bool KTPropertyList::parse(const char* data, size_t length, KTPropertyList& result)
{
    // Entities such as &amp; are decoded, and white space in strings is kept as written; this is
    // why the number parsers trim their text themselves.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // The null test comes first, so Parse and ErrorStr are not reached without data.
    if (!data || document.Parse(data, length) != tinyxml2::XML_SUCCESS) {
        logParseError(std::string("not well-formed XML: ") + (data ? document.ErrorStr() : "no data"));
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root && std::string(root->Name()) == "plist") {
        root = root->FirstChildElement();
    }
    if (!root) {
        logParseError("no value");
        return false;
    }
    return parseValue(root, result);
}

// False for a file that cannot be loaded, without a message from here, or for one that does not
// parse.
bool KTPropertyList::readFromFile(const std::string& path, KTPropertyList& result)
{
    unsigned long size = 0;
    unsigned char* data = KTFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size, false);
    if (!data) {
        return false;
    }
    const bool parsed = parse(reinterpret_cast<const char*>(data), size, result);
    // The buffer belongs to this function. It can go now because the parsed values hold their own
    // strings.
    delete[] data;
    if (!parsed) {
        KTLog("Error: %s", ("property list file " + path + " not read").c_str());
    }
    return parsed;
}

std::string KTPropertyList::serialize() const
{
    tinyxml2::XMLPrinter printer;
    // The printer adds the "<?" and "?>" around this text.
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(kDoctype);
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    printValue(printer, *this);
    printer.CloseElement();
    // CStrSize counts the terminating null, which must not end up in the string or the file.
    return std::string(printer.CStr(), printer.CStrSize() - 1);
}

bool KTPropertyList::writeToFile(const std::string& path) const
{
    const std::string text = serialize();
    return KTFileUtils::writeFileAtomically(path, text.data(), text.size());
}

} // namespace kite
