#ifndef ASHVALE_MODEL_DATAREADER_H
#define ASHVALE_MODEL_DATAREADER_H

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

namespace ashvale {

// Reads the big-endian items of the game's files. Save games and match data from other devices
// come through here, so a read past the end of the file, or a string longer than the bytes left,
// fails: the first failure is logged, the reader stays failed, and every read from then on
// yields 0 or an empty string. Callers check hasFailed(). The game's reference-counted stream
// (DataInputStream) is one.
class DataReader
{
public:
    DataReader();
    virtual ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    bool initWithFileName(const std::string& path);
    bool initWithData(const unsigned char* data, size_t size, const std::string& name);

    int readInt8();
    int readInt16();
    int readInt32();
    int64_t readInt64();
    float readFloat32();
    std::string readSizedString();
    // Every byte left, at once: a reader that checks a whole file before using it reads the same
    // bytes twice, and a file another process controls may change between two reads.
    std::string readRest();

    std::istream* getIstream() const;
    // The file, or the name given to bytes in memory.
    const std::string& getPath() const { return path; }
    bool hasFailed() const;
    // What went wrong first; empty while the stream is good.
    const std::string& getFailureReason() const;
    // A reader that reports failures with its own context turns the stream's log line off.
    void setLogsFailures(bool logs);
    // Bytes left to read; 0 once the stream has failed or is closed.
    int64_t remaining();
    void close();

private:
    // Fills `destination` completely or fails and zeroes it.
    bool readBytes(void* destination, int64_t count, const char* item);
    void fail(const std::string& message);

    std::unique_ptr<std::istream> stream;
    std::string path;
    std::string failureReason;
    int64_t fileSize;
    bool failed;
    bool logsFailures;
};

} // namespace ashvale

#endif
