#ifndef OSTREVIA_DATABUFFER_H
#define OSTREVIA_DATABUFFER_H

#include <memory>
#include <string>

namespace ostrevia {

// An owned block of bytes, copied and moved as a value.
class DataBuffer
{
public:
    DataBuffer();
    explicit DataBuffer(unsigned long size);
    explicit DataBuffer(const std::string& text);
    DataBuffer(std::unique_ptr<unsigned char[]> bytes, unsigned long size);

    DataBuffer(const DataBuffer& other);
    DataBuffer(DataBuffer&& other) noexcept;
    DataBuffer& operator=(const DataBuffer& other);
    DataBuffer& operator=(DataBuffer&& other) noexcept;

    static DataBuffer copyFrom(const void* bytes, unsigned long size);
    // The bytes must come from array new; the buffer frees them.
    static DataBuffer takeover(void* bytes, unsigned long size);

    // The CRC register after all bytes, without the final complement.
    unsigned crc32() const;
    std::string str() const;
    unsigned long size() const;

    unsigned char* begin();
    unsigned char* end();
    const unsigned char* begin() const;
    const unsigned char* end() const;
    const unsigned char* cbegin() const;
    const unsigned char* cend() const;

private:
    unsigned char* endPointer() const;

    std::unique_ptr<unsigned char[]> bytes;
    unsigned long length;
};

} // namespace ostrevia

#endif
