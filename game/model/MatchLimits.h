#ifndef ASHVALE_MODEL_MATCHLIMITS_H
#define ASHVALE_MODEL_MATCHLIMITS_H

#include <cstdint>

#include "game/model/GameMode.h"

namespace ashvale {

class LevelData;

// What one match of a level can hold and reach, from the level's data, the unit table and the
// rules. A save, a recorded turn or a cloud bundle holding more is refused as damaged, and the
// game itself keeps within these bounds, so a save it writes always loads again. The work a file
// causes (its load and its match's teardown) grows with these bounds, never with what it claims.
class MatchLimits {
public:
    // The last round a match counts: play goes on past it, the round and the turn count stay. No
    // mission lasts a tenth of it (each ends within its own round limit or its objectives), and a
    // match of two people at a turn a day would need years to reach it.
    static constexpr int kLastRound = 999;
    // Mission objective ids run from 0 below this; the mission library numbers them so.
    static constexpr int kObjectives = 50;
    // The values the mission library keeps per objective: its kind, whether it is primary, side,
    // column, row, radius, round, unit count, units destroyed and its unit.
    static constexpr int kValuesPerObjective = 10;
    // The triggers the mission library adds per objective: one for its tile, area or base and one
    // for the loss of its unit or base; the turn watch adds two for the whole match.
    static constexpr int kTriggersPerObjective = 2;

    // The most gold a player's purse holds. Play gives a few thousand a mission and the largest
    // gold pack a fraction of this; the bound keeps the purses of both sides of a match, and what
    // they take from it, within an int.
    static constexpr int kMaxPurse = 99999999;

    // Only the gold bounds depend on the game mode.
    explicit MatchLimits(const LevelData& level, GameMode mode = GAME_MODE_CAMPAIGN);

    int sides;
    int columns;
    int rows;
    // The turn count of the last side turn of the last round.
    int lastTurn;
    // The units on the map and in holds at one time: a move never ends on a taken tile, and the
    // level, a purchase and a script place a unit on a free tile or into a carrier's hold.
    int unitsAtOnce;
    // The units a match makes, and so the largest unit id: the level's own and the units bought
    // or spawned after them.
    int unitsMade;
    // The gold a side starts a match of two people on one device with: the top of the level's
    // range, which the level popup's slider keeps to.
    int startGold;
    // A side's gold and local gold together.
    int gold;
    // The gold a side spends in a match.
    int spentGold;
    // The buildings a side takes in a match: each unit the match makes at most once in each of
    // the side's turns.
    int captures;
    // The stakes and the share of the gold spent that go into the pot.
    float prizePool;
    // The match's triggers: the level's own, the mission library's for its objectives and the
    // turn watch, and one per unit the map holds for a script that watches units of its own.
    int triggers;
    // The mission script's stored values: the library's for each objective and two per unit the
    // map holds (the library's group members and a level's own units by name).
    int scriptValues;
    // The actions one side turn records: per unit its steps (each costs an action point), its
    // attacks, one of each other kind, and each of its record's values a script changes.
    int recordedActions;
};

} // namespace ashvale

#endif
