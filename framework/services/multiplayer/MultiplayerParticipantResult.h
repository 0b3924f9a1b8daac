#pragma once

#include "engine/base/KTObject.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"

#include <string>

namespace qvutil {

// The final result of one participant, handed to finishTurnBasedGame; results rank by their
// order in the list.
class MultiplayerParticipantResult : public kite::KTObject {
public:
    // A new result holding one reference, not autoreleased; the caller releases it.
    static MultiplayerParticipantResult* create(const std::string& participantId,
                                                MultiplayerTypes::TurnbasedMatchResult result);
    bool init(const std::string& participantId, MultiplayerTypes::TurnbasedMatchResult result);

    const std::string& getParticipantId() const { return participantIdentifier; }
    MultiplayerTypes::TurnbasedMatchResult getMatchResult() const { return matchResult; }

private:
    std::string participantIdentifier;
    MultiplayerTypes::TurnbasedMatchResult matchResult = MultiplayerTypes::MATCH_RESULT_DRAWN;
};

}  // namespace qvutil
