#ifndef ASHVALE_DATAOUTPUTSTREAM_H
#define ASHVALE_DATAOUTPUTSTREAM_H

#include "engine/base/KTObject.h"
#include "game/util/AtomicFile.h"

#include <cstdint>
#include <string>

namespace ashvale {

// Writes the big-endian items of the game's files. The bytes go to a temporary file that
// replaces the target only when the stream is closed without a failed write, so a crash or a
// full disk never leaves half a save game; close() reports whether that worked.
class DataOutputStream : public kite::KTObject
{
public:
    static DataOutputStream* createWithFileName(const std::string& path);

    DataOutputStream();
    // Closes, and so commits, the file.
    ~DataOutputStream() override;

    bool initWithFileName(const std::string& path);
    // The file being replaced stays beside the new one with ".bak" added.
    void setKeepsBackup(bool keeps);

    void writeInt8(int value);
    void writeInt16(int value);
    void writeInt32(int value);
    void writeFloat32(float value);
    void writeInt64(uint64_t value);
    void writeSizedString(const std::string& text);

    // Bytes written since the file was opened; -1 when no file is open or a write failed.
    int getPosition();
    bool hasFailed() const;
    bool close();

private:
    void writeBytes(const void* bytes, int64_t count);

    ostrevia::AtomicFile file;
    bool failed;
};

} // namespace ashvale

#endif
