#ifndef ASHVALE_MODEL_IMATCHPLAYER_H
#define ASHVALE_MODEL_IMATCHPLAYER_H

#include <string>

#include "game/model/PlayerFraction.h"

namespace ashvale {

// What the shared rules read of a side of the match. The player object implements it; the
// rules reach it from "player.list" entries and unit owners.
class IMatchPlayer {
public:
    virtual ~IMatchPlayer() = default;
    virtual bool getIsAI() = 0;
    virtual std::string getTBMPParticipantId() = 0;
    virtual PlayerFraction getFraction() = 0;
    virtual int getPlayerIndex() const = 0;
    // The purse and the match's own gold together: what the side may spend now.
    virtual int getCombinedGold() const = 0;
    // A side that gave up gives no order after it.
    virtual bool hasSurrendered() const = 0;

    // Whether the side plays with the computer's allowances: ammunition, fuel and flying time
    // that never run out, and digging in and hiding for nothing. A computer side does, unless its
    // match was made without them (MatchModes::computerAllowances), as the online autoplay's
    // computers play people's sides.
    bool hasComputerAllowances() { return allowancesGiven && getIsAI(); }
    // Set by the match that makes the side.
    void setComputerAllowances(bool given) { allowancesGiven = given; }

private:
    bool allowancesGiven = true;
};

} // namespace ashvale

#endif
