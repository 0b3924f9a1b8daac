#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/moregames/MoreGamesBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the more-games service.
class MoreGamesManager : public ServiceDispatcher<MoreGamesManager, qvinternal::MoreGamesBackend> {
public:
    static void displayMoreGames(const std::string& moduleIdentifier);
    // Any thread.
    static void fireOnPlayButtonClicked(const std::string& moduleIdentifier);
};

}  // namespace qvplatform

// The bridge between qvinternal::MoreGamesConnectorObjC and the platform half.
void MoreGamesManager_configure(int receiverId);
bool MoreGamesManager_createModule(const char* moduleIdentifier, const char* platformClass);
void MoreGamesManager_initModule(const char* moduleIdentifier);
void MoreGamesManager_disposeModule(const char* moduleIdentifier);
void MoreGamesManager_displayMoreGames(const char* moduleIdentifier);
