#ifndef ASHVALE_DATAOUTPUTSTREAM_H
#define ASHVALE_DATAOUTPUTSTREAM_H

#include "engine/base/KTObject.h"
#include "game/model/DataWriter.h"
#include "game/util/AtomicFile.h"

#include <string>

namespace ashvale {

// Writes the game's files as a reference-counted, autoreleased object. The bytes go to a
// temporary file that replaces the target only when the stream is closed without a failed write,
// so a crash or a full disk never leaves half a save game; close() reports whether that worked.
class DataOutputStream : public kite::KTObject, public DataWriter
{
public:
    static DataOutputStream* createWithFileName(const std::string& path);

    DataOutputStream();
    // Closes, and so commits, the file.
    ~DataOutputStream() override;

    bool initWithFileName(const std::string& path);
    // The file being replaced stays beside the new one with ".bak" added.
    void setKeepsBackup(bool keeps);
    bool close();

private:
    ostrevia::AtomicFile file;
};

} // namespace ashvale

#endif
