#ifndef ASHVALE_MATCH_AIPLAYER_H
#define ASHVALE_MATCH_AIPLAYER_H

#include "game/units/Player.h"

namespace ashvale {

class AiData;
class HexTile;
class Unit;

// A side played by the computer: keeps its strategic map and its squads, and plays its whole
// turn squad by squad within one frame, then ends it.
class AiPlayer : public Player {
public:
    AiPlayer();
    ~AiPlayer() override;

    void handleEvent(const Message& message) override;
    std::vector<KnownEnemyStore> getKnownEnemies() const override;
    // Taken in when the match starts, once the strategic map has its grid.
    void setKnownEnemies(const std::vector<KnownEnemyStore>& entries) override { remembered = entries; }
    bool initWithFraction(PlayerFraction fraction, int index, int gold, int startX, int startY) override;
    bool getIsAI() override { return true; }
    // Only autoplay's replay check lets a computer watch replays.
    bool canSeeReplay() override;
    // Whether the side watches the replays of the turns before its own (an autoplay match that
    // shows them, MatchModes::watchReplays); set by the match that makes it.
    void setWatchesReplays(bool watches) { watchesReplays = watches; }

    void updateStrategicMap();
    void calculatePathblockingTiles();
    void calculateAI();
    void onAiCalculationStart(float dt);
    void onAiCalculationFinished(float dt);

    void changeSquadState(int squadId, int stateId);
    void changeSquadStateAsync(int squadId, int stateId);
    Unit* getSquadLeader(int squadId);
    // The target squad's leader, or null when either squad is missing.
    Unit* mergeSquads(int squadId, int targetSquadId);
    void setTargetTile(int squadId, HexTile* tile);
    void scoutFor(HexTile* tile);
    // Mode 1: the squad's strength against the enemy; 2: the enemy's share against each of the
    // squad's units; 0: the first minus the second.
    float getSquadStrengthAgainstUnit(int squadId, Unit* enemy, int mode);

    AiData* getAiData() const { return aiData; }

private:
    bool watchesReplays = false;
    // The enemies to remember: from a save, when the match starts; as the turn a replay repeats
    // left them, when the replay ends.
    std::vector<KnownEnemyStore> remembered;
    // Forgets every enemy and remembers those listed, where they were last seen.
    void takeRemembered();
    bool isActivePlayer() const;
    void scheduleFinish();
    void onOwnUnitCreated(Unit* unit);
    // Whether the squad led by the unit stands by at home: it waits, or, outside a mission,
    // defends without a guard area; one without arms is no reserve.
    static bool isReserve(Unit* leader);

    bool gameOver;
    AiData* aiData;
};

} // namespace ashvale

#endif
