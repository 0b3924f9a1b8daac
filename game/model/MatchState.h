#ifndef ASHVALE_MODEL_MATCHSTATE_H
#define ASHVALE_MODEL_MATCHSTATE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ashvale {

class MatchRecord;
class SerializableUnit;

// What a match's state is made of, for telling two states apart: each unit's record by id, the
// sides' accounts, the turn counters and the seeded generator. A value: the running match fills one
// (GameScene::currentState), a save or a claimed turn is read into one. Autoplay checks saves and
// replays with it; an online turn is taken only when its replay ends on the state it claims.
class MatchState {
public:
    // The values of each unit's record, by unit id; a unit gone holds -1.
    using UnitStates = std::map<int, std::vector<int64_t>>;

    struct Side {
        int gold = 0;
        int localGold = 0;
        int spentGold = 0;
        int xp = 0;
        int kills = 0;
    };

    UnitStates units;
    std::vector<Side> sides;
    int xp = 0;
    // Whether the counters below are known (a match with a turn handler).
    bool hasTurns = false;
    int currentIndex = 0;
    int turnCount = 0;
    int round = 0;
    uint64_t random = 0;

    // The state a saved match holds, as the match made of it has it before anything runs: a
    // claimed turn is read without making a match of it.
    static MatchState of(const MatchRecord& record);
    // The unit states of these records.
    static UnitStates unitStatesOf(const std::vector<SerializableUnit>& records);
    // The values of one record, as UnitStates holds them.
    static std::vector<int64_t> valuesOf(const SerializableUnit& record);
    // The first unit value that differs, as "; unit N FIELD found instead of expected"; empty when
    // none does.
    static std::string firstDifference(const UnitStates& expected, const UnitStates& found);

    // FNV-1a 64 over the units' records by id, each side's gold, local gold, XP and kills, the
    // match's XP, the turn counters and the seeded generator.
    uint64_t hash(bool withTurnCounters = true) const;
    // The part of an online match both players hold alike: the units' records, each side's local
    // gold and spent gold, the turn counters and the seeded generator. A side's purse and XP are
    // its player's own (he may buy gold between turns), the kills and counts are statistics, and
    // the pot grows by each player's stake when he first plays: none of them is in it.
    uint64_t agreedHash() const;

    // FNV-1a 64 over 64-bit values, a byte at a time from the lowest.
    class Digest {
    public:
        void add(int64_t value);
        // Every unit's id and its values, by id.
        void addUnits(const UnitStates& units);
        uint64_t value() const { return hash; }

    private:
        uint64_t hash = 0xcbf29ce484222325ull;
    };
};

} // namespace ashvale

#endif
