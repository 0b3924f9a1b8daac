/*
 * Checks each saved script value against a range and stops at the first that falls outside. The
 * range starts as the widest one the match allows, and libraryRange narrows it when the key
 * belongs to the mission library. The match's bounds, widened to 64 bits, feed both.
 */
#include "game/model/StoredValueCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "game/model/ModelLog.h"
#include "game/model/MatchLimits.h"

namespace ashvale {

namespace {

struct Range {
    int64_t low;
    int64_t high;
};

// At most 9 digits, so std::stoi on an accepted text cannot overflow an int: 999999999 still fits.
// A sign or a blank is refused.
bool isNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The range of a value of the mission library by its key; false for a key that is not one of its.
bool libraryRange(const std::string& key, const SavedMatchBounds& bounds, int64_t lastRound, int64_t largest,
                  Range& range)
{
    if (key == "ml.limit") {
        range = {-1, lastRound};
        return true;
    }
    if (key == "ml.ended" || key == "ml.turns" || key == "ml.popup") {
        range = {0, 1};
        return true;
    }
    // "ml.<name>.<objective>"
    const size_t dot = key.rfind('.');
    // The tests run in this order so that substr and std::stoi only see a key with a dot and a
    // short number. A dot at 3 or before means an empty name, as in "ml..5". "ml.unit2.3" has its
    // last dot at 8, which gives the name "unit2" and the objective 3.
    if (key.compare(0, 3, "ml.") != 0 || dot == std::string::npos || dot <= 3 || !isNumber(key.substr(dot + 1)) ||
        std::stoi(key.substr(dot + 1)) >= MatchLimits::kObjectives) {
        return false;
    }
    const std::string name = key.substr(3, dot - 3);
    if (name == "kind") {
        // Custom, reach, hold, destroy, capture and keep alive.
        range = {0, 5};
    } else if (name == "primary") {
        range = {0, 1};
    } else if (name == "player") {
        range = {-1, bounds.sides - 1};
    } else if (name == "x") {
        range = {0, bounds.columns - 1};
    } else if (name == "y") {
        range = {0, bounds.rows - 1};
    } else if (name == "radius") {
        range = {0, std::max(bounds.columns, bounds.rows)};
    } else if (name == "round") {
        range = {-1, lastRound};
    } else if (name == "count" || name == "destroyed") {
        range = {0, bounds.units};
    } else if (name.compare(0, 4, "unit") == 0 && (name.size() == 4 || isNumber(name.substr(4)))) {
        // -1 is allowed besides the ids, so a unit may be left unset.
        range = {-1, largest};
    } else {
        return false;
    }
    return true;
}

} // namespace

bool StoredValueCheck::check(const std::map<std::string, int>& values, const SavedMatchBounds& bounds)
{
    // A negative round counts as 0, and the sum is made in 64 bits so it cannot overflow. A 40 by
    // 30 map with 60 units in round 12 gives 1012 for both lastRound and largest.
    const int64_t lastRound = static_cast<int64_t>(std::max(bounds.round, 0)) + kRoundsAhead;
    const int64_t largest = std::max({static_cast<int64_t>(bounds.units), static_cast<int64_t>(bounds.columns),
                                      static_cast<int64_t>(bounds.rows), lastRound});
    for (const auto& entry : values) {
        Range range{-1, largest};
        // The answer is not needed: for a foreign key the range stays as set above.
        libraryRange(entry.first, bounds, lastRound, largest, range);
        if (entry.second < range.low || entry.second > range.high) {
            ModelLog::write("Error: ScriptManager: save game with the script value %s of %d, outside %lld to %lld",
                        entry.first.c_str(), entry.second, static_cast<long long>(range.low),
                        static_cast<long long>(range.high));
            return false;
        }
    }
    return true;
}

} // namespace ashvale
