/*
 * Turns typed items into a little-endian byte sequence by appending each to the end of one growing
 * vector, so items have to be written in the order in which they are to be read back. Strings and
 * blocks put their byte count in front. A rejected string or block adds no bytes but sets a
 * failure flag that no later write clears, so one check after the last write covers the whole
 * sequence.
 */
#include "framework/core/KTDataOutputStreamBuffer.h"

#include "framework/core/Log.h"

#include <cstring>
#include <limits>

namespace qvutil {

KTDataOutputStreamBuffer* KTDataOutputStreamBuffer::create()
{
    KTDataOutputStreamBuffer* stream = new KTDataOutputStreamBuffer();
    if (!stream->init()) {
        delete stream;
        return nullptr;
    }
    stream->autorelease();
    return stream;
}

KTDataOutputStreamBuffer::KTDataOutputStreamBuffer()
    : failed(false)
{
}

bool KTDataOutputStreamBuffer::init()
{
    return true;
}

void KTDataOutputStreamBuffer::appendLittleEndian(uint64_t value, int width)
{
    // Lowest byte first, whatever the host's byte order: 0x0102 with width 2 is stored as 02, 01.
    for (int i = 0; i < width; ++i) {
        buffer.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

void KTDataOutputStreamBuffer::writeChar(char value)
{
    buffer.push_back(value);
}

void KTDataOutputStreamBuffer::writeInt16(int16_t value)
{
    // The unsigned cast keeps a negative value's bits: -2 becomes 0xFFFE and is stored as FE, FF.
    appendLittleEndian(static_cast<uint16_t>(value), 2);
}

void KTDataOutputStreamBuffer::writeInt32(int32_t value)
{
    appendLittleEndian(static_cast<uint32_t>(value), 4);
}

void KTDataOutputStreamBuffer::writeInt64(int64_t value)
{
    appendLittleEndian(static_cast<uint64_t>(value), 8);
}

void KTDataOutputStreamBuffer::writeFloat32(float value)
{
    uint32_t bits;
    // Takes the bit pattern, not the rounded number: 1.0f is 0x3F800000 and is stored as 00, 00,
    // 80, 3F.
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian(bits, 4);
}

void KTDataOutputStreamBuffer::writeString(const std::string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        failed = true;
        logError("KTDataOutputStreamBuffer: a string of " + std::to_string(text.size()) +
                 " bytes does not fit its count");
        return;
    }
    writeInt32(static_cast<int32_t>(text.size()));
    buffer.insert(buffer.end(), text.begin(), text.end());
}

void KTDataOutputStreamBuffer::writeData(int count, const char* bytes)
{
    if (count > 0 && bytes == nullptr) {
        failed = true;
        logError("KTDataOutputStreamBuffer: no bytes given for a data block of " + std::to_string(count));
        return;
    }
    writeInt32(count);
    if (count > 0) {
        buffer.insert(buffer.end(), bytes, bytes + count);
    }
}

bool KTDataOutputStreamBuffer::hasFailed() const
{
    return failed;
}

unsigned long KTDataOutputStreamBuffer::getBufferSize() const
{
    return buffer.size();
}

const char* KTDataOutputStreamBuffer::getBuffer() const
{
    return buffer.data();
}

} // namespace qvutil
