/*
 * Builds a participant's result: the static factory makes a default one, hands its arguments to
 * the initialiser and returns it by value, and the initialiser overwrites all three fields with
 * the values as given.
 */
#include "framework/services/multiplayer/platform/MultiplayerParticipantResult.h"

namespace qvplatform {

MultiplayerParticipantResult MultiplayerParticipantResult::createWithParticipantId(const std::string& participantId,
                                                                                   uint64_t result, int rank)
{
    MultiplayerParticipantResult made;
    made.initWithParticipantId(participantId, result, rank);
    return made;
}

void MultiplayerParticipantResult::initWithParticipantId(const std::string& participantId, uint64_t result, int rank)
{
    mParticipantId = participantId;
    mResult = result;
    mRank = rank;
}

}  // namespace qvplatform
