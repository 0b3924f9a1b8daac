#ifndef ASHVALE_MATCH_STATEDEFEND_H
#define ASHVALE_MATCH_STATEDEFEND_H

#include "game/match/AiState.h"

namespace ashvale {

class SquadLeader;

// Keeps a squad around what it protects: the guard area of the mission script, or else a unit
// of the squad the leader picks (base, building, anti-aircraft, unarmed unit). One unit covers
// the protected tile, tanks block the narrow passages; all seek strong tiles near it, fortify,
// fire at armed enemies first and sometimes camouflage.
class StateDefend : public AiState {
public:
    StateDefend();

    int getAiState() override { return kDefend; }
    int calculateTileValue(AiData* data, HexTile* tile, HexTile* target);
    // What firing at the foe is worth, in whole shares of health: a foe among the attackers of
    // the target tile is hit half again as hard in the reckoning.
    int scoreVictim(AiData* data, Unit* foe, HexTile* target);

    bool getCoversTarget() const { return coversTarget; }
    void setCoversTarget(bool value) { coversTarget = value; }
    bool getBlocksPath() const { return blocksPath; }
    void setBlocksPath(bool value) { blocksPath = value; }

protected:
    Next decide() override;
    void endAiTurn() override;

private:
    // The leader's pick: tanks block, the healthiest unit covers, the protected unit's tile is
    // the target. Returns that tile.
    HexTile* chooseProtectedUnit(AiData* data);
    Unit* chooseVictim(AiData* data, HexTile* target);
    int zoneValue(SquadLeader* squad, HexTile* tile, int pathSize);
    bool isBlockingTile(AiData* data, HexTile* tile);

    bool coversTarget;
    bool blocksPath;
};

} // namespace ashvale

#endif
