#ifndef KITE_BASE_BASE64_H
#define KITE_BASE_BASE64_H

namespace kite {

// Decodes standard base64 into a new buffer (*out, freed by the caller with free());
// returns the decoded length, or 0 with *out null when the text cannot be decoded.
int base64Decode(unsigned char* in, unsigned int inLength, unsigned char** out);

// Decodes into out, which must hold inLength * 3 / 4 + 1 bytes; returns the number of errors.
int _base64Decode(unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

} // namespace kite

#endif
