/*
 * Decodes base64 by gathering four 6-bit characters into a 24-bit group and writing that out as
 * three bytes. base64Decode allocates the buffer and lets _base64Decode fill it; a reported error
 * makes it free the buffer and return 0. Characters outside the alphabet, such as line breaks, are
 * skipped.
 */
#include "engine/base/base64.h"

#include <cstdio>
#include <cstdlib>

namespace kite {

namespace {

// The position of a character is its 6-bit value, so the order must not change.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

int _base64Decode(unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength)
{
    // A zero byte is not part of the alphabet: skipping it keeps a stray terminator from
    // shifting bits into the neighbouring characters.
    bool valid[256] = {};
    unsigned char value[256] = {};
    for (unsigned char i = 0; i < sizeof(kAlphabet) - 1; ++i) {
        const unsigned char c = static_cast<unsigned char>(kAlphabet[i]);
        valid[c] = true;
        value[c] = i;
    }

    int errors = 0;
    unsigned int written = 0;
    unsigned long bits = 0;
    int charCount = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        // Padding ends the decoding, and input after it is not read. The characters gathered so
        // far decide how many bytes are still owed.
        if (c == '=') {
            switch (charCount) {
            case 1:
                std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
                ++errors;
                break;
            case 2:
                // Two characters hold 12 bits, already shifted up by 6 more. "QQ==" gives 16 and
                // 16, so bits is 66560, and 66560 >> 10 is 65, 'A'.
                out[written++] = static_cast<unsigned char>(bits >> 10);
                break;
            case 3:
                // Three characters fill the upper 18 of 24 bits, enough for two whole bytes; the
                // rest is dropped.
                out[written++] = static_cast<unsigned char>(bits >> 16);
                out[written++] = static_cast<unsigned char>(bits >> 8);
                break;
            default:
                break;
            }
            break;
        }
        if (!valid[c]) {
            continue;
        }
        bits += value[c];
        if (++charCount == 4) {
            // The fourth character is added without a further shift: "TWFu" gives 0x4D616E, the
            // bytes of "Man".
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            charCount = 0;
        } else {
            bits <<= 6;
        }
    }
    *outLength = written;
    return errors;
}

int base64Decode(unsigned char* in, unsigned int inLength, unsigned char** out)
{
    // Sized in integer arithmetic: a float product loses precision on long inputs and would
    // undersize the buffer.
    const size_t capacity = static_cast<size_t>(inLength) * 3 / 4 + 1;
    *out = static_cast<unsigned char*>(std::malloc(capacity));
    // Here *out is null; text that merely decodes to nothing also returns 0, but with a buffer the
    // caller must free.
    if (!*out) {
        return 0;
    }
    unsigned int outLength = 0;
    if (_base64Decode(in, inLength, *out, &outLength) > 0) {
        std::printf("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        outLength = 0;
    }
    return static_cast<int>(outLength);
}

} // namespace kite
