/*
 * Reads typed little-endian items in sequence from its own copy of a byte block. Numbers go
 * through readLittleEndian(), while strings and data blocks first pass readCount(), which checks
 * their length against the bytes left. Both keep `position` within the data. A failed read returns
 * a zero, empty or null value and sets a flag that stays until init(), so a caller can read a
 * whole record and check hasFailed() once.
 */
#include "framework/core/KTDataInputStreamBuffer.h"

#include "framework/core/Log.h"

#include <cstring>

namespace qvutil {

KTDataInputStreamBuffer* KTDataInputStreamBuffer::create(unsigned long size, const char* data)
{
    KTDataInputStreamBuffer* stream = new KTDataInputStreamBuffer();
    if (!stream->init(size, data)) {
        delete stream;
        return nullptr;
    }
    stream->autorelease();
    return stream;
}

KTDataInputStreamBuffer::KTDataInputStreamBuffer()
    : position(0)
    , failed(false)
{
}

// Resets position and flag, so a stream can be used again. Null data gives an empty stream, not a
// failure.
bool KTDataInputStreamBuffer::init(unsigned long size, const char* data)
{
    bytes.clear();
    position = 0;
    failed = false;
    if (size > 0 && data != nullptr) {
        bytes.assign(data, data + size);
    }
    return true;
}

// Signed, so it compares correctly with int widths and counts, negative ones included.
int64_t KTDataInputStreamBuffer::remaining() const
{
    return static_cast<int64_t>(bytes.size()) - position;
}

void KTDataInputStreamBuffer::fail(const std::string& message)
{
    failed = true;
    logError("KTDataInputStreamBuffer: " + message);
}

uint64_t KTDataInputStreamBuffer::readLittleEndian(int width, const char* item)
{
    // A read that does not fit consumes nothing and yields 0.
    if (remaining() < width) {
        fail(std::string("read of ") + item + " past the end of the data at byte " + std::to_string(position));
        return 0;
    }
    uint64_t value = 0;
    // Starts at the highest byte: 34 12 (hex) gives 0x12, then 0x1234. The unsigned cast keeps
    // bytes from 0x80 up from spreading their sign over the higher bits.
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(position + i)]);
    }
    position += width;
    return value;
}

int KTDataInputStreamBuffer::readInt16()
{
    // Narrowing to 16 bits first restores the sign: FF FF is read as 65535 and returned as -1.
    return static_cast<int16_t>(readLittleEndian(2, "an int16"));
}

int KTDataInputStreamBuffer::readInt32()
{
    return static_cast<int32_t>(readLittleEndian(4, "an int32"));
}

int64_t KTDataInputStreamBuffer::readInt64()
{
    return static_cast<int64_t>(readLittleEndian(8, "an int64"));
}

float KTDataInputStreamBuffer::readFloat32()
{
    // The four bytes are the float's bit pattern, so they are copied rather than converted as a
    // number.
    const int32_t bits = readInt32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int KTDataInputStreamBuffer::readCount(const char* item)
{
    // Checked ahead of readInt32() so that the log names the item and the caller gets -1 instead
    // of a count of 0.
    if (remaining() < 4) {
        fail(std::string("read of ") + item + " count past the end of the data");
        return -1;
    }
    const int count = readInt32();
    if (count < 0 || count > remaining()) {
        fail(std::string(item) + " count " + std::to_string(count) + " does not fit the " +
             std::to_string(remaining()) + " bytes left");
        // After a bad count the start of the next item is unknown. Moving to the end makes later
        // reads fail instead of returning misplaced bytes.
        position = static_cast<int64_t>(bytes.size());
        return -1;
    }
    return count;
}

std::string KTDataInputStreamBuffer::readString()
{
    const int count = readCount("string");
    // An empty string and a failed read look the same to the caller; hasFailed() tells them apart.
    if (count <= 0) {
        return std::string();
    }
    const char* start = bytes.data() + position;
    position += count;
    // The text ends at its first zero byte; the bytes behind it are consumed all the same.
    const void* zero = std::memchr(start, 0, static_cast<size_t>(count));
    return std::string(start, zero ? static_cast<const char*>(zero) : start + count);
}

char* KTDataInputStreamBuffer::readData(int* length)
{
    const int count = readCount("data block");
    if (length != nullptr) {
        *length = count < 0 ? 0 : count;
    }
    if (count < 0) {
        return nullptr;
    }
    // A count of 0 still gives a non-null array, which the caller must free as well.
    char* block = new char[static_cast<size_t>(count)];
    if (count > 0) {
        std::memcpy(block, bytes.data() + position, static_cast<size_t>(count));
        position += count;
    }
    return block;
}

bool KTDataInputStreamBuffer::hasFailed() const
{
    return failed;
}

} // namespace qvutil
