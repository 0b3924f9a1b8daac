/*
 * Reduces a match record to plain integers and folds them into 64-bit hashes, so that two states
 * of a match can be compared. The record's units become value lists keyed by unit id, its sides
 * and counters become plain fields, and each of the two hashes feeds its own selection of them
 * through a digest. The order of the add calls is part of the result: moving one changes the hash
 * of an unchanged match.
 */
#include "game/model/MatchState.h"

#include <algorithm>

#include "game/model/MatchRecord.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {

// An FNV-1a step for each of the eight bytes, lowest first whatever the machine's byte order: 258
// goes in as 2, 1 and six zeros.
void MatchState::Digest::add(int64_t value)
{
    for (int i = 0; i < 8; ++i) {
        hash ^= static_cast<uint64_t>(value >> (8 * i)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
}

void MatchState::Digest::addUnits(const UnitStates& units)
{
    for (const auto& entry : units) {
        add(entry.first);
        for (int64_t value : entry.second) {
            add(value);
        }
    }
}

MatchState MatchState::of(const MatchRecord& record)
{
    MatchState state;
    state.units = unitStatesOf(record.units);
    for (const SideRecord& side : record.sides) {
        Side account;
        account.gold = side.gold;
        account.localGold = side.localGold;
        account.spentGold = side.spentGold;
        account.xp = side.xp;
        account.kills = side.kills;
        state.sides.push_back(account);
    }
    state.xp = record.xp;
    state.hasTurns = true;
    state.currentIndex = record.currentIndex;
    state.turnCount = record.turnCount;
    state.round = record.round;
    // The cast keeps the bit pattern, so a negative seed survives it.
    state.random = static_cast<uint64_t>(record.randomSeed);
    return state;
}

MatchState::UnitStates MatchState::unitStatesOf(const std::vector<SerializableUnit>& records)
{
    UnitStates states;
    for (const SerializableUnit& record : records) {
        // A later record with the same id replaces the earlier one.
        states[record.unitId] = valuesOf(record);
    }
    return states;
}

std::vector<int64_t> MatchState::valuesOf(const SerializableUnit& record)
{
    // A unit gone is a placeholder record of health -1.
    if (record.health == -1) {
        // The other fields are dropped, so two placeholders match whatever else they hold.
        return {-1};
    }
    // The numbers and flags in the record's order, then each list as its length and entries.
    std::vector<int64_t> values;
    // Single values come first so that their positions match the names firstDifference() collects
    // in the same way.
    for (const SerializableUnit::Field& field : SerializableUnit::fields()) {
        if (field.list == nullptr) {
            values.push_back(record.valuesOf(field).front());
        }
    }
    for (const SerializableUnit::Field& field : SerializableUnit::fields()) {
        if (field.list != nullptr) {
            const std::vector<int32_t>& list = record.*field.list;
            // The length keeps neighbouring lists apart: {1},{2} gives 1,1,1,2 but {1,2},{} gives
            // 2,1,2,0.
            values.push_back(static_cast<int64_t>(list.size()));
            values.insert(values.end(), list.begin(), list.end());
        }
    }
    return values;
}

// Returns an empty string when both maps agree, otherwise a fragment to append to a message.
std::string MatchState::firstDifference(const UnitStates& expected, const UnitStates& found)
{
    std::vector<const char*> names;
    for (const SerializableUnit::Field& field : SerializableUnit::fields()) {
        if (field.list == nullptr) {
            names.push_back(field.name);
        }
    }
    for (const auto& entry : expected) {
        auto other = found.find(entry.first);
        if (other == found.end()) {
            return "; unit " + std::to_string(entry.first) + " is gone";
        }
        const std::vector<int64_t>& a = entry.second;
        const std::vector<int64_t>& b = other->second;
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            // Lists may differ in length; the side that has run out is reported as "none".
            if (i >= a.size() || i >= b.size() || a[i] != b[i]) {
                return "; unit " + std::to_string(entry.first) + " " + (i < names.size() ? names[i] : "lists") + " " +
                       (i < b.size() ? std::to_string(b[i]) : "none") + " instead of " +
                       (i < a.size() ? std::to_string(a[i]) : "none");
            }
        }
    }
    for (const auto& entry : found) {
        if (expected.count(entry.first) == 0) {
            return "; unit " + std::to_string(entry.first) + " is new";
        }
    }
    return std::string();
}

// Spent gold and the current side's index stay out of this hash.
uint64_t MatchState::hash(bool withTurnCounters) const
{
    Digest hash;
    hash.addUnits(units);
    for (const Side& side : sides) {
        for (int value : {side.gold, side.localGold, side.xp, side.kills}) {
            hash.add(value);
        }
    }
    hash.add(xp);
    if (withTurnCounters && hasTurns) {
        hash.add(turnCount);
        hash.add(round);
    }
    hash.add(static_cast<int64_t>(random));
    return hash.value();
}

// Differences in gold, xp or kills leave this hash unchanged.
uint64_t MatchState::agreedHash() const
{
    Digest hash;
    hash.addUnits(units);
    for (const Side& side : sides) {
        hash.add(side.localGold);
        hash.add(side.spentGold);
    }
    if (hasTurns) {
        hash.add(currentIndex);
        hash.add(turnCount);
        hash.add(round);
    }
    hash.add(static_cast<int64_t>(random));
    return hash.value();
}

} // namespace ashvale
