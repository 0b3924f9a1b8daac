#ifndef QVUTIL_STRUTIL_H
#define QVUTIL_STRUTIL_H

#include <string>
#include <vector>

namespace qvutil {

// Byte-string helpers; none of them knows about UTF-8.
class StrUtil
{
public:
    static std::string trimLeft(const std::string& text);
    static std::string trimRight(const std::string& text);
    static std::string trim(const std::string& text);
    static std::string toLower(const std::string& text);
    static std::string toUpper(const std::string& text);
    static std::string repeat(const std::string& text, int count);
    static bool startsWith(const std::string& text, const std::string& prefix);
    static bool endsWith(const std::string& text, const std::string& suffix);
    // Appends the pieces between delimiters to `output` and returns how many it appended; a text
    // without the delimiter yields no piece at all.
    static int split(const std::string& text, const std::string& delimiter, std::vector<std::string>& output,
                     bool keepEmpty);
    static void replace(std::string& text, const std::string& from, const std::string& to);
};

} // namespace qvutil

#endif
