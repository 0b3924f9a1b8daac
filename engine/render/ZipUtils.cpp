/*
 * Inflates zlib and gzip data into malloc buffers, from memory, from gzip files and from KTZ
 * files. Output of unknown length goes into a buffer that grows as inflation proceeds; a KTZ
 * header states the length, so that buffer is made once at full size. Enciphered KTZ data first
 * passes through ktDecodeEncodedPvr, which XORs it with a key stream held in file-level state. The
 * key parts must therefore be set before such a file is loaded.
 */
#include "engine/render/ZipUtils.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kite {

namespace {

constexpr unsigned kDefaultInflateHint = 256 * 1024;
constexpr unsigned kGZipChunk = 512 * 1024;
constexpr unsigned kKTZHeaderSize = 16;
constexpr int kKeyStreamWords = 1024;
constexpr int kFullyDecodedWords = 512;
constexpr int kDecodeStride = 64;

unsigned keyParts[4] = {0, 0, 0, 0};
unsigned keyStream[kKeyStreamWords] = {};
bool keyStreamValid = false;

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

// Built byte by byte, so the result does not depend on the machine's byte order or the pointer's
// alignment: 00 01 00 00 gives 65536.
uint32_t readBigEndian32(const unsigned char* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

uint16_t readBigEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// XXTEA (corrected block TEA) over the whole block with the 128-bit key.
void encipherBlock(uint32_t* block, unsigned count, const uint32_t key[4])
{
    const uint32_t delta = 0x9E3779B9u;
    // The count must not be 0. Short blocks get more rounds: 2 words take 6 + 26 = 32, the 1024
    // words of keyStream take 6 + 0.
    unsigned rounds = 6 + 52 / count;
    uint32_t sum = 0;
    uint32_t z = block[count - 1];
    uint32_t y = 0;
    do {
        sum += delta;
        unsigned e = (sum >> 2) & 3u;
        for (unsigned p = 0; p < count; ++p) {
            // The block is a ring: the last word takes the already changed word 0 as its right
            // neighbour, and z carries the word just written into the next step, so the loop order
            // is part of the cipher.
            y = block[(p + 1) % count];
            uint32_t mix = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3u) ^ e] ^ z));
            z = block[p] += mix;
        }
    } while (--rounds != 0);
}

} // namespace

