#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// The match folder and the revisions of its files: what this copy holds of each match against
// what the folder holds, the writes of this copy and what becomes of one the folder's sync lost.

namespace qvplatform {

bool MultiplayerBackendLocal::isFinishedForGood(const LocalMatchFile& match)
{
    return match.status == LocalMatchFile::STATUS_WITHDRAWN ||
           (match.isOver() && std::all_of(match.participants.begin(), match.participants.end(),
                                          [](const LocalMatchParticipant& participant) {
                                              return participant.playerId.empty() || participant.removed;
                                          }));
}

void MultiplayerBackendLocal::sweepFinishedMatches()
{
    const auto finished = isFinishedForGood;
    const int64_t before = secondsNow() - kFinishedFileAge;
    std::vector<std::string> old;
    for (const std::string& matchId : mMatches.ids()) {
        const LocalMatchFile* match = mMatches.find(matchId);
        struct stat info;
        if (match != nullptr && finished(*match) &&
            ::lstat(LocalMatchFile::pathFor(mFolder, matchId).c_str(), &info) == 0 && info.st_mtime < before) {
            old.push_back(matchId);
        }
    }
    if (old.empty()) {
        return;
    }
    const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
    for (const std::string& matchId : old) {
        // Read again under the lock: a copy may have written it since.
        LocalMatchFile match;
        if (lock.isLocked() && match.read(mFolder, matchId, nullptr) && finished(match) &&
            std::remove(LocalMatchFile::pathFor(mFolder, matchId).c_str()) == 0) {
            mMatches.lookAt(matchId);
            mOwnWrites.erase(matchId);
            mKeep.forget(matchId);
        }
    }
}

std::vector<std::string> MultiplayerBackendLocal::matchIds() const
{
    std::vector<std::string> ids = mMatches.ids();
    for (const std::vector<std::string>& more : {mKeep.ids(), mMatches.idsWithConflictCopies()}) {
        ids.insert(ids.end(), more.begin(), more.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const LocalMatchFile* MultiplayerBackendLocal::view(const std::string& matchId) const
{
    const LocalMatchFile* found = mMatches.find(matchId);
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    if (kept == nullptr) {
        return found;
    }
    if (found != nullptr && !kept->unsent && found->descendsFrom(kept->match)) {
        return found;
    }
    // A file that went bad, or back, after the folder held a later revision: the match as it was
    // seen last.
    if (const LocalMatchFile* latest = kept->unsent ? nullptr : latestSeen(matchId)) {
        return latest;
    }
    return &kept->match;
}

const LocalMatchFile* MultiplayerBackendLocal::latestSeen(const std::string& matchId) const
{
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    auto latest = mLatest.find(matchId);
    return kept != nullptr && latest != mLatest.end() && latest->second.descendsFrom(kept->match) ? &latest->second
                                                                                                  : nullptr;
}

bool MultiplayerBackendLocal::mayBeArriving(const std::string& matchId)
{
    if (!mMatches.isCutShort(matchId)) {
        // Whole, or no start of a match file: no writer makes it good.
        mDamaged.erase(matchId);
        return false;
    }
    const uint64_t version = mMatches.fileVersion(matchId);
    const double now = MainQueue::now();
    auto damaged = mDamaged.find(matchId);
    if (damaged == mDamaged.end() || damaged->second.version != version) {
        // Seen so for the first time, or changed since: a writer may still be at it.
        mDamaged[matchId] = {version, now};
        debugLog("settle", "the file of " + matchId + " does not read whole; it may still be arriving");
        return true;
    }
    return now - damaged->second.since < kDamagedGrace;
}

bool MultiplayerBackendLocal::mayRetry(const std::string& matchId)
{
    auto retry = mRetryAt.find(matchId);
    return retry == mRetryAt.end() || mLooks >= retry->second;
}

void MultiplayerBackendLocal::delayRetry(const std::string& matchId)
{
    // A folder that refuses writes is tried every few looks, not at each.
    mRetryAt[matchId] = mLooks + 5;
}

void MultiplayerBackendLocal::settle(const std::string& matchId)
{
    resolveConflictCopies(matchId);
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    const LocalMatchFile* found = mMatches.find(matchId);
    if (kept == nullptr) {
        // A match of this player this copy has not held before (it was invited, or the keep is
        // new): taken as the folder has it, its data unchecked.
        if (found != nullptr && found->indexOfPlayer(mPlayer.playerID) >= 0) {
            keepRevision(*found, DATA_UNCHECKED);
        }
        return;
    }
    if (kept->unsent) {
        sendKept(matchId);
        return;
    }
    if (found == nullptr) {
        // Unreadable, or gone although a file goes only long after every player was done with it.
        if (!mMatches.contains(matchId) && isFinishedForGood(kept->match)) {
            mKeep.forget(matchId);
        } else if (!mMatches.contains(matchId) || !mayBeArriving(matchId)) {
            repair(matchId);
        }
        return;
    }
    mDamaged.erase(matchId);
    if (found->isSameRevision(kept->match)) {
        // The same identity with other contents is a forgery.
        if (mMatches.digest(matchId) != kept->digest) {
            repair(matchId);
        }
        return;
    }
    if (found->descendsFrom(kept->match)) {
        const LocalMatchFile* latest = latestSeen(matchId);
        if (latest != nullptr && latest->descendsFrom(*found)) {
            // An older revision of the line than one the folder held: that one is brought back.
            repair(matchId);
            return;
        }
        mLatest[matchId] = *found;
        takeDescendant(*found);
        return;
    }
    // Another write over the revision the kept one was written over (what a sync conflict leaves),
    // or a later revision of its line. A line that parts further back is no sync's: written over.
    const int64_t parent = kept->match.revision - 1;
    const bool partsBefore = found->revision >= kept->match.revision && parent >= 0 &&
                             found->writeAt(parent) != kept->match.writeAt(parent);
    // A revision this copy wrote and the folder has not shown kept yet may have been lost to
    // another write over the same revision; an older revision of its line is only brought back.
    auto own = mOwnWrites.find(matchId);
    const bool older = found->revision < kept->match.revision && kept->match.keeps(found->writeId);
    if (own != mOwnWrites.end() && own->second.writeId == kept->match.writeId && !older && !partsBefore) {
        settleOwnWrite(*found);
        return;
    }
    if (kept->hasBase && mChecksTurns && found->descendsFrom(kept->base) && !found->isSameRevision(kept->base) &&
        !kept->match.keeps(found->writeId)) {
        // Another turn over the agreed state the taken one was checked against (a second write of
        // that moment, which a sync kept in its place). The folder's line stands, as it does for
        // every copy; its turn is checked against that state as the taken one was, so the match
        // stays open whichever of the two the sync kept.
        qvutil::logWarning("Match " + matchId + ": the folder holds revision " + std::to_string(found->revision) +
                           " over the state the taken turn was checked against; it is checked against that state");
        const LocalMatchFile agreed = kept->base;
        keepRevision(agreed, DATA_CHECKED);
        mLatest[matchId] = *found;
        takeDescendant(*found);
        return;
    }
    if (!partsBefore && found->revision >= kept->match.revision && found->forksFrom(kept->match)) {
        // Written back, the kept revision would take the place of the other line in this folder
        // while the other copy's folder keeps that line: the two would part for good, each write
        // of one lost to the other's next write back.
        takeOtherLine(*found);
        return;
    }
    repair(matchId);
}

void MultiplayerBackendLocal::takeOtherLine(const LocalMatchFile& found)
{
    const std::string matchId = found.matchId;
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    qvutil::logWarning("Match " + matchId + ": the folder holds revision " + std::to_string(found.revision) +
                       " of another line than the kept revision " + std::to_string(kept->match.revision) +
                       "; the folder's line stands");
    const bool sameData = LocalMatchFile::digestOf(found.data) == LocalMatchFile::digestOf(kept->match.data);
    keepRevision(found, sameData ? DATA_CARRIED : DATA_UNCHECKED);
    mLatest.erase(matchId);
    if (found.indexOfPlayer(mPlayer.playerID) >= 0) {
        const LocalMatchFile taken = found;
        remember(taken);
        report(taken);
        MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, matchId);
    }
}

void MultiplayerBackendLocal::repair(const std::string& matchId)
{
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    if (kept == nullptr || !mayRetry(matchId)) {
        return;
    }
    // Never an older revision than one the folder held that descends from the kept one.
    const LocalMatchFile* latest = latestSeen(matchId);
    const LocalMatchFile good = latest != nullptr ? *latest : kept->match;
    const uint64_t goodDigest = latest != nullptr ? latest->digest() : kept->digest;
    bool written = false;
    {
        const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
        // Looked at again under the lock: another copy may have written a later revision since.
        const LocalMatchFile* now = lock.isLocked() ? mMatches.lookAt(matchId) : nullptr;
        const bool mended = now != nullptr && (now->descendsFrom(good) ||
                                               (now->isSameRevision(good) && mMatches.digest(matchId) == goodDigest));
        if (mended) {
            return;
        }
        written = lock.isLocked() &&
                  writeFolderFile(LocalMatchFile::pathFor(mFolder, matchId), good.encode(), "Match file");
    }
    mMatches.lookAt(matchId);
    if (!written) {
        delayRetry(matchId);
        return;
    }
    mRetryAt.erase(matchId);
    qvutil::logWarning("Match " + matchId + ": the folder's file was damaged, older or forged; the revision " +
                       std::to_string(good.revision) + " this copy holds was written back");
    // One notice for each revision written back, however often the sync brings the bad file again.
    auto told = mRepairTold.find(matchId);
    if (told != mRepairTold.end() && told->second == good.writeId) {
        return;
    }
    mRepairTold[matchId] = good.writeId;
    Notice notice;
    notice.kind = Notice::FILE_REPAIRED;
    notice.matchId = matchId;
    tell(notice);
}

void MultiplayerBackendLocal::resolveConflictCopies(const std::string& matchId)
{
    const std::vector<std::string> copies = mMatches.conflictCopies(matchId);
    if (copies.empty()) {
        return;
    }
    const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
    if (!lock.isLocked()) {
        return;
    }
    // The match file and its copies as they are now; the one every other readable version leads
    // to is the match.
    std::vector<LocalMatchFile> versions;
    LocalMatchFile main;
    const bool mainReadable = main.read(mFolder, matchId, nullptr);
    if (mainReadable) {
        versions.push_back(main);
    }
    for (const std::string& name : copies) {
        LocalMatchFile copy;
        if (copy.readFile(mFolder + name, matchId, nullptr)) {
            versions.push_back(copy);
        }
    }
    const auto leadsTo = [](const LocalMatchFile& later, const LocalMatchFile& earlier) {
        return (later.isSameRevision(earlier) && later.digest() == earlier.digest()) || later.descendsFrom(earlier);
    };
    const LocalMatchFile* latest = nullptr;
    for (const LocalMatchFile& candidate : versions) {
        if (std::all_of(versions.begin(), versions.end(),
                        [&](const LocalMatchFile& other) { return leadsTo(candidate, other); })) {
            latest = &candidate;
            break;
        }
    }
    bool read = true;
    if (latest != nullptr && !(mainReadable && leadsTo(main, *latest))) {
        read = latest->write(mFolder);
        qvutil::logWarning("Match " + matchId + ": a sync tool's conflict copy holds its later revision; taken");
    } else if (latest == nullptr && versions.size() > 1) {
        // Two lines: the match file stays as the sync tool left it, and the copy of this player's
        // own lost write is made again from there as any lost write is.
        qvutil::logWarning("Match " + matchId + ": a sync tool's conflict copy holds another line; not taken");
        const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
        auto own = mOwnWrites.find(matchId);
        const bool ownLine = own != mOwnWrites.end() &&
                             std::any_of(versions.begin(), versions.end(), [&own](const LocalMatchFile& version) {
                                 return version.writeId == own->second.writeId;
                             });
        if (!ownLine && kept != nullptr && mainReadable) {
            Notice notice;
            notice.kind = Notice::CONFLICT_NOT_TAKEN;
            notice.matchId = matchId;
            tell(notice);
        }
    }
    if (read) {
        for (const std::string& name : copies) {
            if (::unlink((mFolder + name).c_str()) != 0) {
                qvutil::logError("Match folder: the conflict copy " + name + " cannot be removed");
            }
        }
    }
    mMatches.look();
}

void MultiplayerBackendLocal::reportChanges()
{
    if (!mSignedIn) {
        return;
    }
    ++mLooks;
    meetOlderMatches();
    for (const std::string& matchId : matchIds()) {
        settle(matchId);
    }
    // Copies: a delegate told of a match may look at the folder again.
    const std::vector<std::string> ids = matchIds();
    for (const std::string& matchId : ids) {
        const LocalMatchFile* found = view(matchId);
        if (found == nullptr || found->indexOfPlayer(mPlayer.playerID) < 0 || removedByPlayer(*found) ||
            found->status == LocalMatchFile::STATUS_WITHDRAWN) {
            continue;
        }
        if (keptFor(*found)) {
            if (isInvitedTo(*found) && mInvitations.insert(matchId).second) {
                // The invitation comes from the player who opened the match.
                const LocalMatchParticipant& host = found->participants[0];
                MultiplayerManager::createMultiplayerParticipant(mModuleIdentifier, "", host.playerId, "",
                                                                 host.displayName, "");
                MultiplayerManager::fireOnInvitationReceived(mModuleIdentifier, host.playerId);
            }
            continue;
        }
        auto reported = mReported.find(matchId);
        if (reported != mReported.end() && reported->second.revision == found->revision &&
            reported->second.writeId == found->writeId) {
            continue;
        }
        const LocalMatchFile match = *found;
        remember(match);
        report(match);
        if (match.isOver()) {
            mEndedElsewhere.insert(matchId);
        }
        MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, matchId);
    }
    const size_t ownWrites = mOwnWrites.size();
    for (auto entry = mOwnWrites.begin(); entry != mOwnWrites.end();) {
        entry = mMatches.contains(entry->first) || mKeep.find(entry->first) != nullptr ? std::next(entry)
                                                                                      : mOwnWrites.erase(entry);
    }
    if (mOwnWrites.size() != ownWrites) {
        saveOwnWrites();
    }
    for (auto entry = mInvitations.begin(); entry != mInvitations.end();) {
        const LocalMatchFile* match = view(*entry);
        if (match == nullptr || !isInvitedTo(*match)) {
            MultiplayerManager::fireOnInvitationRemoved(mModuleIdentifier, *entry);
            entry = mInvitations.erase(entry);
        } else {
            ++entry;
        }
    }
    for (auto entry = mReported.begin(); entry != mReported.end();) {
        const LocalMatchFile* match = view(entry->first);
        const bool gone = match == nullptr || match->status == LocalMatchFile::STATUS_WITHDRAWN ||
                          match->indexOfPlayer(mPlayer.playerID) < 0;
        if (gone) {
            const std::string matchId = entry->first;
            entry = mReported.erase(entry);
            MultiplayerManager::fireOnMatchRemoved(mModuleIdentifier, matchId);
        } else {
            ++entry;
        }
    }
}

void MultiplayerBackendLocal::settleOwnWrite(const LocalMatchFile& found)
{
    auto own = mOwnWrites.find(found.matchId);
    // The folder holds another revision where this write should be: a sync kept another copy's
    // write over the same revision.
    const std::string matchId = found.matchId;
    const OwnWrite lost = own->second;
    mOwnWrites.erase(own);
    LocalMatchFile rewritten;
    const LocalMatchFile::Result result = lost.redo ? write(matchId, false, lost.kind, lost.redo, rewritten)
                                                    : LocalMatchFile::Result::REFUSED;
    if (result == LocalMatchFile::Result::FAILED) {
        // Found lost again, and made again, at the next look.
        mOwnWrites[matchId] = lost;
        return;
    }
    saveOwnWrites();
    mMatches.lookAt(matchId);
    if (result == LocalMatchFile::Result::WRITTEN) {
        debugLog("settleOwnWrite", "made again on the kept revision of " + matchId);
        return;
    }
    qvutil::logWarning("Match " + matchId + ": this player's last change was not kept by the folder's sync; the match "
                       "goes on from the other player's");
    // Its data is taken as it comes: the other player's change over the same revision. It is
    // agreed when it is the kept data, or the state this player's lost turn was played on.
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    const uint64_t foundData = LocalMatchFile::digestOf(found.data);
    const bool lostTurn = kept->turnWrite == kept->match.writeId;
    const bool agreed = foundData == LocalMatchFile::digestOf(kept->match.data) ||
                        (lostTurn && foundData == kept->turnBase);
    const int me = found.indexOfPlayer(mPlayer.playerID);
    const bool onTurnAgain = lostTurn && me >= 0 && me == found.activeIndex && !found.isOver() &&
                             found.status != LocalMatchFile::STATUS_WITHDRAWN;
    keepRevision(found, agreed ? DATA_CARRIED : DATA_UNCHECKED);
    mLatest.erase(matchId);
    if (found.indexOfPlayer(mPlayer.playerID) >= 0) {
        const LocalMatchFile kept = found;
        remember(kept);
        report(kept);
        MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, matchId);
    }
    Notice notice;
    notice.kind = onTurnAgain ? Notice::TURN_OFFERED_AGAIN : Notice::CHANGE_NOT_KEPT;
    notice.matchId = matchId;
    tell(notice);
}

void MultiplayerBackendLocal::meetOlderMatches()
{
    const std::vector<std::string> ids = mMatches.ids();
    for (const std::string& ownId : ids) {
        const LocalMatchFile* own = mMatches.find(ownId);
        if (own == nullptr || own->opener != mPlayer.playerID || own->isOver() ||
            own->status == LocalMatchFile::STATUS_WITHDRAWN) {
            continue;
        }
        // An open match nobody joined yet, or a rematch of a match the other player asked for
        // too: the other player's older one is where both meet.
        const bool open = own->status == LocalMatchFile::STATUS_OPEN && own->rematchOf.empty() &&
                          own->hasOpenSlot() && own->participants.size() == 2;
        const bool rematch = !own->rematchOf.empty();
        if (!open && !rematch) {
            continue;
        }
        const LocalMatchFile* older = nullptr;
        for (const std::string& otherId : ids) {
            const LocalMatchFile* other = mMatches.find(otherId);
            if (other == nullptr || otherId == ownId || other->opener == mPlayer.playerID || !other->isOlderThan(*own)) {
                continue;
            }
            const bool meets = open ? joinable(*other, mPlayer.playerID, own->variant)
                                    : other->rematchOf == own->rematchOf && !other->isOver() &&
                                          other->status != LocalMatchFile::STATUS_WITHDRAWN &&
                                          other->indexOfPlayer(mPlayer.playerID) >= 0;
            if (meets && (older == nullptr || other->isOlderThan(*older))) {
                older = other;
            }
        }
        if (older == nullptr) {
            continue;
        }
        const std::string olderId = older->matchId;
        LocalMatchFile joined;
        if (open) {
            if (write(olderId, false, WRITE_JOIN, joinChange(own->variant), joined) != LocalMatchFile::Result::WRITTEN) {
                continue;
            }
        } else {
            joined = *older;
        }
        LocalMatchFile withdrawn;
        write(ownId, false, WRITE_OTHER, [this](LocalMatchFile& match) {
            if (match.isOver() || match.status == LocalMatchFile::STATUS_WITHDRAWN || match.opener != mPlayer.playerID) {
                return false;
            }
            match.status = LocalMatchFile::STATUS_WITHDRAWN;
            return true;
        }, withdrawn);
        qvutil::logWarning("Match " + ownId + " gives way to the older match " + olderId + " of the same map");
        mMatches.lookAt(ownId);
        mMatches.lookAt(olderId);
        mEndedElsewhere.erase(ownId);
        remember(joined);
        report(joined);
        MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, olderId);
        if (mReported.erase(ownId) != 0) {
            MultiplayerManager::fireOnMatchRemoved(mModuleIdentifier, ownId);
        }
        Notice notice;
        notice.kind = Notice::JOINED_INSTEAD;
        notice.matchId = olderId;
        notice.replacedId = ownId;
        tell(notice);
    }
}

