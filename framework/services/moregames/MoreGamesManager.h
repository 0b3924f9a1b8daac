#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/moregames/MoreGamesConnector.h"
#include "framework/services/moregames/MoreGamesDelegate.h"

namespace qvutil {

// The more-games service.
class MoreGamesManager
    : public qvinternal::AbstractManager<MoreGamesManager, qvinternal::MoreGamesConnector, MoreGamesDelegate> {
public:
    MoreGamesManager();

    qvinternal::MoreGamesConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void displayMoreGames(const std::string& moduleIdentifier);
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the more-games service, with their backend data.
void readMoreGamesManagerConfiguration(qvutil::MoreGamesManager* manager);

}  // namespace qvinternal
