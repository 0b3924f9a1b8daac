#ifndef QVUTIL_KTDATAOUTPUTSTREAMBUFFER_H
#define QVUTIL_KTDATAOUTPUTSTREAMBUFFER_H

#include "framework/core/KTDataOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvutil {

// Appends typed items to a growing byte buffer in memory.
class KTDataOutputStreamBuffer : public KTDataOutputStream
{
public:
    static KTDataOutputStreamBuffer* create();

    KTDataOutputStreamBuffer();

    bool init();

    void writeChar(char value);
    void writeInt16(int16_t value) override;
    void writeInt32(int32_t value) override;
    void writeInt64(int64_t value) override;
    void writeFloat32(float value) override;
    // A string longer than an int32 count can say is not written and marks the stream failed.
    void writeString(const std::string& text) override;
    // Nothing follows the count when it is 0 or less; missing bytes for a positive count are
    // not written and mark the stream failed.
    void writeData(int count, const char* bytes) override;
    bool hasFailed() const override;

    unsigned long getBufferSize() const;
    // Valid until the next write or the end of the stream.
    const char* getBuffer() const;

private:
    void appendLittleEndian(uint64_t value, int width);

    std::vector<char> buffer;
    bool failed;
};

} // namespace qvutil

#endif
