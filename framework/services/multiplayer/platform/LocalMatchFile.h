#pragma once

#include "framework/platform/FolderLock.h"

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

// Writes a file of the shared folder through a temporary of this writer's own beside it
// ("<path>.<writer>.tmp"), synced and renamed over `path`. A file that exists keeps its
// permissions; a new one gets those the user's umask gives. False with one error line naming
// `kind` and the path. The caller holds the folder's lock, so that a sweep of temporaries left by
// a crash never takes one that is being written.
bool writeFolderFile(const std::string& path, const std::vector<char>& bytes, const std::string& kind);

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

// One match of the shared match folder, "<id>.match": written by any copy of the game, so outside
// data. Every write is a new revision: the counter goes up by one and the write gets an identity
// of its own, and the file keeps the identities of the revisions it was written over. The lock
// file keeps the writers of one machine apart; between machines (a folder a sync tool keeps equal)
// two writes over one revision can both be made, and the sync keeps one of them: the writer of the
// other finds its identity missing from the kept file's line (see MultiplayerBackendLocal).
struct LocalMatchFile {
    // Withdrawn: the match was given up before anyone joined it (its opener left, or found an
    // older match of the map and joined that). The file stays as a mark, so that a sync tool that
    // does not pass deletions on cannot bring the match back; nobody lists or joins it.
    enum Status { STATUS_OPEN = 0, STATUS_ACTIVE = 1, STATUS_ENDED = 2, STATUS_FINISHED = 3, STATUS_WITHDRAWN = 4 };
    // How a change went: written; refused by the change itself (or by the file: damaged, missing,
    // at its last revision); or not written for a reason that may pass (the lock was not had in
    // time, the disk refused the write), so the caller may try again.
    enum class Result { WRITTEN, REFUSED, FAILED };

    // Version 2 adds the turn count and each player's removal, version 3 the write identities, the
    // opening time and the rematch's origin, version 4 the turn a revision gives back; files of the
    // earlier versions are still read.
    static constexpr uint32_t kVersion = 4;
    static constexpr const char* kExtension = ".match";
    static constexpr const char* kLockFile = "matches.lock";
    // Writers' temporaries are "<id>.match.<writer>.tmp" (and "<player>.avatar.<writer>.tmp").
    static constexpr const char* kTemporaryExtension = ".tmp";
    static constexpr size_t kMaxParticipants = 8;
    static constexpr size_t kMaxTextLength = 256;
    static constexpr size_t kMaxDataSize = 64u << 20;
    // The identities of earlier revisions a file keeps, newest first.
    static constexpr size_t kMaxAncestors = 16;
    // Writes go one revision at a time: no match comes near this many in any player's life, and a
    // counter this far from its limit is never used up. A file claiming more revisions or turns
    // (one a write at most) is refused.
    static constexpr int64_t kMaxRevision = int64_t(1) << 48;
    // The data and the largest head a match of kMaxParticipants can have.
    static constexpr size_t kMaxFileSize = kMaxDataSize + 65536;

    std::string matchId;
    int variant = 0;
    int status = STATUS_OPEN;
    int activeIndex = 0;
    bool previousMatchData = false;
    int64_t revision = 0;
    // The identity of the write that made this revision; 0 in files of the first two versions.
    uint64_t writeId = 0;
    // The identities of the revisions this one was written over, newest first.
    std::vector<uint64_t> ancestors;
    // A revision that gives a turn back names the write of that turn: the copy of the player who
    // received it found that the turn does not follow from the match, and the data is again the
    // state the turn was played on. 0 for any other revision.
    uint64_t returnedWrite = 0;
    // When the match was opened, in seconds since 1970 by its opener's clock: of two open matches
    // of one map, the older is the one both copies keep.
    int64_t created = 0;
    // The player who opened the match, or asked for the rematch; empty in files of the first two
    // versions.
    std::string opener;
    // The ended match this one repeats; empty when it is no rematch.
    std::string rematchOf;
    // Turns handed on so far; the match list shows the round from it.
    int64_t turns = 0;
    std::vector<LocalMatchParticipant> participants;
    std::vector<char> data;

    // Whether `id` may name a file: 1 to 64 letters, digits, '-' or '_'.
    static bool isValidId(const std::string& id);
    // FNV-1a over the bytes and their count: enough to tell two contents apart.
    static uint64_t digestOf(const std::vector<char>& bytes);

