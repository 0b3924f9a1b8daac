#include "framework/services/multiplayer/MultiplayerManager.h"

#include "framework/services/multiplayer/MultiplayerBackendDummy.h"

namespace qvutil {

namespace {
const int kParticipantStateUnknown = 7;
}  // namespace

MultiplayerManager::MultiplayerManager() : AbstractManager("MultiplayerManager")
{
    qvinternal::readMultiplayerManagerConfiguration(this);
}

qvinternal::MultiplayerConnector* MultiplayerManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::MultiplayerBackendDummy(moduleIdentifier);
}

bool MultiplayerManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                          const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                          char* /*data*/)
{
    return false;
}

void MultiplayerManager::init()
{
    AbstractManager::init();
}

int MultiplayerManager::getParticipantState(const std::string& moduleIdentifier, const std::string& matchId,
                                            const std::string& participantId)
{
    qvinternal::MultiplayerConnector* connector = getInitializedModule(moduleIdentifier);
    return connector != nullptr ? connector->getParticipantState(matchId, participantId) : kParticipantStateUnknown;
}

}  // namespace qvutil
