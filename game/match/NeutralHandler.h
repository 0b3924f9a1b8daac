#ifndef ASHVALE_MATCH_NEUTRALHANDLER_H
#define ASHVALE_MATCH_NEUTRALHANDLER_H

#include "engine/base/KTObject.h"
#include "game/core/IGameEventReceiver.h"

namespace ashvale {

// Looks after units without a player: they hang under the map's context and leave the scene when
// destroyed, as the players do for their own units.
class NeutralHandler : public kite::KTObject, public IGameEventReceiver {
public:
    ~NeutralHandler() override;

    static NeutralHandler* create();
    bool init();

    void handleEvent(const Message& message) override;
};

} // namespace ashvale

#endif
