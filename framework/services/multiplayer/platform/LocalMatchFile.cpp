/*
 * Turns matches into bytes and back, and changes their files in a folder that several processes
 * share. A change takes the folder lock, reads and decodes the current file, lets the caller edit
 * a copy, gives that copy the next revision number and a fresh write identity, and replaces the
 * file by a rename. Decoding treats the bytes as untrusted and fills a separate object first, so
 * damaged input leaves the target as it was. The identities kept with each revision let two files
 * be compared later: whether one follows from the other, or both part from a common one.
 */
#include "framework/services/multiplayer/platform/LocalMatchFile.h"

#include "framework/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {

namespace {

// Opens every encoded match; decode refuses bytes that begin otherwise before it looks at the
// version.
const char kTag[4] = {'A', 'V', 'M', 'T'};

// Appends fields to a byte buffer with the low byte first, independent of the machine:
// u32(0x01020304) adds 04 03 02 01. Reader must mirror each method, or files already written stop
// being readable.
class Writer {
public:
    void bytes(const void* from, size_t size)
    {
        // The data pointer of an empty vector may be null, so nothing is done with it.
        if (size == 0) {
            return;
        }
        const char* begin = static_cast<const char*>(from);
        out.insert(out.end(), begin, begin + size);
    }
    void u32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    }
    void i64(int64_t value)
    {
        const uint64_t bits = static_cast<uint64_t>(value);
        // Low half first; Reader::i64 joins the halves in the same order.
        u32(static_cast<uint32_t>(bits));
        u32(static_cast<uint32_t>(bits >> 32));
    }
    void i32(int value) { u32(static_cast<uint32_t>(value)); }
    void u64(uint64_t value) { i64(static_cast<int64_t>(value)); }
    void text(const std::string& value)
    {
        // The length goes first and no terminator follows, so the reader knows the extent before
        // it copies.
        u32(static_cast<uint32_t>(value.size()));
        bytes(value.data(), value.size());
    }

    std::vector<char> out;
};

// Walks over bytes it does not own, which must outlive it. A read that fails for lack of bytes
// sets ranOut; a read that fails because a value is not allowed does not, and decode uses that
// difference to tell a cut file from a malformed one.
class Reader {
public:
    Reader(const char* bytes, size_t size) : at(bytes), left(size) {}

    bool bytes(void* into, size_t size)
    {
        if (size > left) {
            ranOut = true;
            return false;
        }
        if (size == 0) {
            return true;
        }
        std::memcpy(into, at, size);
        at += size;
        left -= size;
        return true;
    }
    bool u32(uint32_t& value)
    {
        unsigned char raw[4];
        if (!bytes(raw, 4)) {
            return false;
        }
        // The top byte is widened before its shift, since 0x80 or more shifted by 24 would
        // overflow an int.
        value = raw[0] | (raw[1] << 8) | (raw[2] << 16) | (static_cast<uint32_t>(raw[3]) << 24);
        return true;
    }
    bool i64(int64_t& value)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        if (!u32(low) || !u32(high)) {
            return false;
        }
        value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
        return true;
    }
    bool u64(uint64_t& value)
    {
        int64_t raw = 0;
        if (!i64(raw)) {
            return false;
        }
        value = static_cast<uint64_t>(raw);
        return true;
    }
    bool i32(int& value)
    {
        uint32_t raw = 0;
        if (!u32(raw)) {
            return false;
        }
        value = static_cast<int>(raw);
        return true;
    }
    bool text(std::string& value, size_t maxLength)
    {
        uint32_t length = 0;
        // Too long a length is malformed, whatever follows it, so ranOut stays false; only a
        // permitted length that exceeds the rest counts as a cut.
        if (!u32(length) || length > maxLength) {
            return false;
        }
        if (length > left) {
            ranOut = true;
            return false;
        }
        value.assign(at, length);
        at += length;
        left -= length;
        // An embedded zero byte is refused, as code that takes the text as a C string would see
        // only its beginning.
        return value.find('\0') == std::string::npos;
    }
    size_t remaining() const { return left; }
    // A read wanted more bytes than are left: the bytes so far may begin a whole file.
    bool ranOut = false;

