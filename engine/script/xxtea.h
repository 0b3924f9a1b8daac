#ifndef KITE_SCRIPT_XXTEA_H
#define KITE_SCRIPT_XXTEA_H

#include <cstdint>

namespace kite {

// XXTEA block cipher over 32-bit little-endian words with a 16-byte key (shorter keys are
// padded with zero bytes, longer ones cut). Encrypted blocks carry the plaintext length in a
// final extra word. Results are malloc'ed, followed by one uncounted zero byte, and freed by
// the caller with free; *outLength is 0 on failure.
unsigned char* xxtea_encrypt(unsigned char* data, unsigned length, unsigned char* key, unsigned keyLength,
                             unsigned* outLength);
// Null when the stored length does not fit the block.
unsigned char* xxtea_decrypt(unsigned char* data, unsigned length, unsigned char* key, unsigned keyLength,
                             unsigned* outLength);

void do_xxtea_encrypt(uint32_t* words, unsigned wordCount, const uint32_t* key);
void do_xxtea_decrypt(uint32_t* words, unsigned wordCount, const uint32_t* key);
// Packs bytes into words (last word padded with zeros), with one extra length word when asked.
uint32_t* xxtea_to_long_array(const unsigned char* data, unsigned length, bool includeLength,
                              unsigned* wordCount);
// Unpacks words into bytes; with includeLength the last word must hold a fitting length, else null.
unsigned char* xxtea_to_byte_array(const uint32_t* words, unsigned wordCount, bool includeLength,
                                   unsigned* length);

} // namespace kite

#endif
