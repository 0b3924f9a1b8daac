#ifndef ASHVALE_MATCH_SIDEPLAYER_H
#define ASHVALE_MATCH_SIDEPLAYER_H

#include "game/core/IGameEventReceiver.h"

namespace ashvale {

class AiPlayer;

// A side of a match that autoplay plays as a person would, over the computer opponent: at the
// start of each of the side's turns, before the computer moves its units, it gives the orders it
// plays by (playTurn).
class SidePlayer : public IGameEventReceiver {
public:
    explicit SidePlayer(int side);
    ~SidePlayer() override;
    SidePlayer(const SidePlayer&) = delete;
    SidePlayer& operator=(const SidePlayer&) = delete;

    void handleEvent(const Message& message) override;

    // One turn's orders for the side, given before the computer moves its units.
    virtual void playTurn(AiPlayer* side) = 0;

protected:
    int side;
};

} // namespace ashvale

#endif
