#pragma once

#include "engine/base/KTObject.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvutil {

class MultiplayerParticipant;

// One turn-based match as the platform side last reported it. Owns its turn data (an array,
// taken over without copying). The manager's cache keeps it and updates it in place.
class TurnbasedMatch : public kite::KTObject {
public:
    TurnbasedMatch();
    ~TurnbasedMatch() override;

    // A new match holding one reference, not autoreleased.
    static TurnbasedMatch* create(const std::string& moduleId, const std::string& matchId,
                                  const std::vector<std::string>& participantIds, int activeParticipantIndex,
                                  MultiplayerTypes::TurnbasedGameState gameState, char* data, uint64_t dataSize,
                                  bool previousMatchData);
    bool init(const std::string& moduleId, const std::string& matchId, const std::vector<std::string>& participantIds,
              int activeParticipantIndex, MultiplayerTypes::TurnbasedGameState gameState, char* data,
              uint64_t dataSize, bool previousMatchData);

    // A newer record of the same match: frees the old data and takes over the new.
    void updateMatch(const std::vector<std::string>& participantIds, MultiplayerTypes::TurnbasedGameState gameState,
                     char* data, uint64_t dataSize, int activeParticipantIndex, bool previousMatchData);

    const std::string& getModuleIdentifier() const { return moduleIdentifier; }
    const std::string& getMatchIdentifier() const { return matchIdentifier; }
    const char* getData() const { return data; }
    uint64_t getDataSize() const { return dataSize; }
    MultiplayerTypes::TurnbasedGameState getGameState() const { return gameState; }
    const std::vector<std::string>& getParticipantsIDs() const { return participantIdentifiers; }
    int getActiveParticipantIndex() const { return activeParticipantIndex; }
    bool isPreviousMatchData() const { return previousMatchData; }

    // Empty when the active index lies outside the list.
    std::string getActiveParticipantID() const;
    // The participant after the active one, wrapping to the first; empty when that is the active
    // one itself or the list is empty.
    std::string getNextParticipantID() const;
    // Through the manager's participant index; null when the id is empty or not indexed.
    MultiplayerParticipant* getActiveParticipant() const;
    MultiplayerParticipant* getNextParticipant() const;
    int getParticipantState(const std::string& participantId) const;

private:
    std::string moduleIdentifier;
    std::string matchIdentifier;
    int activeParticipantIndex = -1;
    std::vector<std::string> participantIdentifiers;
    MultiplayerTypes::TurnbasedGameState gameState = MultiplayerTypes::GAME_STATE_INVALID;
    char* data = nullptr;
    uint64_t dataSize = 0;
    bool previousMatchData = false;
};

}  // namespace qvutil
