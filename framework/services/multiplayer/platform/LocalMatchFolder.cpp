/*
 * Keeps an in-memory picture of one directory's match files and reads a file again only when its
 * stat data differ from those of the last read. `look` and `startLook` both go through `list`,
 * which calls `refresh` for each valid id; `refresh` reads on the spot or hands the read to the
 * worker. A worker's result travels through the shared `Inbox` and a main queue block to
 * `collect`, which puts it into `mEntries`. The maps, `mIds` and `mReading` belong to the main
 * thread, while the `Inbox` contents are guarded by its mutex.
 */
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"

#include "framework/core/Log.h"
#include "framework/core/WorkerThread.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

bool endsWith(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The strict comparison refuses a name that is nothing but the suffix, so the id cut from an
    // accepted name has at least one character.
    return name.size() > length && name.compare(name.size() - length, length, suffix) == 0;
}

std::atomic<bool> sBackgroundReads{false};

}  // namespace

LocalMatchFolder::LocalMatchFolder() : mInbox(std::make_shared<Inbox>())
{
    mInbox->owner = this;
}

// Taking the mutex waits out a worker that is just handing in its read. Callbacks still in
// `mWaiting` are dropped without being run.
LocalMatchFolder::~LocalMatchFolder()
{
    std::lock_guard<std::mutex> lock(mInbox->mutex);
    mInbox->owner = nullptr;
}

void LocalMatchFolder::setBackgroundReads(bool enabled)
{
    sBackgroundReads = enabled;
}

bool LocalMatchFolder::backgroundReads()
{
    return sBackgroundReads;
}

// Any differing field counts as a change, a smaller modification time included, so a file replaced
// by an older copy is read again too.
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

// Leaves `mReading` and `mWaiting` alone: reads under way still come back and are counted down in
// `collect`, so waiting callbacks run even after a change of folder.
void LocalMatchFolder::forget()
{
    mEntries.clear();
    mIds.clear();
    mConflictCopies.clear();
}

bool LocalMatchFolder::isConflictCopy(const std::string& name, std::string& matchId)
{
    if (!endsWith(name, LocalMatchFile::kExtension)) {
        return false;
    }
    const std::string stem = name.substr(0, name.size() - std::strlen(LocalMatchFile::kExtension));
    // The match's id, then what the sync tool added: Syncthing ".sync-conflict-<date>-<device>",
    // Dropbox and others " (conflicted copy <date>)" or " (<device>'s conflicted copy <date>)".
    const size_t end = stem.find_first_of(". ");
    // The id ends at the first dot or space of the stem, and "conflict" must stand somewhere after
    // it. For "<id> (conflicted copy).match" the stem is cut at the space; "<id>.old.match" has a
    // valid id but no "conflict" and is refused. `matchId` is written only on success.
    if (end == std::string::npos || !LocalMatchFile::isValidId(stem.substr(0, end)) ||
        stem.find("conflict", end) == std::string::npos) {
        return false;
    }
    matchId = stem.substr(0, end);
    return true;
}

std::vector<std::string> LocalMatchFolder::conflictCopies(const std::string& matchId) const
{
    auto found = mConflictCopies.find(matchId);
    return found != mConflictCopies.end() ? found->second : std::vector<std::string>();
}

std::vector<std::string> LocalMatchFolder::idsWithConflictCopies() const
{
    std::vector<std::string> ids;
    for (const auto& entry : mConflictCopies) {
        ids.push_back(entry.first);
    }
    return ids;
}

void LocalMatchFolder::look()
{
    list(false);
}

void LocalMatchFolder::startLook(Done done)
{
    list(sBackgroundReads);
    // `mReading` also counts reads begun by earlier looks, so `done` may wait although this look
    // found nothing changed.
    if (mReading == 0) {
        if (done) {
            done();
        }
    } else if (done) {
        mWaiting.push_back(std::move(done));
    }
}

void LocalMatchFolder::waitForReads()
{
    std::unique_lock<std::mutex> lock(mInbox->mutex);
    // The worker queues its main queue block before it lowers `running`, both under this mutex, so
    // when the wait ends the delivery of each finished read is already queued. `mReading` is still
    // above zero then, as only `collect` lowers it.
    mInbox->idle.wait(lock, [this]() { return mInbox->running == 0; });
}

