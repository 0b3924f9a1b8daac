#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "framework/core/Log.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

// The keep: the revision of each match this copy holds, written before the folder is, and the
// turns kept while the folder does not take them.

namespace qvplatform {

void MultiplayerBackendLocal::keepRevision(const LocalMatchFile& match, DataState data, bool unsent,
                                           const uint64_t* turnBase)
{
    LocalMatchKeep::Entry entry;
    bool unchecked = data == DATA_UNCHECKED;
    if (const LocalMatchKeep::Entry* kept = mKeep.find(match.matchId)) {
        entry.turnWrite = kept->turnWrite;
        entry.turnBase = kept->turnBase;
        // Data that came unchecked stays so while the match carries it on.
        unchecked = unchecked || (data == DATA_CARRIED && kept->unchecked &&
                                  LocalMatchFile::digestOf(kept->match.data) == LocalMatchFile::digestOf(match.data));
    }
    if (turnBase != nullptr) {
        entry.turnWrite = match.writeId;
        entry.turnBase = *turnBase;
    }
    entry.match = match;
    entry.unsent = unsent;
    entry.unchecked = unchecked && !match.data.empty();
    mKeep.keep(entry);
}

bool MultiplayerBackendLocal::hasUnsentTurn(const std::string& matchId) const
{
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    return kept != nullptr && kept->unsent;
}

void MultiplayerBackendLocal::sendKept(const std::string& matchId)
{
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    if (kept == nullptr || !mayRetry(matchId)) {
        return;
    }
    if (mMatches.find(matchId) == nullptr && mMatches.contains(matchId) && mayBeArriving(matchId)) {
        // Not written over a file that may still be arriving.
        return;
    }
    const LocalMatchFile turn = kept->match;
    const uint64_t turnBase = kept->turnBase;
    // A turn, or another write of this copy that a kill cut short before the folder had it.
    const bool isTurn = kept->turnWrite == turn.writeId;
    LocalMatchFile sent = turn;
    bool written = false;
    bool lost = false;
    LocalMatchFile overTurn;
    {
        const FolderLock lock = LocalMatchFile::lockFolder(mFolder);
        if (!lock.isLocked()) {
            delayRetry(matchId);
            return;
        }
        const LocalMatchFile* now = mMatches.lookAt(matchId);
        const bool parentWrite = !turn.ancestors.empty();
        if (now != nullptr && now->isSameRevision(turn) && mMatches.digest(matchId) == kept->digest) {
            written = true;
        } else if (now != nullptr && parentWrite && !now->isSameRevision(turn) &&
                   now->isWrittenOver(turn.revision - 1, turn.ancestors.front())) {
            // The other player wrote over the state the turn was played on (he left, say): the turn
            // is made again on his revision where it still fits.
            const int me = now->indexOfPlayer(mPlayer.playerID);
            const bool running = !now->isOver() && now->status != LocalMatchFile::STATUS_WITHDRAWN;
            if (running && me >= 0 && me == now->activeIndex && LocalMatchFile::digestOf(now->data) == turnBase) {
                sent = *now;
                sent.data = turn.data;
                sent.previousMatchData = false;
                sent.activeIndex = turn.activeIndex;
                sent.turns = now->turns + (turn.activeIndex != me ? 1 : 0);
                sent.becomeNextRevisionOf(*now, true);
                // Kept before it is written, as every write of this copy is.
                keepRevision(sent, DATA_CARRIED, true, isTurn ? &turnBase : nullptr);
                written = sent.write(mFolder);
            } else {
                lost = true;
                overTurn = *now;
            }
        } else {
            // Its parent, an older revision of its line, a damaged or foreign file, or none.
            written = writeFolderFile(LocalMatchFile::pathFor(mFolder, matchId), turn.encode(), "Match file");
        }
    }
    mMatches.lookAt(matchId);
    if (lost) {
        qvutil::logWarning("Match " + matchId +
                           ": the kept turn no longer fits the match; it goes on from the folder's");
        keepRevision(overTurn, LocalMatchFile::digestOf(overTurn.data) != turnBase ? DATA_UNCHECKED : DATA_CARRIED);
        mRetryAt.erase(matchId);
        Notice notice;
        notice.kind = Notice::CHANGE_NOT_KEPT;
        notice.matchId = matchId;
        tell(notice);
        return;
    }
    if (!written) {
        delayRetry(matchId);
        return;
    }
    mRetryAt.erase(matchId);
    keepRevision(sent, DATA_CARRIED, false, isTurn ? &turnBase : nullptr);
    mOwnWrites[matchId] = {sent.revision, sent.writeId, isTurn ? WRITE_TURN : WRITE_OTHER, LocalMatchFile::Change()};
    saveOwnWrites();
    debugLog("sendKept", "the kept revision of " + matchId + " went to the folder");
    if (!isTurn) {
        return;
    }
    Notice notice;
    notice.kind = Notice::TURN_SENT;
    notice.matchId = matchId;
    tell(notice);
}

const uint64_t* MultiplayerBackendLocal::turnStart(const LocalMatchFile& written, const uint64_t* turnBase) const
{
    if (turnBase == nullptr) {
        return nullptr;
    }
    // A turn written in parts (the player left it halfway and came back) started where its first
    // part did.
    const LocalMatchKeep::Entry* kept = mKeep.find(written.matchId);
    if (kept != nullptr && kept->turnWrite != 0 && !written.ancestors.empty() &&
        written.ancestors.front() == kept->turnWrite) {
        return &kept->turnBase;
    }
    return turnBase;
}

void MultiplayerBackendLocal::keepUnsentTurn(const std::string& matchId, const LocalMatchFile::Change& change,
                                             std::optional<uint64_t> turnBase)
{
    const LocalMatchFile* held = view(matchId);
    if (held == nullptr || hasUnsentTurn(matchId)) {
        return;
    }
    LocalMatchFile made = *held;
    if (!change(made)) {
        return;
    }
    made.matchId = matchId;
    made.becomeNextRevisionOf(*held, true);
    const uint64_t base = turnBase ? *turnBase : LocalMatchFile::digestOf(held->data);
    // Copied: keepRevision may replace the entry `turnStart` answers from.
    const uint64_t start = *turnStart(made, &base);
    keepRevision(made, DATA_CARRIED, true, &start);
    qvutil::logWarning("Match " + matchId +
                       ": the folder does not take the turn now; it is kept and sent once it does");
    remember(made);
    report(made);
}

}  // namespace qvplatform