unsigned ZipUtils::ktInflateMemory(unsigned char* in, unsigned inLength, unsigned char** out)
{
    return ktInflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

// Turns the private overload's zlib code into a log line and frees a partly filled buffer, so a
// caller sees either the whole data or null and 0.
unsigned ZipUtils::ktInflateMemoryWithHint(unsigned char* in, unsigned inLength, unsigned char** out,
                                           unsigned outLengthHint)
{
    if (out == nullptr) {
        return 0;
    }
    unsigned outLength = 0;
    int error = ktInflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (error != Z_OK || *out == nullptr) {
        if (error == Z_VERSION_ERROR) {
            logError("kite: ZipUtils: Incompatible zlib version!");
        } else if (error == Z_MEM_ERROR) {
            logError("kite: ZipUtils: Out of memory while decompressing map data!");
        } else if (error == Z_DATA_ERROR) {
            logError("kite: ZipUtils: Incorrect zlib compressed data!");
        } else {
            logError("kite: ZipUtils: Unknown error while decompressing map data!");
        }
        free(*out);
        *out = nullptr;
        outLength = 0;
    }
    return outLength;
}

// On an error `out` may still hold the partly filled buffer; the public overload frees it.
int ZipUtils::ktInflateMemoryWithHint(unsigned char* in, unsigned inLength, unsigned char** out,
                                      unsigned* outLength, unsigned outLengthHint)
{
    *out = nullptr;
    if (in == nullptr) {
        return Z_DATA_ERROR;
    }
    // A zero hint would never grow.
    unsigned bufferSize = outLengthHint > 0 ? outLengthHint : kDefaultInflateHint;
    *out = static_cast<unsigned char*>(malloc(bufferSize));
    if (*out == nullptr) {
        return Z_MEM_ERROR;
    }
    z_stream stream;
    memset(&stream, 0, sizeof(stream));
    stream.next_in = in;
    stream.avail_in = inLength;
    stream.next_out = *out;
    stream.avail_out = bufferSize;
    // 15 is the largest window, 32 KB, which also accepts data packed with a smaller one; adding
    // 32 makes zlib recognise a zlib or a gzip header.
    int error = inflateInit2(&stream, 15 + 32);
    if (error != Z_OK) {
        return error;
    }
    for (;;) {
        error = inflate(&stream, Z_NO_FLUSH);
        if (error == Z_STREAM_END) {
            error = Z_OK;
            break;
        }
        if (error == Z_NEED_DICT) {
            error = Z_DATA_ERROR;
        }
        if (error == Z_DATA_ERROR || error == Z_MEM_ERROR) {
            break;
        }
        // Input used up with room left in the output: the stream is cut short.
        if (stream.avail_out > 0 && stream.avail_in == 0) {
            error = Z_DATA_ERROR;
            break;
        }
        // Doubling must stay within unsigned. From the default 262144 (2^18) thirteen doublings
        // reach 2^31; a fourteenth would overflow, so inflation ends with Z_MEM_ERROR.
        if (bufferSize > std::numeric_limits<unsigned>::max() / 2) {
            error = Z_MEM_ERROR;
            break;
        }
        // Reached with the output full, so the old bufferSize is both the offset of the new space
        // and its length. The result goes to a separate pointer because a failed realloc leaves
        // the old block allocated, and `out` must keep it for freeing.
        unsigned char* grown = static_cast<unsigned char*>(realloc(*out, bufferSize * 2));
        if (grown == nullptr) {
            logError("kite: ZipUtils: realloc failed");
            error = Z_MEM_ERROR;
            break;
        }
        *out = grown;
        stream.next_out = grown + bufferSize;
        stream.avail_out = bufferSize;
        bufferSize *= 2;
    }
    *outLength = static_cast<unsigned>(stream.total_out);
    inflateEnd(&stream);
    return error;
}

// Returns the byte count; an empty file gives 0 with a buffer that still has to be freed. zlib
// passes a file without a gzip header through unchanged.
int ZipUtils::ktInflateGZipFile(const char* path, unsigned char** out)
{
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    gzFile file = path != nullptr ? gzopen(path, "rb") : nullptr;
    if (file == nullptr) {
        logError(std::string("kite: ZipUtils: error open gzip file: ") + (path != nullptr ? path : ""));
        return -1;
    }
    unsigned bufferSize = kGZipChunk;
    unsigned chunk = kGZipChunk;
    unsigned offset = 0;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(bufferSize));
    if (buffer == nullptr) {
        logError("kite: ZipUtils: out of memory");
        gzclose(file);
        return -1;
    }
    for (;;) {
        int length = gzread(file, buffer + offset, chunk);
        if (length < 0) {
            logError("kite: ZipUtils: error in gzread");
            free(buffer);
            gzclose(file);
            return -1;
        }
        if (length == 0) {
            break;
        }
        offset += static_cast<unsigned>(length);
        // A short read means the end of the data, so only a completely filled chunk leads to
        // growth. At that point offset equals bufferSize.
        if (static_cast<unsigned>(length) < chunk) {
            break;
        }
        unsigned char* grown = nullptr;
        // Chunks run 512 KB, 1 MB, 2 MB and so on, with the buffer at 512 KB, 1.5 MB, 3.5 MB. The
        // largest chunk is 2^29 bytes, which keeps the total below 2^30 and so within the int
        // returned at the end.
        if (chunk <= static_cast<unsigned>(std::numeric_limits<int>::max()) / 4) {
            chunk *= 2;
            grown = static_cast<unsigned char*>(realloc(buffer, bufferSize + chunk));
        }
        if (grown == nullptr) {
            logError("kite: ZipUtils: out of memory");
            free(buffer);
            gzclose(file);
            return -1;
        }
        buffer = grown;
        bufferSize += chunk;
    }
    // A gzip stream cut short ends like a complete one; zlib only notes the error.
    int state = Z_OK;
    gzerror(file, &state);
    if (state != Z_OK) {
        logError("kite: ZipUtils: error in gzread");
        free(buffer);
        gzclose(file);
        return -1;
    }
    if (gzclose(file) != Z_OK) {
        KTLog("Warning: %s", "kite: ZipUtils: gzclose failed");
    }
    *out = buffer;
    return static_cast<int>(offset);
}

