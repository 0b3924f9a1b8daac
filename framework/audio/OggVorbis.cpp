/*
 * Turns Ogg Vorbis file images into 16-bit samples with stb_vorbis, either whole or piece by
 * piece. Both ways start in openOggStream, which checks the headers before the library sees them,
 * gives the library a fixed block to allocate from and accepts only mono and stereo. That block is
 * kept in a map keyed by the decoder, so a decoder must be closed with closeOggStream, which
 * releases both. The library reads the file image in place, so the caller has to keep it until
 * then.
 */
#include "framework/audio/OggVorbis.h"

#include <climits>
#include <cstdlib>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"

namespace qvinternal {

namespace {

// Ten minutes at 48 kHz: more than any sound of the game, and a bound on what a file can make us allocate.
constexpr long kMaxWholeFrames = 48000L * 600;

// Each decoder works inside its own zeroed block: the library then never frees (its clean-up after
// a failed setup frees pointers it never set) and a file cannot make it allocate more than this.
constexpr int kDecoderArenaBytes = 1024 * 1024;
// Codebook values a file may declare in all: far above what an encoder writes, and low enough
// that no size the library computes from them overflows.
constexpr uint64_t kMaxCodebookValues = 1u << 22;

bool supportedChannels(int channels)
{
    return channels == 1 || channels == 2;
}

struct FreeArena {
    void operator()(char* arena) const { std::free(arena); }
};
using Arena = std::unique_ptr<char, FreeArena>;

// Owns the block of each open decoder; the decoder object itself lives inside its block, so
// erasing an entry ends both.
std::map<stb_vorbis*, Arena>& decoderArenas()
{
    static std::map<stb_vorbis*, Arena> arenas;
    return arenas;
}

// Reads a Vorbis packet's bits, least significant first; reading past the end sets `exhausted`.
class BitReader {
public:
    explicit BitReader(const std::vector<unsigned char>& packet) : bytes(packet) {}

    // The first bit read becomes bit 0 of the result: from a byte 0x0D, read(3) gives 5 and a
    // following read(2) gives 1. A read that runs out gives 0 and drops the bits it had gathered,
    // so callers have to look at the flag.
    uint32_t read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position >= bytes.size() * 8) {
                exhausted = true;
                return 0;
            }
            value |= static_cast<uint32_t>((bytes[position / 8] >> (position % 8)) & 1u) << i;
            ++position;
        }
        return value;
    }
    void skip(uint64_t count)
    {
        // The position never passes the packet's bit count, so the subtraction cannot wrap, and
        // comparing this way avoids overflow for a huge count.
        if (count > bytes.size() * 8 - position) {
            exhausted = true;
            position = bytes.size() * 8;
            return;
        }
        position += count;
    }

    bool exhausted = false;

private:
    const std::vector<unsigned char>& bytes;
    uint64_t position = 0;
};

