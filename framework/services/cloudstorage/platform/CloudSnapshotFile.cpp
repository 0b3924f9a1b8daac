/*
 * Turns a snapshot into bytes and back, and gives each write its revision. Decoding checks the
 * size and checksum first, then tag and version, then the fields, and finally encodes the result
 * again to compare it with the input. Any change to the field order must therefore be made in both
 * directions. File access is left to CloudFolder.
 */
#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"

#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"
#include "framework/core/Log.h"
#include "framework/services/cloudstorage/platform/CloudFolder.h"

#include <climits>
#include <algorithm>
#include <random>
#include <zlib.h>

namespace qvplatform {

namespace {
const int32_t kTag = 0x53434156;  // "VACS" as little-endian bytes
const int32_t kVersion = 2;
const size_t kChecksumSize = 4;

// The size is narrowed to zlib's uInt; decode refuses sizes above INT_MAX before it calls this.
uint32_t checksum(const char* bytes, size_t size)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}
}  // namespace

std::vector<char> CloudSnapshotFile::encode() const
{
    qvutil::KTDataOutputStreamBuffer stream;
    stream.writeInt32(kTag);
    stream.writeInt32(kVersion);
    stream.writeInt64(revision);
    stream.writeInt64(static_cast<int64_t>(writeId));
    stream.writeInt64(modificationTime);
    stream.writeInt64(playtime);
    stream.writeString(description);
    stream.writeData(static_cast<int>(data.size()), data.data());
    // The checksum is computed before writeInt32 appends it, so it covers everything but itself.
    stream.writeInt32(static_cast<int32_t>(checksum(stream.getBuffer(), stream.getBufferSize())));
    return std::vector<char>(stream.getBuffer(), stream.getBuffer() + stream.getBufferSize());
}

bool CloudSnapshotFile::decode(const char* bytes, size_t size, const std::string& source)
{
    auto refuse = [&](const std::string& reason) {
        qvutil::logError("Cloud snapshot " + source + " refused: " + reason);
        return false;
    };
    if (bytes == nullptr || size < kChecksumSize || size > static_cast<size_t>(INT_MAX)) {
        return refuse("no whole file");
    }
    const size_t body = size - kChecksumSize;
    uint32_t stored = 0;
    for (size_t index = 0; index < kChecksumSize; ++index) {
        // The lowest byte comes first: 78 56 34 12 gives 0x12345678. The cast to unsigned char
        // keeps bytes above 0x7f from being sign-extended into the higher bits.
        stored |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[body + index])) << (8 * index);
    }
    if (stored != checksum(bytes, body)) {
        return refuse("damaged (checksum)");
    }
    auto* stream = qvutil::KTDataInputStreamBuffer::create(static_cast<unsigned long>(body), bytes);
    if (stream->readInt32() != kTag || stream->readInt32() != kVersion) {
        return refuse("not a snapshot file of this version");
    }
    // The fields go straight into this object, so a refusal further down leaves it partly filled;
    // a caller must not use it after false.
    revision = stream->readInt64();
    writeId = static_cast<uint64_t>(stream->readInt64());
    modificationTime = stream->readInt64();
    playtime = stream->readInt64();
    description = stream->readString();
    int length = 0;
    char* read = stream->readData(&length);
    // A null pointer gives an empty range here, whatever the length says.
    data.assign(read, read + (read != nullptr ? length : 0));
    delete[] read;
    // One check after the last read covers all the reads before it.
    if (stream->hasFailed()) {
        return refuse("cut short");
    }
    if (revision < 0) {
        return refuse("negative revision");
    }
    // Anything beside the fields (trailing bytes, a text cut at a zero byte) is not this format.
    if (encode() != std::vector<char>(bytes, bytes + size)) {
        return refuse("unexpected content");
    }
    return true;
}

bool CloudSnapshotFile::isSameRevision(const CloudSnapshotFile& other) const
{
    return writeId == other.writeId && revision == other.revision;
}

void CloudSnapshotFile::followRevision(int64_t previous)
{
    // random_device yields 32 bits a call, so two draws make up the 64-bit seed.
    static std::mt19937_64 generator{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
    // A previous value of 7 gives 8, a negative one gives 1, and INT64_MAX stays, leaving the
    // identity alone to tell such writes apart.
    revision = previous < INT64_MAX ? std::max<int64_t>(previous, 0) + 1 : INT64_MAX;
    // Zero is the identity of a default-made object, so it is drawn again: no written revision can
    // equal "no revision".
    do {
        writeId = generator();
    } while (writeId == 0);
}

bool CloudSnapshotFile::write(const std::string& path) const
{
    const std::vector<char> bytes = encode();
    return CloudFolder::writeFile(path, bytes.data(), bytes.size());
}

// Decoding runs only after a complete read. A refused or damaged file gives false with missing
// also false, and callers rely on that to avoid overwriting it.
bool CloudSnapshotFile::read(const std::string& path, bool* missing)
{
    std::vector<char> bytes;
    const CloudFolder::Read result = CloudFolder::readFile(path, CloudFolder::kMaxSnapshotSize, bytes);
    *missing = result == CloudFolder::Read::MISSING;
    return result == CloudFolder::Read::OK && decode(bytes.data(), bytes.size(), path);
}

}  // namespace qvplatform
