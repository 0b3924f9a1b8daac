/*
 * Reads and replaces whole files in a folder that several processes write to. A read opens the
 * name once and makes its checks on that open descriptor. A write goes to a temporary file, is
 * synced, and takes the target name by rename, so a reader finds either the old content or the
 * new. The lock is not taken by these methods: a caller that reads, decides and then writes must
 * hold it from before the read until after the write.
 */
#include "framework/services/cloudstorage/platform/CloudFolder.h"

#include "framework/core/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

// A signal can interrupt open, which is then repeated. The caller owns the descriptor; on -1,
// errno still tells the reason. O_CLOEXEC keeps the descriptor out of programs started by exec.
int openRetrying(const std::string& path, int flags, mode_t mode = 0)
{
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// One write call may accept only part of the data: if 4 of 10 bytes go out, data moves on by 4 and
// 6 remain. A size of 0 succeeds without a call.
bool writeAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 counts as failure too, since repeating a call without progress could loop
        // forever.
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", the current directory.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A rename changes the folder, not the file, so it needs a sync of the folder itself to survive a
// power loss.
bool syncFolder(const std::string& folder)
{
    const int descriptor = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return synced;
}

// "<name>.<pid>-<random>.tmp": unique among the copies of the game sharing the folder, and
// recognisable as ours when a writer died before renaming it.
std::string temporaryFor(const std::string& path)
{
    // The counter separates writes within one process; the salt, drawn once per process, separates
    // processes that happen to have the same pid.
    static std::atomic<unsigned long> counter{0};
    static const unsigned long long salt = std::random_device{}();
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), ".%ld-%llx%lx%s", static_cast<long>(::getpid()), salt,
                  counter.fetch_add(1), CloudFolder::kTemporarySuffix);
    return path + suffix;
}

}  // namespace

// The buffer holds content only after OK; on MISSING and REFUSED it is empty.
CloudFolder::Read CloudFolder::readFile(const std::string& path, size_t maxSize, std::vector<char>& bytes)
{
    bytes.clear();
    auto refuse = [&](const std::string& reason) {
        qvutil::logError("Cloud file " + path + " refused: " + reason);
        bytes.clear();
        return Read::REFUSED;
    };
    // Non-blocking, so that a FIFO planted under the name cannot hold the open.
    const int descriptor = openRetrying(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return Read::MISSING;
        }
        // With O_NOFOLLOW, open reports ELOOP when the last part of the path is a symbolic link.
        return refuse(errno == ELOOP ? "a symbolic link" : std::strerror(errno));
    }
    struct stat status {};
    Read result = Read::OK;
    // Asking the descriptor rather than the path makes sure the file checked is the file read,
    // even if the name is replaced in between.
    if (::fstat(descriptor, &status) != 0) {
        result = refuse(std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        result = refuse("not a regular file");
    } else if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxSize) {
        result = refuse("larger than " + std::to_string(maxSize) + " bytes");
    } else {
        // One byte more than the file claims tells a file that grows while it is read.
        bytes.resize(static_cast<size_t>(status.st_size) + 1);
        size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                result = refuse(std::strerror(errno));
                break;
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<size_t>(got);
        }
        // For a status size of 100 the buffer has 101 bytes: 100 filled is right, 101 means the
        // file grew, and 99 means it shrank.
        if (result == Read::OK && filled != static_cast<size_t>(status.st_size)) {
            result = refuse("changed while it was read");
        }
        bytes.resize(result == Read::OK ? filled : 0);
    }
    ::close(descriptor);
    return result;
}

bool CloudFolder::writeFile(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = temporaryFor(path);
    // O_EXCL makes the open fail if the name exists, so no other file is overwritten; 0600 leaves
    // access to the user alone.
    const int descriptor = openRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        qvutil::logError("Cloud file " + path + " could not be written: " + std::strerror(errno));
        return false;
    }
    // The content is synced before the rename, so the target name does not come to stand for data
    // that never reached the disk.
    bool written = writeAll(descriptor, static_cast<const char*>(data), size) && ::fsync(descriptor) == 0;
    // The close comes first in the expression, so the descriptor is released after a failed write
    // as well.
    written = ::close(descriptor) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) {
        // The new file already stands under its name here, so a failed folder sync is logged and
        // the write still counts as done.
        if (!syncFolder(folderOf(path))) {
            qvutil::logError("Cloud folder of " + path + " could not be synced");
        }
        return true;
    }
    qvutil::logError("Cloud file " + path + " could not be written: " + std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
}

void CloudFolder::removeStaleTemporaries(const std::string& folder)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    const std::string suffix = kTemporarySuffix;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        // Only names our writer makes: "<file>.<pid>-<hex>.tmp".
        const size_t dash = name.rfind('-');
        // In "save-1.snapshot.123-4f0.tmp" the last dash is the writer's, as hex digits contain
        // none. The dot before it starts the pid, and only digits may lie between the two.
        const size_t dot = dash == std::string::npos ? std::string::npos : name.rfind('.', dash);
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            dot != std::string::npos && dot > 0 &&
            name.find_first_not_of("0123456789", dot + 1) == dash && dash > dot + 1) {
            ::unlinkat(::dirfd(directory), name.c_str(), 0);
        }
    }
    ::closedir(directory);
}

FolderLock CloudFolder::lock(const std::string& folder)
{
    // The slash is added only where it is missing, so both "cloud" and "cloud/" lead to the same
    // lock file.
    return FolderLock((folder.empty() || folder.back() == '/' ? folder : folder + "/") + kLockFile, "Cloud folder");
}

}  // namespace qvplatform
