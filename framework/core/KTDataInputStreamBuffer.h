#ifndef QVUTIL_KTDATAINPUTSTREAMBUFFER_H
#define QVUTIL_KTDATAINPUTSTREAMBUFFER_H

#include "framework/core/KTDataInputStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvutil {

// Reads typed items from its own copy of a byte range. Data from another device passes through
// here, so a read past the end or a count beyond the bytes left fails: it logs an error, returns
// 0 or an empty result and sets the failure flag. A failed number read leaves the position as it
// was; a failed string or block moves it to the end.
class KTDataInputStreamBuffer : public KTDataInputStream
{
public:
    static KTDataInputStreamBuffer* create(unsigned long size, const char* bytes);

    KTDataInputStreamBuffer();

    bool init(unsigned long size, const char* bytes);

    int readInt16() override;
    int readInt32() override;
    int64_t readInt64() override;
    float readFloat32() override;
    std::string readString() override;
    char* readData(int* length) override;
    bool hasFailed() const override;

private:
    uint64_t readLittleEndian(int width, const char* item);
    int64_t remaining() const;
    // Reads a string or block count that fits the bytes left; -1 after logging when none does.
    int readCount(const char* item);
    void fail(const std::string& message);

    std::vector<char> bytes;
    int64_t position;
    bool failed;
};

} // namespace qvutil

#endif
