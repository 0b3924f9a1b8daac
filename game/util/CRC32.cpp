/*
 * Runs the reflected CRC register bit by bit, lowest bit of each byte first; with no input,
 * 0xFFFFFFFF inverts to a value of 0.
 */
#include "game/util/CRC32.h"

namespace ostrevia {

CRC32::CRC32()
    : reg(0xFFFFFFFFu)
{
}

// Takes the raw register, not a result of value(): to continue from a result, pass its complement.
CRC32::CRC32(unsigned registerValue)
    : reg(registerValue)
{
}

void CRC32::addBit(bool bit)
{
    const bool low = (reg & 1u) != 0;
    reg >>= 1;
    if (low != bit) {
        reg ^= 0xEDB88320u;
    }
}

void CRC32::addByte(unsigned char byte)
{
    for (int i = 0; i < 8; ++i) {
        addBit(((byte >> i) & 1u) != 0);
    }
}

void CRC32::addData(const void* data, unsigned long size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    addData(bytes, bytes + size);
}

unsigned CRC32::value() const
{
    return ~reg;
}

} // namespace ostrevia
