#ifndef OSTREVIA_CRC32_H
#define OSTREVIA_CRC32_H

#include <cstdint>

namespace ostrevia {

// The common CRC-32 (zlib, ISO-HDLC), fed bit by bit without a table.
class CRC32
{
public:
    CRC32();
    explicit CRC32(unsigned registerValue);

    void addBit(bool bit);
    void addByte(unsigned char byte);
    void addData(const void* data, unsigned long size);

    template <typename BytePointer>
    void addData(BytePointer begin, BytePointer end)
    {
        for (; begin != end; ++begin) {
            addByte(static_cast<unsigned char>(*begin));
        }
    }

    unsigned value() const;

private:
    uint32_t reg;
};

} // namespace ostrevia

#endif
