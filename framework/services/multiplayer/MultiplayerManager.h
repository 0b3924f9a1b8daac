#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/multiplayer/MultiplayerConnector.h"
#include "framework/services/multiplayer/MultiplayerDelegate.h"

namespace qvutil {

// The turn-based multiplayer service.
class MultiplayerManager
    : public qvinternal::AbstractManager<MultiplayerManager, qvinternal::MultiplayerConnector, MultiplayerDelegate> {
public:
    MultiplayerManager();

    qvinternal::MultiplayerConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
    void init() override;

    // 7 before init() and when the module has no connector.
    int getParticipantState(const std::string& moduleIdentifier, const std::string& matchId,
                            const std::string& participantId);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the turn-based multiplayer service, with their backend data.
void readMultiplayerManagerConfiguration(qvutil::MultiplayerManager* manager);

}  // namespace qvinternal