private:
    const char* at;
    size_t left;
};

}  // namespace

bool readFolderFile(const std::string& path, size_t maxSize, const std::string& kind, std::vector<char>& bytes,
                    bool* missing)
{
    bytes.clear();
    if (missing != nullptr) {
        *missing = false;
    }
    // O_NONBLOCK: opening a FIFO planted under the file's name must not wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Only a caller that passed `missing` gets the silent answer; for others an absent file is
        // logged as unreadable.
        if (missing != nullptr && errno == ENOENT) {
            *missing = true;
            return false;
        }
        // O_NOFOLLOW makes open fail with ELOOP when the name itself is a symlink.
        qvutil::logError(kind + " " + path + (errno == ELOOP ? " is a symlink; skipped" : " cannot be read"));
        return false;
    }
    struct stat info;
    // Asked of the open descriptor, not the path, so the answer holds for the very file read below
    // even if the name is replaced meanwhile.
    bool good = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (!good) {
        qvutil::logError(kind + " " + path + " is not a regular file; skipped");
    } else if (static_cast<uint64_t>(info.st_size) > maxSize) {
        qvutil::logError(kind + " " + path + " is larger than it can be; skipped");
        good = false;
    } else {
        // One byte more than the size told: a file that grew meanwhile is read as damaged.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t done = 0;
        ssize_t step = 0;
        // A file of 100 bytes gets a buffer of 101: one read brings 100, the next returns 0 and
        // ends the loop. If it has grown to 150, the buffer fills with 101 bytes, and a match then
        // fails decode's test that its data ends exactly at the last byte.
        while (done < bytes.size() && (step = ::read(descriptor, bytes.data() + done, bytes.size() - done)) != 0) {
            // A signal interrupted the call before anything was read; the same read is made again.
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step < 0) {
                break;
            }
            done += static_cast<size_t>(step);
        }
        // Zero or more means the end was reached or the buffer is full; a negative step is the
        // error that broke the loop.
        good = step >= 0;
        bytes.resize(done);
        if (!good) {
            qvutil::logError(kind + " " + path + " cannot be read");
        }
    }
    ::close(descriptor);
    return good;
}

