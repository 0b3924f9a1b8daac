#include "framework/services/multiplayer/platform/LocalMatchFolder.h"

#include "framework/core/Log.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

bool endsWith(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
}

}  // namespace

bool LocalMatchFolder::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size && seconds == other.seconds &&
           nanoseconds == other.nanoseconds && mode == other.mode;
}

void LocalMatchFolder::setPath(const std::string& folder)
{
    mPath = folder;
    forget();
}

void LocalMatchFolder::forget()
{
    mEntries.clear();
    mIds.clear();
}

void LocalMatchFolder::look()
{
    std::vector<std::string> listed;
    if (DIR* folder = opendir(mPath.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (!endsWith(name, LocalMatchFile::kExtension)) {
                continue;
            }
            const std::string id = name.substr(0, name.size() - std::strlen(LocalMatchFile::kExtension));
            if (LocalMatchFile::isValidId(id)) {
                listed.push_back(id);
            }
        }
        closedir(folder);
    }
    std::sort(listed.begin(), listed.end());
    mIds.clear();
    for (const std::string& id : listed) {
        if (refresh(id)) {
            mIds.push_back(id);
        }
    }
    for (auto entry = mEntries.begin(); entry != mEntries.end();) {
        entry = std::binary_search(mIds.begin(), mIds.end(), entry->first) ? std::next(entry)
                                                                            : mEntries.erase(entry);
    }
}

const LocalMatchFile* LocalMatchFolder::lookAt(const std::string& matchId)
{
    if (!LocalMatchFile::isValidId(matchId)) {
        return nullptr;
    }
    const bool listed = std::binary_search(mIds.begin(), mIds.end(), matchId);
    if (!refresh(matchId)) {
        if (listed) {
            mIds.erase(std::lower_bound(mIds.begin(), mIds.end(), matchId));
        }
        return nullptr;
    }
    if (!listed) {
        mIds.insert(std::upper_bound(mIds.begin(), mIds.end(), matchId), matchId);
    }
    return find(matchId);
}

const LocalMatchFile* LocalMatchFolder::find(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    return entry != mEntries.end() && entry->second.readable ? &entry->second.match : nullptr;
}

bool LocalMatchFolder::refresh(const std::string& matchId)
{
    const std::string path = LocalMatchFile::pathFor(mPath, matchId);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        mEntries.erase(matchId);
        return false;
    }
    Stamp stamp;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    stamp.mode = static_cast<unsigned>(info.st_mode);
    auto known = mEntries.find(matchId);
    if (known != mEntries.end() && known->second.stamp == stamp) {
        return true;
    }
    Entry& entry = mEntries[matchId];
    entry.stamp = stamp;
    entry.readable = false;
    entry.match = LocalMatchFile();
    if (!S_ISREG(info.st_mode)) {
        qvutil::logError("Match file " + path + " is not a regular file; skipped");
    } else if (static_cast<uint64_t>(info.st_size) > LocalMatchFile::kMaxFileSize) {
        qvutil::logError("Match file " + path + " is larger than a match can be; skipped");
    } else {
        entry.readable = entry.match.read(mPath, matchId, nullptr);
    }
    return true;
}

void LocalMatchFolder::removeStaleTemporaries() const
{
    DIR* folder = opendir(mPath.c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string marker = std::string(LocalMatchFile::kExtension) + ".";
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // unlink never follows a symlink: a planted one goes, its target stays.
        if (endsWith(name, LocalMatchFile::kTemporaryExtension) && name.find(marker) != std::string::npos &&
            unlinkat(dirfd(folder), name.c_str(), 0) == 0) {
            qvutil::logWarning("Match folder: removed the unfinished write " + name);
        }
    }
    closedir(folder);
}

}  // namespace qvplatform
