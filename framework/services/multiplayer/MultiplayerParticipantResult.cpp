/*
 * Pairs a participant id with its match result: create allocates the object and init copies both
 * values in, replacing the defaults. The reference made by new passes to the caller, as nothing
 * here releases it.
 */
#include "framework/services/multiplayer/MultiplayerParticipantResult.h"

namespace qvutil {

MultiplayerParticipantResult* MultiplayerParticipantResult::create(const std::string& participantId,
                                                                   MultiplayerTypes::TurnbasedMatchResult result)
{
    MultiplayerParticipantResult* made = new MultiplayerParticipantResult();
    made->init(participantId, result);
    return made;
}

bool MultiplayerParticipantResult::init(const std::string& participantId,
                                        MultiplayerTypes::TurnbasedMatchResult result)
{
    participantIdentifier = participantId;
    matchResult = result;
    return true;
}

}  // namespace qvutil