    std::vector<char> encode() const;
    // False, with one error line naming `source`, for anything but a whole, well-formed match;
    // `cutShort` (when given) then tells whether the bytes are the start of one, cut short.
    bool decode(const char* bytes, size_t size, const std::string& source, bool* cutShort = nullptr);

    // The slot of the player or of the participant id; -1 when there is none.
    int indexOfPlayer(const std::string& playerId) const;
    int indexOfParticipant(const std::string& participantId) const;
    std::vector<std::string> participantIds() const;
    bool isOver() const { return status == STATUS_ENDED || status == STATUS_FINISHED; }
    bool hasOpenSlot() const;
    // Both stand for the same write.
    bool isSameRevision(const LocalMatchFile& other) const
    {
        return revision == other.revision && writeId == other.writeId;
    }
    // Whether this revision is the write `writeId` or was written over it.
    bool keeps(uint64_t writeId) const;
    // Whether this revision was written over the revision `revision` of the write `writeId`,
    // directly or through the later revisions its line keeps: the write stands in the line at the
    // place the revisions' distance gives. A line longer than the file keeps cannot show it.
    bool isWrittenOver(int64_t revision, uint64_t writeId) const;
    bool descendsFrom(const LocalMatchFile& base) const { return isWrittenOver(base.revision, base.writeId); }
    // Whether this revision and `other` stand on two lines that part after a revision both keep
    // (two writes over one revision, one of which a sync tool kept): neither leads to the other.
    // False when the lines the files keep do not reach back to where they part.
    bool forksFrom(const LocalMatchFile& other) const;
    // The write identity of this revision's line at `at`: its own, or that of the revision it was
    // written over there; 0 when its line does not reach back so far.
    uint64_t writeAt(int64_t at) const;
    // A digest of the whole revision as this program writes it: two files of one revision and
    // write identity with different digests are not the same write.
    uint64_t digest() const;
    // The next revision over `base` (as read from the folder; `baseExists` false when there was no
    // file): one higher, an identity of its own and the line it was written over.
    void becomeNextRevisionOf(const LocalMatchFile& base, bool baseExists);
    // Of two matches, the one both copies keep: the older, then the smaller id.
    bool isOlderThan(const LocalMatchFile& other) const;

    static std::string pathFor(const std::string& folder, const std::string& matchId);
    // Reads `folder`/<matchId>.match; `missing` tells an absent file from a damaged one. Only a
    // regular file of at most kMaxFileSize is read: a symlink, FIFO or device is refused unopened
    // or without a read that could block.
    bool read(const std::string& folder, const std::string& matchId, bool* missing, bool* cutShort = nullptr);
    // The same for a file of another name that must hold the match `matchId` (a sync tool's
    // conflict copy of its file).
    bool readFile(const std::string& path, const std::string& matchId, bool* missing, bool* cutShort = nullptr);
    // Written to a temporary name of this writer's own, synced and renamed over the match's file.
    // A file that exists keeps its permissions; a new one gets those the user's umask gives. The
    // caller holds the folder's lock.
    bool write(const std::string& folder) const;

    // Runs `change` on the match under the folder's exclusive lock: `create` makes the match when
    // no file exists, otherwise an absent file is refused (a file that does not read whole fails:
    // a sync tool may be writing it). A change answering true is written as
    // the next revision, with an identity of its own; the match as written (or as read) is left
    // in `match`. A match whose revision cannot be raised any more is not written.
    using Change = std::function<bool(LocalMatchFile& match)>;
    // Given the revision about to be written, before its file is: a writer that journals its
    // writes keeps it first. False leaves the folder as it is (the write fails).
    using Prepare = std::function<bool(const LocalMatchFile& made)>;
    static Result update(const std::string& folder, const std::string& matchId, bool create, const Change& change,
                         LocalMatchFile& match, const Prepare& prepare = {});
    // The same for a caller that holds the folder's lock already.
    static Result updateLocked(const std::string& folder, const std::string& matchId, bool create,
                               const Change& change, LocalMatchFile& match, const Prepare& prepare = {});

    // The folder's exclusive lock (on "matches.lock"), held while the answer lives. Another
    // process may hold it for good: the wait for it is bounded, and a lock not taken in time
    // fails like any other write.
    static FolderLock lockFolder(const std::string& folder);
};

}  // namespace qvplatform
