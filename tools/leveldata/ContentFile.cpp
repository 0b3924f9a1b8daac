/*
 * Turns content text into sections and entries, and words into typed values. parse works line by
 * line: it cuts comments, trims, then either opens a section or adds an entry to the last one
 * opened. Line numbers are kept with both, so that callers can report their own errors through
 * error() long after parsing.
 */
#include "tools/leveldata/ContentFile.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace ashvale {
namespace tools {

namespace {

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

// A linear search that returns the first entry when a key repeats. The pointer is valid only while
// the section's entries stay unchanged.
const ContentFile::Entry* ContentFile::Section::find(const std::string& key) const
{
    for (const Entry& entry : entries) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

// The fallback is used only when the key is absent; a key written with nothing after '=' returns
// the empty string.
std::string ContentFile::Section::get(const std::string& key, const std::string& fallback) const
{
    const Entry* entry = find(key);
    return entry == nullptr ? fallback : entry->value;
}

bool ContentFile::parse(const std::string& text, const std::string& sourceName)
{
    name = sourceName;
    sections.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // The comment is cut before anything else, so no value can contain '#'.
        const size_t comment = raw.find('#');
        const std::string line = trimmed(comment == std::string::npos ? raw : raw.substr(0, comment));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return error(number, "a section header ends with ']'");
            }
            const std::vector<std::string> words = splitWords(line.substr(1, line.size() - 2));
            if (words.size() != 2) {
                return error(number, "a section header is [kind name]");
            }
            Section section;
            section.kind = words[0];
            section.name = words[1];
            section.line = number;
            sections.push_back(section);
            continue;
        }
        // Only the first '=' splits the line, so "unit = 0 3 5 6 carry=2" keeps "carry=2" inside
        // the value. Position 0 would mean an empty key.
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            return error(number, "expected 'key = value'");
        }
        if (sections.empty()) {
            return error(number, "a value outside any section");
        }
        sections.back().entries.push_back({trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), number});
    }
    return true;
}

bool ContentFile::error(int line, const std::string& message) const
{
    std::cerr << name << ":" << line << ": " << message << std::endl;
    return false;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

bool parseInt(const std::string& word, int& value)
{
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Base 10 is explicit, so a padded "08" reads as 8. The range test is needed where long is
    // wider than int, and value stays untouched on failure.
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool parseFloat(const std::string& word, float& value)
{
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    const float parsed = std::strtof(word.c_str(), &end);
    // Anything left after the number, as in "1.5x", rejects the word.
    if (*end != '\0') {
        return false;
    }
    value = parsed;
    return true;
}

bool parseBool(const std::string& word, bool& value)
{
    if (word == "yes" || word == "1" || word == "true") {
        value = true;
        return true;
    }
    if (word == "no" || word == "0" || word == "false") {
        value = false;
        return true;
    }
    return false;
}

} // namespace tools
} // namespace ashvale