LocalMatchFile::Result MultiplayerBackendLocal::write(const std::string& matchId, bool create, WriteKind kind,
                                                      const LocalMatchFile::Change& change, LocalMatchFile& match,
                                                      bool locked, const uint64_t* turnBase)
{
    if (mHalted) {
        return LocalMatchFile::Result::REFUSED;
    }
    // A join takes the data of the turn its opener played as it is.
    const DataState data = kind == WRITE_JOIN ? DATA_UNCHECKED : DATA_CARRIED;
    const LocalMatchKeep::Entry* held = mKeep.find(matchId);
    const std::optional<LocalMatchKeep::Entry> keptBefore =
        held != nullptr ? std::optional<LocalMatchKeep::Entry>(*held) : std::nullopt;
    auto own = mOwnWrites.find(matchId);
    const std::optional<OwnWrite> ownBefore =
        own != mOwnWrites.end() ? std::optional<OwnWrite>(own->second) : std::nullopt;
    bool prepared = false;
    bool stopped = false;
    std::optional<uint64_t> start;
    // The keep is written before the folder: a copy killed between the two finds its revision kept
    // and unsent at its next start and sends it (or finds it sent), instead of holding a revision
    // older than its own last write and refusing the other player's next turn as played on another
    // state.
    const LocalMatchFile::Prepare prepare = [&](const LocalMatchFile& made) {
        if (const uint64_t* begun = turnStart(made, turnBase)) {
            start = *begun;
        }
        prepared = true;
        keepRevision(made, data, true, start ? &*start : nullptr);
        // A new match is never written again: its change would overwrite whatever came after it.
        mOwnWrites[matchId] = {made.revision, made.writeId, kind, create ? LocalMatchFile::Change() : change};
        saveOwnWrites();
        stopped = stopsAfter(WriteStep::KEPT_UNSENT);
        return !stopped;
    };
    const LocalMatchFile::Result result = locked
                                              ? LocalMatchFile::updateLocked(mFolder, matchId, create, change, match, prepare)
                                              : LocalMatchFile::update(mFolder, matchId, create, change, match, prepare);
    if (stopped) {
        return LocalMatchFile::Result::REFUSED;
    }
    if (result != LocalMatchFile::Result::WRITTEN) {
        if (prepared) {
            // Not written after all: the keep and the record hold what they held.
            if (keptBefore) {
                mKeep.keep(*keptBefore);
            } else {
                mKeep.forget(matchId);
            }
            if (ownBefore) {
                mOwnWrites[matchId] = *ownBefore;
            } else {
                mOwnWrites.erase(matchId);
            }
            saveOwnWrites();
        }
        return result;
    }
    if (stopsAfter(WriteStep::FOLDER_WRITTEN)) {
        return LocalMatchFile::Result::REFUSED;
    }
    keepRevision(match, data, false, start ? &*start : nullptr);
    if (stopsAfter(WriteStep::KEPT_SENT)) {
        return LocalMatchFile::Result::REFUSED;
    }
    return result;
}

