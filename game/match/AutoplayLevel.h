#ifndef ASHVALE_MATCH_AUTOPLAYLEVEL_H
#define ASHVALE_MATCH_AUTOPLAYLEVEL_H

#include <string>

namespace ashvale {

class LevelData;

// Two-side levels made from a seed for autoplay (`gen:WxH:U`): a German base on the left, a
// Soviet base on the right, a road between them and the same army on both sides, its aircraft
// in squads of their own, one squad defending the base and the rest attacking; its trucks start
// loaded with infantry.
class AutoplayLevel {
public:
    // The id under which a generated level enters the level table.
    static constexpr int kLevelId = 999000001;
    static constexpr int kMinSide = 5;
    static constexpr int kMaxSide = 100;

    // Reads `gen:WxH:U`; false for other texts, sides outside 5..100 or armies that do not fit.
    static bool parse(const std::string& text, int& width, int& height, int& units);
    // Builds the level and puts it into the level table in place of an earlier one; null when the
    // armies find no room on the land the seed made.
    static LevelData* generate(int width, int height, int units, unsigned long seed);
    // Removes the generated level from the table.
    static void release();

private:
    static int maxUnits(int width, int height) { return width * height / 6; }
};

} // namespace ashvale

#endif