// Rebuilds `mIds` and `mConflictCopies` from the directory but keeps `mEntries`, since their
// stamps tell which files need no new read. A folder that cannot be opened counts as an empty one,
// and every entry is dropped.
void LocalMatchFolder::list(bool inBackground)
{
    std::vector<std::string> listed;
    mConflictCopies.clear();
    if (DIR* folder = opendir(mPath.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (!endsWith(name, LocalMatchFile::kExtension)) {
                continue;
            }
            const std::string id = name.substr(0, name.size() - std::strlen(LocalMatchFile::kExtension));
            std::string copyOf;
            if (LocalMatchFile::isValidId(id)) {
                listed.push_back(id);
            } else if (isConflictCopy(name, copyOf)) {
                mConflictCopies[copyOf].push_back(name);
            }
        }
        closedir(folder);
    }
    // The directory gives names in no fixed order. Sorting here lets `mIds` be filled in order
    // below, which the binary searches here and in `lookAt` rely on.
    std::sort(listed.begin(), listed.end());
    for (auto& entry : mConflictCopies) {
        std::sort(entry.second.begin(), entry.second.end());
    }
    mIds.clear();
    for (const std::string& id : listed) {
        // A file can vanish between the listing and its stat; such an id is left out of `mIds`.
        if (refresh(id, inBackground)) {
            mIds.push_back(id);
        }
    }
    // Drops entries whose file is gone. If one of them was being read on the worker, `collect`
    // finds no entry for the result and discards it.
    for (auto entry = mEntries.begin(); entry != mEntries.end();) {
        entry = std::binary_search(mIds.begin(), mIds.end(), entry->first) ? std::next(entry)
                                                                            : mEntries.erase(entry);
    }
}

const LocalMatchFile* LocalMatchFolder::lookAt(const std::string& matchId)
{
    // The id becomes part of a path in `refresh`, so it is checked before anything touches the
    // disk.
    if (!LocalMatchFile::isValidId(matchId)) {
        return nullptr;
    }
    const bool listed = std::binary_search(mIds.begin(), mIds.end(), matchId);
    if (!refresh(matchId, false)) {
        if (listed) {
            // `refresh` has already erased the entry; taking the id out as well keeps `ids` and
            // `contains` in agreement.
            mIds.erase(std::lower_bound(mIds.begin(), mIds.end(), matchId));
        }
        return nullptr;
    }
    if (!listed) {
        // Inserting at the sorted position keeps `mIds` fit for binary search without sorting it
        // again.
        mIds.insert(std::upper_bound(mIds.begin(), mIds.end(), matchId), matchId);
    }
    return find(matchId);
}

// The pointer leads into `mEntries`: it is good until the entry is erased by a look or `forget`,
// and a new read replaces the match behind it in place. Don't hold it across looks.
const LocalMatchFile* LocalMatchFolder::find(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    return entry != mEntries.end() && entry->second.readable ? &entry->second.match : nullptr;
}

uint64_t LocalMatchFolder::digest(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    // `readable` has to be tested first, because an entry refused for its type or size may still
    // carry the digest of an earlier read.
    return entry != mEntries.end() && entry->second.readable ? entry->second.digest : 0;
}

bool LocalMatchFolder::isCutShort(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    return entry != mEntries.end() && !entry->second.readable && entry->second.cutShort;
}

uint64_t LocalMatchFolder::fileVersion(const std::string& matchId) const
{
    auto entry = mEntries.find(matchId);
    if (entry == mEntries.end()) {
        return 0;
    }
    // This is the stamp of the last completed read, not `readingStamp`, so the number changes
    // together with the match that `find` answers and not while the worker is still reading.
    const Stamp& stamp = entry->second.stamp;
    // Widening the fields to one type leaves no padding between them, so equal stamps give equal
    // bytes and thus equal digests.
    const int64_t fields[] = {static_cast<int64_t>(stamp.device), static_cast<int64_t>(stamp.inode), stamp.size,
                              stamp.seconds, stamp.nanoseconds, static_cast<int64_t>(stamp.mode)};
    std::vector<char> bytes(reinterpret_cast<const char*>(fields), reinterpret_cast<const char*>(fields) + sizeof(fields));
    // Setting the lowest bit keeps the result from being 0, which stands for a file not listed: a
    // digest of 0 becomes 1, one of 6 becomes 7.
    return LocalMatchFile::digestOf(bytes) | 1;
}

// True means that the file exists, not that it could be read; a refused or damaged one keeps an
// entry with `readable` false.
bool LocalMatchFolder::refresh(const std::string& matchId, bool inBackground)
{
    const std::string path = LocalMatchFile::pathFor(mPath, matchId);
    struct stat info;
    // lstat describes a symlink itself, not its target, so a link fails the regular file test
    // below and is not opened.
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
    // A foreground look does not settle for a pending worker read of the same stamp. It reads the
    // file itself and clears `reading`, which makes `collect` discard the worker's result.
    if (known != mEntries.end() &&
        (known->second.stamp == stamp || (inBackground && known->second.reading && known->second.readingStamp == stamp))) {
        return true;
    }
    Entry& entry = mEntries[matchId];
    const bool readable = S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= LocalMatchFile::kMaxFileSize;
    if (inBackground && readable) {
        // The match answers as it was until the worker's read is in.
        entry.reading = true;
        entry.readingStamp = stamp;
        readInBackground(matchId, stamp);
        return true;
    }
    entry.reading = false;
    // The stamp was taken before the read, so a file changed in between differs from it at the
    // next look and is read again. It is stored for refused files as well, which keeps them from
    // being logged at every look.
    entry.stamp = stamp;
    entry.readable = false;
    entry.cutShort = false;
    entry.match = LocalMatchFile();
    if (!S_ISREG(info.st_mode)) {
        qvutil::logError("Match file " + path + " is not a regular file; skipped");
    } else if (static_cast<uint64_t>(info.st_size) > LocalMatchFile::kMaxFileSize) {
        qvutil::logError("Match file " + path + " is larger than a match can be; skipped");
    } else {
        entry.readable = entry.match.read(mPath, matchId, nullptr, &entry.cutShort);
        entry.digest = entry.readable ? entry.match.digest() : 0;
    }
    return true;
}