// Counts the bits needed to write the value: 8 is halved through 4, 2 and 1 to 0 and gives 4,
// while 0 gives 0.
int bitsFor(uint32_t value)
{
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The largest r with r^dimensions <= entries.
uint64_t lookup1Values(uint32_t entries, uint32_t dimensions)
{
    // The floating-point root may land just beside the true one, so the loops below correct it.
    // For 81 entries in 4 dimensions it could floor to 2; 3^4 = 81 still fits and 4^4 = 256 does
    // not, so the result is 3. With no entries the result is 0.
    uint64_t r = static_cast<uint64_t>(std::floor(std::exp(std::log(static_cast<double>(entries)) / dimensions)));
    auto power = [dimensions](uint64_t base) {
        double value = 1.0;
        for (uint32_t i = 0; i < dimensions; ++i) {
            value *= static_cast<double>(base);
        }
        return value;
    };
    while (power(r + 1) <= entries) {
        ++r;
    }
    while (r > 0 && power(r) > entries) {
        --r;
    }
    return r;
}

// The first three packets of the stream, or fewer when the pages end or break off.
std::vector<std::vector<unsigned char>> headerPackets(const unsigned char* data, long size)
{
    std::vector<std::vector<unsigned char>> packets;
    std::vector<unsigned char> current;
    long position = 0;
    // A page starts with 27 fixed bytes, the last of which counts the segment lengths that follow,
    // so both parts are checked before they are read.
    while (packets.size() < 3 && size - position >= 27) {
        const unsigned char* page = data + position;
        if (page[0] != 'O' || page[1] != 'g' || page[2] != 'g' || page[3] != 'S') {
            break;
        }
        const int segments = page[26];
        if (size - position < 27 + segments) {
            break;
        }
        long body = position + 27 + segments;
        for (int i = 0; i < segments && packets.size() < 3; ++i) {
            const int lacing = page[27 + i];
            if (size - body < lacing) {
                return packets;
            }
            current.insert(current.end(), data + body, data + body + lacing);
            body += lacing;
            // A segment of 255 bytes says that the packet goes on, possibly on the next page, and
            // a shorter one ends it. A packet of 600 bytes is stored as 255, 255 and 90, and one
            // of 510 as 255, 255 and 0.
            if (lacing < 255) {
                packets.push_back(std::move(current));
                current.clear();
            }
        }
        position = body;
    }
    return packets;
}

// Every length in the comment header fits in the packet: the decoding library allocates what
// they declare before it reads a byte of it.
bool commentsAreSane(const std::vector<unsigned char>& packet)
{
    // Skips the packet type byte and the six signature bytes after it.
    size_t position = 7;
    auto readLength = [&packet, &position](uint32_t* value) {
        if (packet.size() - position < 4) {
            return false;
        }
        *value = static_cast<uint32_t>(packet[position]) | static_cast<uint32_t>(packet[position + 1]) << 8 |
                 static_cast<uint32_t>(packet[position + 2]) << 16 | static_cast<uint32_t>(packet[position + 3]) << 24;
        position += 4;
        return true;
    };
    uint32_t length = 0;
    // The size test comes first: with fewer than 7 bytes the unsigned subtraction in readLength
    // would wrap. After it, the position never passes the end of the packet.
    if (packet.size() < position || packet[0] != 3 || !readLength(&length) || length > packet.size() - position) {
        return false;
    }
    position += length;
    uint32_t comments = 0;
    // Each comment takes at least the four bytes of its own length, so a larger count cannot be
    // true.
    if (!readLength(&comments) || comments > (packet.size() - position) / 4) {
        return false;
    }
    for (uint32_t i = 0; i < comments; ++i) {
        if (!readLength(&length) || length > packet.size() - position) {
            return false;
        }
        position += length;
    }
    return true;
}

// Walks the comment and setup headers and refuses declared sizes that the decoding library would
// mishandle: it trusts comment lengths, and its size arithmetic overflows for huge codebooks.
bool headersAreSane(const unsigned char* data, long size)
{
    const std::vector<std::vector<unsigned char>> packets = headerPackets(data, size);
    if (packets.size() < 3 || !commentsAreSane(packets[1])) {
        return false;
    }
    BitReader reader(packets[2]);
    if (reader.read(8) != 5) {
        return false;
    }
    reader.skip(6 * 8);
    const uint32_t codebooks = reader.read(8) + 1;
    uint64_t total = 0;
    for (uint32_t book = 0; book < codebooks; ++book) {
        if (reader.read(24) != 0x564342) {
            return false;
        }
        const uint32_t dimensions = reader.read(16);
        const uint32_t entries = reader.read(24);
        // The product is formed in 64 bits, as 24 bits times 16 bits does not fit in 32. With at
        // least one dimension the limit also bounds the loops over the entries.
        if (dimensions == 0 || static_cast<uint64_t>(entries) * dimensions > kMaxCodebookValues) {
            return false;
        }
        total += static_cast<uint64_t>(entries) * dimensions;
        if (reader.read(1) == 0) {
            const bool sparse = reader.read(1) != 0;
            for (uint32_t entry = 0; entry < entries && !reader.exhausted; ++entry) {
                // In a sparse book a flag bit tells whether an entry is used, and only used
                // entries carry a 5-bit length.
                if (!sparse || reader.read(1) != 0) {
                    reader.read(5);
                }
            }
        } else {
            uint32_t length = reader.read(5) + 1;
            for (uint32_t entry = 0; entry < entries && !reader.exhausted; ++length) {
                // Entries are stored here as runs of rising code length. The count's width follows
                // from the entries left: with 8 left it takes 4 bits, enough for 0 to 8. A count
                // of 0 makes no progress, so the limit of 32 on the length also ends the loop.
                const uint32_t count = reader.read(bitsFor(entries - entry));
                if (count > entries - entry || length > 32) {
                    return false;
                }
                entry += count;
            }
        }
        const uint32_t lookup = reader.read(4);
        if (lookup == 1 || lookup == 2) {
            reader.skip(64);
            const uint32_t valueBits = reader.read(4) + 1;
            reader.skip(1);
            const uint64_t values =
                lookup == 1 ? lookup1Values(entries, dimensions) : static_cast<uint64_t>(entries) * dimensions;
            // At most 2^22 values of 16 bits each, so the product stays far below the 64-bit
            // range.
            reader.skip(values * valueBits);
        } else if (lookup != 0) {
            return false;
        }
        // One test after each book is enough, because reads past the end give 0 and the entry
        // loops stop on the flag.
        if (reader.exhausted || total > kMaxCodebookValues) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string soundFilePath(const std::string& name, const char* extension)
{
    return "sounds/" + name + extension;
}

unsigned char* readSoundFile(const std::string& path, long* size)
{
    *size = 0;
    if (path.empty()) {
        return nullptr;
    }
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // The notice setting is shared by users of the file utilities, so the earlier value is put
    // back after the read.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    unsigned long length = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &length);
    files->setPopupNotify(notify);
    *size = data != nullptr ? static_cast<long>(length) : 0;
    return data;
}

void destroySoundFileData(unsigned char* data)
{
    delete[] data;
}

stb_vorbis* openOggStream(const unsigned char* data, long size, const std::string& name)
{
    // The library takes the size as an int, so a larger image would be cut short by the cast
    // below.
    if (data == nullptr || size <= 0 || size > INT_MAX) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return nullptr;
    }
    if (!headersAreSane(data, size)) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return nullptr;
    }
    // Fresh zeroed pages: the library sees null pointers wherever it set nothing.
    Arena arena(static_cast<char*>(std::calloc(1, kDecoderArenaBytes)));
    if (arena == nullptr) {
        qvutil::logError("QVAUDIO: out of memory decoding file: " + name);
        return nullptr;
    }
    const stb_vorbis_alloc alloc = {arena.get(), kDecoderArenaBytes};
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc);
    if (decoder == nullptr) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return nullptr;
    }
    // Stored before the channel check, so that closeOggStream can release the block on that path
    // too. When opening fails, the local pointer frees it.
    decoderArenas()[decoder] = std::move(arena);
    const int channels = stb_vorbis_get_info(decoder).channels;
    if (!supportedChannels(channels)) {
        closeOggStream(decoder);
        qvutil::logError("QVAUDIO: unsupported channel count " + std::to_string(channels) + " in file: " + name);
        return nullptr;
    }
    return decoder;
}

