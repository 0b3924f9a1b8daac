#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvplatform {

// One snapshot as the cloud folder keeps it: the record fields, the revision counter that every
// write raises and the time of that write (seconds since 1970). The file is outside data: another
// device or a sync service may have written, cut or damaged it.
struct CloudSnapshotFile {
    int64_t revision = 0;
    int64_t modificationTime = 0;
    int64_t playtime = 0;
    std::string description;
    std::vector<char> data;

    // The file's bytes: tag, format version, the fields and a CRC-32 of all before it.
    std::vector<char> encode() const;
    // False, with one error line naming `source`, for anything but a whole, undamaged file.
    bool decode(const char* bytes, size_t size, const std::string& source);

    // Written to a temporary name, synced and renamed.
    bool write(const std::string& path) const;
    // False (and one error line) when the file cannot be read or is damaged; `missing` tells an
    // absent file apart.
    bool read(const std::string& path, bool* missing);
};

}  // namespace qvplatform
