#pragma once

#include "framework/services/moregames/MoreGamesConnector.h"

namespace qvinternal {

// The more-games connector whose module runs a platform backend of the given class.
class MoreGamesConnectorObjC : public MoreGamesConnector {
public:
    MoreGamesConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                           const std::string& platformClass);

    void displayMoreGames() override;
};

}  // namespace qvinternal
