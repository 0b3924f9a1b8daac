#ifndef QVUTIL_LANGUAGE_H
#define QVUTIL_LANGUAGE_H

#include <map>
#include <string>
#include <vector>

namespace qvutil {

class Locale;
class LanguageParser;

// The string table of the current language: texts by key, filled once at start-up. A lookup never
// fails; a key without an entry yields the key itself. Texts may hold placeholders "{NAME}".
class Language {
public:
    Language();
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Empties the table and fills it through `parser` from `folder`, chosen by `locale` with
    // English as the fallback.
    static void setup(LanguageParser* parser, std::string folder, Locale locale);

    // The parser's callback: stores the value after escape conversion; the first entry of a key wins.
    void parserCallback(std::string key, std::string value);

    // The stored text, or `key` itself when it has no entry.
    static const std::string& getString(const std::string& key);
    // This table's entries, key to text: for a private table filled through the parser.
    const std::map<std::string, std::string>& getEntries() const { return *strings; }
    // Every key of the table, in ascending order.
    static std::vector<std::string> getKeys();
    // The text with placeholders filled from name/value pairs, ended by a null pointer:
    // getStringWithParams("T_GOLD", "GOLD", "5", nullptr).
    static std::string getStringWithParams(const char* key, ...);
    // The same with the pairs applied in ascending order of their names.
    static std::string getStringWithParams(const std::string& key, std::map<std::string, std::string> params);
    // Replaces every "{name}" in `text` by `value`.
    static void replaceParams(const char* name, const char* value, std::string& text);
    // Turns \\, \n, \t and \uXXXX into their characters; any other escape is dropped.
    static std::string convertEscapes(const std::string& text);

    static Language sharedInstance;

private:
    std::map<std::string, std::string>* strings;
};

// The value of a hexadecimal digit; any byte is taken.
int charToInt(char c);
// Appends the UTF-8 form of `code` (0 to 0xFFFF).
void addUTFSequence(int code, std::string* text);
// Bit `bit` (counted from 1) of `value`.
bool isBitSet(int bit, int value);
void setBit(int bit, int* value);

}  // namespace qvutil

#endif
