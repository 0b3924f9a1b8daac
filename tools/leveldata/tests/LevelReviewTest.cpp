#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelReview.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace ashvale;
using namespace ashvale::tools;

namespace {

const std::string SOURCES = std::string(ASHVALE_SOURCE_DIR) + "/content";

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(LevelReviewTest, ShippedLevelsHaveMapsOfTheirOwnThatEverySideCanCross)
{
    ContentSet content;
    ASSERT_TRUE(content.load(SOURCES + "/leveldata"));
    const LevelReview review(content.tiles, content.units);
    std::vector<const LevelSource*> levels;
    std::vector<std::string> problems;
    for (const CampaignSource& campaign : content.campaigns) {
        for (const LevelSource& level : campaign.levels) {
            levels.push_back(&level);
            const std::string script = level.scriptFilename.empty() ? std::string()
                                                                     : readText(SOURCES + "/lua/" + level.scriptFilename);
            EXPECT_TRUE(level.scriptFilename.empty() || !script.empty()) << level.scriptFilename;
            for (const std::vector<std::string>& found : {review.positions(level, script), review.reach(level)}) {
                problems.insert(problems.end(), found.begin(), found.end());
            }
        }
    }
    ASSERT_GE(levels.size(), 49u);
    for (const std::vector<std::string>& found : {review.drawnMaps(levels), review.distinctMaps(levels)}) {
        problems.insert(problems.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A small world: plain, water, a bridge; 2 is infantry, 4 and 5 are the sides' headquarters.
const char* const REVIEW_TILES = "[tile plain]\nsymbol = .\ncost = 1\nframes = TilePlain1\n"
                          "[tile water]\nsymbol = ~\ncost = -1\nframes = TileWater1\n"
                          "[tile bridge]\nsymbol = b\ncost = 1\nframes = TilePlain1\n";
const char* const REVIEW_UNITS = "[template foot]\ncategory = Infantry\naction_points = 3\nammo = 1\nammo_per_supply = 1\n"
                          "[template building]\ncategory = Building\nmove = all:-1\n"
                          "[unit 0]\ntemplate = foot\ncost = 100\n"
                          "[unit 1]\ntemplate = foot\ncost = 100\n"
                          "[unit 2]\ntemplate = foot\ncost = 100\n"
                          "[unit 3]\ntemplate = foot\ncost = 100\n"
                          "[unit 4]\ntemplate = building\nname = T_UNIT_GER_HQ\ncost = 1000\n"
                          "[unit 5]\ntemplate = building\nname = T_UNIT_SOV_HQ\ncost = 1000\n";

// A level of two infantry squads at 0,1 and 4,1; the body draws the map and places the rest.
std::string levelText(int id, const std::string& body, const char* sovietStart = "4 1")
{
    return "[level " + std::to_string(id) + "]\nplayer = German 0 1\nplayer = Soviet " + sovietStart +
           "\nunit = 0 2 0 1\nunit = 1 2 4 1\n" + body;
}

bool loadLevels(ContentSet& content, const std::vector<std::string>& levels)
{
    std::string text = "[campaign 5]\nname = T\n";
    for (const std::string& level : levels) {
        text += level;
    }
    return content.loadTexts(REVIEW_TILES, REVIEW_UNITS, "", "", {text});
}

std::vector<const LevelSource*> levelsOf(const ContentSet& content)
{
    std::vector<const LevelSource*> levels;
    for (const LevelSource& level : content.campaigns[0].levels) {
        levels.push_back(&level);
    }
    return levels;
}

const std::string OPEN = "row = .....\nrow = .....\nrow = .....\nunit = 0 4 0 0\nunit = 1 5 4 0\n";

TEST(LevelReviewTest, FindsMapsThatAreAlike)
{
    struct Case {
        const char* name;
        std::vector<std::string> levels;
        size_t distinctProblems;
    };
    const std::string pond = "row = .....\nrow = .~~..\nrow = .~~..\nunit = 0 4 0 0\nunit = 1 5 4 0\n";
    const std::string river = "row = .~.~.\nrow = ..b..\nrow = .~~~.\nunit = 0 4 0 0\nunit = 1 5 4 0\n";
    const std::vector<Case> cases = {
        {"two different maps", {levelText(1, OPEN), levelText(2, river, "4 2")}, 0},
        // Same starts and headquarters, and four of fifteen tiles changed: both faults.
        {"a copy with a pond", {levelText(1, OPEN), levelText(2, pond)}, 2},
        {"other starts on the same ground", {levelText(1, OPEN), levelText(2, OPEN, "3 2")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentSet content;
        ASSERT_TRUE(loadLevels(content, c.levels));
        const LevelReview review(content.tiles, content.units);
        EXPECT_TRUE(review.drawnMaps(levelsOf(content)).empty());
        EXPECT_EQ(review.distinctMaps(levelsOf(content)).size(), c.distinctProblems)
            << joined(review.distinctMaps(levelsOf(content)));
    }
}

TEST(LevelReviewTest, FindsPlacesNoUnitCanTakeOrReach)
{
    struct Case {
        const char* name;
        std::string body;
        std::string script;
        const char* sovietStart;
        size_t positionProblems;
        size_t reachProblems;
    };
    const std::string bridge = "row = ..~..\nrow = ..b..\nrow = ..~..\nunit = 0 4 0 0\nunit = 1 5 4 0\n";
    // The top right corner cut off by water: the loader refuses units there, the review a start.
    const std::string island = "row = .....~.\nrow = .....~~\nrow = .......\nunit = 0 4 0 0\nunit = 1 5 4 0\n";
    const std::vector<Case> cases = {
        {"a bridge over the river", bridge, "", "4 1", 0, 0},
        {"objective in the water", bridge + "objective = 2 2 1\n", "", "4 1", 1, 0},
        {"start on an island", island, "", "6 2", 0, 1},
        {"script waves and places", OPEN,
         "local function layout()\n  return {width = 5, height = 3, depotX = 2,\n    depotY = 1}\nend\n"
         "-- x = 9, y = 9 is only a comment\nlocal w = {x = 4, y = 2}\n",
         "4 1", 0, 0},
        {"script place in the water", bridge, "return {width = 5, height = 3, postX = 2, postY = 2}\n", "4 1", 1, 0},
        {"script of another size", OPEN, "return {width = 6, height = 3}\n", "4 1", 1, 0},
        {"wave off the map", OPEN, "sendWave({x = 7, y = 1})\n", "4 1", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentSet content;
        ASSERT_TRUE(loadLevels(content, {levelText(1, c.body, c.sovietStart)}));
        const LevelReview review(content.tiles, content.units);
        const LevelSource& level = content.campaigns[0].levels[0];
        EXPECT_EQ(review.positions(level, c.script).size(), c.positionProblems) << joined(review.positions(level, c.script));
        EXPECT_EQ(review.reach(level).size(), c.reachProblems) << joined(review.reach(level));
    }
}

TEST(LevelReviewTest, ReadsLayoutPairsAcrossLinesAndWavePairs)
{
    const std::vector<ScriptPosition> found = LevelReview::scriptPositions(
        "return {hqX = 16, hqY = 6, postX = 3,\n        postY = 4, holdRounds = 3}\n{squad = 5, x = 13, y = 6}\n");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "wave");
    EXPECT_EQ(found[0].x, 13);
    EXPECT_EQ(found[0].y, 6);
    EXPECT_EQ(found[1].name, "hq");
    EXPECT_EQ(found[2].name, "post");
    EXPECT_EQ(found[2].x, 3);
    EXPECT_EQ(found[2].y, 4);
    EXPECT_EQ(found[2].line, 1);
}

// The directions a text names: north or south, east or west, each or both.
struct Heading {
    bool north = false;
    bool south = false;
    bool east = false;
    bool west = false;
};

Heading headingOf(const std::string& text, const char* const words[4])
{
    Heading heading;
    bool* const found[4] = {&heading.north, &heading.south, &heading.east, &heading.west};
    for (int i = 0; i < 4; ++i) {
        *found[i] = std::regex_search(text, std::regex(words[i], std::regex::icase));
    }
    return heading;
}

std::string entryOf(const std::string& table, const std::string& key)
{
    std::smatch entry;
    return std::regex_search(table, entry, std::regex("\"" + key + "\"\\s*=\\s*\"([^\"]*)\"")) ? entry[1].str()
                                                                                               : std::string();
}

// A wave's subtitle that says where it comes from names the part of the map it spawns in (a third
// of the map each way), by the map reader's compass, and says the same in every language.
TEST(LevelReviewTest, WaveSubtitlesNameTheEdgeTheWaveComesFrom)
{
    ContentSet content;
    ASSERT_TRUE(content.load(SOURCES + "/leveldata"));
    // East and west count where they say where the wave comes from, not where a road leads.
    const char* const english[4] = {R"(\bnorth)", R"(\bsouth)", R"(from the (north-|south-)?east|\b(north|south)-east|\beastern)",
                                    R"(from the (north-|south-)?west|\b(north|south)-west|\bwestern)"};
    const char* const german[4] = {"nord|nörd", "süd", "$^", "$^"};
    const char* const russian[4] = {"север", "юг|южн", "$^", "$^"};
    const std::map<std::string, const char* const*> languages = {{"de", german}, {"ru", russian}};
    const std::string en = readText(SOURCES + "/l10n/en.strings");
    // A wave: its x and y (numbers or names of the layout) and, on its line or the next, its text.
    const std::regex wave(R"re(\bx = (map\.)?(\w+), y = (map\.)?(\w+),[^\n]*?(?:\n[^\n]*?)??text = "(\w+)")re");
    int named = 0;
    for (const CampaignSource& campaign : content.campaigns) {
        for (const LevelSource& level : campaign.levels) {
            if (level.scriptFilename.empty()) {
                continue;
            }
            const std::string script = readText(SOURCES + "/lua/" + level.scriptFilename);
            std::map<std::string, int> layout;
            for (const ScriptAssignment& assignment : LevelReview::scriptAssignments(script)) {
                layout.emplace(assignment.name, assignment.value);
            }
            const auto value = [&](const std::ssub_match& prefix, const std::ssub_match& word) {
                const auto named = layout.find(word);
                return prefix.matched ? (named == layout.end() ? -1 : named->second) : std::stoi(word);
            };
            for (auto it = std::sregex_iterator(script.begin(), script.end(), wave); it != std::sregex_iterator(); ++it) {
                const std::string key = (*it)[5];
                const std::string text = entryOf(en, key);
                SCOPED_TRACE(level.scriptFilename + " " + key + ": " + text);
                ASSERT_FALSE(text.empty());
                const Heading heading = headingOf(text, english);
                // Translations name north and south as English does.
                for (const auto& [language, words] : languages) {
                    const std::string translated = entryOf(readText(SOURCES + "/l10n/" + language + ".strings"), key);
                    const Heading other = headingOf(translated, words);
                    EXPECT_TRUE(other.north == heading.north && other.south == heading.south)
                        << language << ": " << translated;
                }
                const int x = value((*it)[1], (*it)[2]);
                const int y = value((*it)[3], (*it)[4]);
                ASSERT_TRUE(x >= 0 && x < level.width && y >= 0 && y < level.height) << x << "," << y;
                // How far the wave starts from the north edge, in text lines of the drawn map.
                int line = 0;
                while (ContentSet::rowOfMapLine(line, level.height) != y) {
                    ++line;
                }
                const int lines = level.height;
                const int columns = level.width;
                if (heading.north != heading.south) {
                    ++named;
                    EXPECT_LT((heading.north ? line : lines - 1 - line) * 3, lines)
                        << "the wave starts in row " << y << ", text line " << line << " of " << lines;
                }
                if (heading.east != heading.west) {
                    ++named;
                    EXPECT_LT((heading.west ? x : columns - 1 - x) * 3, columns)
                        << "the wave starts in column " << x << " of " << columns;
                }
            }
        }
    }
    EXPECT_GT(named, 20);
}

TEST(LevelReviewTest, FindsGeneratedMapsAndRowsThatDisagreeWithTheSize)
{
    const std::string square = "row = .....\nrow = .....\nrow = .....\nrow = .....\nrow = .....\n";
    ContentSet content;
    EXPECT_FALSE(loadLevels(content, {levelText(1, "size = 6 5\n" + square)}));
    ASSERT_TRUE(loadLevels(content, {levelText(1, "size = 5 5\n" + square)}));
    const LevelReview review(content.tiles, content.units);
    LevelSource generated = content.campaigns[0].levels[0];
    EXPECT_TRUE(review.drawnMaps({&generated}).empty());
    generated.drawn = false;
    EXPECT_EQ(review.drawnMaps({&generated}).size(), 1u);
}

} // namespace
