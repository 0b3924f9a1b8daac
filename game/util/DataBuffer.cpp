/*
 * Holds a byte block and its length together through construction, copying, moving and reading.
 * The constructors and assignments keep one rule: without a block the length is 0, and begin and
 * end are both null. The checksum and the string conversion walk that range, so they need no
 * special case for an empty buffer.
 */
#include "game/util/DataBuffer.h"

#include "game/util/CRC32.h"

#include <cstring>
#include <utility>

namespace ostrevia {

namespace {

std::unique_ptr<unsigned char[]> copyBytes(const void* source, unsigned long size)
{
    // Size 0 gives null and not a zero-length allocation, so empty copies look the same as a
    // default buffer.
    if (size == 0 || source == nullptr) {
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    std::memcpy(copy.get(), source, size);
    return copy;
}

} // namespace

DataBuffer::DataBuffer()
    : length(0)
{
}

DataBuffer::DataBuffer(unsigned long size)
    : bytes(size > 0 ? new unsigned char[size] : nullptr)
    , length(size)
{
}

DataBuffer::DataBuffer(const std::string& text)
    : bytes(copyBytes(text.data(), text.size()))
    , length(text.size())
{
}

DataBuffer::DataBuffer(std::unique_ptr<unsigned char[]> adopted, unsigned long size)
    : bytes(std::move(adopted))
    , length(bytes ? size : 0)
{
}

DataBuffer::DataBuffer(const DataBuffer& other)
    : bytes(copyBytes(other.bytes.get(), other.length))
    , length(other.length)
{
}

// A moved-from buffer keeps no size, so its begin and end stay a valid empty range.
DataBuffer::DataBuffer(DataBuffer&& other) noexcept
    : bytes(std::move(other.bytes))
    , length(std::exchange(other.length, 0))
{
}

DataBuffer& DataBuffer::operator=(const DataBuffer& other)
{
    if (this != &other) {
        // The copy is made before the old block is released, so if the allocation throws, this
        // buffer keeps its bytes and length.
        bytes = copyBytes(other.bytes.get(), other.length);
        length = other.length;
    }
    return *this;
}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept
{
    if (this != &other) {
        bytes = std::move(other.bytes);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

DataBuffer DataBuffer::copyFrom(const void* source, unsigned long size)
{
    return DataBuffer(copyBytes(source, size), size);
}

DataBuffer DataBuffer::takeover(void* adopted, unsigned long size)
{
    // The block is freed as an array of unsigned char, so it must have been allocated as one.
    return DataBuffer(std::unique_ptr<unsigned char[]>(static_cast<unsigned char*>(adopted)), size);
}

unsigned DataBuffer::crc32() const
{
    CRC32 crc;
    crc.addData(cbegin(), cend());
    // Inverts every bit of what CRC32 reports, so the result does not equal value() for the same
    // bytes.
    return ~crc.value();
}

std::string DataBuffer::str() const
{
    return std::string(cbegin(), cend());
}

unsigned long DataBuffer::size() const
{
    return length;
}

unsigned char* DataBuffer::begin()
{
    return bytes.get();
}

unsigned char* DataBuffer::end()
{
    return endPointer();
}

const unsigned char* DataBuffer::begin() const
{
    return bytes.get();
}

const unsigned char* DataBuffer::end() const
{
    return endPointer();
}

const unsigned char* DataBuffer::cbegin() const
{
    return bytes.get();
}

const unsigned char* DataBuffer::cend() const
{
    return endPointer();
}

unsigned char* DataBuffer::endPointer() const
{
    // For 5 bytes this is begin plus 5, one past the last byte, and must not be read.
    return bytes ? bytes.get() + length : nullptr;
}

} // namespace ostrevia