bool MultiplayerBackendLocal::stopsAfter(WriteStep step)
{
    if (!mWriteStop || !mWriteStop(step)) {
        return false;
    }
    // As a kill there: nothing more of this copy runs.
    mHalted = true;
    mSignedIn = false;
    if (mTimer) {
        mTimer->invalidate();
        mTimer.reset();
    }
    return true;
}

void MultiplayerBackendLocal::writeWithRetries(const std::string& matchId, bool create, WriteKind kind,
                                               const LocalMatchFile::Change& change, const Done& done, int attempt,
                                               std::optional<uint64_t> turnBase)
{
    LocalMatchFile match;
    if (mSignedIn && attempt == 1 && !create) {
        // A file the folder damaged meanwhile is mended first: the change goes on the match as held.
        settle(matchId);
    }
    const LocalMatchFile::Result result =
        mSignedIn ? write(matchId, create, kind, change, match, false, turnBase ? &*turnBase : nullptr)
                  : LocalMatchFile::Result::REFUSED;
    if (result == LocalMatchFile::Result::FAILED && attempt < kWriteAttempts) {
        qvutil::logWarning("Match " + matchId + " could not be written; tried again in a moment (" +
                           std::to_string(attempt) + " of " + std::to_string(kWriteAttempts) + ")");
        std::weak_ptr<int> alive = mAlive;
        const auto retry = [this, alive, matchId, create, kind, change, done, attempt, turnBase]() {
            if (!alive.expired()) {
                writeWithRetries(matchId, create, kind, change, done, attempt + 1, turnBase);
            }
        };
        MainQueue::asyncAfter(kWriteRetryDelay, retry);
        return;
    }
    if (result == LocalMatchFile::Result::WRITTEN) {
        mMatches.lookAt(matchId);
    }
    done(result, match);
}

