#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelReview.h"

#include "framework/core/LanguageTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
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

// A small world: plain, water, a bridge; 0 to 3 are alike infantry, 6 infantry of another price, 7
// an anti-tank team, 4 and 5 the sides' headquarters.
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
                          "[unit 5]\ntemplate = building\nname = T_UNIT_SOV_HQ\ncost = 1000\n"
                          "[unit 6]\ntemplate = foot\ncost = 150\n"
                          "[unit 7]\ntemplate = foot\ncost = 100\nat_infantry = yes\n";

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

TEST(LevelReviewTest, ShippedTwoSideMapsAreTheSameForBothSidesTurnedHalfRound)
{
    ContentSet content;
    ASSERT_TRUE(content.load(SOURCES + "/leveldata"));
    const LevelReview review(content.tiles, content.units);
    std::vector<std::string> problems;
    size_t maps = 0;
    for (const CampaignSource& campaign : content.campaigns) {
        for (const LevelSource& level : campaign.levels) {
            if (!campaign.multiplayer) {
                continue;
            }
            ++maps;
            const std::vector<std::string> found = review.halfTurn(level);
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    EXPECT_GE(maps, 18u);
    // Quick Clash's one depot stands on the middle of a map too small for two, and beside its
    // anti-tank team the German side has Volksgrenadiers where the Soviet side has Guards; The
    // Ridge has a squad of each side where the other has none. docs/BALANCE.md tells why they stay.
    const std::vector<std::string> expected = {
        "level 17700: the objective at 5,2 has no counterpart",
        "level 17700: unit type 54 at 2,2 faces unit type 17 at 6,3",
        "level 17700: unit type 2 at 2,3 faces unit type 56 at 6,2",
        "level 17700: the neutral unit type 34 at 5,2 has no counterpart",
        "level 17700: unit type 56 at 6,2 faces unit type 2 at 2,3",
        "level 17700: unit type 17 at 6,3 faces unit type 54 at 2,2",
        "level 24665: player 1's unit type 54 at 2,1 has no counterpart",
        "level 24665: player 0's unit type 56 at 17,12 has no counterpart",
        "level 24665: player 0's unit type 56 at 18,11 has no counterpart"};
    EXPECT_EQ(problems, expected) << joined(problems);
}

TEST(LevelReviewTest, FindsWhereTheTwoSidesOfAMapDiffer)
{
    struct Case {
        const char* name;
        std::string body;
        size_t problems;
    };
    // Six by four, the headquarters in opposite corners and three squads beside each.
    const std::string players = "player = German 1 1\nplayer = Soviet 4 2\n";
    const std::string ground = "row = ......\nrow = ...~..\nrow = ..~...\nrow = ......\n";
    const std::string headquarters = "unit = 0 4 0 0\nunit = 1 5 5 3\nunit = 0 1 2 0\nunit = 1 1 3 3\n"
                                     "unit = 0 0 0 1\nunit = 1 0 5 2\n";
    const std::string armies = headquarters + "unit = 0 2 1 0\nunit = 1 3 4 3\n";
    const std::vector<Case> cases = {
        {"turned half round", players + ground + armies, 0},
        {"one squad more for one side", players + ground + armies + "unit = 1 0 4 2\n", 0},
        {"a squad more for each side, not facing", players + ground + armies + "unit = 0 0 2 2\nunit = 1 0 4 2\n", 2},
        {"an anti-tank team more", players + ground + armies + "unit = 1 7 4 2\n", 1},
        {"a tile of water more", players + "row = ~.....\nrow = ...~..\nrow = ..~...\nrow = ......\n" + armies, 2},
        {"a squad facing one of another price",
         players + ground + headquarters + "unit = 0 2 1 0\nunit = 1 6 4 3\n", 2},
        {"a neutral squad on one side only", players + ground + armies + "unit = neutral 3 3 1\n", 1},
        {"starts not turned", "player = German 1 1\nplayer = Soviet 4 1\n" + ground + armies, 1},
        {"odd height", players + "row = ......\n" + ground + armies, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentSet content;
        ASSERT_TRUE(loadLevels(content, {"[level 1]\n" + c.body}));
        const LevelReview review(content.tiles, content.units);
        const std::vector<std::string> found = review.halfTurn(content.campaigns[0].levels[0]);
        EXPECT_EQ(found.size(), c.problems) << joined(found);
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

// Every entry of a language's string table, by key.
std::map<std::string, std::string> stringTable(const std::string& language)
{
    const std::string table = readText(SOURCES + "/l10n/" + language + ".strings");
    static const std::regex entry(R"re("(\w+)"\s*=\s*"([^"]*)")re");
    std::map<std::string, std::string> entries;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
        entries[(*it)[1]] = (*it)[2];
    }
    return entries;
}

// The texts of one level: the keys that carry its id between underscores ("T_SOV_1242_WON").
std::vector<std::pair<std::string, std::string>> levelTexts(const std::map<std::string, std::string>& table, int id)
{
    const std::string mark = "_" + std::to_string(id) + "_";
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, text] : table) {
        if (key.find(mark) != std::string::npos) {
            texts.emplace_back(key, text);
        }
    }
    return texts;
}

// How a language says what a map must show for it to be said: a railway, a bank on one side of a
// river (north, south, east, west) and the way on of the person's advance; in small letters, as
// they are searched for in the lowered text.
struct MapWords {
    const char* language;
    const char* railway;
    const char* banks[4];
    const char* onwards[4];
};

const MapWords MAP_WORDS[] = {
    {"en", R"(\btrains?\b|\brail(way|road|s)?\b|\bstations?\b|\blocomotives?\b)",
     {R"(\bnorth(ern)? bank)", R"(\bsouth(ern)? bank)", R"(\beast(ern)? bank)", R"(\bwest(ern)? bank)"},
     {R"(\b(road|way|goes on|go on|push(es)? on|drives? on) north\b|\bnorthwards?\b)",
      R"(\b(road|way|goes on|go on|push(es)? on|drives? on) south\b|\bsouthwards?\b)",
      R"(\b(road|way|goes on|go on|push(es)? on|drives? on) east\b|\beastwards?\b)",
      R"(\b(road|way|goes on|go on|push(es)? on|drives? on) west\b|\bwestwards?\b)"}},
    {"de", "eisenbahn|bahnhof|bahnknoten|bahnlinie|bahndamm|gleis|waggon|lokomotive|verladen|abgeladen",
     {"nordufer|nördlichen ufer", "südufer|südlichen ufer", "ostufer|östlichen ufer", "westufer|westlichen ufer"},
     {"(straße|weg|weiter|vormarsch) nach norden|nordwärts", "(straße|weg|weiter|vormarsch) nach süden|südwärts",
      "(straße|weg|weiter|vormarsch) nach osten|ostwärts", "(straße|weg|weiter|vormarsch) nach westen|westwärts"}},
    {"ru", "эшелон|поезд|железн|вокзал|станци|вагон|паровоз",
     {"северн[^ ]* берег", "южн[^ ]* берег", "восточн[^ ]* берег", "западн[^ ]* берег"},
     {"(дорог[^ ]*|путь|дальше) на север", "(дорог[^ ]*|путь|дальше) на юг", "(дорог[^ ]*|путь|дальше) на восток",
      "(дорог[^ ]*|путь|дальше) на запад"}},
};

const char* const COMPASS[4] = {"north", "south", "east", "west"};

// The text in small letters, Cyrillic and German capitals too: the map words are written so.
std::string lowered(const std::string& text)
{
    std::string low = text;
    for (size_t i = 0; i < low.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(low[i]);
        if (c < 0x80) {
            c = static_cast<unsigned char>(std::tolower(c));
            continue;
        }
        if (i + 1 >= low.size()) {
            break;
        }
        auto& next = reinterpret_cast<unsigned char&>(low[i + 1]);
        if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {
            next = static_cast<unsigned char>(next + 0x20);
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {
            c = 0xD1;
            next = static_cast<unsigned char>(next - 0x20);
        } else if (c == 0xD0 && next == 0x81) {
            c = 0xD1;
            next = 0x91;
        } else if (c == 0xC3 && (next == 0x84 || next == 0x96 || next == 0x9C)) {
            next = static_cast<unsigned char>(next + 0x20);
        }
        ++i;
    }
    return low;
}

// A level's texts name only what its map holds: a railway only on a map with railway tiles, the
// north or south bank of a river only where water runs from west to east, the east or west bank
// only where it runs from north to south, and the way on only in the direction from the
// person's start to the mission's first place. Every shipped language is read.
TEST(LevelReviewTest, LevelTextsSayWhatTheirMapsShow)
{
    ContentSet content;
    ASSERT_TRUE(content.load(SOURCES + "/leveldata"));
    std::vector<std::string> languages;
    for (const MapWords& words : MAP_WORDS) {
        languages.push_back(words.language);
    }
    EXPECT_EQ(languages, qvutil::LanguageTable::shippedCodes()) << "a shipped language without its map words";
    std::vector<std::string> problems;
    int banks = 0;
    int onwards = 0;
    for (const MapWords& words : MAP_WORDS) {
        const std::map<std::string, std::string> table = stringTable(words.language);
        ASSERT_FALSE(table.empty()) << words.language;
        const std::regex railwayWords(words.railway);
        std::vector<std::regex> bankWords;
        std::vector<std::regex> onwardWords;
        for (int side = 0; side < 4; ++side) {
            bankWords.emplace_back(words.banks[side]);
            onwardWords.emplace_back(words.onwards[side]);
        }
        for (const CampaignSource& campaign : content.campaigns) {
            for (const LevelSource& level : campaign.levels) {
                // The rows and columns that water (a river's bridges too) crosses, and whether a
                // tile of the map is a railway's.
                std::vector<bool> wetColumns(static_cast<size_t>(level.width));
                std::vector<bool> wetRows(static_cast<size_t>(level.height));
                bool railway = false;
                for (int x = 0; x < level.width; ++x) {
                    for (int y = 0; y < level.height; ++y) {
                        const std::string& tile = content.tiles[static_cast<size_t>(level.tiles[x][y])].name;
                        railway = railway || tile.find("rail") != std::string::npos;
                        if (tile == "water" || tile == "bridge") {
                            wetColumns[static_cast<size_t>(x)] = true;
                            wetRows[static_cast<size_t>(y)] = true;
                        }
                    }
                }
                const auto share = [](const std::vector<bool>& wet) {
                    return 3 * std::count(wet.begin(), wet.end(), true) >= 2 * static_cast<long>(wet.size());
                };
                // A river that runs across two thirds of the map one way has banks on its sides.
                const bool across[4] = {share(wetColumns), share(wetColumns), share(wetRows), share(wetRows)};
                // The person's way on: from the start to the first place of the mission.
                int way[4] = {0, 0, 0, 0};
                if (!level.objectives.empty() && !level.players.empty()) {
                    const int dx = level.objectives[0].x - level.players[0].startX;
                    const int dy = level.objectives[0].y - level.players[0].startY;
                    way[0] = dy;
                    way[1] = -dy;
                    way[2] = dx;
                    way[3] = -dx;
                }
                for (const auto& [key, text] : levelTexts(table, level.id)) {
                    const std::string where = std::string(words.language) + " " + key + " \"" + text + "\": ";
                    const std::string low = lowered(text);
                    if (!railway && std::regex_search(low, railwayWords)) {
                        problems.push_back(where + "a railway on a map without one");
                    }
                    for (int side = 0; side < 4; ++side) {
                        if (std::regex_search(low, bankWords[side])) {
                            ++banks;
                            if (!across[side]) {
                                problems.push_back(where + "the " + COMPASS[side] + " bank of a river that does not run " +
                                                   (side < 2 ? "west to east" : "north to south"));
                            }
                        }
                        if (std::regex_search(low, onwardWords[side])) {
                            ++onwards;
                            if (way[side] <= 0 && way[side ^ 1] > 0) {
                                problems.push_back(where + "on " + COMPASS[side] + ", but the mission leads " +
                                                   COMPASS[side ^ 1]);
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // The checks see the texts they are for.
    EXPECT_GE(banks, 9);
    EXPECT_GE(onwards, 6);
}

// The forms of a unit's name that a slip would write: its dashes and slashes swapped for each
// other or left out, and its letters in the other alphabet where Latin and Cyrillic look alike.
std::vector<std::string> misspellings(const std::string& name)
{
    std::vector<std::string> forms = {""};
    for (char c : name) {
        std::vector<std::string> next;
        for (const std::string& form : forms) {
            if (c == '-' || c == '/') {
                for (const char* separator : {"-", "/", ""}) {
                    next.push_back(form + separator);
                }
            } else {
                next.push_back(form + c);
            }
        }
        forms = next;
    }
    static const std::pair<const char*, const char*> lookalikes[] = {
        {"А", "A"}, {"В", "B"}, {"Е", "E"}, {"К", "K"}, {"М", "M"}, {"Н", "H"},
        {"О", "O"}, {"Р", "P"}, {"С", "C"}, {"Т", "T"}, {"Х", "X"}, {"У", "Y"}};
    std::string other = name;
    for (const auto& [cyrillic, latin] : lookalikes) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>(cyrillic, latin), {latin, cyrillic}}) {
            for (size_t at = other.find(from); at != std::string::npos; at = other.find(from, at + to.size())) {
                other.replace(at, from.size(), to);
            }
        }
    }
    forms.push_back(other);
    forms.erase(std::remove(forms.begin(), forms.end(), name), forms.end());
    return forms;
}

// Where the form stands in the text as a name of its own: not inside a longer word or number.
bool namesForm(const std::string& text, const std::string& form)
{
    const auto wordByte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80) != 0; };
    for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + 1)) {
        const size_t end = at + form.size();
        if ((at == 0 || !wordByte(text[at - 1])) &&
            (end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end])))) {
            return true;
        }
    }
    return false;
}

// A text writes a unit type as that language's table names it: "T-34/85" where the name is
// "T-34/85", never "T-34-85".
TEST(LevelReviewTest, TextsSpellUnitNamesAsTheTableNamesThem)
{
    ContentSet content;
    ASSERT_TRUE(content.load(SOURCES + "/leveldata"));
    std::vector<std::string> problems;
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        const std::map<std::string, std::string> table = stringTable(language);
        std::set<std::string> names;
        for (const UnitData& unit : content.units) {
            const auto named = table.find(unit.name);
            ASSERT_NE(named, table.end()) << language << ": " << unit.name;
            names.insert(named->second);
        }
        for (const std::string& name : names) {
            for (const std::string& form : misspellings(name)) {
                if (names.count(form) != 0 || form.size() < 2) {
                    continue;
                }
                for (const auto& [key, text] : table) {
                    if (namesForm(text, form)) {
                        problems.push_back(language + " " + key + " \"" + text + "\": " + form + " for " + name);
                    }
                }
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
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