// Neither '.' nor '/' is allowed, so an id put into a path cannot leave the folder or imitate
// another extension.
bool LocalMatchFile::isValidId(const std::string& id)
{
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The order of these calls is the file format, and decode reads in the same order. The current
// version is written whatever version the match was read from, so the first change to an older
// file also upgrades it. A new field needs a higher version and a matching condition in decode.
std::vector<char> LocalMatchFile::encode() const
{
    Writer writer;
    writer.bytes(kTag, sizeof(kTag));
    writer.u32(kVersion);
    writer.text(matchId);
    writer.i64(revision);
    writer.u64(writeId);
    writer.u32(static_cast<uint32_t>(ancestors.size()));
    for (uint64_t ancestor : ancestors) {
        writer.u64(ancestor);
    }
    writer.u64(returnedWrite);
    writer.i64(created);
    writer.text(opener);
    writer.text(rematchOf);
    writer.i32(variant);
    writer.i32(status);
    writer.i32(activeIndex);
    writer.u32(previousMatchData ? 1 : 0);
    writer.i64(turns);
    writer.u32(static_cast<uint32_t>(participants.size()));
    for (const LocalMatchParticipant& participant : participants) {
        writer.text(participant.participantId);
        writer.text(participant.playerId);
        writer.text(participant.displayName);
        writer.i64(participant.factionMask);
        writer.i32(participant.state);
        writer.u32(participant.removed ? 1 : 0);
    }
    writer.u32(static_cast<uint32_t>(data.size()));
    writer.bytes(data.data(), data.size());
    return writer.out;
}

// Reads into `made` and moves it over this object only at the very end. Each test relies on the
// short circuit of &&: once one fails nothing more is read, and all failures meet in the one block
// that logs.
bool LocalMatchFile::decode(const char* bytes, size_t size, const std::string& source, bool* cutShort)
{
    if (cutShort != nullptr) {
        *cutShort = false;
    }
    Reader reader(bytes, size);
    LocalMatchFile made;
    char tag[4];
    uint32_t version = 0;
    uint32_t flag = 0;
    uint32_t count = 0;
    uint32_t ancestorCount = 0;
    // The version is bounded before anything depends on it, so a file from a later format is
    // refused instead of misread.
    bool good = reader.bytes(tag, sizeof(tag)) && std::memcmp(tag, kTag, sizeof(tag)) == 0 && reader.u32(version) &&
                version >= 1 && version <= kVersion && reader.text(made.matchId, 64) && isValidId(made.matchId) &&
                reader.i64(made.revision) && made.revision >= 0 && made.revision <= kMaxRevision;
    // Earlier versions lack these fields, which keep their defaults. The count is bounded before
    // the loop, and by the revision too: revision 3 can have been written over three earlier ones
    // at most.
    if (good && version >= 3) {
        good = reader.u64(made.writeId) && reader.u32(ancestorCount) && ancestorCount <= kMaxAncestors &&
               ancestorCount <= made.revision;
        for (uint32_t index = 0; good && index < ancestorCount; ++index) {
            uint64_t ancestor = 0;
            good = reader.u64(ancestor);
            made.ancestors.push_back(ancestor);
        }
        // A turn can only be given back by a later revision of the line it was written in.
        good = good && (version < 4 || (reader.u64(made.returnedWrite) &&
                                        (made.returnedWrite == 0 || made.keeps(made.returnedWrite))));
        good = good && reader.i64(made.created) && reader.text(made.opener, kMaxTextLength) &&
               reader.text(made.rematchOf, 64) &&
               (made.rematchOf.empty() || isValidId(made.rematchOf));
    }
    // A withdrawn status in a file of version 1 or 2 is damage, since the value came with version
    // 3.
    const int lastStatus = version >= 3 ? STATUS_WITHDRAWN : STATUS_FINISHED;
    // Turns are skipped for version 1 only. The active index is compared with the count just read,
    // so it names an existing slot once the loop below has filled them all.
    good = good && reader.i32(made.variant) && reader.i32(made.status) && made.status >= STATUS_OPEN &&
           made.status <= lastStatus && reader.i32(made.activeIndex) && reader.u32(flag) && flag <= 1 &&
           (version == 1 || (reader.i64(made.turns) && made.turns >= 0 && made.turns <= kMaxRevision)) && reader.u32(count) && count >= 1 &&
           count <= kMaxParticipants && made.activeIndex >= 0 && made.activeIndex < static_cast<int>(count);
    made.previousMatchData = flag == 1;
    for (uint32_t index = 0; good && index < count; ++index) {
        LocalMatchParticipant participant;
        // Looked up among the slots already stored, before this one is added, so a repeated
        // participant id makes the file damaged and indexOfParticipant has one answer at most.
        good = reader.text(participant.participantId, kMaxTextLength) && !participant.participantId.empty() &&
               made.indexOfParticipant(participant.participantId) < 0 &&
               reader.text(participant.playerId, kMaxTextLength) &&
               reader.text(participant.displayName, kMaxTextLength) && reader.i64(participant.factionMask) &&
               reader.i32(participant.state);
        // Stays 0 for version 1, which has no such field, so nobody counts as having removed the
        // match.
        uint32_t removed = 0;
        good = good && (version == 1 || (reader.u32(removed) && removed <= 1));
        participant.removed = removed == 1;
        made.participants.push_back(participant);
    }
    uint32_t dataSize = 0;
    bool headWhole = good;
    // The size must equal what is left, which refuses trailing bytes and also means that the
    // resize below never allocates more than the input holds.
    good = good && reader.u32(dataSize) && dataSize <= kMaxDataSize && dataSize == reader.remaining();
    if (good) {
        // Reached only with the size matched to the input, so the read that follows cannot run
        // short.
        made.data.resize(dataSize);
        good = reader.bytes(made.data.data(), dataSize);
    }
    if (!good) {
        if (cutShort != nullptr) {
            // Each field read so far fits a match, and the bytes end before the file would.
            *cutShort = reader.ranOut || (headWhole && dataSize <= kMaxDataSize && dataSize > reader.remaining());
        }
        qvutil::logError("Match file " + source + " is damaged; skipped");
        return false;
    }
    *this = std::move(made);
    return true;
}

// Open slots have an empty player id, so an empty argument must not match them; the test inside
// the loop makes it answer -1.
int LocalMatchFile::indexOfPlayer(const std::string& playerId) const
{
    for (size_t index = 0; index < participants.size(); ++index) {
        if (!playerId.empty() && participants[index].playerId == playerId) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

int LocalMatchFile::indexOfParticipant(const std::string& participantId) const
{
    for (size_t index = 0; index < participants.size(); ++index) {
        if (participants[index].participantId == participantId) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

bool LocalMatchFile::hasOpenSlot() const
{
    for (const LocalMatchParticipant& participant : participants) {
        if (participant.playerId.empty()) {
            return true;
        }
    }
    return false;
}

// 0 stands for "no identity" and is refused first; otherwise two files without identities would
// seem to share a write.
bool LocalMatchFile::keeps(uint64_t id) const
{
    return id != 0 && (id == writeId || std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end());
}

// A higher revision alone proves nothing when both sides have identities. For revision 10 over a
// base of revision 7 the place is 10 - 7 - 1 = 2, and ancestors[2] must be the base's write, as
// places 0 and 1 belong to revisions 9 and 8. With 16 identities kept, a distance of 17 or more
// answers false even for a true descendant.
bool LocalMatchFile::isWrittenOver(int64_t baseRevision, uint64_t baseWrite) const
{
    if (revision <= baseRevision) {
        return false;
    }
    // Files of the first versions carry no identities: their revision is all there is to go by.
    if (baseWrite == 0 || writeId == 0) {
        return true;
    }
    const uint64_t place = static_cast<uint64_t>(revision - baseRevision - 1);
    return place < ancestors.size() && ancestors[static_cast<size_t>(place)] == baseWrite;
}

// At revision 10, asking for 10 gives writeId, for 9 ancestors[0] and for 8 ancestors[1]. A
// revision still to come, a negative one or one beyond the kept line gives 0, which callers must
// treat as unknown, not as a write.
uint64_t LocalMatchFile::writeAt(int64_t at) const
{
    if (at == revision) {
        return writeId;
    }
    if (at > revision || at < 0) {
        return 0;
    }
    const uint64_t place = static_cast<uint64_t>(revision - at - 1);
    return place < ancestors.size() ? ancestors[static_cast<size_t>(place)] : 0;
}

bool LocalMatchFile::forksFrom(const LocalMatchFile& other) const
{
    // The lines are compared from the lower of the two revisions, the highest one both can have.
    const int64_t top = std::min(revision, other.revision);
    // Equal writes there mean that one file leads to the other or both are the same, so there is
    // no fork.
    if (writeId == 0 || other.writeId == 0 || writeAt(top) == other.writeAt(top)) {
        return false;
    }
    // Goes down until the lines meet. With revisions 10 and 12 that differ at 10 but agree at 9,
    // the first step finds the fork. An unknown identity on either side ends the search, since
    // nothing below it can be compared.
    for (int64_t at = top - 1; at >= 0 && at >= top - static_cast<int64_t>(kMaxAncestors); --at) {
        const uint64_t mine = writeAt(at);
        const uint64_t theirs = other.writeAt(at);
        if (mine == 0 || theirs == 0) {
            return false;
        }
        if (mine == theirs) {
            return true;
        }
    }
    return false;
}

uint64_t LocalMatchFile::digestOf(const std::vector<char>& bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    }
    return hash ^ bytes.size();
}

// Encodes again rather than hashing the file's own bytes, so the version a file was stored in does
// not matter. It copies the whole data, which can be large, so it is not a cheap call.
uint64_t LocalMatchFile::digest() const
{
    return digestOf(encode());
}

// Call it after the change is made and before the file is encoded; it sets only the revision, the
// identities and the returned write, and leaves the match's content alone.
void LocalMatchFile::becomeNextRevisionOf(const LocalMatchFile& base, bool baseExists)
{
    // Seeded once in a process from the system's random source, so separate copies of the game
    // draw different identities.
    static std::mt19937_64 identities{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
    revision = base.revision + 1;
    do {
        // Drawn again when it is 0, which means "none", or already stands in the base's line,
        // where it would make two revisions look like one.
        writeId = identities();
    } while (writeId == 0 || base.keeps(writeId));
    ancestors.clear();
    if (baseExists && base.writeId != 0) {
        ancestors.push_back(base.writeId);
    }
    // The oldest falls off once the list is full. Over a base at revision 20 with identities for
    // 19 down to 4, the new list holds 20 and then 19 down to 5, again 16 entries.
    for (uint64_t ancestor : base.ancestors) {
        if (ancestors.size() < kMaxAncestors) {
            ancestors.push_back(ancestor);
        }
    }
    returnedWrite = 0;
}

// The id breaks a tie in opening time, so all copies choose the same match whichever order they
// compare in.
bool LocalMatchFile::isOlderThan(const LocalMatchFile& other) const
{
    return created != other.created ? created < other.created : matchId < other.matchId;
}

std::vector<std::string> LocalMatchFile::participantIds() const
{
    std::vector<std::string> ids;
    for (const LocalMatchParticipant& participant : participants) {
        ids.push_back(participant.participantId);
    }
    return ids;
}

// Plain joining: `folder` must already end in a separator.
std::string LocalMatchFile::pathFor(const std::string& folder, const std::string& matchId)
{
    return folder + matchId + kExtension;
}

// Both answers are reset before the id is tested, so a refused id reports neither a missing nor a
// cut file.
bool LocalMatchFile::read(const std::string& folder, const std::string& matchId, bool* missing, bool* cutShort)
{
    if (cutShort != nullptr) {
        *cutShort = false;
    }
    if (missing != nullptr) {
        *missing = false;
    }
    if (!isValidId(matchId)) {
        qvutil::logError("Match id " + matchId + " refused");
        return false;
    }
    return readFile(pathFor(folder, matchId), matchId, missing, cutShort);
}

bool LocalMatchFile::readFile(const std::string& path, const std::string& matchId, bool* missing, bool* cutShort)
{
    if (cutShort != nullptr) {
        *cutShort = false;
    }
    if (missing != nullptr) {
        *missing = false;
    }
    std::vector<char> bytes;
    const bool good = readFolderFile(path, kMaxFileSize, "Match file", bytes, missing);
    if (!good || !decode(bytes.data(), bytes.size(), path, cutShort)) {
        return false;
    }
    // Keeps a file copied or renamed to another id from passing as that match. decode has already
    // replaced this object's fields here, so they must not be used after a false answer.
    if (matchId != this->matchId) {
        qvutil::logError("Match file " + path + " names another match; skipped");
        return false;
    }
    return true;
}

// The new content is complete and synced before the rename puts it under the real name, so a
// reader sees the old file or the new one, never half of either. The temporary stands beside the
// target because a rename cannot cross file systems.
bool writeFolderFile(const std::string& path, const std::vector<char>& bytes, const std::string& kind)
{
    // A name of this writer's own, made afresh: whatever another process planted (a symlink to a
    // file elsewhere, a FIFO) under a name it could guess is never opened.
    static std::mt19937_64 draws{std::random_device{}()};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt) {
        char suffix[48];
        // At most 42 characters with the longest 64-bit process id, so the suffix is never cut and
        // keeps the ending that marks a temporary.
        std::snprintf(suffix, sizeof(suffix), ".%ld-%016llx%s", static_cast<long>(::getpid()),
                      static_cast<unsigned long long>(draws()), LocalMatchFile::kTemporaryExtension);
        temporary = path + suffix;
        // The user's umask decides who else may read a new file: a folder shared between two
        // accounts needs their group to.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another draw; other errors, such as a full disk or a
        // missing folder, would come back each time.
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        qvutil::logError(kind + " " + path + " cannot be written: " + std::strerror(errno));
        return false;
    }
    bool written = true;
    // A file written before keeps the permissions the player gave it.
    struct stat existing;
    // lstat does not follow a symlink, so the permissions of a file elsewhere are not taken over;
    // the rename then replaces the link itself.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        written = ::fchmod(descriptor, existing.st_mode & 07777) == 0;
    }
    size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from `done`. Empty content
    // skips it and makes an empty file.
    while (written && done < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        // A step of 0 counts as failure, as trying again without progress could go on for ever.
        written = step > 0;
        done += written ? static_cast<size_t>(step) : 0;
    }
    written = written && ::fsync(descriptor) == 0;
    // Kept before close and unlink can overwrite errno, so that the log names the first cause.
    const int failure = errno;
    // close stands on the left so that it runs even when writing has failed; otherwise the
    // descriptor would leak.
    written = ::close(descriptor) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = written ? errno : failure;
        ::unlink(temporary.c_str());
        qvutil::logError(kind + " " + path + " cannot be written: " + std::strerror(reason));
        return false;
    }
    return true;
}

bool LocalMatchFile::write(const std::string& folder) const
{
    // matchId is a public field that may have changed since decode checked it, and it becomes part
    // of a path here.
    if (!isValidId(matchId)) {
        qvutil::logError("Match id " + matchId + " refused");
        return false;
    }
    return writeFolderFile(pathFor(folder, matchId), encode(), "Match file");
}

LocalMatchFile::Result LocalMatchFile::update(const std::string& folder, const std::string& matchId, bool create,
                                              const Change& change, LocalMatchFile& match, const Prepare& prepare)
{
    // Lives until the function returns, so reading, changing and writing happen under one hold and
    // no other writer that takes the lock can come between them.
    const FolderLock lock = lockFolder(folder);
    return lock.isLocked() ? updateLocked(folder, matchId, create, change, match, prepare) : Result::FAILED;
}

LocalMatchFile::Result LocalMatchFile::updateLocked(const std::string& folder, const std::string& matchId,
                                                    bool create, const Change& change, LocalMatchFile& match,
                                                    const Prepare& prepare)
{
    bool missing = false;
    LocalMatchFile current;
    if (!current.read(folder, matchId, &missing)) {
        // With a valid id and no creation asked for, a file that exists but does not read may
        // succeed on a later try, hence FAILED. With `create`, the unreadable file still occupies
        // the id, so the answer is REFUSED and it is not overwritten.
        if (!missing && !create && isValidId(matchId)) {
            // Damaged, or still being written by a sync tool: it may read whole in a moment.
            return Result::FAILED;
        }
        if (!missing || !create) {
            return Result::REFUSED;
        }
        current = LocalMatchFile();
        current.matchId = matchId;
    } else if (create) {
        qvutil::logError("Match " + matchId + " exists already");
        return Result::REFUSED;
    }
    // Copied before the change runs, as the change edits `current` directly and may have altered
    // it even when it answers false.
    const LocalMatchFile base = current;
    if (!change(current)) {
        match = base;
        return Result::REFUSED;
    }
    // Restored in case the change touched it: the file must carry the id it is named by.
    current.matchId = matchId;
    if (base.revision >= kMaxRevision) {
        // Only a file made elsewhere gets here: no revision is read above the bound.
        qvutil::logError("Match " + matchId + " has no revision left; the change is not written");
        match = base;
        return Result::REFUSED;
    }
    // Only a change that gives a turn back names it; any other leaves the name behind.
    const uint64_t returned = current.returnedWrite != base.returnedWrite ? current.returnedWrite : 0;
    // For a match just created the base is blank at revision 0, so the file starts at revision 1
    // with no ancestors.
    current.becomeNextRevisionOf(base, !missing);
    // Set again because becomeNextRevisionOf clears it. A base that names write 5 and a change
    // that leaves it alone give 0; a change that sets 9 keeps 9.
    current.returnedWrite = returned;
    // Prepare sees the final revision and identity, exactly what would be written. If it or the
    // write fails, `match` keeps what the caller passed in.
    if ((prepare && !prepare(current)) || !current.write(folder)) {
        return Result::FAILED;
    }
    match = current;
    return Result::WRITTEN;
}

// The answer may be a lock that was not obtained, so callers test isLocked before they touch the
// folder, as update does.
FolderLock LocalMatchFile::lockFolder(const std::string& folder)
{
    // The user's umask decides who else may take the lock, as for the match files.
    return FolderLock(folder + kLockFile, "Match folder", 0666);
}

}  // namespace qvplatform
