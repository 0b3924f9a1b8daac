// Signed script chunks: the XXTEA block is decrypted and its length word checked. The first
// input byte chooses the key length, the next bytes are the key, the rest the block.
#include "engine/script/xxtea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t keyLength = data[0] % 17;
    if (size < 1 + keyLength) {
        return 0;
    }
    std::vector<unsigned char> key(data + 1, data + 1 + keyLength);
    std::vector<unsigned char> block(data + 1 + keyLength, data + size);
    unsigned plainLength = 0;
    unsigned char* plain = kite::xxtea_decrypt(block.data(), static_cast<unsigned>(block.size()), key.data(),
                                               static_cast<unsigned>(keyLength), &plainLength);
    if (plain != nullptr) {
        // The plaintext must lie within the block and be followed by its zero byte.
        if (plainLength + 4 > block.size() || plain[plainLength] != 0) {
            abort();
        }
        free(plain);
    } else if (plainLength != 0) {
        abort();
    }
    return 0;
}
