/*
 * Exercises ContentChecker against two bundles: a small one assembled in a temporary folder with
 * chosen defects, and the real one beside the test executable. The first test writes sheets,
 * string tables, scripts and sources, reads the level data to learn which script and function
 * names that data demands, then compares the report with a list of expected lines. The second runs
 * the real inventory over the built bundle and fails on a missing name, while known gaps and
 * skipped entries are only printed. Both tests share a fixture that provides the scene setup and a
 * scratch folder deleted afterwards.
 */
#include "game/content/tests/ContentChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/KTFileUtils.h"
#include "engine/base/tests/SceneFixture.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/model/LevelDataTrigger.h"

namespace fs = std::filesystem;

namespace ashvale {
namespace content {
namespace {

// Resolves the link to the running executable, so the result does not depend on the working
// directory. It relies on Linux's /proc and on the resources folder lying next to the test binary;
// read_symlink throws if the link cannot be read.
fs::path builtBundle()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "resources";
}

// Replaces an existing file. The stream is a temporary, so it is flushed and closed at the end of
// its statement and the file can be read as soon as this returns.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// `from` is relative to the built bundle, while `to` is a complete target path. copy_file throws
// when the source does not exist, so a test fails here rather than later with a misleading report.
void copyFromBundle(const std::string& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(builtBundle() / from, to, fs::copy_options::overwrite_existing);
}

// A property-list sheet over a copied texture, one 4x4 frame per name.
std::string sheet(const std::vector<std::string>& frames, const std::string& texture)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                       "<key>frames</key>\n<dict>\n";
    // Every frame gets the same rectangle, since the tests depend on which sheet holds a name and
    // not on what it shows. Names go into the XML unescaped, so they must not contain characters
    // such as & or <.
    for (const std::string& frame : frames) {
        text += "<key>" + frame + "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                "<key>sourceColorRect</key><string>{{0,0},{4,4}}</string>"
                "<key>sourceSize</key><string>{4,4}</string></dict>\n";
    }
    return text + "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>" + texture + "</string></dict>\n</dict>\n</plist>\n";
}

// The director's GL view gives the texture limits the sheets are loaded against.
class ContentCheckerTest : public kite::test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal. The unique name keeps parallel runs apart.
        char pattern[] = "/tmp/ashvale-content-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        fs::remove_all(root);
        SceneFixture::TearDown();
    }

    // Parent of everything a test writes; TearDown deletes it with all its contents.
    fs::path root;
};

// Lines of the report that name `kind`.
std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& kind)
{
    std::vector<std::string> found;
    // The space is part of the compared prefix: asking for "sprite-frame" must not also pick up
    // "sprite-frame-pattern" lines. A line shorter than the prefix simply compares unequal.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.compare(0, kind.size() + 1, kind + " ") == 0; });
    return found;
}

