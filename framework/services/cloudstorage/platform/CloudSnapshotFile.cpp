#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"
#include "framework/core/Log.h"

#include <filesystem>
#include <climits>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace qvplatform {

namespace {
const int32_t kTag = 0x53434156;  // "VACS" as little-endian bytes
const int32_t kVersion = 1;
const size_t kChecksumSize = 4;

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
    stream.writeInt64(modificationTime);
    stream.writeInt64(playtime);
    stream.writeString(description);
    stream.writeData(static_cast<int>(data.size()), data.data());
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
        stored |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[body + index])) << (8 * index);
    }
    if (stored != checksum(bytes, body)) {
        return refuse("damaged (checksum)");
    }
    auto* stream = qvutil::KTDataInputStreamBuffer::create(static_cast<unsigned long>(body), bytes);
    if (stream->readInt32() != kTag || stream->readInt32() != kVersion) {
        return refuse("not a snapshot file of this version");
    }
    revision = stream->readInt64();
    modificationTime = stream->readInt64();
    playtime = stream->readInt64();
    description = stream->readString();
    int length = 0;
    char* read = stream->readData(&length);
    data.assign(read, read + (read != nullptr ? length : 0));
    delete[] read;
    if (stream->hasFailed()) {
        return refuse("cut short");
    }
    // Anything beside the fields (trailing bytes, a text cut at a zero byte) is not this format.
    if (encode() != std::vector<char>(bytes, bytes + size)) {
        return refuse("unexpected content");
    }
    return true;
}

bool CloudSnapshotFile::write(const std::string& path) const
{
    const std::vector<char> bytes = encode();
    return kite::KTFileUtils::writeFileAtomically(path, bytes.data(), bytes.size());
}

bool CloudSnapshotFile::read(const std::string& path, bool* missing)
{
    std::error_code error;
    *missing = !std::filesystem::exists(path, error) && !error;
    if (*missing) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        qvutil::logError("Cloud snapshot " + path + " could not be read");
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        qvutil::logError("Cloud snapshot " + path + " could not be read");
        return false;
    }
    return decode(bytes.data(), bytes.size(), path);
}

}  // namespace qvplatform
