#ifndef ASHVALE_MATCH_STATEAIRPLANE_H
#define ASHVALE_MATCH_STATEAIRPLANE_H

#include "game/match/AiState.h"

namespace ashvale {

// Flies the computer's aircraft: refuels a landed aircraft on a landing tile of its own base,
// else flies towards the squad's target only over tiles from which a friendly airfield stays in
// reach, and fires at the best target. Never fortifies or camouflages.
class StateAirplane : public AiState {
public:
    int getAiState() override { return kAirplane; }
    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);

protected:
    Next decide() override;

private:
    // Sends the supply of a base whose landing tile the landed aircraft stands on; false when
    // there is none with load left, or the aircraft needs nothing.
    bool refuel();
    HexTile* chooseTarget(AiData* data);
    // Whether the tile leaves the flying aircraft a friendly airfield within its fuel.
    bool isWithinFuel(HexTile* tile);
};

} // namespace ashvale

#endif
