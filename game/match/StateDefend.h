#ifndef ASHVALE_MATCH_STATEDEFEND_H
#define ASHVALE_MATCH_STATEDEFEND_H

#include <unordered_map>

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
    int zoneValue(SquadLeader* squad, HexTile* tile, HexTile* target, int pathCost);
    bool isBlockingTile(AiData* data, HexTile* tile);
    // Whether the unit's planning path from the tile to next to the target takes more than four
    // steps; pathCost is that path's cost, -1 without a path.
    bool isFarFromTarget(HexTile* tile, HexTile* target, int pathCost);
    // Counts, for each tile of the guard area, the units near the area that the unit could fire
    // at from there. What it counts stays the same while the unit weighs tiles, so a weighing
    // counts it once.
    void countZoneShots();

    // The counts of countZoneShots while a weighing runs.
    class ZoneShotScope {
    public:
        explicit ZoneShotScope(StateDefend* state);
        ~ZoneShotScope();
        ZoneShotScope(const ZoneShotScope&) = delete;
        ZoneShotScope& operator=(const ZoneShotScope&) = delete;

    private:
        StateDefend* state;
    };

    bool coversTarget;
    bool blocksPath;
    bool zoneShotsCounted;
    std::unordered_map<HexTile*, int> zoneShots;
};

} // namespace ashvale

#endif