bool decodeOggWhole(const unsigned char* data, long size, const std::string& name, DecodedSound* out)
{
    stb_vorbis* decoder = openOggStream(data, size, name);
    if (decoder == nullptr) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    const long length = static_cast<long>(stb_vorbis_stream_length_in_samples(decoder));
    // The length comes from the file, so it is bounded before it sizes an allocation. The bound
    // also keeps the count of values, at most 57,600,000 for stereo, within an int.
    if (length <= 0 || length > kMaxWholeFrames) {
        closeOggStream(decoder);
        qvutil::logError("QVAUDIO: unsupported length " + std::to_string(length) + " in file: " + name);
        return false;
    }
    const long values = length * info.channels;
    std::unique_ptr<int16_t[]> samples(new int16_t[values]);
    long frames = 0;
    while (frames < length) {
        // The library counts room in values but answers in frames. After 400 of 1000 stereo
        // frames, the next call writes at value 800 and has room for 1200.
        const int got = stb_vorbis_get_samples_short_interleaved(decoder, info.channels, samples.get() + frames * info.channels,
                                                                 static_cast<int>((length - frames) * info.channels));
        if (got <= 0) {
            // A stream that ends early keeps what was decoded, and the frame count handed out is
            // the decoded one, not the declared one.
            break;
        }
        frames += got;
    }
    closeOggStream(decoder);
    if (frames == 0) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return false;
    }
    out->channels = info.channels;
    out->sampleRate = static_cast<int>(info.sample_rate);
    out->frames = static_cast<int>(frames);
    // Ownership passes to the caller here; on the failing paths the output is left untouched.
    out->samples = samples.release();
    return true;
}

void closeOggStream(stb_vorbis* decoder)
{
    if (decoder == nullptr) {
        return;
    }
    // Closing reads the decoder, which lies inside the block, so the block can be freed only
    // afterwards.
    stb_vorbis_close(decoder);
    decoderArenas().erase(decoder);
}

int decodeOggPiece(stb_vorbis* decoder, int16_t* scratch, int maxValues, bool loop, int length)
{
    const int channels = stb_vorbis_get_info(decoder).channels;
    const int frames = stb_vorbis_get_samples_short_interleaved(decoder, channels, scratch, maxValues);
    // Rewinding after the decode leaves this piece intact even when it is short, and the next call
    // starts at the first sample. Without looping, a later call gives 0 frames once the stream is
    // used up.
    if (loop && stb_vorbis_get_sample_offset(decoder) >= length) {
        stb_vorbis_seek_start(decoder);
    }
    return frames;
}

} // namespace qvinternal
