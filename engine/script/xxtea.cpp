/*
 * Ciphers byte blocks by packing them into 32-bit words, running a keyed mixing loop over the
 * words several times and unpacking the result. Encrypting appends the byte length as a last word
 * and mixes it in with the data; decrypting reads it back to cut the padding and to reject a
 * result that does not fit. The two word loops mirror each other, so a change to one needs the
 * matching change in the other.
 */
#include "engine/script/xxtea.h"

#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

const uint32_t kDelta = 0x9E3779B9u;

// `p` and `e` together choose the key word: p = 5 and e = 3 give (5 & 3) ^ 3 = 2. Callers mask `e`
// to 0..3, so the index stays within the four words.
uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, unsigned p, uint32_t e, const uint32_t* key)
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

void keyWords(const unsigned char* key, unsigned keyLength, uint32_t* words)
{
    unsigned char padded[16] = {};
    // An empty key may come without any buffer at all.
    if (key != nullptr && keyLength > 0) {
        memcpy(padded, key, keyLength < 16 ? keyLength : 16);
    }
    for (unsigned i = 0; i < 4; ++i) {
        // Each byte is widened before its shift: as a signed int, a byte of 0x80 or more would
        // overflow when shifted by 24.
        words[i] = uint32_t(padded[4 * i]) | uint32_t(padded[4 * i + 1]) << 8 |
                   uint32_t(padded[4 * i + 2]) << 16 | uint32_t(padded[4 * i + 3]) << 24;
    }
}

} // namespace

void do_xxtea_encrypt(uint32_t* v, unsigned n, const uint32_t* key)
{
    if (n < 2) {
        return;
    }
    uint32_t z = v[n - 1];
    uint32_t sum = 0;
    // Short blocks get more passes: 2 words run 32 times, 10 words 11 times, more than 52 words 6
    // times.
    for (unsigned rounds = 6 + 52 / n; rounds > 0; --rounds) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        unsigned p = 0;
        for (; p < n - 1; ++p) {
            const uint32_t y = v[p + 1];
            z = v[p] += mix(sum, y, z, p, e, key);
        }
        // The last word wraps round to the first, already changed in this pass; `p` has left the
        // loop as n - 1.
        const uint32_t y = v[0];
        z = v[n - 1] += mix(sum, y, z, p, e, key);
    }
}

void do_xxtea_decrypt(uint32_t* v, unsigned n, const uint32_t* key)
{
    if (n < 2) {
        return;
    }
    const unsigned rounds = 6 + 52 / n;
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    // kDelta is odd, so the wrapped multiple reaches 0 after exactly `rounds` subtractions.
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        unsigned p = n - 1;
        // Goes from last to first, so that each word meets the neighbours it had when it was
        // encrypted.
        for (; p > 0; --p) {
            const uint32_t z = v[p - 1];
            y = v[p] -= mix(sum, y, z, p, e, key);
        }
        const uint32_t z = v[n - 1];
        y = v[0] -= mix(sum, y, z, p, e, key);
        sum -= kDelta;
    }
}

uint32_t* xxtea_to_long_array(const unsigned char* data, unsigned length, bool includeLength,
                              unsigned* wordCount)
{
    const unsigned dataWords = (length + 3) / 4;
    const unsigned n = dataWords + (includeLength ? 1 : 0);
    // At least one word is allocated, so null means only a failed allocation. The bytes are ORed
    // in and rely on the zero fill.
    uint32_t* words = static_cast<uint32_t*>(calloc(n == 0 ? 1 : n, sizeof(uint32_t)));
    if (words == nullptr) {
        *wordCount = 0;
        return nullptr;
    }
    for (unsigned i = 0; i < length; ++i) {
        words[i >> 2] |= uint32_t(data[i]) << ((i & 3) << 3);
    }
    if (includeLength) {
        words[dataWords] = length;
    }
    *wordCount = n;
    return words;
}

// A failure leaves *length untouched; both callers set it to 0 beforehand.
unsigned char* xxtea_to_byte_array(const uint32_t* words, unsigned wordCount, bool includeLength,
                                   unsigned* length)
{
    unsigned byteCount = wordCount * 4;
    if (includeLength) {
        if (wordCount == 0) {
            return nullptr;
        }
        // Padding is at most 3 bytes: with 3 words, dataBytes is 8 and stored lengths 5 to 8 pass.
        const unsigned stored = words[wordCount - 1];
        const unsigned dataBytes = (wordCount - 1) * 4;
        // A wrong key or a damaged block leaves a length that cannot belong to these words.
        if (stored > dataBytes || stored + 3 < dataBytes) {
            return nullptr;
        }
        byteCount = stored;
    }
    unsigned char* bytes = static_cast<unsigned char*>(malloc(byteCount + 1));
    if (bytes == nullptr) {
        return nullptr;
    }
    for (unsigned i = 0; i < byteCount; ++i) {
        bytes[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) << 3));
    }
    bytes[byteCount] = 0;
    *length = byteCount;
    return bytes;
}

unsigned char* xxtea_encrypt(unsigned char* data, unsigned length, unsigned char* key, unsigned keyLength,
                             unsigned* outLength)
{
    *outLength = 0;
    unsigned n = 0;
    // Five bytes make two data words and the length word, so 12 bytes come out.
    uint32_t* words = xxtea_to_long_array(data, length, true, &n);
    if (words == nullptr) {
        return nullptr;
    }
    uint32_t k[4];
    keyWords(key, keyLength, k);
    do_xxtea_encrypt(words, n, k);
    unsigned char* result = xxtea_to_byte_array(words, n, false, outLength);
    free(words);
    return result;
}

unsigned char* xxtea_decrypt(unsigned char* data, unsigned length, unsigned char* key, unsigned keyLength,
                             unsigned* outLength)
{
    *outLength = 0;
    // A block is whole words, as encrypting writes it: a cut one is no block.
    if (length == 0 || length % 4 != 0) {
        return nullptr;
    }
    unsigned n = 0;
    uint32_t* words = xxtea_to_long_array(data, length, false, &n);
    if (words == nullptr) {
        return nullptr;
    }
    uint32_t k[4];
    keyWords(key, keyLength, k);
    do_xxtea_decrypt(words, n, k);
    unsigned char* result = xxtea_to_byte_array(words, n, true, outLength);
    free(words);
    return result;
}

} // namespace kite