void LocalMatchFolder::readInBackground(const std::string& matchId, const Stamp& stamp)
{
    // `mReading` counts reads not yet collected and stays on the main thread; `running` counts
    // those the worker has not finished and needs the lock.
    ++mReading;
    {
        std::lock_guard<std::mutex> lock(mInbox->mutex);
        ++mInbox->running;
    }
    // The job holds the inbox weakly, so it does not keep it alive once the folder is gone, and it
    // copies the path, because `mPath` may change on the main thread meanwhile.
    std::weak_ptr<Inbox> inbox = mInbox;
    const std::string folder = mPath;
    qvutil::WorkerThread::sharedInstance()->scheduleFunction([inbox, folder, matchId, stamp]() {
        // The file is read before the lock is taken, so a slow disk does not make the main thread
        // wait for the mutex.
        Inbox::Read read;
        read.matchId = matchId;
        read.stamp = stamp;
        read.readable = read.match.read(folder, matchId, nullptr, &read.cutShort);
        read.digest = read.readable ? read.match.digest() : 0;
        std::shared_ptr<Inbox> box = inbox.lock();
        if (!box) {
            return;
        }
        std::lock_guard<std::mutex> lock(box->mutex);
        box->reads.push_back(std::move(read));
        MainQueue::async([inbox]() {
            std::shared_ptr<Inbox> owned = inbox.lock();
            LocalMatchFolder* owner = nullptr;
            if (owned) {
                std::lock_guard<std::mutex> ownerLock(owned->mutex);
                // The lock must be released before `collect`, which takes the same mutex. The
                // pointer stays good after that because the folder is destroyed on the main
                // thread, where this block runs.
                owner = owned->owner;
            }
            if (owner != nullptr) {
                owner->collect();
            }
        });
        --box->running;
        box->idle.notify_all();
    });
}

void LocalMatchFolder::collect()
{
    std::vector<Inbox::Read> reads;
    {
        std::lock_guard<std::mutex> lock(mInbox->mutex);
        // One call takes everything that has arrived. If two reads finish before the first block
        // runs, that block collects both and the second one finds the list empty.
        reads.swap(mInbox->reads);
    }
    if (reads.empty()) {
        return;
    }
    for (Inbox::Read& read : reads) {
        // Counted down even when the result is thrown away below; otherwise `mReading` would not
        // reach 0 and the waiting callbacks would not run.
        --mReading;
        auto entry = mEntries.find(read.matchId);
        // A file that changed again, went away or was read since is left to that.
        if (entry == mEntries.end() || !entry->second.reading || !(entry->second.readingStamp == read.stamp)) {
            continue;
        }
        entry->second.reading = false;
        entry->second.stamp = read.stamp;
        entry->second.readable = read.readable;
        entry->second.cutShort = read.cutShort;
        entry->second.match = std::move(read.match);
        entry->second.digest = read.digest;
    }
    if (mReading == 0) {
        std::vector<Done> waiting;
        // The list is emptied before the callbacks run, since one of them may call `startLook` and
        // add to `mWaiting` during the loop.
        waiting.swap(mWaiting);
        for (Done& done : waiting) {
            done();
        }
    }
}

void LocalMatchFolder::removeStaleTemporaries() const
{
    DIR* folder = opendir(mPath.c_str());
    if (folder == nullptr) {
        return;
    }
    // A match's or a picture's name with anything after its extension is a writer's temporary
    // ("<id>.match.<writer>.tmp"); so are those an older picture writer left ("<player>.avatar.
    // <pid>.png" and the encoder's "<...>.png.XXXXXX").
    const std::string markers[] = {std::string(LocalMatchFile::kExtension) + ".", std::string(LocalAvatarFile::kExtension) + "."};
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        // The marker is the extension plus a dot, so "<id>.match.x.tmp" is matched while a
        // finished "<id>.match" is not.
        const bool temporary = std::any_of(std::begin(markers), std::end(markers), [&name](const std::string& marker) {
            return name.find(marker) != std::string::npos;
        });
        // unlink never follows a symlink: a planted one goes, its target stays.
        if (temporary && unlinkat(dirfd(folder), name.c_str(), 0) == 0) {
            qvutil::logWarning("Match folder: removed the unfinished write " + name);
        }
    }
    closedir(folder);
}

}  // namespace qvplatform
