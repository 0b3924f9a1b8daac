/*
 * Decodes big-endian items from a stream over a file or over a private copy of bytes in memory.
 * Either init method opens the stream and records its size, and the typed reads then go through
 * readBytes(), which checks the bytes left before it touches the stream. The first failure sets
 * the stream's failbit, which makes remaining() answer 0, so later reads fail too and come back
 * zeroed. Opening again clears the failure.
 */
#include "game/model/DataReader.h"

#include "game/model/ByteOrder.h"
#include "game/model/ModelLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ashvale {

DataReader::DataReader()
    : fileSize(0)
    , failed(false)
    , logsFailures(true)
{
}

DataReader::~DataReader()
{
    close();
}

bool DataReader::initWithFileName(const std::string& filePath)
{
    // Comes before failed is cleared, because closing the old file can itself set the flag.
    close();
    path = filePath;
    failed = false;
    failureReason.clear();
    std::unique_ptr<std::ifstream> file(new std::ifstream(filePath, std::ios::in | std::ios::binary));
    if (!file->good()) {
        return false;
    }
    file->seekg(0, std::ios::end);
    fileSize = static_cast<int64_t>(file->tellg());
    file->seekg(0, std::ios::beg);
    // tellg() answers -1 on failure. The stream member is set only after this check, so a file
    // that cannot be measured leaves the reader closed.
    if (!file->good() || fileSize < 0) {
        return false;
    }
    stream = std::move(file);
    return true;
}

bool DataReader::initWithData(const unsigned char* data, size_t size, const std::string& name)
{
    close();
    path = name;
    failed = false;
    failureReason.clear();
    std::string bytes;
    if (size > 0) {
        // A null pointer is accepted only with size 0, which opens an empty stream.
        if (data == nullptr) {
            return false;
        }
        // Copied, so the caller's buffer may go away once this returns.
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    stream.reset(new std::istringstream(std::move(bytes), std::ios::in | std::ios::binary));
    fileSize = static_cast<int64_t>(size);
    return true;
}

void DataReader::fail(const std::string& message)
{
    // Only the first message is kept and logged; the failures that follow from it would hide the
    // cause.
    if (!failed) {
        failureReason = message;
        if (logsFailures) {
            ModelLog::write("Error: DataInputStream %s: %s", path.c_str(), message.c_str());
        }
    }
    failed = true;
    if (stream) {
        stream->setstate(std::ios::failbit);
    }
}

int64_t DataReader::remaining()
{
    if (!stream || !stream->good()) {
        return 0;
    }
    const int64_t position = static_cast<int64_t>(stream->tellg());
    return position < 0 ? 0 : fileSize - position;
}

bool DataReader::readBytes(void* destination, int64_t count, const char* item)
{
    // Zeroed up front, since the early returns below leave the typed readers with this value.
    std::memset(destination, 0, static_cast<size_t>(count));
    if (!stream) {
        fail(std::string("read of ") + item + " from a closed stream");
        return false;
    }
    if (remaining() < count) {
        fail(std::string("read of ") + item + " past the end of the file");
        return false;
    }
    stream->read(static_cast<char*>(destination), count);
    if (stream->gcount() != count) {
        std::memset(destination, 0, static_cast<size_t>(count));
        fail(std::string("read of ") + item + " failed");
        return false;
    }
    return true;
}

std::string DataReader::readRest()
{
    std::string bytes(static_cast<size_t>(remaining()), '\0');
    if (!bytes.empty() && !readBytes(&bytes[0], static_cast<int64_t>(bytes.size()), "the rest of the file")) {
        bytes.clear();
    }
    return bytes;
}

int DataReader::readInt8()
{
    int8_t value;
    readBytes(&value, 1, "an int8");
    // The byte is signed: 0xFF comes back as -1.
    return value;
}

int DataReader::readInt16()
{
    int16_t value;
    readBytes(&value, 2, "an int16");
    return ntohx(value);
}

int DataReader::readInt32()
{
    int32_t value;
    readBytes(&value, 4, "an int32");
    return ntohx(value);
}

int64_t DataReader::readInt64()
{
    int64_t value;
    readBytes(&value, 8, "an int64");
    return ntohx(value);
}

float DataReader::readFloat32()
{
    // The integer read puts the bytes in host order first: 3F 80 00 00 becomes 0x3F800000, the
    // bits of 1.0.
    const int32_t bits = readInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string DataReader::readSizedString()
{
    const int32_t length = readInt32();
    if (length <= 0) {
        if (length < 0) {
            fail("negative string length " + std::to_string(length));
        }
        return std::string();
    }
    // Checked before the buffer is allocated, so a corrupt length cannot ask for up to 2 GB. With
    // 3 bytes left, a length of 5 fails here.
    if (length > remaining()) {
        fail("string length " + std::to_string(length) + " exceeds the " + std::to_string(remaining()) +
             " bytes left");
        return std::string();
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!readBytes(bytes.data(), length, "a string")) {
        return std::string();
    }
    // A zero byte ends the text; the bytes behind it are consumed all the same.
    const auto zero = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), zero);
}

std::istream* DataReader::getIstream() const
{
    return stream.get();
}

bool DataReader::hasFailed() const
{
    return failed;
}

const std::string& DataReader::getFailureReason() const
{
    return failureReason;
}

void DataReader::setLogsFailures(bool logs)
{
    logsFailures = logs;
}

void DataReader::close()
{
    // A second close does nothing, so the destructor may follow an explicit one.
    if (!stream) {
        return;
    }
    if (auto* file = dynamic_cast<std::ifstream*>(stream.get())) {
        file->close();
        if (file->fail()) {
            failed = true;
        }
    }
    stream.reset();
}

} // namespace ashvale