// The header as read here: a 4-byte tag, big-endian 16-bit compression and version, 4 bytes not
// looked at, the 32-bit inflated length at 12, then zlib data from 16. The file array is released
// with delete[], while the output comes from malloc; the two must not be mixed.
int ZipUtils::ktInflateKTZFile(const char* path, unsigned char** out)
{
    if (out == nullptr) {
        return -1;
    }
    *out = nullptr;
    unsigned long fileLength = 0;
    unsigned char* file = path != nullptr ? KTFileUtils::sharedFileUtils()->getFileData(path, "rb", &fileLength)
                                          : nullptr;
    if (file == nullptr || fileLength == 0) {
        logError("kite: Error loading KTZ compressed file");
        delete[] file;
        return -1;
    }
    const char* failure = nullptr;
    if (fileLength < kKTZHeaderSize) {
        failure = "kite: Invalid KTZ file";
    } else if (memcmp(file, "KTZ!", 4) == 0 || memcmp(file, "KTZp", 4) == 0) {
        bool enciphered = file[3] == 'p';
        uint16_t compression = readBigEndian16(file + 4);
        uint16_t version = readBigEndian16(file + 6);
        if (enciphered ? version != 0 : version >= 3) {
            failure = "kite: Unsupported KTZ header format";
        } else if (compression != 0) {
            failure = "kite: KTZ Unsupported compression method";
        } else if (enciphered) {
            // Starts at byte 12, so the length field is enciphered too and has to be decoded
            // before it is read below. One to three bytes past the last whole word stay as they
            // are.
            ktDecodeEncodedPvr(reinterpret_cast<unsigned*>(file + 12), static_cast<int>((fileLength - 12) / 4));
        }
    } else {
        failure = "kite: Invalid KTZ file";
    }
    if (failure != nullptr) {
        logError(failure);
        delete[] file;
        return -1;
    }
    uint32_t length = readBigEndian32(file + 12);
    unsigned char* buffer = nullptr;
    if (length <= static_cast<uint32_t>(std::numeric_limits<int>::max()) &&
        KTFileUtils::isPlausibleInflatedLength(length, fileLength - kKTZHeaderSize, true)) {
        buffer = static_cast<unsigned char*>(malloc(length > 0 ? length : 1));
    }
    if (buffer == nullptr) {
        logError("kite: KTZ: Failed to allocate memory for texture");
        delete[] file;
        return -1;
    }
    uLongf written = length;
    int error = uncompress(buffer, &written, file + kKTZHeaderSize, fileLength - kKTZHeaderSize);
    delete[] file;
    // Fewer bytes than the header promised would hand out an uninitialised tail.
    if (error != Z_OK || written != length) {
        logError("kite: KTZ: Failed to uncompress data");
        free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(length);
}

void ZipUtils::ktDecodeEncodedPvr(unsigned* data, int words)
{
    if (data == nullptr || words <= 0) {
        return;
    }
    if (!keyStreamValid) {
        encipherBlock(keyStream, kKeyStreamWords, keyParts);
        keyStreamValid = true;
    }
    int streamIndex = 0;
    int fully = words < kFullyDecodedWords ? words : kFullyDecodedWords;
    for (int i = 0; i < fully; ++i) {
        data[i] ^= keyStream[streamIndex];
        streamIndex = (streamIndex + 1) % kKeyStreamWords;
    }
    // Past word 511 the data index moves by 64 but the stream index by 1: word 512 meets stream
    // word 512, word 576 meets 513. With 1000 words this loop changes 8, from 512 to 960.
    for (int i = kFullyDecodedWords; i < words; i += kDecodeStride) {
        data[i] ^= keyStream[streamIndex];
        streamIndex = (streamIndex + 1) % kKeyStreamWords;
    }
}

void ZipUtils::ktSetPvrEncryptionKeyPart(int index, unsigned value)
{
    if (index < 0 || index > 3) {
        return;
    }
    if (keyParts[index] != value) {
        keyParts[index] = value;
        keyStreamValid = false;
    }
}

void ZipUtils::ktSetPvrEncryptionKey(unsigned keyPart1, unsigned keyPart2, unsigned keyPart3,
                                     unsigned keyPart4)
{
    ktSetPvrEncryptionKeyPart(0, keyPart1);
    ktSetPvrEncryptionKeyPart(1, keyPart2);
    ktSetPvrEncryptionKeyPart(2, keyPart3);
    ktSetPvrEncryptionKeyPart(3, keyPart4);
}

} // namespace kite
