/*
 * Splits UTF-8 text into characters by the size that each first byte announces. iterateCharacters
 * does the stepping for both length, which counts the visits, and substr, which skips to a start
 * and then collects the visited bytes. Continuation bytes are not checked, so malformed text still
 * yields pieces.
 */
#include "game/util/UtfUtil.h"

#include <climits>

namespace ostrevia {

bool UtfUtil::isWhitespace(int codePoint)
{
    return codePoint == 0x20 || codePoint == 0xA0 || (codePoint >= 0x2000 && codePoint <= 0x200B) ||
           codePoint == 0x202F || codePoint == 0x205F || codePoint == 0x3000 || codePoint == 0xFEFF;
}

int UtfUtil::getMultibyteCharacterLength(char leadByte)
{
    // Where char is signed, 0xE2 would be negative and pass the test for a one-byte character.
    const unsigned char byte = static_cast<unsigned char>(leadByte);
    if (byte < 0x80) {
        return 1;
    }
    // 0xE2 is 11100010, so three leading ones make a 3-byte character.
    int ones = 0;
    while (ones < 8 && (byte & (0x80u >> ones)) != 0) {
        ++ones;
    }
    // A continuation byte (one leading 1) and 0xFF (eight) each stand alone.
    return (ones == 1 || ones == 8) ? 1 : ones;
}

UtfUtil::Iterator UtfUtil::iterateCharacters(Iterator begin, Iterator end, unsigned long count,
                                             const CharacterFunction& function)
{
    Iterator position = begin;
    for (unsigned long visited = 0; visited < count && position != end; ++visited) {
        const long remaining = static_cast<long>(end - position);
        const long size = getMultibyteCharacterLength(*position);
        // A 3-byte lead with two bytes left gives 2, so position stops exactly at end.
        const Iterator next = position + (size < remaining ? size : remaining);
        if (function) {
            function(position, next);
        }
        position = next;
    }
    return position;
}

unsigned long UtfUtil::length(const std::string& text)
{
    unsigned long characters = 0;
    iterateCharacters(text.begin(), text.end(), ULONG_MAX, [&characters](Iterator, Iterator) { ++characters; });
    return characters;
}

std::string UtfUtil::substr(const std::string& text, unsigned long start, unsigned long count)
{
    const Iterator from = iterateCharacters(text.begin(), text.end(), start, CharacterFunction());
    std::string result;
    iterateCharacters(from, text.end(), count, [&result](Iterator first, Iterator last) { result.append(first, last); });
    return result;
}

} // namespace ostrevia
