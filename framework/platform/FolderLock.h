#pragma once

#include <string>

namespace qvplatform {

// An exclusive lock (flock) on a lock file of a folder that other processes share, held while the
// object lives. The lock file is a regular file of the folder: anything else found under its name
// (a symbolic link, a FIFO, a socket, a directory) was planted, is never followed or opened for
// long, and makes way for a new file, so it cannot stop the folder's writers for good. Another
// process may hold the lock for good: the wait for it is bounded, and a lock not had in time fails
// like any other write.
class FolderLock {
public:
    // `path` names the lock file; `what` names the folder in log lines ("Cloud folder").
    FolderLock(const std::string& path, const std::string& what, double waitSeconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isLocked() const { return descriptor >= 0; }

    // The lock file opened for locking; -1 (errno set) when no regular file could be had under the
    // name. A planted entry goes: an empty directory is removed, a directory with entries is moved
    // aside to "<name>.planted.<n>" (nothing in it is destroyed), anything else is unlinked.
    static int openLockFile(const std::string& path, const std::string& what);

private:
    int descriptor = -1;
};

}  // namespace qvplatform
