#pragma once

#include "framework/platform/FolderLock.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qvplatform {

// Files of the cloud folder. Other copies of the game and sync services write there too, so a
// name may stand for a symlink, a FIFO, a device or a file of any size: files are read only when
// they are regular files within a size limit, and written through a temporary of this process's
// own, renamed into place. Writers that read before they write hold the folder's lock.
class CloudFolder {
public:
    static constexpr const char* kLockFile = "snapshots.lock";
    static constexpr const char* kTemporarySuffix = ".tmp";
    // A snapshot holds one savegame bundle; anything larger is not one of ours.
    static constexpr size_t kMaxSnapshotSize = 32u << 20;
    static constexpr size_t kMaxCoverSize = 4u << 20;

    enum class Read { OK, MISSING, REFUSED };

    // The whole file, when it is a regular file (not a link to one) of at most `maxSize` bytes;
    // REFUSED comes with one error line naming the file and the reason.
    static Read readFile(const std::string& path, size_t maxSize, std::vector<char>& bytes);
    // Written to a temporary name no other writer uses (made exclusively, links not followed),
    // synced and renamed over `path`.
    static bool writeFile(const std::string& path, const void* data, size_t size);
    // Removes the temporaries of writers that died; only with the folder's lock held, when no
    // writer of ours can be at work.
    static void removeStaleTemporaries(const std::string& folder);
    // The folder's exclusive lock (on "snapshots.lock"), held while the answer lives. It waits a
    // bounded time for another copy to finish its write and then gives up, so a process that
    // keeps the lock cannot stall the game; whoever gave up tries again later.
    static FolderLock lock(const std::string& folder);
};

}  // namespace qvplatform
