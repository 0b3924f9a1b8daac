#ifndef ASHVALE_MODEL_STOREDVALUECHECK_H
#define ASHVALE_MODEL_STOREDVALUECHECK_H

#include <map>
#include <string>

namespace ashvale {

// What a saved match can hold, as its save gives it.
struct SavedMatchBounds {
    int columns = 0;
    int rows = 0;
    int sides = 0;
    // The save's unit records: every unit the match has made, standing or destroyed.
    int units = 0;
    int round = 0;
};

// The values a save hands the mission script, checked whole before the match is made: the script
// counts its loops to them and names units, tiles, sides and rounds by them, so each must lie
// within what the match can hold. Every value a script stores is a unit id, a count of units, a
// tile's column or row, a distance in tiles, a side, a round or a small flag: the mission library's
// own values ("ml.<name>.<objective>", "ml.limit" and its flags) are checked by their meaning,
// every other one against the largest of those.
class StoredValueCheck {
public:
    // Mission rounds reach at most this far beyond the round a match was saved in.
    static constexpr int kRoundsAhead = 1000;

    // False, after one log line naming the first value that is not, when a value lies outside
    // what the match can hold.
    static bool check(const std::map<std::string, int>& values, const SavedMatchBounds& bounds);
};

} // namespace ashvale

#endif
