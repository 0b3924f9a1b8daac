#pragma once

#include "framework/services/multiplayer/platform/LocalMatchFile.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvplatform {

// The shared match folder as this copy last looked at it. The folder is written by other
// processes, so a look must stay cheap and must never wait on them: a file is read again only
// when it changed since the last look (another inode, size or modification time), anything but
// a regular file of a match's size is refused unopened, and a damaged file is told about once,
// when it is first seen so. Main thread only.
//
// A look started with `startLook` reads the changed files on the worker thread when background
// reads are on (the game turns them on at start): a file of a match's largest size, or one on a
// slow network share, then never holds up a frame. What was read reaches the folder through the
// main queue; until then a changed match answers as it was and a new one is not found yet.
class LocalMatchFolder {
public:
    using Done = std::function<void()>;

    LocalMatchFolder();
    ~LocalMatchFolder();
    LocalMatchFolder(const LocalMatchFolder&) = delete;
    LocalMatchFolder& operator=(const LocalMatchFolder&) = delete;

    // Off by default: every read then happens in the look that finds the change.
    static void setBackgroundReads(bool enabled);
    static bool backgroundReads();

    // With a trailing slash; forgets what was seen of the last folder.
    void setPath(const std::string& folder);
    const std::string& path() const { return mPath; }

    // Lists the folder's match files and reads those that changed, before it returns.
    void look();
    // Lists the folder's match files and has those that changed read; `done` runs on the main
    // thread once every read started so far has reached the folder (at once when none is left).
    void startLook(Done done);
    // Blocks until the reads on the worker are finished; they reach the folder with the next run
    // of the main queue. For tests and for shutting down.
    void waitForReads();
    // Looks at one match file only; the match as `find` then answers it.
    const LocalMatchFile* lookAt(const std::string& matchId);
    // Every match file's id at the last look, sorted, damaged ones too.
    const std::vector<std::string>& ids() const { return mIds; }
    bool contains(const std::string& matchId) const { return mEntries.count(matchId) != 0; }
    // The match as last read; null when its file was refused or is not known.
    const LocalMatchFile* find(const std::string& matchId) const;
    // LocalMatchFile::digest of the match as last read; 0 when `find` has none.
    uint64_t digest(const std::string& matchId) const;
    // Whether the match's file, as last read, is the start of a match file cut short: one a sync
    // tool may still be writing.
    bool isCutShort(const std::string& matchId) const;
    // A number that changes whenever the file of the match changes (its inode, size or time), read
    // whole or not; 0 for a file not listed.
    uint64_t fileVersion(const std::string& matchId) const;
    // The names of the conflict copies of a match file that sync tools left in the folder at the
    // last look ("<id>.sync-conflict-<date>-<device>.match", "<id> (conflicted copy <date>).match"),
    // sorted; and the ids of the matches that have any.
    std::vector<std::string> conflictCopies(const std::string& matchId) const;
    std::vector<std::string> idsWithConflictCopies() const;
    // Whether a file name is a sync tool's conflict copy of a match file; its match id in `matchId`.
    static bool isConflictCopy(const std::string& name, std::string& matchId);
    void forget();

    // Removes the temporaries of writers that died mid-write. Writers hold the folder's lock
    // while their temporary exists, so the caller must hold it too.
    void removeStaleTemporaries() const;

private:
    struct Stamp {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        unsigned mode = 0;
        bool operator==(const Stamp& other) const;
    };
    struct Entry {
        Stamp stamp;
        bool readable = false;
        bool cutShort = false;
        LocalMatchFile match;
        uint64_t digest = 0;
        // A read on the worker of the file as it was stamped then.
        bool reading = false;
        Stamp readingStamp;
    };
    // What the worker hands back; shared so that a read finishing after the folder is gone
    // finds no owner.
    struct Inbox {
        struct Read {
            std::string matchId;
            Stamp stamp;
            bool readable = false;
            bool cutShort = false;
            LocalMatchFile match;
            uint64_t digest = 0;
        };
        std::mutex mutex;
        std::condition_variable idle;
        std::vector<Read> reads;
        int running = 0;
        LocalMatchFolder* owner = nullptr;
    };

    void list(bool inBackground);
    // Updates the entry of a listed id; false when the file is gone. A changed file is read
    // here unless `inBackground`.
    bool refresh(const std::string& matchId, bool inBackground);
    void readInBackground(const std::string& matchId, const Stamp& stamp);
    // Takes in what the worker read; runs the waiting `done`s once nothing is being read.
    void collect();

    std::string mPath;
    std::shared_ptr<Inbox> mInbox;
    int mReading = 0;
    std::vector<Done> mWaiting;
    std::map<std::string, Entry> mEntries;
    std::vector<std::string> mIds;
    std::map<std::string, std::vector<std::string>> mConflictCopies;
};

}  // namespace qvplatform
