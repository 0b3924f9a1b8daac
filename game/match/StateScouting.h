#ifndef ASHVALE_MATCH_STATESCOUTING_H
#define ASHVALE_MATCH_STATESCOUTING_H

#include "game/match/AiState.h"

namespace ashvale {

// Looks at places where enemies were last known but are no longer confirmed, or at a tile handed
// over by its side; fires only where no harm comes back and camouflages whenever it may.
class StateScouting : public AiState {
public:
    StateScouting();

    int getAiState() override { return kScouting; }
    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);
    HexTile* getScoutingTile() const { return scoutingTile; }
    // Tiles are owned by the map.
    void setScoutingTile(HexTile* tile) { scoutingTile = tile; }

protected:
    Next decide() override;

private:
    HexTile* chooseTarget(AiData* data);

    HexTile* scoutingTile;
};

} // namespace ashvale

#endif