// Pairs names the fixture provides with names it lacks, then demands that the report holds a line
// for each defect and nothing beyond that. A change to the fixture files therefore usually needs a
// matching change in `entries` and `expected`.
TEST_F(ContentCheckerTest, FixtureBundleReportsExactlyTheNamesItLacks)
{
    const fs::path bundle = root / "bundle";
    const fs::path sources = root / "sources";
    // Sheets: one per scene group that matters, each with an HD copy; the mission sheet holds a
    // frame the menus show, and its HD copy lacks a frame.
    for (const std::string folder : {"", "gfx-hd/"}) {
        // FixtureWidget is listed as "group always" and the other three as "group game", yet none
        // is expected to be reported for its group: a sheet that is always loaded also serves a
        // narrower group. BorderFixture and TinyPiece are expected only as border pieces outside
        // gfx/tileset.
        writeFile(bundle / (folder + "gfx/hudGlobal.plist"),
                  sheet({"FixtureWidget", "TileSelectionPath", "BorderFixture", "TinyPiece"}, "hudGlobal.png"));
        writeFile(bundle / (folder + "gfx/missions.plist"),
                  sheet(folder.empty() ? std::vector<std::string>{"FixtureMenuPlate", "FixtureMissionPlate",
                                                                  "TileSelectionFixture"}
                                       : std::vector<std::string>{"FixtureMenuPlate", "TileSelectionFixture"},
                        "missions.png"));
        // One real image serves as the texture of both sheets and also stands under its own name
        // for the image-file entry. It goes into the root and gfx-hd/ alike because a lack in
        // either place is reported separately, as the two qv_logo lines show.
        copyFromBundle(folder + "gfx/numbers.PNG", bundle / (folder + "gfx/hudGlobal.png"));
        copyFromBundle(folder + "gfx/numbers.PNG", bundle / (folder + "gfx/missions.png"));
        copyFromBundle(folder + "gfx/numbers.PNG", bundle / (folder + "gfx/numbers.PNG"));
    }
    // The level data of the real bundle, but no animation data.
    for (const char* file : {"data/level.dat", "data/level_tiles.dat", "data/level_units.dat"}) {
        copyFromBundle(file, bundle / file);
    }
    copyFromBundle("sounds/sfx_popup_open.ogg", bundle / "sounds/sfx_popup_open.ogg");
    copyFromBundle("sounds/menu_loop.ogg", bundle / "sounds/menu_loop.ogg");
    copyFromBundle("fonts/Merriweather-Bold.ttf", bundle / "fonts/Merriweather-Bold.ttf");
    // {NR} and {PLAYERNAME} have text-parameter entries below, {SOMEONE} has none, which gives the
    // last expected line.
    writeFile(bundle / "l10n/en.strings",
              "\"T_FIXTURE\" = \"{NR} kills of {SOMEONE}\";\n\"T_FIXTURE_NAME\" = \"{PLAYERNAME}\";\n");
    // Other languages: one loses a placeholder, empties a text and adds a key; one lacks a key; one
    // cannot be read at all.
    writeFile(bundle / "l10n/de.strings", "\"T_FIXTURE\" = \"{NR} Abschüsse\";\n\"T_FIXTURE_NAME\" = \"\";\n"
                                          "\"T_FIXTURE_EXTRA\" = \"mehr\";\n");
    // The placeholders stand in the opposite order to the English text. No line is expected for
    // that, so translations may reorder them; only the absent T_FIXTURE_NAME counts.
    writeFile(bundle / "l10n/ru.strings", "\"T_FIXTURE\" = \"{SOMEONE}: {NR}\";\n");
    writeFile(bundle / "l10n/fr.strings", "");
    // The key popup.interval sits inside the analytics dictionary and is listed as
    // "analytics/popup.interval": the slash steps into a dictionary, the dot belongs to the key.
    writeFile(bundle / "config.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                       "<key>analytics</key><dict><key>popup.interval</key><string>3</string></dict>"
                                       "</dict></plist>\n");
    // Every level script but the first, each defining every trigger function but one of the last.
    std::string firstScript;
    // Name of the one trigger function left undefined, kept for the expected lua-function line.
    std::string lastFunction;
    std::string brokenScript;
    {
        // Points file lookup at the fixture bundle, so the level data read here is the copy that
        // the checker will be given.
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths({bundle.string() + "/"});
        ASSERT_TRUE(LevelData::loadDataFile("data/level.dat"));
        std::vector<const LevelData*> scripted;
        for (const LevelData* level : LevelData::levelData) {
            if (!level->getScriptFilename().empty() && !level->getTriggerData().empty()) {
                scripted.push_back(level);
            }
        }
        // Index 0 is the script left out and index 1 the one that is broken, and the last must
        // differ from the first or no function would be dropped. With exactly two, the second
        // script plays both remaining parts.
        ASSERT_GE(scripted.size(), 2u);
        for (const LevelData* level : scripted) {
            // Level data may name a script with or without the folder: "lua/a.lua" stays as it is,
            // "a.lua" becomes "lua/a.lua".
            const std::string path = level->getScriptFilename().compare(0, 4, "lua/") == 0
                                         ? level->getScriptFilename()
                                         : "lua/" + level->getScriptFilename();
            if (firstScript.empty()) {
                firstScript = path;
                continue;
            }
            // Lua module names use dots for folders, so this asks for lua/fixturelib.lua, which is
            // never written. Although each written script requires it, only one line is expected.
            std::string text = "require \"lua.fixturelib\"\n";
            const std::vector<LevelDataTrigger>& triggers = level->getTriggerData();
            for (size_t i = 0; i < triggers.size(); ++i) {
                if (level == scripted.back() && i + 1 == triggers.size()) {
                    lastFunction = triggers[i].functionName;
                } else {
                    text += "function " + triggers[i].functionName + "()\nend\n";
                }
            }
            // A function statement without a name is a syntax error in Lua, so the whole script
            // fails to compile even though the definitions before it are well formed.
            if (level == scripted[1]) {
                brokenScript = path;
                text += "function (\n";
            }
            writeFile(bundle / path, text);
        }
        // The pointers in `scripted` must not be used after this, and the block ends here to
        // enforce it. The script paths and the function name outlive the data because they were
        // copied into strings.
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
    }
    // Holds the gold product and the "fixture.rated" key but neither the silver product nor
    // "fixture.played", so one service-id and one user-default are expected as missing.
    writeFile(sources / "game/Fixture.cpp", "const char* kProduct = \"com.example.fixture.gold\";\n"
                                            "const char* kKey = \"fixture.rated\";\n");

    // Two keys are listed twice on purpose. T_FIXTURE_SOON is absent and appears both plain and as
    // a gap: the gap mark wins, so it is expected under gaps and not under missing. T_FIXTURE_NAME
    // exists, so its gap mark must produce no line at all.
    const std::vector<InventoryEntry> entries = {
        {"sprite-sheet", "gfx/hudGlobal", ""},
        {"sprite-sheet", "gfx/missions", ""},
        {"sprite-sheet", "gfx/artwork", ""},
        {"sprite-frame", "FixtureWidget", "group always"},
        {"sprite-frame", "FixtureMissionPlate", "group mission"},
        {"sprite-frame", "FixtureMenuPlate", "group always"},
        {"sprite-frame", "FixtureLost", "group game"},
        {"sprite-frame", "TileSelectionPath", "group game"},
        {"sprite-frame", "TileSelectionFixture", "group mission"},
        {"sprite-frame", "BorderFixture", "group game"},
        {"sprite-frame", "TinyPiece", "group game"},
        {"sprite-frame-pattern", "Spark<n>", ""},
        {"image-file", "gfx/numbers.PNG", ""},
        {"image-file", "gfx/menu/qv_logo.png", ""},
        {"image-file", "mg_continue.png", "not needed"},
        {"animation", "MainExplosion", ""},
        {"sound-effect", "sfx_popup_open", ""},
        {"sound-effect", "sfx_logo", ""},
        {"sound-effect", "sfx_fixture_unheard", ""},
        {"music", "menu_loop", ""},
        {"music", "main_theme", ""},
        {"jingle", "atmo_music_1", ""},
        {"font-file", "fonts/Merriweather-Bold.ttf", ""},
        {"font-file", "fonts/Merriweather-Black.ttf", ""},
        {"font-family", "Helvetica", ""},
        {"font-family", "Fixture Sans Nowhere", ""},
        {"string-table", "l10n/en.strings", ""},
        {"string-table", "l10n/xx.strings", ""},
        {"string-table", "l10n/<lang>.strings", ""},
        {"text-key", "T_FIXTURE", ""},
        {"text-key", "T_FIXTURE_NAME", ""},
        {"text-key", "T_FIXTURE_LOST", ""},
        {"text-key", "T_FIXTURE_SHARE", "never reached"},
        {"text-key", "T_FIXTURE_SOON", ""},
        {"text-key", "T_FIXTURE_SOON", "gap: comes with the shop"},
        {"text-key", "T_FIXTURE_NAME", "gap: filled already"},
        {"text-parameter", "NR", ""},
        {"text-parameter", "PLAYERNAME", ""},
        {"config-key", "config.plist", ""},
        {"config-key", "analytics/popup.interval", ""},
        {"config-key", "rateme", ""},
        {"data-file", "data/level.dat", ""},
        {"data-file", "data/level_animations.dat", ""},
        {"data-chunk", "CAMP", ""},
        {"fixed-id", "map id 17700", ""},
        {"fixed-id", "map id 4242", ""},
        {"service-id", "com.example.fixture.gold", ""},
        {"service-id", "com.example.fixture.silver", ""},
        {"user-default", "fixture.rated", ""},
        {"user-default", "fixture.played", ""},
        {"lua-file", "lua/<level script file name>", ""},
        {"lua-file", "<module>.lua / <module>.luac", ""},
        {"lua-function", "<level trigger function>", ""},
        {"lua-api", "ScriptManager.createMission", ""},
        {"lua-api", "Unit.getHealth", ""},
        {"lua-api", "ScriptManager.fixtureFunction", ""},
    };
    const ContentReport report = ContentChecker(bundle.string(), sources.string()).check(entries);

    // These are beginnings of lines. Some stop early, such as "required by ", where the rest
    // depends on the level data or on the Lua error text.
    std::vector<std::string> expected = {
        "sprite-sheet gfx/artwork: no texture and description in the bundle root",
        "sprite-sheet gfx/artwork: no texture and description in gfx-hd/",
        "sprite-sheet gfx/missions: its HD copy lacks the frame FixtureMissionPlate",
        "sprite-frame FixtureMenuPlate: lives in gfx/missions (mission group), belongs to the always-loaded group",
        "sprite-frame FixtureLost: in no sheet",
        "sprite-frame TileSelectionFixture: not on the texture of TileSelectionPath",
        "sprite-frame BorderFixture: a map border piece outside gfx/tileset",
        "sprite-frame TinyPiece: a map border piece outside gfx/tileset",
        "image-file gfx/menu/qv_logo.png: no such file in the bundle root",
        "image-file gfx/menu/qv_logo.png: no such file in gfx-hd/",
        "animation MainExplosion: not in the animation data",
        "sound-effect sfx_logo: no sounds/sfx_logo.ogg",
        "sound-effect sfx_fixture_unheard: not registered by the sound system",
        "sound-effect sfx_fixture_unheard: no sounds/sfx_fixture_unheard.ogg",
        "music main_theme: no sounds/main_theme.ogg",
        "jingle atmo_music_1: no sounds/atmo_music_1.ogg",
        "font-file fonts/Merriweather-Black.ttf: no font file the text rasterizer opens",
        "font-family Fixture Sans Nowhere: the text rasterizer resolves no font for the family",
        "string-table l10n/xx.strings: no such file in the bundle",
        "string-table l10n/de.strings: placeholders of T_FIXTURE differ from English",
        "string-table l10n/de.strings: empty text for T_FIXTURE_NAME",
        "string-table l10n/de.strings: key T_FIXTURE_EXTRA is not in l10n/en.strings",
        "string-table l10n/fr.strings: not read: the game shows English instead",
        "string-table l10n/ru.strings: no entry for T_FIXTURE_NAME",
        "text-key T_FIXTURE_LOST: no entry in l10n/en.strings",
        "config-key rateme: not in config.plist",
        "data-file data/level_animations.dat: no such file in the bundle",
        "fixed-id map id 4242: no such level in data/level.dat",
        "service-id com.example.fixture.silver: held nowhere in the code or the content sources",
        "user-default fixture.played: held nowhere in the code or the content sources",
        "lua-file " + firstScript + ": named by a level, not in the bundle",
        "lua-file lua/fixturelib.lua: required by ",
        "lua-file " + brokenScript + ": does not compile: ",
        "lua-function " + lastFunction + ": named by a trigger of level ",
        "lua-api ScriptManager.fixtureFunction: not registered in the script interface",
        "text-parameter {SOMEONE}: in T_FIXTURE is no parameter a caller fills",
    };
    const std::vector<std::string>& missing = report.missing;
    // The equal count catches surplus lines, and the loop below catches absent ones. Neither check
    // alone would prove an exact match; order does not matter.
    ASSERT_EQ(missing.size(), expected.size()) << report.missingText();
    for (size_t i = 0; i < expected.size(); ++i) {
        const bool found = std::any_of(missing.begin(), missing.end(), [&](const std::string& line) {
            return line.compare(0, expected[i].size(), expected[i]) == 0;
        });
        EXPECT_TRUE(found) << "not reported: " << expected[i] << "\nreport:\n" << report.missingText();
    }
    const std::vector<std::string> omitted = {"image-file mg_continue.png: not needed",
                                              "text-key T_FIXTURE_SHARE: never reached"};
    // Compared whole, order included, unlike the missing lines. Neither name exists in the
    // fixture, so this also shows that the marks keep them out of the missing list.
    EXPECT_EQ(report.omitted, omitted);
    EXPECT_EQ(report.gaps, std::vector<std::string>{"text-key T_FIXTURE_SOON: gap: comes with the shop"});
    // Only these two kinds are counted, so other skipped lines do not fail the test.
    EXPECT_EQ(linesOf(report.skipped, "data-chunk").size(), 1u);
    EXPECT_EQ(linesOf(report.skipped, "sprite-frame-pattern").size(), 1u);
}

