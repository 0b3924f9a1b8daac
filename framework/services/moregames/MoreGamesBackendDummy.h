#pragma once

#include "framework/services/moregames/MoreGamesConnector.h"

namespace qvinternal {

// The no-op backend of the more-games service, run by every module without a working connector.
class MoreGamesBackendDummy : public MoreGamesConnector {
public:
    explicit MoreGamesBackendDummy(const std::string& moduleIdentifier);

    void displayMoreGames() override;
};

}  // namespace qvinternal
