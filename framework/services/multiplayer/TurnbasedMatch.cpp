/*
 * Keeps one match's state, its participant ids in turn order and the raw match bytes, which the
 * object owns and frees. The active index picks whose turn it is, and the next player is worked
 * out from it. Player objects and participant states are not stored here but looked up through the
 * shared manager under the match id at each call.
 */
#include "framework/services/multiplayer/TurnbasedMatch.h"

#include "framework/services/multiplayer/MultiplayerManager.h"

namespace qvutil {

TurnbasedMatch::TurnbasedMatch() = default;

TurnbasedMatch::~TurnbasedMatch()
{
    // The bytes must come from new char[], since ownership passes in through init or updateMatch;
    // null is fine.
    delete[] data;
}

TurnbasedMatch* TurnbasedMatch::create(const std::string& moduleId, const std::string& matchId,
                                       const std::vector<std::string>& participantIds, int activeParticipantIndex,
                                       MultiplayerTypes::TurnbasedGameState gameState, char* data, uint64_t dataSize,
                                       bool previousMatchData)
{
    TurnbasedMatch* match = new TurnbasedMatch();
    match->init(moduleId, matchId, participantIds, activeParticipantIndex, gameState, data, dataSize,
                previousMatchData);
    return match;
}

bool TurnbasedMatch::init(const std::string& moduleId, const std::string& matchId,
                          const std::vector<std::string>& participantIds, int activeIndex,
                          MultiplayerTypes::TurnbasedGameState state, char* bytes, uint64_t size, bool previous)
{
    moduleIdentifier = moduleId;
    matchIdentifier = matchId;
    participantIdentifiers = participantIds;
    activeParticipantIndex = activeIndex;
    gameState = state;
    data = bytes;
    dataSize = size;
    previousMatchData = previous;
    return true;
}

void TurnbasedMatch::updateMatch(const std::vector<std::string>& participantIds,
                                 MultiplayerTypes::TurnbasedGameState state, char* bytes, uint64_t size,
                                 int activeIndex, bool previous)
{
    gameState = state;
    // The same buffer may be passed back in to change only the other fields; freeing it then would
    // leave data dangling. With a new buffer, pointers to the old bytes become invalid here.
    if (bytes != data) {
        delete[] data;
    }
    data = bytes;
    dataSize = size;
    activeParticipantIndex = activeIndex;
    // The caller may pass this match's own list, which then needs no copy.
    if (&participantIds != &participantIdentifiers) {
        participantIdentifiers = participantIds;
    }
    previousMatchData = previous;
}

std::string TurnbasedMatch::getActiveParticipantID() const
{
    // An index outside the list means no active participant and gives an empty id.
    if (activeParticipantIndex < 0 || static_cast<size_t>(activeParticipantIndex) >= participantIdentifiers.size()) {
        return std::string();
    }
    return participantIdentifiers[static_cast<size_t>(activeParticipantIndex)];
}

std::string TurnbasedMatch::getNextParticipantID() const
{
    if (participantIdentifiers.empty()) {
        return std::string();
    }
    // Widened so that adding one cannot overflow. With three participants, index 1 gives 2, index
    // 2 gives 3 and wraps to 0, and index -1 gives 0, the first participant.
    const long long candidate = static_cast<long long>(activeParticipantIndex) + 1;
    const long long next =
        candidate >= 0 && candidate < static_cast<long long>(participantIdentifiers.size()) ? candidate : 0;
    // With a single participant at index 0 the turn wraps back to the same player, so there is no
    // next one.
    if (next == activeParticipantIndex) {
        return std::string();
    }
    return participantIdentifiers[static_cast<size_t>(next)];
}

MultiplayerParticipant* TurnbasedMatch::getActiveParticipant() const
{
    const std::string id = getActiveParticipantID();
    // An empty id yields null without asking the manager.
    return id.empty() ? nullptr : MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchIdentifier, id);
}

MultiplayerParticipant* TurnbasedMatch::getNextParticipant() const
{
    const std::string id = getNextParticipantID();
    return id.empty() ? nullptr : MultiplayerManager::sharedInstance()->getPlayerFromParticipantId(matchIdentifier, id);
}

int TurnbasedMatch::getParticipantState(const std::string& participantId) const
{
    return MultiplayerManager::sharedInstance()->getParticipantState(moduleIdentifier, matchIdentifier, participantId);
}

}  // namespace qvutil
