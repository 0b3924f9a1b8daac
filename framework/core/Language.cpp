/*
 * Keeps one process-wide table of texts, filled by a parser that calls back for each entry, and
 * answers lookups from it. Escapes are converted once, when an entry is stored; placeholders are
 * filled at each lookup, in a copy, so the table keeps its templates. The free functions at the
 * end read hexadecimal digits, encode UTF-8 and handle single bits.
 */
#include "framework/core/Language.h"

#include "framework/core/LanguageParser.h"
#include "framework/core/Locale.h"

#include <cstdarg>
#include <utility>

namespace qvutil {

Language Language::sharedInstance;

Language::Language() : strings(new std::map<std::string, std::string>()) {}

Language::~Language()
{
    delete strings;
}

void Language::setup(LanguageParser* parser, std::string folder, Locale locale)
{
    // Needed because the callback keeps existing entries: without it, a second setup would leave
    // the old language's texts in place. It also ends the life of references that getString handed
    // out from the table.
    sharedInstance.strings->clear();
    parser->parseLanguageFile(std::move(folder), locale, Locale::ENGLISH, &sharedInstance, &Language::parserCallback);
}

void Language::parserCallback(std::string key, std::string value)
{
    if (strings->count(key) == 0) {
        (*strings)[std::move(key)] = convertEscapes(value);
    }
}

const std::string& Language::getString(const std::string& key)
{
    auto found = sharedInstance.strings->find(key);
    // On a miss the result refers to the caller's own string, so it is usable only as long as
    // `key` lives.
    return found == sharedInstance.strings->end() ? key : found->second;
}

std::vector<std::string> Language::getKeys()
{
    std::vector<std::string> keys;
    keys.reserve(sharedInstance.strings->size());
    for (const auto& entry : *sharedInstance.strings) {
        keys.push_back(entry.first);
    }
    return keys;
}

std::string Language::getStringWithParams(const char* key, ...)
{
    auto found = sharedInstance.strings->find(key);
    if (found == sharedInstance.strings->end()) {
        return key;
    }
    std::string text = found->second;
    va_list args;
    va_start(args, key);
    for (;;) {
        // Arguments are read in pairs until a null name. A null value ends the list too, and its
        // name is left unfilled. Without a null the loop would read past the arguments passed.
        const char* name = va_arg(args, const char*);
        if (name == nullptr) {
            break;
        }
        const char* value = va_arg(args, const char*);
        if (value == nullptr) {
            break;
        }
        replaceParams(name, value, text);
    }
    va_end(args);
    return text;
}

std::string Language::getStringWithParams(const std::string& key, std::map<std::string, std::string> params)
{
    auto found = sharedInstance.strings->find(key);
    if (found == sharedInstance.strings->end()) {
        return key;
    }
    std::string text = found->second;
    for (const auto& param : params) {
        // Each pass works on the result of the one before: with A = "{B}" and B = "5", the text
        // "{A}" becomes "{B}" and then "5".
        replaceParams(param.first.c_str(), param.second.c_str(), text);
    }
    return text;
}

void Language::replaceParams(const char* name, const char* value, std::string& text)
{
    const std::string placeholder = std::string("{") + name + "}";
    const std::string replacement = value;
    // The search goes on after the inserted value, so a value holding its own placeholder ends.
    std::string::size_type position = text.find(placeholder);
    while (position != std::string::npos) {
        text.replace(position, placeholder.size(), replacement);
        position = text.find(placeholder, position + replacement.size());
    }
}

std::string Language::convertEscapes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    const std::string::size_type length = text.size();
    for (std::string::size_type i = 0; i < length; ++i) {
        char c = text[i];
        if (c != '\\') {
            result += c;
            continue;
        }
        // A backslash at the very end has nothing to escape and is kept.
        if (i + 1 == length) {
            result += '\\';
            break;
        }
        char escaped = text[++i];
        switch (escaped) {
        case '\\':
            result += '\\';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'u':
            // A \u without its four digits is dropped like an unknown escape; the digits never
            // reach past the text.
            if (i + 4 < length) {
                // Two digits form the high byte and two the low one: for 00e9 this is (0 * 16 + 0)
                // * 256 + 14 * 16 + 9 = 233.
                int code = ((charToInt(text[i + 1]) * 16 + charToInt(text[i + 2])) * 256) +
                           charToInt(text[i + 3]) * 16 + charToInt(text[i + 4]);
                addUTFSequence(code, &result);
                i += 4;
            }
            break;
        default:
            break;
        }
    }
    return result;
}

int charToInt(char c)
{
    int code = static_cast<unsigned char>(c);
    if (c >= '0' && c <= '9') {
        return code - '0';
    }
    if (c >= 'a' && c <= 'z') {
        // 'a' is 97, so 97 - 87 = 10; below, 'A' is 65 and 65 - 55 = 10. Bytes that are no
        // hexadecimal digit are not rejected and give values outside 0 to 15.
        return code - 87;
    }
    return code - 55;
}

void addUTFSequence(int code, std::string* text)
{
    if (code < 0x80) {
        text->push_back(static_cast<char>(code & 0xFF));
    } else if (code < 0x800) {
        text->push_back(static_cast<char>(0xC0 | (code >> 6)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2, 82, AC.
        text->push_back(static_cast<char>((0xE0 | (code >> 12)) & 0xFF));
        text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool isBitSet(int bit, int value)
{
    if (bit < 1 || bit > 32) {
        return false;
    }
    // The unsigned cast makes bit 32, the sign bit, shift like the others. Bit 3 of 4 is (4 >> 2)
    // & 1 = 1, so it is set.
    return ((static_cast<unsigned>(value) >> (bit - 1)) & 1u) != 0;
}

void setBit(int bit, int* value)
{
    if (bit < 1 || bit > 32) {
        return;
    }
    *value = static_cast<int>(static_cast<unsigned>(*value) | (1u << (bit - 1)));
}

}  // namespace qvutil
