/*
 * Converts text between UTF-8 and UTF-16 and offers small tests and searches on UTF-16 units.
 * UTF-8 input is first decoded strictly into code points, and the UTF-16 form is built from those,
 * so malformed bytes stop a conversion before an array is allocated. The way back reads units
 * directly and pairs surrogates as it goes. The functions share no state, and arrays returned as
 * raw pointers belong to the caller.
 */
#include "engine/base/ktUTF.h"

#include <cstring>

namespace kite {

// Null counts as empty text, which the copying functions below rely on.
int kt_wcslen(const unsigned short* text)
{
    int n = 0;
    if (text) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

long kt_utf8_strlen(const char* text)
{
    if (!text) {
        return 0;
    }
    long n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if ((*p & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

int getCharacterCountInUTF8String(const std::string& text)
{
    // Counting stops at the first zero byte, so characters after an embedded zero are left out.
    return static_cast<int>(kt_utf8_strlen(text.c_str()));
}

// The lead byte gives the sequence length and the smallest value that length may encode. Each
// continuation byte then adds six bits: E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
bool kt_utf8_decode(const char* text, size_t length, std::u32string& out)
{
    out.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned char lead = p[i];
        char32_t cp;
        size_t extra;
        char32_t minimum;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
            minimum = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end
        // fails here before its bytes are read.
        if (i + extra >= length) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char b = p[i + k];
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return true;
}

unsigned short* kt_utf8_to_utf16(const char* text, int* length)
{
    if (!text) {
        return nullptr;
    }
    size_t bytes = std::strlen(text);
    std::u32string points;
    if (!kt_utf8_decode(text, bytes, points)) {
        return nullptr;
    }
    // Every code point takes at least as many bytes as units, so byte length + 1 always fits.
    unsigned short* result = new unsigned short[bytes + 1]();
    int n = 0;
    for (char32_t cp : points) {
        // Values above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top
        // bits give 0xD83D and low ten bits 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            result[n++] = static_cast<unsigned short>(0xD800 + (cp >> 10));
            result[n++] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
        } else {
            result[n++] = static_cast<unsigned short>(cp);
        }
    }
    if (length) {
        *length = n;
    }
    return result;
}

char* kt_utf16_to_utf8(const unsigned short* text, long* length)
{
    if (!text) {
        return nullptr;
    }
    std::string bytes;
    for (int i = 0; text[i] != 0; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // Reading one unit ahead stays inside the text: at the end it finds the terminator 0,
            // which is no low surrogate and so fails the check.
            unsigned short low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) {
                return nullptr;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            // Skips the low surrogate, already used in this code point.
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return nullptr;
        }
        if (cp < 0x80) {
            bytes += static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes += static_cast<char>(0xC0 | (cp >> 6));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes += static_cast<char>(0xE0 | (cp >> 12));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (cp >> 18));
            bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    char* result = new char[bytes.size() + 1];
    std::memcpy(result, bytes.c_str(), bytes.size() + 1);
    if (length) {
        *length = static_cast<long>(bytes.size());
    }
    return result;
}

std::vector<unsigned short> kt_utf16_vec_from_utf16_str(const unsigned short* text)
{
    int n = kt_wcslen(text);
    // For null, n is 0 and the range is empty, so the result is an empty vector.
    return std::vector<unsigned short>(text, text + n);
}

unsigned short* copyUTF16StringN(const unsigned short* text)
{
    int n = kt_wcslen(text);
    unsigned short* result = new unsigned short[n + 1];
    if (n > 0) {
        std::memcpy(result, text, n * sizeof(unsigned short));
    }
    result[n] = 0;
    return result;
}

// Includes the no-break spaces 0x00A0 and 0x202F, so trimming removes those too.
bool isspace_unicode(unsigned short c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Looks at one unit, so characters stored as surrogate pairs give false. The ideographic space
// 0x3000 counts both here and as whitespace.
bool iscjk_unicode(unsigned short c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x9FBF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F);
}

void kt_utf8_trim_ws(std::vector<unsigned short>* list)
{
    while (!list->empty() && isspace_unicode(list->back())) {
        list->pop_back();
    }
}

int kt_utf8_find_last_not_char(const std::vector<unsigned short>& list, unsigned short c)
{
    // The index is signed so that the loop can pass 0 and end; an empty list starts at -1 and
    // skips it.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (list[i] != c) {
            return i;
        }
    }
    return -1;
}

} // namespace kite
