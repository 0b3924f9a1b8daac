#pragma once

#include "framework/core/AbstractBackendConnector.h"

#include <string>

namespace qvutil {
class MoreGamesManager;
}

namespace qvinternal {

// Base of the connectors of the more-games service: the service operations one module performs.
class MoreGamesConnector : public AbstractBackendConnector<qvutil::MoreGamesManager> {
public:
    MoreGamesConnector(const std::string& moduleIdentifier, const std::string& backendType,
                       const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::MoreGamesManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    virtual void displayMoreGames() = 0;
};

}  // namespace qvinternal
