#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvplatform {

// One snapshot as the cloud folder keeps it: the record fields, the revision counter that every
// write raises, a random identity of that write, and the time of the write (seconds since 1970).
// Two files hold the same revision only when both number and identity agree, so a counter that
// starts again after a delete, or one that reached its end, is never mistaken for a revision a
// device has seen. The file is outside data: another device or a sync service may have written,
// cut or damaged it.
struct CloudSnapshotFile {
    int64_t revision = 0;
    uint64_t writeId = 0;
    int64_t modificationTime = 0;
    int64_t playtime = 0;
    std::string description;
    std::vector<char> data;

    // The file's bytes: tag, format version, the fields and a CRC-32 of all before it.
    std::vector<char> encode() const;
    // False, with one error line naming `source`, for anything but a whole, undamaged file.
    bool decode(const char* bytes, size_t size, const std::string& source);

    // Whether both stand for the same written revision.
    bool isSameRevision(const CloudSnapshotFile& other) const;
    // The next revision for a write over `previous`: a fresh identity, the counter one higher
    // (it stays at its end rather than wrapping).
    void followRevision(int64_t previous);

    // Written to a temporary name of its own, synced and renamed.
    bool write(const std::string& path) const;
    // False (and one error line) when the file is not a regular file within the size limit, cannot
    // be read or is damaged; `missing` tells an absent file apart.
    bool read(const std::string& path, bool* missing);
};

}  // namespace qvplatform
