#ifndef QVUTIL_KTDATAINPUTSTREAM_H
#define QVUTIL_KTDATAINPUTSTREAM_H

#include "engine/base/KTObject.h"

#include <cstdint>
#include <string>

namespace qvutil {

// Reads little-endian typed items: numbers, strings and data blocks with an int32 byte count.
class KTDataInputStream : public kite::KTObject
{
public:
    virtual int readInt16() = 0;
    virtual int readInt32() = 0;
    virtual int64_t readInt64() = 0;
    virtual float readFloat32() = 0;
    virtual std::string readString() = 0;
    // A new array the caller frees with delete[]; null when the block could not be read.
    virtual char* readData(int* length) = 0;
    // Whether any read ran past the end of the data or met an impossible count.
    virtual bool hasFailed() const = 0;
};

} // namespace qvutil

#endif
