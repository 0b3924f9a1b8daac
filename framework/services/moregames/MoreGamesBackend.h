#pragma once

#include "framework/core/PlatformBackend.h"

namespace qvinternal {

// A platform backend of the more-games service; its operations run as main-queue tasks and it
// answers through qvplatform::MoreGamesManager::fireOnPlayButtonClicked.
class MoreGamesBackend : public PlatformBackend {
public:
    virtual void displayMoreGames() = 0;
};

}  // namespace qvinternal
