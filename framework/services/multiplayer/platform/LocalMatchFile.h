#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvplatform {

// Reads a file of the shared folder, which other processes control: a regular file only (a
// symlink, FIFO or device is refused unopened or without a read that could block), of at most
// `maxSize` bytes, checked before reading. False with one error line naming `kind` and the path;
// `missing` (when given) tells an absent file from a refused one, which is not logged.
bool readFolderFile(const std::string& path, size_t maxSize, const std::string& kind, std::vector<char>& bytes,
                    bool* missing);

// One participant slot of a local match; an open slot has an empty player id.
struct LocalMatchParticipant {
    std::string participantId;
    std::string playerId;
    std::string displayName;
    int64_t factionMask = 0;
    int state = 0;
    // The player took the ended match off his list; the file goes when every player has.
    bool removed = false;
};

// One match of the shared match folder, "<id>.match": written by any copy of the game of this
// account, so outside data. Every write raises the revision; writers hold the folder's lock.
struct LocalMatchFile {
    enum Status { STATUS_OPEN = 0, STATUS_ACTIVE = 1, STATUS_ENDED = 2, STATUS_FINISHED = 3 };

    static constexpr const char* kExtension = ".match";
    static constexpr const char* kLockFile = "matches.lock";
    // Writers' temporaries are "<id>.match.<writer>.tmp".
    static constexpr const char* kTemporaryExtension = ".tmp";
    static constexpr size_t kMaxParticipants = 8;
    static constexpr size_t kMaxTextLength = 256;
    static constexpr size_t kMaxDataSize = 64u << 20;
    // The data and the largest head a match of kMaxParticipants can have.
    static constexpr size_t kMaxFileSize = kMaxDataSize + 65536;

    std::string matchId;
    int variant = 0;
    int status = STATUS_OPEN;
    int activeIndex = 0;
    bool previousMatchData = false;
    int64_t revision = 0;
    // Turns handed on so far; the match list shows the round from it.
    int64_t turns = 0;
    std::vector<LocalMatchParticipant> participants;
    std::vector<char> data;

    // Whether `id` may name a file: 1 to 64 letters, digits, '-' or '_'.
    static bool isValidId(const std::string& id);

    std::vector<char> encode() const;
    // False, with one error line naming `source`, for anything but a whole, well-formed match.
    bool decode(const char* bytes, size_t size, const std::string& source);

    // The slot of the player or of the participant id; -1 when there is none.
    int indexOfPlayer(const std::string& playerId) const;
    int indexOfParticipant(const std::string& participantId) const;
    std::vector<std::string> participantIds() const;
    bool isOver() const { return status == STATUS_ENDED || status == STATUS_FINISHED; }

    static std::string pathFor(const std::string& folder, const std::string& matchId);
    // Reads `folder`/<matchId>.match; `missing` tells an absent file from a damaged one. Only a
    // regular file of at most kMaxFileSize is read: a symlink, FIFO or device is refused unopened
    // or without a read that could block.
    bool read(const std::string& folder, const std::string& matchId, bool* missing);
    // Written to a temporary name of this writer's own, synced and renamed over the match's file.
    // The caller holds the folder's lock.
    bool write(const std::string& folder) const;

    // Runs `change` on the match under the folder's exclusive lock: `create` makes the match when
    // no file exists, otherwise an absent file fails. A change answering true is written as the
    // next revision; the match as written (or as read) is left in `match`. A match whose revision
    // cannot be raised any more is not written.
    using Change = std::function<bool(LocalMatchFile& match)>;
    static bool update(const std::string& folder, const std::string& matchId, bool create, const Change& change,
                       LocalMatchFile& match);
    // The same for a caller that holds the folder's lock already.
    static bool updateLocked(const std::string& folder, const std::string& matchId, bool create, const Change& change,
                             LocalMatchFile& match);
};

// The folder's exclusive lock (flock on "matches.lock", a regular file), held while the object
// lives. Another process may hold it for good: the wait for it is bounded, and a lock not taken
// in time fails like any other write.
class LocalMatchFolderLock {
public:
    static constexpr double kDefaultWaitLimit = 2.0;

    explicit LocalMatchFolderLock(const std::string& folder);
    // Seconds a lock waits for another holder; tests shorten it.
    static void setWaitLimit(double seconds);
    ~LocalMatchFolderLock();
    LocalMatchFolderLock(const LocalMatchFolderLock&) = delete;
    LocalMatchFolderLock& operator=(const LocalMatchFolderLock&) = delete;

    bool isLocked() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

}  // namespace qvplatform
