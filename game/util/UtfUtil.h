#ifndef OSTREVIA_UTFUTIL_H
#define OSTREVIA_UTFUTIL_H

#include <functional>
#include <string>

namespace ostrevia {

// Character-level helpers over UTF-8 bytes; no conversion between encodings.
class UtfUtil
{
public:
    using Iterator = std::string::const_iterator;
    using CharacterFunction = std::function<void(Iterator, Iterator)>;

    static bool isWhitespace(int codePoint);
    static int getMultibyteCharacterLength(char leadByte);
    // Visits at most `count` characters from `begin` and returns the position after the last one.
    // A character cut off by the end of the text ends there.
    static Iterator iterateCharacters(Iterator begin, Iterator end, unsigned long count,
                                      const CharacterFunction& function);
    static unsigned long length(const std::string& text);
    static std::string substr(const std::string& text, unsigned long start, unsigned long count);
};

} // namespace ostrevia

#endif
