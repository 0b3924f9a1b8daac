#ifndef KITE_RENDER_ZIPUTILS_H
#define KITE_RENDER_ZIPUTILS_H

namespace kite {

// In-memory inflation and the engine's compressed files. Every buffer handed out is allocated
// with malloc and belongs to the caller, who frees it with free.
class ZipUtils {
public:
    // zlib or gzip data, header detected; 0 and a null `out` on failure.
    static unsigned ktInflateMemory(unsigned char* in, unsigned inLength, unsigned char** out);
    static unsigned ktInflateMemoryWithHint(unsigned char* in, unsigned inLength, unsigned char** out,
                                            unsigned outLengthHint);
    // -1 and a null `out` on failure.
    static int ktInflateGZipFile(const char* path, unsigned char** out);
    static int ktInflateKTZFile(const char* path, unsigned char** out);

    // Deciphers `words` 32-bit words in place with the key stream of the current key.
    static void ktDecodeEncodedPvr(unsigned* data, int words);
    static void ktSetPvrEncryptionKeyPart(int index, unsigned value);
    static void ktSetPvrEncryptionKey(unsigned keyPart1, unsigned keyPart2, unsigned keyPart3,
                                      unsigned keyPart4);

private:
    static int ktInflateMemoryWithHint(unsigned char* in, unsigned inLength, unsigned char** out,
                                       unsigned* outLength, unsigned outLengthHint);
};

} // namespace kite

#endif
