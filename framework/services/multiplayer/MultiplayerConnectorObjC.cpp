/*
 * Forwards the multiplayer operations of one module to the C-style functions of the platform
 * layer. Each call passes the module identifier first, so that the platform side can pick the
 * backend. Strings cross as C strings, buffers as an int count with a pointer, and result lists as
 * two parallel arrays. Nothing is kept between calls; answers to requests do not return through
 * this class.
 */
#include "framework/services/multiplayer/MultiplayerConnectorObjC.h"

#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipantResult.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include <climits>

namespace {

// The bridge counts bytes in an int; larger buffers are not sent at all.
int bridgeSize(unsigned long dataLength)
{
    // INT_MAX is 2147483647, so a length of 3000000000 becomes 0. Without the check the cast would
    // turn it into a negative count.
    return dataLength > static_cast<unsigned long>(INT_MAX) ? 0 : static_cast<int>(dataLength);
}

}  // namespace

namespace qvinternal {

// The four bridge functions cover the life of the module, from configuration to disposal; the
// operations below are called directly.
MultiplayerConnectorObjC::MultiplayerConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                                   const std::string& platformClass)
    : MultiplayerConnector(moduleIdentifier, backendType, platformClass,
                           PlatformData::bridge(MultiplayerManager_configure, MultiplayerManager_createModule,
                                                MultiplayerManager_initModule, MultiplayerManager_disposeModule))
{
}

void MultiplayerConnectorObjC::login()
{
    MultiplayerManager_login(moduleIdentifier.c_str());
}

void MultiplayerConnectorObjC::logout()
{
    MultiplayerManager_logout(moduleIdentifier.c_str());
}

void MultiplayerConnectorObjC::checkGames()
{
    MultiplayerManager_checkGames(moduleIdentifier.c_str());
}

void MultiplayerConnectorObjC::startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents,
                                                  unsigned long long exclusiveMask, int variant)
{
    // The bridge takes the mask as a signed number. The cast keeps the bits: a mask with only bit
    // 63 set arrives as the smallest int64_t, and the receiver has to treat it as a bit pattern.
    MultiplayerManager_startTurnBasedGame(moduleIdentifier.c_str(), automatch, minOpponents, maxOpponents,
                                          static_cast<int64_t>(exclusiveMask), variant);
}

void MultiplayerConnectorObjC::requestResumableMatches()
{
    MultiplayerManager_requestResumableMatches(moduleIdentifier.c_str());
}

void MultiplayerConnectorObjC::cancelTurnBasedGame(const std::string& matchId)
{
    MultiplayerManager_cancelTurnBasedGame(moduleIdentifier.c_str(), matchId.c_str());
}

void MultiplayerConnectorObjC::leaveTurnBasedGame(const std::string& matchId)
{
    MultiplayerManager_leaveTurnBasedGame(moduleIdentifier.c_str(), matchId.c_str());
}

void MultiplayerConnectorObjC::finishTurnBasedGame(const std::string& matchId, unsigned long dataLength,
                                                   const char* data,
                                                   const std::vector<qvutil::MultiplayerParticipantResult*>& results)
{
    // The two arrays run in parallel: the id at index i belongs to the value at index i, so both
    // must grow together.
    std::vector<const char*> participantIds;
    std::vector<int> values;
    for (qvutil::MultiplayerParticipantResult* result : results) {
        // A null result is left out of both arrays, so of three entries with one null the bridge
        // gets a count of 2.
        if (result == nullptr) {
            continue;
        }
        // The pointer refers to the string inside the result object, so the result must stay alive
        // and unchanged until the bridge call below returns.
        participantIds.push_back(result->getParticipantId().c_str());
        values.push_back(result->getMatchResult());
    }
    // The count is taken from the filled arrays and not from results, which may hold null entries.
    // With no results the count is 0 and the array pointers must not be read.
    MultiplayerManager_finishTurnBasedGame(moduleIdentifier.c_str(), matchId.c_str(), bridgeSize(dataLength), data,
                                           static_cast<int>(values.size()), participantIds.data(), values.data());
}

void MultiplayerConnectorObjC::sendTurnData(const std::string& matchId, const std::string& nextParticipantId,
                                            unsigned long dataLength, const char* data)
{
    // An oversized buffer does not stop the call: the turn is passed on with a count of 0.
    MultiplayerManager_sendTurnData(moduleIdentifier.c_str(), matchId.c_str(), nextParticipantId.c_str(),
                                    bridgeSize(dataLength), data);
}

void MultiplayerConnectorObjC::requestAvatar(const std::string& playerId, const std::string& avatarReference,
                                             bool flag)
{
    MultiplayerManager_requestAvatar(moduleIdentifier.c_str(), playerId.c_str(), avatarReference.c_str(), flag);
}

int MultiplayerConnectorObjC::getParticipantState(const std::string& matchId, std::string participantId)
{
    // The platform side calls this value a status and the connector calls it a state; the number
    // is passed through unchanged.
    return MultiplayerManager_getParticipantStatus(moduleIdentifier.c_str(), matchId.c_str(), participantId.c_str());
}

bool MultiplayerConnectorObjC::canRematch(const std::string& matchId)
{
    return MultiplayerManager_canRematch(moduleIdentifier.c_str(), matchId.c_str());
}

void MultiplayerConnectorObjC::requestRematch(const std::string& matchId)
{
    MultiplayerManager_requestRematch(moduleIdentifier.c_str(), matchId.c_str());
}

std::string MultiplayerConnectorObjC::getPendingMatch()
{
    return MultiplayerManager_getPendingMatch(moduleIdentifier.c_str());
}

}  // namespace qvinternal
