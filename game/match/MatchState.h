#ifndef ASHVALE_MATCH_MATCHSTATE_H
#define ASHVALE_MATCH_MATCHSTATE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ashvale {

class GameScene;
class SerializableUnit;

// What a running match's state is made of, for telling two states apart: each unit's record by id,
// the sides' accounts, the turn counters and the seeded generator. Autoplay checks saves and
// replays with it; an online turn is taken only when its replay ends on the state it claims.
class MatchState {
public:
    // The values of each unit's snapshot record, by unit id; a unit gone holds -1.
    using UnitStates = std::map<int, std::vector<int64_t>>;
    static UnitStates unitStates();
    // The values of one record, as unitStates holds them.
    static std::vector<int64_t> valuesOf(const SerializableUnit& record);
    // The first unit value that differs, as "; unit N FIELD found instead of expected"; empty when
    // none does.
    static std::string firstDifference(const UnitStates& expected, const UnitStates& found);

    // FNV-1a 64 over the units' records by id, each player's gold, local gold, XP and kills, the
    // match's XP, the turn counters and the seeded generator.
    static uint64_t hash(GameScene* scene, bool withTurnCounters = true);
    // The part of an online match both players hold alike: the units' records, each side's local
    // gold and spent gold, the turn counters and the seeded generator. A side's purse and XP are
    // its player's own (he may buy gold between turns), the kills and counts are statistics, and
    // the pot grows by each player's stake when he first plays: none of them is in it.
    static uint64_t agreedHash(GameScene* scene);

    // FNV-1a 64 over 64-bit values, a byte at a time from the lowest.
    class Digest {
    public:
        void add(int64_t value);
        // Every unit's id and the values unitStates holds for it, by id.
        void addUnits();
        uint64_t value() const { return hash; }

    private:
        uint64_t hash = 0xcbf29ce484222325ull;
    };
};

} // namespace ashvale

#endif
