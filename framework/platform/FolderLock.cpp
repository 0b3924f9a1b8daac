/*
 * Takes an exclusive flock on a lock file and gives up after a bounded wait. The constructor gets
 * its descriptor from openLockFile, which opens the name and, where something other than a regular
 * file sits there, has clearName take it away before the next try. It then polls for the lock with
 * growing pauses until it is had or the time is up. The descriptor is an object's whole state: -1
 * means no lock, and the destructor then has nothing to undo.
 */
#include "framework/platform/FolderLock.h"

#include "framework/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvplatform {

namespace {

// One limit for every lock of the process, read once as a lock is begun, so a change does not
// reach a wait already running.
std::atomic<double> waitLimit{FolderLock::kDefaultWaitLimit};

int openRetrying(const std::string& path, mode_t mode)
{
    int descriptor = -1;
    do {
        // O_NOFOLLOW makes a symbolic link fail with ELOOP; O_CLOEXEC keeps the descriptor, and
        // the lock with it, out of programs started by exec.
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Takes a planted entry away from the lock file's name; false when it stays.
bool clearName(const std::string& path, const std::string& what)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    if (S_ISREG(status.st_mode)) {
        // A regular file that cannot be opened (permissions): not ours to remove.
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
            qvutil::logError(what + " lock " + path + " was not a regular file; made anew");
            return true;
        }
        return false;
    }
    if (::rmdir(path.c_str()) == 0) {
        qvutil::logError(what + " lock " + path + " was a folder; made anew");
        return true;
    }
    // A folder with entries: kept whole under a name of its own.
    for (int n = 1; n < 100; ++n) {
        const std::string aside = path + ".planted." + std::to_string(n);
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0) {
            // rename would replace an empty folder of that name, so a taken name is passed over:
            // with ".planted.1" there, ".planted.2" is tried.
            continue;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            qvutil::logError(what + " lock " + path + " was a folder; moved to " + aside + " and made anew");
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

int FolderLock::openLockFile(const std::string& path, const std::string& what, mode_t mode)
{
    // A second planter may race the first removal; two clearings are enough for any honest folder.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int descriptor = openRetrying(path, mode);
        struct stat status {};
        if (descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            return descriptor;
        }
        // Kept before close can change errno.
        const int openError = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        } else if (openError != ELOOP && openError != EISDIR && openError != ENXIO) {
            errno = openError;
            return -1;
        }
        if (!clearName(path, what)) {
            errno = EEXIST;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void FolderLock::setWaitLimit(double seconds)
{
    waitLimit = seconds;
}

FolderLock::FolderLock(const std::string& path, const std::string& what, mode_t mode)
{
    descriptor = openLockFile(path, what, mode);
    if (descriptor < 0) {
        qvutil::logError(what + " lock " + path + " cannot be opened: " + std::strerror(errno));
        return;
    }
    // A negative limit counts as 0, which still tries the lock once.
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(std::max(0.0, waitLimit.load())));
    std::chrono::microseconds pause(100);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
            qvutil::logError(what + " lock " + path + " cannot be taken: " + std::strerror(errno));
            ::close(descriptor);
            descriptor = -1;
            return;
        }
        std::this_thread::sleep_for(pause);
        // The pauses run 100, 200, 400 and so on to 6400 microseconds, then stay at 10000.
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

FolderLock::~FolderLock()
{
    if (descriptor >= 0) {
        ::flock(descriptor, LOCK_UN);
        ::close(descriptor);
    }
}

}  // namespace qvplatform
