#ifndef ASHVALE_MODEL_DATAWRITER_H
#define ASHVALE_MODEL_DATAWRITER_H

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

namespace ashvale {

// Writes the big-endian items of the game's files to a stream its owner gives it: the game's
// file stream (DataOutputStream, which writes a temporary file and renames it) or bytes in memory
// (DataBytesWriter). A failed write is logged once; the writer stays failed.
class DataWriter
{
public:
    DataWriter();
    virtual ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    void writeInt8(int value);
    void writeInt16(int value);
    void writeInt32(int value);
    void writeFloat32(float value);
    void writeInt64(uint64_t value);
    void writeSizedString(const std::string& text);

    // Bytes written since the stream was given; -1 when there is none or a write failed.
    int getPosition();
    bool hasFailed() const;

protected:
    // The stream written to; null writes nothing.
    void setTarget(std::ostream* stream);
    void markFailed() { failed = true; }
    void clearFailure() { failed = false; }

private:
    void writeBytes(const void* bytes, int64_t count);

    std::ostream* target;
    bool failed;
};

// A writer into memory: what a record writes, as bytes.
class DataBytesWriter : public DataWriter
{
public:
    DataBytesWriter();
    std::string bytes() const { return buffer.str(); }

private:
    std::ostringstream buffer;
};

} // namespace ashvale

#endif