std::string MultiplayerBackendLocal::ownWritesPath() const
{
    return asFolder(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) + kWritesFile + "-" + playerFileName();
}

void MultiplayerBackendLocal::loadOwnWrites()
{
    mOwnWrites.clear();
    const std::string path = ownWritesPath();
    std::vector<char> bytes;
    bool missing = false;
    // A few lines per match of this player; more is no file of ours.
    if (!readFolderFile(path, 1u << 20, "Match writes", bytes, &missing)) {
        return;
    }
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string folder;
    // The first line names the folder the writes went to; another folder's writes are forgotten.
    if (!std::getline(lines, folder) || folder != mFolder) {
        return;
    }
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string matchId;
        OwnWrite write;
        int kind = 0;
        if (!(fields >> matchId >> write.revision >> std::hex >> write.writeId >> std::dec >> kind) ||
            !LocalMatchFile::isValidId(matchId) || write.writeId == 0 || kind < WRITE_OPEN || kind > WRITE_RETURN) {
            qvutil::logError("Match writes " + path + " hold a line that is not one of ours; the rest is skipped");
            return;
        }
        write.kind = static_cast<WriteKind>(kind);
        mOwnWrites[matchId] = write;
    }
}

void MultiplayerBackendLocal::saveOwnWrites() const
{
    std::ostringstream text;
    text << mFolder << "\n";
    for (const auto& entry : mOwnWrites) {
        text << entry.first << " " << entry.second.revision << " " << std::hex << entry.second.writeId << std::dec << " "
             << static_cast<int>(entry.second.kind) << "\n";
    }
    const std::string path = ownWritesPath();
    const std::string bytes = text.str();
    if (!kite::KTFileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) {
        qvutil::logError("Match writes " + path + " cannot be written");
    }
}

}  // namespace qvplatform
