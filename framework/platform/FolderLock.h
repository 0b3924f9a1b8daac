#pragma once

#include <string>
#include <sys/types.h>

namespace qvplatform {

// An exclusive lock (flock) on a lock file of a folder that other processes share, held while the
// object lives. The lock file is a regular file of the folder: anything else found under its name
// (a symbolic link, a FIFO, a socket, a directory) was planted, is never followed or opened for
// long, and makes way for a new file, so it cannot stop the folder's writers for good. Another
// process may hold the lock for good: the wait for it is bounded, and a lock not had in time fails
// like any other write. Every shared folder (the cloud folder, the match folder) is locked by it.
class FolderLock {
public:
    static constexpr double kDefaultWaitLimit = 2.0;

    // `path` names the lock file; `what` names the folder in log lines ("Cloud folder"). A lock
    // file made here gets `mode` less the user's umask: a folder that the accounts of one machine
    // share needs a lock file that all of them can open.
    FolderLock(const std::string& path, const std::string& what, mode_t mode = 0600);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isLocked() const { return descriptor >= 0; }

    // The lock file opened for locking; -1 (errno set) when no regular file could be had under the
    // name. A planted entry goes: an empty directory is removed, a directory with entries is moved
    // aside to "<name>.planted.<n>" (nothing in it is destroyed), anything else is unlinked.
    static int openLockFile(const std::string& path, const std::string& what, mode_t mode = 0600);
    // Seconds a lock waits for another holder, in every folder; tests shorten it.
    static void setWaitLimit(double seconds);

private:
    int descriptor = -1;
};

}  // namespace qvplatform
