#ifndef QVUTIL_KTDATAOUTPUTSTREAM_H
#define QVUTIL_KTDATAOUTPUTSTREAM_H

#include "engine/base/KTObject.h"

#include <cstdint>
#include <string>

namespace qvutil {

// Writes little-endian typed items: numbers, strings and data blocks with an int32 byte count.
class KTDataOutputStream : public kite::KTObject
{
public:
    virtual void writeInt16(int16_t value) = 0;
    virtual void writeInt32(int32_t value) = 0;
    virtual void writeInt64(int64_t value) = 0;
    virtual void writeFloat32(float value) = 0;
    virtual void writeString(const std::string& text) = 0;
    virtual void writeData(int count, const char* bytes) = 0;
    // Whether an item could not be written (a string too long for its count, missing bytes).
    virtual bool hasFailed() const = 0;
};

} // namespace qvutil

#endif
