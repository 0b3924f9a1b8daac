#ifndef ASHVALE_TOOLS_CONTENTFILE_H
#define ASHVALE_TOOLS_CONTENTFILE_H

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// A readable content source: "[kind name]" sections of "key = value" lines; '#' starts a
// comment. Keys may repeat; their order is kept.
class ContentFile {
public:
    struct Entry {
        std::string key;
        std::string value;
        int line = 0;
    };
    struct Section {
        std::string kind;
        std::string name;
        int line = 0;
        std::vector<Entry> entries;

        const Entry* find(const std::string& key) const;
        std::string get(const std::string& key, const std::string& fallback = std::string()) const;
    };

    // False (with a message on stderr) when a line is malformed.
    bool parse(const std::string& text, const std::string& sourceName);

    const std::vector<Section>& getSections() const { return sections; }
    const std::string& getName() const { return name; }

    // Prints "file:line: message" on stderr and returns false.
    bool error(int line, const std::string& message) const;

private:
    std::string name;
    std::vector<Section> sections;
};

// Splits on blanks.
std::vector<std::string> splitWords(const std::string& text);
// Strict number parsing: the whole word must be the number.
bool parseInt(const std::string& word, int& value);
bool parseFloat(const std::string& word, float& value);
// "yes"/"no", "1"/"0", "true"/"false".
bool parseBool(const std::string& word, bool& value);

} // namespace tools
} // namespace ashvale

#endif
