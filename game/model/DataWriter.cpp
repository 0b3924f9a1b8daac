/*
 * Encodes integers, floats and length-prefixed strings in big-endian order and passes them through
 * writeBytes() to a stream that the base writer does not own. The target must be set first, as
 * writes without one are dropped without marking a failure. DataBytesWriter points the target at
 * its own buffer.
 */
#include "game/model/DataWriter.h"

#include "game/model/ByteOrder.h"
#include "game/model/ModelLog.h"

#include <cstring>
#include <limits>

namespace ashvale {

DataWriter::DataWriter()
    : target(nullptr)
    , failed(false)
{
}

DataWriter::~DataWriter() = default;

void DataWriter::setTarget(std::ostream* stream)
{
    target = stream;
}

void DataWriter::writeBytes(const void* bytes, int64_t count)
{
    if (target == nullptr) {
        return;
    }
    target->write(static_cast<const char*>(bytes), count);
    if (!target->good() && !failed) {
        failed = true;
        ModelLog::write("Error: DataOutputStream: write failed");
    }
}

void DataWriter::writeInt8(int value)
{
    const int8_t byte = static_cast<int8_t>(value);
    writeBytes(&byte, 1);
}

void DataWriter::writeInt16(int value)
{
    const int16_t item = htonx(static_cast<int16_t>(value));
    writeBytes(&item, 2);
}

void DataWriter::writeInt32(int value)
{
    const int32_t item = htonx(static_cast<int32_t>(value));
    writeBytes(&item, 4);
}

void DataWriter::writeFloat32(float value)
{
    int32_t bits;
    // Copies the bit pattern, so the float takes the same byte swap as an integer.
    std::memcpy(&bits, &value, sizeof bits);
    writeInt32(bits);
}

void DataWriter::writeInt64(uint64_t value)
{
    const uint64_t item = htonx(value);
    writeBytes(&item, 8);
}

void DataWriter::writeSizedString(const std::string& text)
{
    // Refused before the length goes out, so no part of the string reaches the stream.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        failed = true;
        ModelLog::write("Error: DataOutputStream: a string of %zu bytes does not fit its length field", text.size());
        return;
    }
    // The text "abc" takes 7 bytes: 00 00 00 03, then the three characters.
    writeInt32(static_cast<int32_t>(text.size()));
    writeBytes(text.data(), static_cast<int64_t>(text.size()));
}

int DataWriter::getPosition()
{
    if (target == nullptr || failed || !target->good()) {
        return -1;
    }
    return static_cast<int>(target->tellp());
}

bool DataWriter::hasFailed() const
{
    return failed;
}

DataBytesWriter::DataBytesWriter()
    : buffer(std::ios::out | std::ios::binary)
{
    // Set in the body, when buffer has been constructed.
    setTarget(&buffer);
}

} // namespace ashvale
