#ifndef KITE_BASE_KTUTF_H
#define KITE_BASE_KTUTF_H

#include <string>
#include <vector>

namespace kite {

// Text helpers of the engine's text code. UTF-16 texts are arrays of unsigned 16-bit units
// ending at a 0 unit.

int kt_wcslen(const unsigned short* text);

// UTF-8 characters are counted at every byte that is not a continuation byte (10xxxxxx).
long kt_utf8_strlen(const char* text);
int getCharacterCountInUTF8String(const std::string& text);

// Decodes `length` bytes of UTF-8 into code points; false (and `out` unspecified) when the bytes
// are not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
bool kt_utf8_decode(const char* text, size_t length, std::u32string& out);

// A new array (delete[]) of byte length + 1 units, zero-filled, holding the UTF-16 form; null
// for a null text or invalid UTF-8. `length`, when given, receives the number of units.
unsigned short* kt_utf8_to_utf16(const char* text, int* length = nullptr);
// A new zero-terminated byte array (delete[]); null for a null text or unpaired surrogates.
// `length`, when given, receives the byte count.
char* kt_utf16_to_utf8(const unsigned short* text, long* length = nullptr);

std::vector<unsigned short> kt_utf16_vec_from_utf16_str(const unsigned short* text);
// A new array (delete[]) with the text and its terminator; only the terminator for null.
unsigned short* copyUTF16StringN(const unsigned short* text);

bool isspace_unicode(unsigned short c);
bool iscjk_unicode(unsigned short c);

// Removes the trailing run of whitespace units.
void kt_utf8_trim_ws(std::vector<unsigned short>* list);
// Index of the last unit different from `c`, -1 when there is none.
int kt_utf8_find_last_not_char(const std::vector<unsigned short>& list, unsigned short c);

} // namespace kite

#endif