// Guards the shipped content: a name added to the inventory without its asset, or an asset removed
// while still listed, fails here unless the entry carries a mark.
TEST_F(ContentCheckerTest, BuiltBundleHoldsEveryNameOfTheInventory)
{
    std::vector<InventoryEntry> entries;
    ASSERT_TRUE(ContentChecker::readInventory(std::string(ASHVALE_SOURCE_DIR) + "/content/inventory.list", entries));
    // An empty or badly truncated list would leave nothing to report and let the test pass without
    // checking much, hence the lower bound.
    ASSERT_GT(entries.size(), 1000u);
    const ContentReport report = ContentChecker(builtBundle().string(), ASHVALE_SOURCE_DIR).check(entries);
    EXPECT_TRUE(report.missing.empty()) << report.missing.size() << " names missing or misplaced:\n"
                                        << report.missingText();
    for (const std::string& line : report.omitted) {
        std::cout << "left out on purpose: " << line << "\n";
    }
    // Expects at least one entry marked "not needed" or "never reached", which would fail if the
    // marks were no longer recognized. Removing the last such entry from the list means dropping
    // this line too.
    EXPECT_FALSE(report.omitted.empty());
    // Gaps and skipped entries are printed for the reader of the log and have no effect on the
    // result.
    for (const std::string& line : report.gaps) {
        std::cout << "known gap: " << line << "\n";
    }
    for (const std::string& line : report.skipped) {
        std::cout << "not bundle content: " << line << "\n";
    }
}

} // namespace
} // namespace content
} // namespace ashvale
