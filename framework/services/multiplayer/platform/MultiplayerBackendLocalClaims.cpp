#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "framework/core/Log.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

// Turn checking: the other player's revisions that wait for the game's check, and its answer.

namespace qvplatform {

void MultiplayerBackendLocal::takeDescendant(const LocalMatchFile& found)
{
    const std::string matchId = found.matchId;
    auto own = mOwnWrites.find(matchId);
    if (own != mOwnWrites.end() && found.keeps(own->second.writeId)) {
        mOwnWrites.erase(own);
        saveOwnWrites();
    }
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    if (found.returnedWrite != 0 && found.returnedWrite == kept->turnWrite &&
        LocalMatchFile::digestOf(found.data) == kept->turnBase) {
        // His own turn, given back with the state he played it on: nothing to check.
        keepRevision(found, DATA_CARRIED);
        Notice notice;
        notice.kind = Notice::TURN_RETURNED;
        notice.matchId = matchId;
        tell(notice);
        return;
    }
    // This player's match ends in his loss, a draw, his leave or its withdrawal only by his own
    // write, or in his loss by a turn whose replay destroys his last unit: a revision of another
    // copy that ends it in his loss or a draw is a claim even when its data did not change, and one
    // that no turn can back (a leave, a withdrawal, or no data) goes back at once.
    const bool endsMe = mChecksTurns && endsPlayer(found) && !endsPlayer(kept->match);
    if (endsMe && !isClaim(found)) {
        qvutil::logWarning("Match " + matchId + ": a revision of another copy ends it with this player gone; "
                           "not taken");
        if (giveBack(matchId, found.writeId, false)) {
            Notice notice;
            notice.kind = Notice::FILE_REPAIRED;
            notice.matchId = matchId;
            tell(notice);
        }
        return;
    }
    // A claim waits for the game; a state of the other player's turn is shown, not kept: his turn
    // is checked against the state it started from.
    const bool newData = LocalMatchFile::digestOf(found.data) != LocalMatchFile::digestOf(kept->match.data);
    const bool running = !found.isOver() && found.status != LocalMatchFile::STATUS_WITHDRAWN;
    if (mChecksTurns && (newData || endsMe) && (isClaim(found) || running)) {
        return;
    }
    keepRevision(found, DATA_CARRIED);
}

bool MultiplayerBackendLocal::endsPlayer(const LocalMatchFile& match) const
{
    const int me = match.indexOfPlayer(mPlayer.playerID);
    if (me < 0 || !(match.isOver() || match.status == LocalMatchFile::STATUS_WITHDRAWN)) {
        return false;
    }
    // Lost in either state, drawn, left, or still playing in a match said to be over.
    return match.participants[static_cast<size_t>(me)].state != PARTICIPANT_WON;
}

bool MultiplayerBackendLocal::isClaim(const LocalMatchFile& match) const
{
    const int me = match.indexOfPlayer(mPlayer.playerID);
    if (!mChecksTurns || me < 0 || match.data.empty() || match.previousMatchData) {
        return false;
    }
    // Only a turn whose replay leaves him no unit says he lost or drew (both sides gone); no other
    // copy says he left or withdrew, and such an end goes back without a check (takeDescendant).
    if (match.isOver() || match.status == LocalMatchFile::STATUS_WITHDRAWN) {
        const int state = match.participants[static_cast<size_t>(me)].state;
        return match.isOver() &&
               (state == PARTICIPANT_LOST || state == PARTICIPANT_LOST_COMPLETED || state == PARTICIPANT_DRAWN);
    }
    return match.status != LocalMatchFile::STATUS_WITHDRAWN && match.activeIndex == me;
}

bool MultiplayerBackendLocal::pendingClaim(const std::string& matchId, Claim& claim)
{
    const LocalMatchKeep::Entry* kept = mSignedIn ? mKeep.find(matchId) : nullptr;
    const LocalMatchFile* held = view(matchId);
    if (kept == nullptr || held == nullptr || kept->unsent || !isClaim(*held)) {
        return false;
    }
    const bool taken = held == &kept->match || held->isSameRevision(kept->match);
    if (taken && !kept->unchecked) {
        return false;
    }
    claim.agreed = kept->unchecked ? std::vector<char>() : kept->match.data;
    claim.claimed = *held;
    return true;
}

bool MultiplayerBackendLocal::settleClaim(const std::string& matchId, int64_t revision, uint64_t writeId, bool follows)
{
    Claim claim;
    if (!pendingClaim(matchId, claim) || claim.claimed.revision != revision || claim.claimed.writeId != writeId) {
        return false;
    }
    if (follows) {
        // The state it was checked against stays beside it: another turn over that state may yet
        // take its place.
        const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
        const bool based = !claim.agreed.empty() && kept != nullptr && claim.claimed.descendsFrom(kept->match);
        const LocalMatchFile agreed = based ? kept->match : LocalMatchFile();
        keepRevision(claim.claimed, DATA_CHECKED);
        if (const LocalMatchKeep::Entry* taken = based ? mKeep.find(matchId) : nullptr) {
            LocalMatchKeep::Entry entry = *taken;
            entry.hasBase = true;
            entry.base = agreed;
            mKeep.keep(entry);
        }
        return true;
    }
    // With no agreed state only a first turn is checked: it goes back as the match without one.
    giveBack(matchId, claim.claimed.writeId, claim.agreed.empty());
    return true;
}

bool MultiplayerBackendLocal::giveBack(const std::string& matchId, uint64_t refused, bool firstTurn)
{
    // The turn goes back to its player: the kept revision's state, written over the refused one
    // and naming it, so that his copy knows its own turn and the state it was played on. The
    // players stand as they stood there: a result the turn claimed goes with it.
    const LocalMatchKeep::Entry* kept = mKeep.find(matchId);
    if (kept == nullptr) {
        return false;
    }
    const LocalMatchFile before = kept->match;
    LocalMatchFile returned;
    const LocalMatchFile::Result result =
        write(matchId, false, WRITE_RETURN, [before, refused, firstTurn](LocalMatchFile& match) {
            if (match.writeId != refused) {
                return false;
            }
            match.status = before.status;
            match.activeIndex = before.activeIndex;
            match.turns = before.turns;
            for (LocalMatchParticipant& participant : match.participants) {
                const int index = before.indexOfParticipant(participant.participantId);
                if (index >= 0) {
                    participant.state = before.participants[static_cast<size_t>(index)].state;
                }
            }
            // A first turn is given back by the match without a turn played.
            match.data = firstTurn ? std::vector<char>() : before.data;
            match.previousMatchData = false;
            match.returnedWrite = refused;
            if (firstTurn) {
                match.activeIndex = match.indexOfParticipant(match.participants.front().participantId);
                match.turns = 0;
            }
            return true;
        }, returned);
    if (result != LocalMatchFile::Result::WRITTEN) {
        // Not written now: the refused revision is not kept, and the check is asked for again.
        qvutil::logWarning("Match " + matchId + ": the refused turn could not be given back now");
        return false;
    }
    mMatches.lookAt(matchId);
    remember(returned);
    report(returned);
    MultiplayerManager::fireOnMatchReceived(mModuleIdentifier, matchId);
    return true;
}

}  // namespace qvplatform
