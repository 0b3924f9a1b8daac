// libstdc++ 12's regex trips a false maybe-uninitialized warning in the optimised sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "framework/core/LanguageTable.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// ASHVALE_SOURCE_DIR has to be defined by the build as a string; all content is read from the
// source tree.
const fs::path kContent = fs::path(ASHVALE_SOURCE_DIR) / "content";

// A file that cannot be opened gives an empty string and no error, so callers notice it only by
// what they fail to find in the text. Binary mode keeps the bytes as they are, carriage returns
// included.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script and trigger functions of each level source that names a script.
struct LevelScript {
    // The number from the section header, kept as text because it is compared with ids such as
    // "1001" and put into file names.
    std::string level;
    std::string script;
    // In the order of the trigger lines; a function named by two triggers stands here twice.
    std::vector<std::string> functions;
};

// Reads the campaign files line by line. A level header closes the level before it and opens a new
// one, and the script and trigger lines that follow fill the open one. Lines of another form are
// passed over.
std::vector<LevelScript> levelScripts()
{
    // Built once: a regular expression costs far more to build than to match a short line.
    static const std::regex levelLine(R"(\[level (\d+)\]\s*)");
    // "script = level_1211.lua" gives "level_1211.lua". The spaces around the equals sign may be
    // missing.
    static const std::regex scriptLine(R"(script\s*=\s*(\S+)\s*)");
    // "trigger = 3 onGameStart" gives "onGameStart": the number is skipped and whatever follows
    // the name is ignored.
    static const std::regex triggerLine(R"(trigger\s*=\s*\d+\s+(\S+).*)");
    std::vector<LevelScript> levels;
    for (const auto& entry : fs::directory_iterator(kContent / "leveldata" / "campaigns")) {
        std::istringstream lines(readFile(entry.path()));
        std::string line;
        LevelScript current;
        // Stores the open level if it named a script, then starts an empty one in either case, so
        // that the triggers of one level never run on into the next.
        auto flush = [&] {
            if (!current.script.empty()) {
                levels.push_back(current);
            }
            current = LevelScript();
        };
        while (std::getline(lines, line)) {
            std::smatch match;
            // The whole line has to match; the trailing \s* in the patterns lets a carriage return
            // at the line's end pass.
            if (std::regex_match(line, match, levelLine)) {
                flush();
                current.level = match[1];
            } else if (std::regex_match(line, match, scriptLine)) {
                current.script = match[1];
            } else if (std::regex_match(line, match, triggerLine)) {
                current.functions.push_back(match[1]);
            }
        }
        // The last level of a file has no header after it to close it.
        flush();
    }
    return levels;
}

// Collects only the keys. The pattern looks for a quoted name followed by an equals sign, so the
// quoted text on the right of an entry is not taken for a key.
std::set<std::string> textKeys()
{
    std::set<std::string> keys;
    const std::string table = readFile(kContent / "l10n" / "en.strings");
    const std::regex entry(R"re("([A-Za-z0-9_.]+)"\s*=)re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
        keys.insert((*it)[1]);
    }
    return keys;
}

// A fresh state in which the interface tables refuse every use: a script's top level may only
// define functions.
class ScriptState {
public:
    // Opens a state whose ScriptManager and Unit raise an error as soon as a missing field is
    // read. A call at a script's top level therefore makes run() return an error that names the
    // function, while a call inside a function that is only defined does no harm.
    ScriptState()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Lua turns the dot of a module name into a directory separator, so with this path require
        // "lua.missionlib" finds lua/missionlib.lua under the content directory. The long brackets
        // keep backslashes in the path from being read as escapes.
        const std::string setup = "package.path = [[" + kContent.string() + R"(/?.lua]]
local refuse = {__index = function(_, name) error("'" .. name .. "' used at the top level", 2) end}
ScriptManager = setmetatable({}, refuse)
Unit = setmetatable({}, refuse)
function KTLuaLog(text) end
)";
        // A constructor cannot use the ASSERT macros, so a failure here is only noted. The message
        // is read from the stack only when the check fails, as the stack holds none otherwise.
        EXPECT_EQ(luaL_dostring(L, setup.c_str()), 0) << lua_tostring(L, -1);
    }
    ~ScriptState() { lua_close(L); }
    // A copy would close the same Lua state twice.
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    // Walks the globals table through its pseudo-index, available in Lua 5.1. lua_next() takes the
    // key off the stack and pushes the next key and its value.
    std::set<std::string> globals()
    {
        std::set<std::string> names;
        lua_pushnil(L);
        while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
            // The type is tested first because lua_tostring() turns a numeric key into a string in
            // place, which would confuse the next lua_next().
            if (lua_type(L, -2) == LUA_TSTRING) {
                names.insert(lua_tostring(L, -2));
            }
            // Drops the value only; the key has to stay for the next step.
            lua_pop(L, 1);
        }
        return names;
    }

    // A name that was never set reads as nil and so gives false. The stack is left as it was
    // found.
    bool isFunction(const std::string& name)
    {
        lua_getglobal(L, name.c_str());
        const bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return function;
    }

    // Empty when the file compiles and runs, else the error.
    std::string run(const fs::path& file)
    {
        // Loading catches syntax errors and the call catches errors of the top level. Either
        // leaves one message on the stack, which is popped so that the state can be used further.
        // Globals set before the error stay set.
        if (luaL_loadfile(L, file.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return std::string();
    }

    // Open to the tests, which work on the stack directly and have to pop what they push.
    lua_State* L;
};

// The library missionlib.lua is among the files, so a check meant for level scripts alone has to
// skip it. The order is that of the directory and not sorted.
std::vector<fs::path> scriptFiles()
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kContent / "lua")) {
        if (entry.path().extension() == ".lua") {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Each script runs in a state of its own, with the library already loaded, and the globals before
// and after are compared. Whatever the script added must be a function.
TEST(MissionContentTest, LevelScriptsRequireTheLibraryAndOnlyDefineFunctions)
{
    ScriptState library;
    ASSERT_EQ(library.run(kContent / "lua" / "missionlib.lua"), "");
    EXPECT_TRUE(library.isFunction("__SCRIPT_TRACEBACK__"));
    for (const fs::path& file : scriptFiles()) {
        if (file.filename() == "missionlib.lua") {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        const std::string source = readFile(file);
        // Only blank lines and comment lines starting with two dashes may come before the require,
        // which has to fill its line in exactly this spelling.
        const std::regex firstStatement(R"(^(\s*--[^\n]*\n|\s*\n)*require "lua\.missionlib"\n)");
        EXPECT_TRUE(std::regex_search(source, firstStatement)) << "the first statement is not the library's require";
        ScriptState state;
        ASSERT_EQ(state.run(kContent / "lua" / "missionlib.lua"), "");
        // Enters the library under the name the scripts require, so that require returns the table
        // at once and does not run the file again. lua_setfield() pops the library's table, which
        // leaves package and loaded for the final pop of two.
        lua_getglobal(state.L, "package");
        lua_getfield(state.L, -1, "loaded");
        lua_getglobal(state.L, "missionlib");
        lua_setfield(state.L, -2, "lua.missionlib");
        lua_pop(state.L, 2);
        // Taken after the library ran, so its own globals, which need not be functions, are not
        // held against the script.
        const std::set<std::string> before = state.globals();
        ASSERT_EQ(state.run(file), "");
        for (const std::string& name : state.globals()) {
            if (before.count(name) == 0) {
                EXPECT_TRUE(state.isFunction(name)) << name << " is set at the top level but is no function";
            }
        }
    }
}

// Ties the level sources to the scripts: each function a trigger line names must exist once the
// script has run, and one of them must be onGameStart, or the mission would never be set up.
TEST(MissionContentTest, LevelTriggersNameFunctionsOfTheirScripts)
{
    const std::vector<LevelScript> levels = levelScripts();
    int tutorialLevels = 0;
    for (const LevelScript& level : levels) {
        const fs::path file = kContent / "lua" / level.script;
        // The three tutorial levels must have their scripts; they do not get the leniency that
        // other levels without a file get below.
        const bool tutorial = level.level == "1001" || level.level == "1002" || level.level == "1003";
        tutorialLevels += tutorial ? 1 : 0;
        if (!tutorial && !fs::exists(file)) {
            // Campaigns whose missions are not written yet.
            continue;
        }
        SCOPED_TRACE("level " + level.level + " " + level.script);
        ASSERT_TRUE(fs::exists(file));
        ScriptState state;
        // Nothing is preloaded here, so the script's require finds the library through
        // package.path.
        ASSERT_EQ(state.run(file), "");
        bool gameStart = false;
        for (const std::string& function : level.functions) {
            EXPECT_TRUE(state.isFunction(function)) << function << " is not a function of the script";
            gameStart = gameStart || function == "onGameStart";
        }
        EXPECT_TRUE(gameStart) << "no game-start trigger";
    }
    // Also fails when levelScripts() finds nothing, in which case the loop above would pass
    // without a check.
    EXPECT_EQ(tutorialLevels, 3);
}

// Every campaign level, the tutorial included.
std::vector<std::string> campaignLevels()
{
    std::vector<std::string> levels = {"1001", "1002", "1003"};
    // Side 11, campaign 1, level 1 gives 1100 + 10 + 1 = 1111, and side 12, campaign 7, level 2
    // gives 1272. Two sides of seven campaigns with two levels make 28, or 31 with the tutorial.
    for (int side : {11, 12}) {
        for (int campaign = 1; campaign <= 7; ++campaign) {
            for (int level = 1; level <= 2; ++level) {
                levels.push_back(std::to_string(side * 100 + campaign * 10 + level));
            }
        }
    }
    return levels;
}

// Every level of the tutorial and of the fourteen campaigns names its own script, and the script
// exists, so the checks above skip none of them.
TEST(MissionContentTest, EveryCampaignLevelHasItsScript)
{
    // By level id; if two sections had the same id, the later one read would stay.
    std::map<std::string, std::string> scripts;
    for (const LevelScript& level : levelScripts()) {
        scripts[level.level] = level.script;
    }
    for (const std::string& level : campaignLevels()) {
        // Has to stop the test here, since scripts[level] below would otherwise add an empty entry
        // for a missing level and report a misleading name.
        ASSERT_EQ(scripts.count(level), 1u) << "level " << level << " names no script";
        EXPECT_EQ(scripts[level], "level_" + level + ".lua");
        EXPECT_TRUE(fs::exists(kContent / "lua" / scripts[level])) << scripts[level];
    }
}

// A stand-in match for one level script: the level's units (armies stacked around their starts),
// stored values, missions and the triggers the script adds, with every other interface call doing
// nothing but noting the subtitles shown. `simulate(act)` plays the rounds; a side that acts destroys
// every enemy unit that is no capture target, captures every base a trigger watches and stands on
// every tile a reach or hold objective names, as a careful player would.
const char* const kStandInMatch = R"(
mock = {values = {}, missions = {}, triggers = {}, units = {}, nextId = 1, round = 0, ended = false, errors = {},
        shown = {}, placed = {}}
function KTLuaLog(text) mock.errors[#mock.errors + 1] = text end
local unitMethods = {}
function unitMethods:getId() return self.id end
function unitMethods:getPlayerId() return self.player end
function unitMethods:getTemplateId() return self.template end
function unitMethods:getX() return self.x end
function unitMethods:getY() return self.y end
local unitMeta = {__index = unitMethods}
local function unitAt(x, y)
    for _, unit in pairs(mock.units) do
        if unit.x == x and unit.y == y then return unit end
    end
    return nil
end
local function place(player, template, x, y)
    for ring = 0, 4 do
        for dy = -ring, ring do
            for dx = -ring, ring do
                local px, py = x + dx, y + dy
                if math.max(math.abs(dx), math.abs(dy)) == ring and px >= 0 and py >= 0 and px < mock.width and
                    py < mock.height and unitAt(px, py) == nil then
                    local unit = setmetatable({id = mock.nextId, player = player, template = template, x = px, y = py}, unitMeta)
                    mock.units[unit.id] = unit
                    mock.placed[#mock.placed + 1] = {id = unit.id, player = player, template = template, round = mock.round}
                    mock.nextId = mock.nextId + 1
                    return unit
                end
            end
        end
    end
    return nil
end
function mock.load(level)
    mock.width, mock.height = level.width, level.height
    for _, u in ipairs(level.units) do place(u[1], u[2], u[3], u[4]) end
    for _, a in ipairs(level.armies) do
        for _ = 1, a[3] do place(a[1], a[2], level.starts[a[1] + 1][1], level.starts[a[1] + 1][2]) end
    end
end
Unit = setmetatable({}, {__index = function() return function() end end})
function Unit:getUnitById(id) return mock.units[id] end
function Unit:getUnitAt(x, y) return unitAt(x, y) end
local manager = {}
function manager:getValue(key) local v = mock.values[key] if v == nil then return -1 end return v end
function manager:storeValue(key, value) mock.values[key] = value end
function manager:createMission(id, primary, key) mock.missions[id] = {primary = primary, status = 0} end
function manager:setMissionStatus(id, status)
    if mock.missions[id] then
        mock.missions[id].status = status
        if status == 3 then mock.missions[id].doneRound = mock.round end
    end
end
function manager:getMissionStatus(id) return mock.missions[id] and mock.missions[id].status or -1 end
function manager:getCurrentRound() return mock.round end
function manager:endGame() mock.ended = true end
function manager:displaySubtitleAutoEx(key) mock.shown[key] = true end
manager.displaySubtitle = manager.displaySubtitleAutoEx
function manager:noUnitsLeft(player)
    for _, unit in pairs(mock.units) do if unit.player == player then return false end end
    return true
end
manager.isOutOfForces = manager.noUnitsLeft
function manager:spawnUnit(player, template, x, y) return place(player, template, x, y) end
function manager:spawnUnits(player, template, x, y, squad, state, count)
    for _ = 1, count do place(player, template, x, y) end
end
function manager:removeTrigger(identifier)
    for _, trigger in ipairs(mock.triggers) do
        if trigger.identifier == identifier then trigger.removed = true end
    end
end
local function addTrigger(kind, functionArgument)
    return function(self, ...)
        local args = {...}
        mock.triggers[#mock.triggers + 1] = {kind = kind, args = args, fn = args[functionArgument],
                                            identifier = args[functionArgument + 1]}
    end
end
manager.addOnUnitDestroyedTrigger = addTrigger("destroyed", 4)
manager.addOnUnitCapturedTrigger = addTrigger("captured", 4)
manager.addOnEnterTileTrigger = addTrigger("enter", 7)
manager.addOnMovedToTileTrigger = addTrigger("moved", 7)
manager.addOnTurnStartTrigger = addTrigger("turn", 4)
ScriptManager = setmetatable(manager, {__index = function() return function() end end})

local function live(kind)
    local found = {}
    for _, trigger in ipairs(mock.triggers) do
        if trigger.kind == kind and not trigger.removed then found[#found + 1] = trigger end
    end
    return found
end
local function call(name, ...)
    if type(_G[name]) == "function" then
        local args = {...}
        local count = select("#", ...)
        local ok, message = xpcall(function() return _G[name](unpack(args, 1, count)) end, __SCRIPT_TRACEBACK__)
        if not ok then KTLuaLog(tostring(message)) end
    end
end
local function destroy(unit)
    mock.units[unit.id] = nil
    for _, t in ipairs(live("destroyed")) do
        if (t.args[1] == -1 or t.args[1] == unit.player) and (t.args[2] == -1 or t.args[2] == unit.template) and
            (t.args[3] == -1 or t.args[3] == unit.id) then
            call(t.fn, unit)
        end
    end
    call("onUnitDestroyed", unit)
end
local function standOn(x, y, enterFunction, movedFunction)
    local here = unitAt(x, y)
    local unit = (here ~= nil and here.player == 0) and here or place(0, 56, x, y)
    if enterFunction then call(enterFunction, unit.x, unit.y, 0, unit.template, unit.id) end
    if movedFunction then call(movedFunction, unit.x, unit.y, 1, unit.id) end
end
local function act()
    local targets = {}
    for _, t in ipairs(live("captured")) do targets[t.args[3]] = true end
    for id, unit in pairs(mock.units) do
        if unit.player == 1 and not targets[id] then destroy(unit) end
    end
    -- Playing for the fight alone, the side takes no base and stands on no tile.
    if mock.fightOnly then return end
    for _, t in ipairs(live("captured")) do
        local base = mock.units[t.args[3]]
        if base ~= nil and base.player ~= 0 then
            base.player = 0
            call(t.fn, place(0, 56, base.x, base.y), base)
        end
    end
    for _, t in ipairs(live("enter")) do standOn(t.args[1], t.args[2], t.fn, nil) end
    for _, t in ipairs(live("moved")) do standOn(t.args[1], t.args[2], nil, t.fn) end
    for id = 0, 49 do
        if mock.values["ml.kind." .. id] == 2 then standOn(mock.values["ml.x." .. id], mock.values["ml.y." .. id]) end
    end
end
local function turnStart(player, round)
    mock.round = round
    if mock.onTurnStart ~= nil then mock.onTurnStart() end
    if player == 0 then call("onTurnStart", player, round * 2, round) end
    for _, t in ipairs(live("turn")) do
        if t.args[1] == -1 or t.args[1] == player then call(t.fn, player, round * 2 + player, round) end
    end
end
-- The round the match ended in, or -1.
function simulate(acting)
    call("onGameStart")
    for round = 0, 40 do
        turnStart(0, round)
        if mock.ended then return round end
        if acting then act() end
        if mock.ended then return round end
        turnStart(1, round)
        if mock.ended then return round end
    end
    return -1
end
-- Plays the first round idly, then every unit of the person dies during the computer's turn: the
-- round the match ended in, or -1.
function simulateWipeOut()
    call("onGameStart")
    turnStart(0, 0)
    turnStart(1, 0)
    for _, unit in pairs(mock.units) do
        if unit.player == 0 then destroy(unit) end
    end
    for round = 1, 40 do
        turnStart(0, round)
        if mock.ended then return round end
        turnStart(1, round)
    end
    return -1
end
-- Starts the mission, then destroys the person's units one by one, last the one whose id the
-- script stored under `keptKey`: how many died until the match ended, and how many there were.
function simulateLossesUntil(keptKey)
    call("onGameStart")
    turnStart(0, 0)
    local kept = mock.values[keptKey]
    local victims = {}
    for id, unit in pairs(mock.units) do
        if unit.player == 0 and id ~= kept then victims[#victims + 1] = unit end
    end
    table.sort(victims, function(a, b) return a.id < b.id end)
    victims[#victims + 1] = mock.units[kept]
    for count, unit in ipairs(victims) do
        destroy(unit)
        if mock.ended then return count, #victims end
    end
    return -1, #victims
end
function primariesAccomplished()
    for _, mission in pairs(mock.missions) do
        if mission.primary and mission.status ~= 3 then return false end
    end
    return true
end
)";

// The level source's size (given, or that of its drawn rows), starts, placed units and armies as a
// Lua table.
std::string levelTable(const std::string& levelId)
{
    // Matches a header of a word and a number, such as "[level 1211]". Any header of this form
    // ends the level being read. Unlike the patterns of levelScripts(), those below want exactly
    // one space on each side of the equals sign.
    const std::regex section(R"(\[(\w+) (\d+)\]\s*)");
    const std::regex size(R"(size = (\d+) (\d+)\s*)");
    const std::regex row(R"(row = (\S+)\s*)");
    // Only the coordinates are kept. The order of the player lines counts: mock.load() takes the
    // first start for player 0 and the second for player 1.
    const std::regex start(R"(player = \w+ (\d+) (\d+)\s*)");
    // Owner, template, x and y, with the rest of the line ignored. "unit = 1 24 7 9" becomes "{1,
    // 24, 7, 9}, ".
    const std::regex unit(R"(unit = (\w+) (\d+) (\d+) (\d+).*)");
    // The list is split by the next pattern into template and count: "army = 0 19x3 24x2" becomes
    // "{0, 19, 3}, {0, 24, 2}, ", for which mock.load() places three units and two units around
    // the start of player 0.
    const std::regex armyLine(R"(army = (\d+) (.*))");
    const std::regex army(R"((\d+)x(\d+))");
    for (const auto& entry : fs::directory_iterator(kContent / "leveldata" / "campaigns")) {
        std::istringstream lines(readFile(entry.path()));
        std::string line;
        bool inside = false;
        std::string extent;
        size_t rowWidth = 0;
        int rowCount = 0;
        std::string starts;
        std::string units;
        std::string armies;
        while (std::getline(lines, line)) {
            std::smatch match;
            if (std::regex_match(line, match, section)) {
                // Leaves inside true, which is how the code below the loop knows that the level
                // was found. It is also true when the level is the last of its file and the lines
                // simply run out.
                if (inside) {
                    break;
                }
                inside = match[1] == "level" && match[2] == levelId;
            } else if (!inside) {
                continue;
            } else if (std::regex_match(line, match, size)) {
                extent = "width = " + match[1].str() + ", height = " + match[2].str();
            } else if (std::regex_match(line, match, row)) {
                // The last row sets the width, so the rows are taken to be equally long.
                rowWidth = match[1].length();
                ++rowCount;
            } else if (std::regex_match(line, match, start)) {
                starts += "{" + match[1].str() + ", " + match[2].str() + "}, ";
            } else if (std::regex_match(line, match, unit)) {
                const std::string owner = match[1] == "neutral" ? "-1" : match[1].str();
                units += "{" + owner + ", " + match[2].str() + ", " + match[3].str() + ", " + match[4].str() + "}, ";
            } else if (std::regex_match(line, match, armyLine)) {
                const std::string player = match[1];
                // A named copy, because the iterator below refers to the string for as long as it
                // runs; a temporary would be gone after the first step.
                const std::string list = match[2];
                for (auto it = std::sregex_iterator(list.begin(), list.end(), army); it != std::sregex_iterator(); ++it) {
                    armies += "{" + player + ", " + (*it)[1].str() + ", " + (*it)[2].str() + "}, ";
                }
            }
        }
        if (inside) {
            // A size line wins; the drawn rows count only without one. Three rows of twenty
            // characters give "width = 20, height = 3".
            if (extent.empty() && rowCount > 0) {
                extent = "width = " + std::to_string(rowWidth) + ", height = " + std::to_string(rowCount);
            }
            // The pieces end in a comma and a space, which Lua allows before a closing brace, so
            // an empty list and a filled one both make a valid table.
            return "{" + extent + ", starts = {" + starts + "}, units = {" + units + "}, armies = {" + armies + "}}";
        }
    }
    // Empty means that no campaign file holds the level.
    return std::string();
}

// A side that meets the objectives wins each mission within its round limit; a side that does
// nothing loses it by that limit at the latest (a hold fails earlier), without a script error.
TEST(MissionContentTest, SovietMissionsAreWonByMeetingTheirObjectivesAndLostByWaiting)
{
    // Each level is played twice, in two fresh states, so that nothing stored by the first match
    // reaches the second.
    for (const char* levelId : {"1211", "1212", "1221", "1222", "1231", "1232", "1241", "1242"}) {
        for (const bool acting : {true, false}) {
            SCOPED_TRACE(std::string("level ") + levelId + (acting ? " played" : " idle"));
            const std::string level = levelTable(levelId);
            ASSERT_FALSE(level.empty());
            ScriptState state;
            // Loaded before the script because it replaces the refusing ScriptManager and Unit,
            // which would raise an error at the first call from inside a mission function.
            ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
            ASSERT_EQ(state.run(kContent / "lua" / (std::string("level_") + levelId + ".lua")), "");
            // simulate() gives the round the match ended in, counted from 0, or -1 when rounds 0
            // to 40 passed without an end. getValue() also gives -1 for a value that was never
            // stored, so a missing limit fails the comparison below.
            const std::string play = "mock.load(" + level + ")\nendRound = simulate(" + (acting ? "true" : "false") +
                                     ")\nlimit = ScriptManager:getValue('ml.limit')\nwon = primariesAccomplished()\n"
                                     "errors = table.concat(mock.errors, '\\n')";
            ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
            lua_getglobal(state.L, "errors");
            EXPECT_STREQ(lua_tostring(state.L, -1), "");
            lua_getglobal(state.L, "endRound");
            const int endRound = static_cast<int>(lua_tonumber(state.L, -1));
            lua_getglobal(state.L, "limit");
            const int limit = static_cast<int>(lua_tonumber(state.L, -1));
            lua_getglobal(state.L, "won");
            const bool won = lua_toboolean(state.L, -1);
            // One value for each of the four lua_getglobal() calls, which were all left on the
            // stack.
            lua_pop(state.L, 4);
            EXPECT_GE(endRound, 0) << "the mission did not end";
            EXPECT_LE(endRound, limit);
            // An idle side must not have every primary objective done, and an acting side must
            // have them all.
            EXPECT_EQ(won, acting);
        }
    }
}

// A person whose whole army is destroyed loses at the next turn start instead of ending turns
// until the round limit.
TEST(MissionContentTest, EveryMissionIsLostWhenThePersonHasNoUnitLeft)
{
    // simulateWipeOut() plays round 0 idly and destroys the person's units after the computer's
    // turn has started. The next turn start of the person, in round 1, is the first with no army
    // left.
    for (const std::string& levelId : campaignLevels()) {
        SCOPED_TRACE("level " + levelId);
        const std::string level = levelTable(levelId);
        ASSERT_FALSE(level.empty());
        ScriptState state;
        ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
        ASSERT_EQ(state.run(kContent / "lua" / ("level_" + levelId + ".lua")), "");
        const std::string play = "mock.load(" + level + ")\nendRound = simulateWipeOut()\n"
                                 "won = primariesAccomplished()\nerrors = table.concat(mock.errors, '\\n')";
        ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
        lua_getglobal(state.L, "errors");
        EXPECT_STREQ(lua_tostring(state.L, -1), "");
        lua_getglobal(state.L, "endRound");
        // Larger when the script noticed the loss late, for instance only at the round limit, and
        // -1 when the match never ended.
        EXPECT_EQ(lua_tonumber(state.L, -1), 1) << "the mission went on without an army";
        lua_getglobal(state.L, "won");
        EXPECT_FALSE(lua_toboolean(state.L, -1));
        lua_pop(state.L, 3);
    }
}

// Missions lost with one unit of the person: the loss of any other leaves them running, that of
// the unit ends them at once.
TEST(MissionContentTest, MissionsThatKeepAUnitAreLostWithThatUnitOnly)
{
    // The second entry is the key under which the script stores the id of the unit to keep;
    // simulateLossesUntil() looks the unit up by it after the first turn start.
    const std::pair<const char*, const char*> kept[] = {
        {"1132", "command"}, {"1152", "reuter"}, {"1172", "post"}, {"1272", "command"}};
    for (const auto& [levelId, keptKey] : kept) {
        SCOPED_TRACE(std::string("level ") + levelId);
        ScriptState state;
        ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
        ASSERT_EQ(state.run(kContent / "lua" / (std::string("level_") + levelId + ".lua")), "");
        // The other units die in the order of their ids and the kept one last. For a side of six
        // the result is 6 and 6 when the mission ends with the kept unit, 4 and 6 when the fourth
        // loss already ended it, and -1 and 6 when nothing did.
        const std::string play = "mock.load(" + levelTable(levelId) + ")\ndeaths, units = simulateLossesUntil('" +
                                 keptKey + "')\nwon = primariesAccomplished()\n"
                                 "errors = table.concat(mock.errors, '\\n')";
        ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
        lua_getglobal(state.L, "errors");
        EXPECT_STREQ(lua_tostring(state.L, -1), "");
        lua_getglobal(state.L, "deaths");
        lua_getglobal(state.L, "units");
        // With a single unit the comparison below would hold without proving anything about the
        // loss of the others.
        EXPECT_GT(lua_tonumber(state.L, -1), 1);
        // units was pushed last and is at -1, so deaths is at -2.
        EXPECT_EQ(lua_tonumber(state.L, -2), lua_tonumber(state.L, -1)) << "lost before the kept unit died";
        lua_getglobal(state.L, "won");
        EXPECT_FALSE(lua_toboolean(state.L, -1));
        lua_pop(state.L, 4);
    }
}

// A story line that tells how the fight stands shows only when it does: the crossroads kept only
// when held, Kessler leading only while his Tiger lives, Reuter past the depot only once he is,
// the enemy's guard thinning only once it lost a unit. Each mission played idle or acting.
TEST(MissionContentTest, LinesThatTellHowTheFightStandsShowOnlyWhenItDoes)
{
    // One line of one level: whether the side acts in the match, the text key, and whether that
    // key must have been shown by the end.
    struct Case {
        const char* level;
        bool acting;
        const char* key;
        bool shown;
    };
    // Many lines come in pairs that exclude each other. Level 1211 played idle must show the
    // ROUND_5_AHEAD text and not ROUND_5; played acting, it is the other way round.
    const Case cases[] = {
        {"1211", false, "T_SOV_1211_ROUND_5", false},       {"1211", false, "T_SOV_1211_ROUND_5_AHEAD", true},
        {"1211", true, "T_SOV_1211_ROUND_5", true},         {"1211", true, "T_SOV_1211_ROUND_5_AHEAD", false},
        {"1122", false, "T_GER_1122_ROUND_8", false},       {"1122", false, "T_GER_1122_ROUND_8_RETAKE", true},
        {"1122", true, "T_GER_1122_ROUND_8", true},         {"1122", true, "T_GER_1122_ROUND_8_RETAKE", false},
        {"1162", false, "T_GER_1162_ROUND_5", true},        {"1162", false, "T_GER_1162_ROUND_10", false},
        {"1162", false, "T_GER_1162_ROUND_10_RETAKE", true}, {"1162", true, "T_GER_1162_ROUND_10", true},
        {"1171", false, "T_GER_1171_ROUND_10", false},      {"1171", false, "T_GER_1171_ROUND_10_TAKE", true},
        {"1171", true, "T_GER_1171_ROUND_10", true},        {"1171", true, "T_GER_1171_ROUND_10_TAKE", false},
        {"1132", false, "T_GER_1132_ROUND_9", false},       {"1132", false, "T_GER_1132_ROUND_9_FAR", true},
        {"1142", false, "T_GER_1142_ROUND_6", false},       {"1152", false, "T_GER_1152_ROUND_4", false},
        {"1152", false, "T_GER_1152_ROUND_8", false},       {"1251", false, "T_SOV_1251_ROUND_6", true},
        {"1251", false, "T_SOV_1251_ROUND_11", true},       {"1252", false, "T_SOV_1252_ROUND_8", false},
        {"1272", false, "T_SOV_1272_ROUND_7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + c.level + (c.acting ? " played, " : " idle, ") + c.key);
        ScriptState state;
        ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
        ASSERT_EQ(state.run(kContent / "lua" / (std::string("level_") + c.level + ".lua")), "");
        // mock.shown holds only the keys that were displayed. Comparing with true turns the nil of
        // any other key into false.
        const std::string play = "mock.load(" + levelTable(c.level) + ")\nsimulate(" + (c.acting ? "true" : "false") +
                                 ")\nshown = mock.shown['" + c.key + "'] == true\n"
                                 "errors = table.concat(mock.errors, '\\n')";
        ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
        lua_getglobal(state.L, "errors");
        EXPECT_STREQ(lua_tostring(state.L, -1), "");
        lua_getglobal(state.L, "shown");
        EXPECT_EQ(lua_toboolean(state.L, -1) != 0, c.shown);
        lua_pop(state.L, 2);
    }
}

// The unit types as the game's data defines them: each type's English name and the templates it
// is made from ("self_propelled", "artillery", "unit"), its own first.
struct UnitKind {
    // Empty when the string table has no entry for the type's name key.
    std::string name;
    // From the type's own template up to the last ancestor, so a search through the list also
    // finds what the type is in a wider sense.
    std::vector<std::string> templates;
};

// The English string table, by key.
std::map<std::string, std::string> englishTexts()
{
    // Takes the value up to the next quote. The table below has a name of its own because the
    // iterators point into it.
    static const std::regex entry(R"re("(\w+)"\s*=\s*"([^"]*)")re");
    const std::string table = readFile(kContent / "l10n" / "en.strings");
    std::map<std::string, std::string> texts;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
        texts[(*it)[1]] = (*it)[2];
    }
    return texts;
}

// Works in two passes, as a section may name a template that is defined further down: first the
// lines are gathered into parents and units, then each unit's name is looked up and its chain of
// templates followed.
std::map<int, UnitKind> unitKinds(const std::map<std::string, std::string>& english)
{
    static const std::regex section(R"(\[(unit|template) (\w+)\]\s*)");
    static const std::regex value(R"((template|name) = (\S+)\s*)");
    std::map<std::string, std::string> parents;
    std::map<int, std::pair<std::string, std::string>> units;
    std::istringstream lines(readFile(kContent / "leveldata" / "units.ini"));
    std::string line;
    // The section being read; value lines are credited to it until the next unit or template
    // header.
    std::string kind;
    std::string name;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(line, match, section)) {
            kind = match[1];
            name = match[2];
        } else if (std::regex_match(line, match, value) && kind == "template" && match[1] == "template") {
            // From a template section only the parent is kept; its name line is of no use here.
            parents[name] = match[2];
        } else if (std::regex_match(line, match, value) && kind == "unit") {
            // The header of a unit section must hold a number, or std::stoi throws. The entry is
            // made by whichever of the two lines comes first.
            auto& unit = units[std::stoi(name)];
            (match[1] == "template" ? unit.first : unit.second) = match[2];
        }
    }
    std::map<int, UnitKind> kinds;
    for (const auto& [id, unit] : units) {
        UnitKind& made = kinds[id];
        const auto named = english.find(unit.second);
        made.name = named != english.end() ? named->second : std::string();
        // Climbs from parent to parent until a template has none. With self_propelled made from
        // artillery and artillery from unit, the list is self_propelled, artillery, unit. The
        // chain must have an end: a template that is its own ancestor would keep the loop running.
        for (std::string from = unit.first; !from.empty(); from = parents.count(from) != 0 ? parents[from] : "") {
            made.templates.push_back(from);
        }
    }
    return kinds;
}

// Notes, while a mission plays in the stand-in match, the unit types of every group a text is
// about: the units a turn spawned for the subtitle shown after them (a wave and its text), a group
// to destroy for its objective's text and for the lines shown when that objective is done.
const char* const kGroupRecorder = R"(
textGroups = {}
local groupOfObjective = {}
local spawned = {}
mock.onTurnStart = function() spawned = {} end
local destroyGroup = missionlib.destroyGroup
missionlib.destroyGroup = function(id, primary, textKey, unitIds, ...)
    local found = {}
    for _, unitId in ipairs(unitIds) do
        if mock.units[unitId] ~= nil then found[#found + 1] = mock.units[unitId].template end
    end
    groupOfObjective[id] = found
    textGroups[textKey] = found
    return destroyGroup(id, primary, textKey, unitIds, ...)
end
local joinGroup = missionlib.joinGroup
missionlib.joinGroup = function(id, unitIds, ...)
    for _, unitId in ipairs(unitIds) do
        if groupOfObjective[id] ~= nil and mock.units[unitId] ~= nil then
            local group = groupOfObjective[id]
            group[#group + 1] = mock.units[unitId].template
        end
    end
    return joinGroup(id, unitIds, ...)
end
local spawnUnits = ScriptManager.spawnUnits
ScriptManager.spawnUnits = function(self, player, template, x, y, squad, state, count)
    for _ = 1, count do spawned[#spawned + 1] = template end
    return spawnUnits(self, player, template, x, y, squad, state, count)
end
local spawnUnit = ScriptManager.spawnUnit
ScriptManager.spawnUnit = function(self, player, template, ...)
    spawned[#spawned + 1] = template
    return spawnUnit(self, player, template, ...)
end
if type(onObjectiveDone) == "function" then
    local done = onObjectiveDone
    onObjectiveDone = function(id)
        mock.doneGroup = groupOfObjective[id]
        done(id)
        mock.doneGroup = nil
    end
end
-- A briefing's line is about the whole mission, not what was spawned before it.
local show = ScriptManager.displaySubtitleAutoEx
ScriptManager.displaySubtitleAutoEx = function(self, key, briefing)
    if mock.doneGroup ~= nil then
        textGroups[key] = mock.doneGroup
    elseif not briefing and #spawned > 0 then
        textGroups[key] = spawned
    end
    spawned = {}
    return show(self, key, briefing)
end
ScriptManager.displaySubtitle = ScriptManager.displaySubtitleAutoEx
)";

// How an English text counts units: by a type's name, plural when an "s" follows a name that
// does not end in one already (a squad's name is plural itself), counted by a number word before
// it; and by a template's words made plural ("tanks", "self-propelled guns"). A name inside a
// longer one ("T-34" in "T-34/85") is not read.
class UnitCounter {
    // The step through unsigned char is needed because std::tolower is undefined for negative
    // values, which bytes above 0x7F are where char is signed.
    static std::string lowered(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        return text;
    }

public:
    // Compiles the expressions once for all texts, one for each usable type name and one for each
    // template. Only a reference to the map is kept, so the map must outlive the counter.
    explicit UnitCounter(const std::map<int, UnitKind>& unitKinds) : kinds(unitKinds)
    {
        // Finds the characters that mean something in a regular expression. Each gets a backslash
        // before it, so that "T-34/85" is searched for as it is written.
        const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
        std::set<std::string> templates;
        for (const auto& [id, kind] : kinds) {
            templates.insert(kind.templates.begin(), kind.templates.end());
            // In a name that ends in "s" singular and plural cannot be told apart, so such types
            // are left to the template words.
            if (!kind.name.empty() && kind.name.back() != 's') {
                // Group 1 is the word before the name, if there is one, and group 2 the plural
                // "s": "two T-34s" gives "two" and "s". The lookahead refuses a letter, digit,
                // slash or dash after the name.
                names.emplace_back(id, std::regex(R"((?:\b(\w+) )?)" + std::regex_replace(kind.name, special, R"(\$&)") +
                                                      R"((s?)(?![\w/-]))",
                                                  std::regex::icase));
            }
        }
        // Not after a dash: "anti-tank rifles" are no tanks. A compound ("self_propelled") also
        // counts the noun it stands before.
        for (const std::string& name : templates) {
            const bool compound = name.find('_') != std::string::npos;
            // The underscore may be a space or a dash in the text. "self_propelled" thus matches
            // "self-propelled guns" by the branch for a following noun, while a plain word such as
            // "tank" needs its own "s" or "es".
            plurals.emplace_back(name, std::regex(R"((?:^|[^\w-]))" + std::regex_replace(name, std::regex("_"), "[ -]") +
                                                      (compound ? R"((s|es| [a-z]+s)\b)" : R"((s|es)\b)"),
                                                  std::regex::icase));
        }
    }

    // Each place where the text counts the group otherwise than it is.
    std::vector<std::string> miscounts(const std::string& text, const std::vector<int>& group) const
    {
        // Only these words are compared. Any other word before a name, "the" for example, says
        // nothing about the number.
        static const std::map<std::string, long> numbers = {{"a", 1},     {"an", 1},   {"one", 1},  {"two", 2},
                                                            {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6}};
        std::vector<std::string> problems;
        // Three units under the words "two T-34s" are reported as "two T-34s" for 3.
        const auto wrong = [&problems](const std::string& words, long count) {
            problems.push_back("\"" + words + "\" for " + std::to_string(count));
        };
        const std::string low = lowered(text);
        for (const auto& [id, named] : names) {
            // Most names are not in the text: a plain search saves the expression's.
            if (low.find(lowered(kinds.at(id).name)) == std::string::npos) {
                continue;
            }
            // Counts this exact type; another type of the same template does not add to it.
            const long count = std::count(group.begin(), group.end(), id);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
                const auto said = numbers.find(lowered((*it)[1]));
                // Two separate faults of a text: a plural for fewer than two units, or a number
                // word that differs from the count. "two T-34s" fails for three, and "T-34s" alone
                // fails for one or none.
                if (((*it)[2].length() > 0 && count < 2) || (said != numbers.end() && said->second != count)) {
                    wrong((*it)[0], count);
                }
            }
        }
        for (const auto& [name, plural] : plurals) {
            std::smatch match;
            // One match is enough, because the count compared below is the same for each place in
            // the text.
            if (!std::regex_search(text, match, plural)) {
                continue;
            }
            // Counts every unit with the template anywhere in its chain, so a group of two
            // different types of tank still counts as two tanks.
            const long count = std::count_if(group.begin(), group.end(), [&](int id) {
                const auto kind = kinds.find(id);
                return kind != kinds.end() &&
                       std::find(kind->second.templates.begin(), kind->second.templates.end(), name) !=
                           kind->second.templates.end();
            });
            // The patterns match plurals only, so there is no upper bound to test.
            if (count < 2) {
                wrong(match[0], count);
            }
        }
        return problems;
    }

private:
    // Belongs to the caller of the constructor.
    const std::map<int, UnitKind>& kinds;
    // Type id and the expression for its name.
    std::vector<std::pair<int, std::regex>> names;
    // Template name and the expression for its plural.
    std::vector<std::pair<std::string, std::regex>> plurals;
};

// A text about a group of units (a wave, a group to destroy) counts them as the group is: "the
// light tanks" for two tanks or more, "two T-34s" for two T-34s, "a self-propelled gun" for one.
TEST(MissionContentTest, TextsAboutAGroupCountItsUnits)
{
    const std::map<std::string, std::string> english = englishTexts();
    const std::map<int, UnitKind> kinds = unitKinds(english);
    // If the data were not read, there would be no names to look for and every text would pass.
    ASSERT_GT(kinds.size(), 60u);
    const UnitCounter counter(kinds);
    std::vector<std::string> problems;
    int texts = 0;
    for (const std::string& levelId : campaignLevels()) {
        // The unit types by text key, gathered from both ways of playing the level: some lines
        // show only to an idle side and others only to an acting one.
        std::map<std::string, std::vector<int>> groups;
        for (const bool acting : {false, true}) {
            ScriptState state;
            ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
            ASSERT_EQ(state.run(kContent / "lua" / ("level_" + levelId + ".lua")), "");
            // Has to come after the script. The recorder wraps functions of missionlib, which the
            // script's require brings in, and onObjectiveDone, which the script itself may define.
            ASSERT_EQ(luaL_dostring(state.L, kGroupRecorder), 0) << lua_tostring(state.L, -1);
            const std::string play = "mock.load(" + levelTable(levelId) + ")\nsimulate(" + (acting ? "true" : "false") +
                                     ")\nerrors = table.concat(mock.errors, '\\n')";
            ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
            lua_getglobal(state.L, "errors");
            EXPECT_STREQ(lua_tostring(state.L, -1), "") << "level " << levelId;
            lua_pop(state.L, 1);
            lua_getglobal(state.L, "textGroups");
            // At each step the key is at -2 and the list at -1; popping the list leaves the key
            // for lua_next().
            for (lua_pushnil(state.L); lua_next(state.L, -2) != 0; lua_pop(state.L, 1)) {
                std::vector<int>& group = groups[lua_tostring(state.L, -2)];
                // A text met in both matches keeps the group of the second one, not the two lists
                // joined.
                group.clear();
                // Lua lists start at 1 and the first nil ends them. Each value is popped before
                // the next read, so that the list is at -1 again.
                for (int index = 1;; ++index) {
                    lua_rawgeti(state.L, -1, index);
                    if (lua_isnil(state.L, -1)) {
                        lua_pop(state.L, 1);
                        break;
                    }
                    group.push_back(static_cast<int>(lua_tonumber(state.L, -1)));
                    lua_pop(state.L, 1);
                }
            }
            lua_pop(state.L, 1);
        }
        for (const auto& [key, group] : groups) {
            const auto text = english.find(key);
            // Without the entry there is no text to count in, and the iterator could not be used
            // below.
            ASSERT_NE(text, english.end()) << key;
            ++texts;
            for (const std::string& problem : counter.miscounts(text->second, group)) {
                problems.push_back(key + " \"" + text->second + "\": " + problem);
            }
        }
    }
    // Joined into one message, so that a single run shows the faults of every level.
    std::string all;
    for (const std::string& problem : problems) {
        all += problem + "\n";
    }
    EXPECT_TRUE(problems.empty()) << all;
    // Shows that the recorder really caught texts; no problems in no texts would prove nothing.
    EXPECT_GT(texts, 60);
}

// Notes the units of each group to destroy, those it starts with and those that join it later.
const char* const kDestroyGroupRecorder = R"(
groups = {}
local destroyGroup = missionlib.destroyGroup
missionlib.destroyGroup = function(id, primary, textKey, unitIds, ...)
    local ids = {}
    for index, unitId in ipairs(unitIds) do ids[index] = unitId end
    groups[id] = ids
    return destroyGroup(id, primary, textKey, unitIds, ...)
end
local joinGroup = missionlib.joinGroup
missionlib.joinGroup = function(id, unitIds, ...)
    if groups[id] ~= nil then
        for _, unitId in ipairs(unitIds) do groups[id][#groups[id] + 1] = unitId end
    end
    return joinGroup(id, unitIds, ...)
end
-- Each objective's problems: a unit of the kind a group of one kind names that is not in it, or
-- the objective met before such a unit came. A group of several kinds is named by its place ("the
-- battery south of the river").
function groupProblems()
    local problems = {}
    for id, ids in pairs(groups) do
        local kinds, members, owner, count = {}, {}, nil, 0
        for _, unitId in ipairs(ids) do members[unitId] = true end
        for _, unit in ipairs(mock.placed) do
            if members[unit.id] then
                if not kinds[unit.template] then count = count + 1 end
                kinds[unit.template] = true
                owner = unit.player
            end
        end
        local mission = mock.missions[id]
        for _, unit in ipairs(count == 1 and mock.placed or {}) do
            if unit.player == owner and kinds[unit.template] and not members[unit.id] then
                problems[#problems + 1] = "objective " .. id .. " leaves out unit type " .. unit.template ..
                                              " of round " .. (unit.round + 1)
            end
            if members[unit.id] and mission ~= nil and mission.doneRound ~= nil and mission.doneRound < unit.round then
                problems[#problems + 1] = "objective " .. id .. " met in round " .. (mission.doneRound + 1) ..
                                              " before its unit of round " .. (unit.round + 1) .. " came"
            end
        end
    end
    return table.concat(problems, "; ")
end
-- The types of an objective's group, sorted, and the round it was met in (0 when it was not).
function groupOf(id)
    local types = {}
    local members = {}
    for _, unitId in ipairs(groups[id] or {}) do members[unitId] = true end
    for _, unit in ipairs(mock.placed) do
        if members[unit.id] then types[#types + 1] = unit.template end
    end
    table.sort(types)
    local mission = mock.missions[id]
    return table.concat(types, " "), (mission and mission.doneRound or -1) + 1
end
)";

// An objective that names a kind of unit counts every unit of that kind the enemy has, those a
// wave brings included: it is not met while such a wave is still to come, nor until the wave's
// units are destroyed. Every level is played for the fight alone (every enemy destroyed in each
// of the person's turns, no base taken, so that the mission runs until its waves have come); the
// missions whose waves bring a unit of the named kind are checked by name.
TEST(MissionContentTest, ObjectivesThatNameAKindCountTheWavesOfThatKind)
{
    struct Named {
        const char* level;
        int objective;
        // The template numbers of the group's units, sorted and joined by spaces, the way
        // groupOf() returns them; a type stands once for each unit.
        const char* types;
        // As the player counts, with the first round as 1. groupOf() gives 0 for an objective that
        // was never met.
        int metInRound;
    };
    // 1142's heavy armour is its KV-1s (24), the last reserve's too, not the T-34/85s; 1171's heavy
    // guns (22) are the army's one and the battery's two.
    const Named named[] = {
        {"1122", 2, "19 19", 7}, {"1142", 1, "24 24", 10}, {"1171", 2, "22 22 22", 1},
        {"1242", 2, "4 4 4", 6}, {"1252", 1, "50 50 50", 6},
    };
    // The general check through groupProblems() covers every level; the exact group and round are
    // compared only for the levels in the list above.
    for (const std::string& levelId : campaignLevels()) {
        SCOPED_TRACE("level " + levelId);
        ScriptState state;
        ASSERT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
        ASSERT_EQ(state.run(kContent / "lua" / ("level_" + levelId + ".lua")), "");
        // Loaded between the script and the match: it needs the library's table, and the groups
        // are formed only once the mission starts.
        ASSERT_EQ(luaL_dostring(state.L, kDestroyGroupRecorder), 0) << lua_tostring(state.L, -1);
        // With fightOnly set, act() returns after destroying the enemy's units, so no base is
        // captured and no tile entered. Units that are capture targets are spared as before.
        const std::string play = "mock.load(" + levelTable(levelId) + ")\nmock.fightOnly = true\nsimulate(true)\n"
                                 "errors = table.concat(mock.errors, '\\n')\nproblems = groupProblems()";
        ASSERT_EQ(luaL_dostring(state.L, play.c_str()), 0) << lua_tostring(state.L, -1);
        lua_getglobal(state.L, "errors");
        EXPECT_STREQ(lua_tostring(state.L, -1), "");
        lua_getglobal(state.L, "problems");
        // An empty text means that no group leaves out a unit of its kind and none was met before
        // one of its units came.
        EXPECT_STREQ(lua_tostring(state.L, -1), "");
        lua_pop(state.L, 2);
        for (const Named& n : named) {
            if (levelId != n.level) {
                continue;
            }
            SCOPED_TRACE("objective " + std::to_string(n.objective));
            // groupOf() returns two values. For objective 2 of level 1242 they must be "4 4 4" and
            // 6: three units of type 4, the objective met in round 6.
            const std::string query = "types, met = groupOf(" + std::to_string(n.objective) + ")";
            ASSERT_EQ(luaL_dostring(state.L, query.c_str()), 0) << lua_tostring(state.L, -1);
            lua_getglobal(state.L, "types");
            EXPECT_STREQ(lua_tostring(state.L, -1), n.types);
            lua_getglobal(state.L, "met");
            EXPECT_EQ(lua_tonumber(state.L, -1), n.metInRound);
            lua_pop(state.L, 2);
        }
    }
}

// The level selection and the mission log tell levels apart by their names, in every language.
TEST(MissionContentTest, EveryCampaignLevelHasItsOwnName)
{
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        SCOPED_TRACE(language);
        const std::string table = readFile(kContent / "l10n" / (language + ".strings"));
        // From the name to the level that has it, started anew for each language, since names only
        // have to differ within one.
        std::map<std::string, std::string> levelOfName;
        for (const std::string& level : campaignLevels()) {
            // Built from the level's id, so level 1211 is looked up under "T_LEVEL_1211_NAME"; the
            // group takes the name between the quotes.
            const std::regex entry("\"T_LEVEL_" + level + "_NAME\"\\s*=\\s*\"([^\"]*)\"");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(table, match, entry)) << "level " << level << " has no name";
            // emplace() does not replace an entry. For a name already in use, fresh is false and
            // named points to the earlier level, which the message then gives beside this one.
            const auto [named, fresh] = levelOfName.emplace(match[1], level);
            EXPECT_TRUE(fresh) << "levels " << named->second << " and " << level << " are both \"" << match[1] << "\"";
        }
    }
}

// Reads the scripts as text and does not run them, so keys and ids in branches that no simulated
// match reaches are checked as well. The library is included.
TEST(MissionContentTest, TextKeysExistAndObjectiveIdsAreInRange)
{
    const std::set<std::string> keys = textKeys();
    const std::regex key(R"re("(T_[A-Z0-9_]+)")re");
    // Finds calls whose first argument is a literal number; an id passed in a variable is not seen
    // here. The optional minus sign lets a negative id be read and reported instead of passed
    // over.
    const std::regex objective(
        R"(missionlib\.(reachTile|holdArea|destroyGroup|captureBase|keepAlive|objective|accomplish|fail)\((-?\d+))");
    const std::regex missionCall(R"(ScriptManager:(createMission|setMissionStatus|setMissionProgress|setMissionXp)\((-?\d+))");
    for (const fs::path& file : scriptFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::string source = readFile(file);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), key); it != std::sregex_iterator(); ++it) {
            EXPECT_EQ(keys.count((*it)[1]), 1u) << (*it)[1] << " is missing from the string table";
        }
        // Pointers, so that the two compiled expressions are not copied into the list.
        for (const std::regex* pattern : {&objective, &missionCall}) {
            for (auto it = std::sregex_iterator(source.begin(), source.end(), *pattern); it != std::sregex_iterator();
                 ++it) {
                const int id = std::stoi((*it)[2]);
                EXPECT_TRUE(id >= 0 && id <= 49) << (*it)[0] << ": objective ids run from 0 to 49";
            }
        }
    }
}

// Trigger calls name an identifier before their replay flag; popups go through the library, which
// shows one only while none may be open, and so do subtitles, which wait for the briefing; nothing
// blocks inside pcall, where a yield cannot cross.
TEST(MissionContentTest, LevelScriptsKeepTheCallingRules)
{
    // Takes the arguments up to the first closing parenthesis. Line breaks are allowed between
    // them, so a call may be spread over several lines.
    const std::regex trigger(R"(ScriptManager:addOn\w+\(([^)]*)\))");
    // The arguments must end in a quoted function name, a quoted identifier and the flag, as in
    // "onReach", "reach.1", false. The identifier may contain dots.
    const std::regex identified(R"("\w+",\s*"[\w.]+",\s*(true|false)$)");
    int triggers = 0;
    for (const fs::path& file : scriptFiles()) {
        // The library is exempt because it is where the wrapped calls are made.
        if (file.filename() == "missionlib.lua") {
            continue;
        }
        SCOPED_TRACE(file.filename().string());
        const std::string source = readFile(file);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), trigger); it != std::sregex_iterator(); ++it) {
            ++triggers;
            const std::string arguments = (*it)[1];
            EXPECT_TRUE(std::regex_search(arguments, identified)) << (*it)[0] << " has no identifier before its flag";
        }
        EXPECT_EQ(source.find("ScriptManager:displayPopup"), std::string::npos) << "a popup outside missionlib.popup";
        // A subtitle shown past the library would replace the briefing's line.
        EXPECT_EQ(source.find("ScriptManager:displaySubtitle("), std::string::npos)
            << "a subtitle outside missionlib.subtitle";
        // A plain search for the word, which finds xpcall too.
        EXPECT_EQ(source.find("pcall"), std::string::npos);
    }
    // Most levels leave their triggers to the library; the rule is still seen at work.
    EXPECT_GT(triggers, 0);
}

// The library alone is loaded, with the interface tables that refuse every use. Its own checks
// must therefore stop the call first, as the text of the error shows.
TEST(MissionContentTest, TheLibraryRefusesObjectiveIdsOutsideItsRange)
{
    ScriptState state;
    ASSERT_EQ(state.run(kContent / "lua" / "missionlib.lua"), "");
    // 50 and -1 lie just outside the range at either end. In the third call the id 3 is valid and
    // the unit id -1 is what must be refused.
    for (const char* call : {"missionlib.objective(50, true, 'T_X')", "missionlib.objective(-1, true, 'T_X')",
                             "missionlib.keepAlive(3, true, 'T_X', -1, 4)"}) {
        SCOPED_TRACE(call);
        // Success would leave no message on the stack, so the test stops before reading one.
        ASSERT_NE(luaL_dostring(state.L, call), 0);
        const std::string error = lua_tostring(state.L, -1);
        lua_pop(state.L, 1);
        // Either message is accepted for each of the calls.
        EXPECT_TRUE(error.find("outside 0..49") != std::string::npos || error.find("names no unit") != std::string::npos)
            << error;
    }
}


// A language's string table, by key.
std::map<std::string, std::string> stringTable(const std::string& language)
{
    // The key is made of word characters and the value runs to the next quote. A language without
    // a file gives an empty map.
    static const std::regex entry(R"re("(\w+)"\s*=\s*"([^"]*)")re");
    const std::string table = readFile(kContent / "l10n" / (language + ".strings"));
    std::map<std::string, std::string> texts;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
        texts[(*it)[1]] = (*it)[2];
    }
    return texts;
}

// Notes, while a mission plays in the stand-in match, the round each line first shows in, the unit
// types spawned in that turn before it (a turn starts with the game and with each side's turn),
// and the text of each objective.
const char* const kLineRecorder = R"(
shownRound = {}
spawnedBefore = {}
objectiveText = {}
local turnSpawns = {}
mock.onTurnStart = function() turnSpawns = {} end
local spawnUnits = ScriptManager.spawnUnits
ScriptManager.spawnUnits = function(self, player, template, x, y, squad, state, count)
    for _ = 1, count do turnSpawns[#turnSpawns + 1] = template end
    return spawnUnits(self, player, template, x, y, squad, state, count)
end
local spawnUnit = ScriptManager.spawnUnit
ScriptManager.spawnUnit = function(self, player, template, ...)
    turnSpawns[#turnSpawns + 1] = template
    return spawnUnit(self, player, template, ...)
end
local createMission = ScriptManager.createMission
ScriptManager.createMission = function(self, id, primary, key)
    objectiveText[id] = key
    return createMission(self, id, primary, key)
end
local show = ScriptManager.displaySubtitleAutoEx
ScriptManager.displaySubtitleAutoEx = function(self, key, briefing)
    if shownRound[key] == nil then
        shownRound[key] = mock.round
        local copy = {}
        for index, template in ipairs(turnSpawns) do copy[index] = template end
        spawnedBefore[key] = copy
    end
    return show(self, key, briefing)
end
ScriptManager.displaySubtitle = ScriptManager.displaySubtitleAutoEx
)";

// What a mission showed when played idle or acting in the stand-in match, and its rounds: the
// round limit and each timed objective's round (0 is the first round).
struct PlayedLines {
    // By text key, the round in which the line was first shown, counted from 0.
    std::map<std::string, int> round;
    // By text key, the types spawned in the same turn before the line was first shown.
    std::map<std::string, std::vector<int>> spawnedBefore;
    // Stays at -1 when the match could not be played; callers test for a limit above 0 before
    // using the rest.
    int limit = -1;
    // An objective's text by the round it names, for holds and units kept alive until a round.
    std::map<std::string, int> objectiveRound;
};

// Reads the list on top of the stack and leaves it there for the caller to pop. For the list 19,
// 24 it reads indexes 1 and 2 and stops at the nil of index 3.
std::vector<int> intList(lua_State* L)
{
    std::vector<int> values;
    for (int index = 1;; ++index) {
        lua_rawgeti(L, -1, index);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return values;
        }
        values.push_back(static_cast<int>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
}

// Plays one level in a fresh state and copies what the recorder noted into plain C++ containers,
// since the Lua state is closed on return. The checks are EXPECT and not ASSERT because the
// function returns a value.
PlayedLines playLines(const std::string& levelId, bool acting)
{
    PlayedLines played;
    ScriptState state;
    EXPECT_EQ(luaL_dostring(state.L, kStandInMatch), 0) << lua_tostring(state.L, -1);
    EXPECT_EQ(state.run(kContent / "lua" / ("level_" + levelId + ".lua")), "");
    EXPECT_EQ(luaL_dostring(state.L, kLineRecorder), 0) << lua_tostring(state.L, -1);
    // After the match, the rounds of the objectives are picked out of the stored values, for kinds
    // 2 and 5 only and where a round was set. They are read from mock.values directly, so an unset
    // value is nil here and not the -1 of getValue().
    const std::string play = "mock.load(" + levelTable(levelId) + ")\nsimulate(" + (acting ? "true" : "false") +
                             ")\nerrors = table.concat(mock.errors, '\\n')\n"
                             "limit = ScriptManager:getValue('ml.limit')\ntimed = {}\n"
                             "for id, key in pairs(objectiveText) do\n"
                             "    local kind = mock.values['ml.kind.' .. id]\n"
                             "    local round = mock.values['ml.round.' .. id]\n"
                             "    if (kind == 2 or kind == 5) and round ~= nil and round >= 0 then timed[key] = round end\n"
                             "end\n";
    if (luaL_dostring(state.L, play.c_str()) != 0) {
        ADD_FAILURE() << "level " << levelId << ": " << lua_tostring(state.L, -1);
        // Without a finished match the globals read below would not be there.
        return played;
    }
    lua_getglobal(state.L, "errors");
    EXPECT_STREQ(lua_tostring(state.L, -1), "") << "level " << levelId;
    lua_getglobal(state.L, "limit");
    played.limit = static_cast<int>(lua_tonumber(state.L, -1));
    lua_pop(state.L, 2);
    lua_getglobal(state.L, "shownRound");
    // The text key is at -2 and the round at -1 in each step.
    for (lua_pushnil(state.L); lua_next(state.L, -2) != 0; lua_pop(state.L, 1)) {
        played.round[lua_tostring(state.L, -2)] = static_cast<int>(lua_tonumber(state.L, -1));
    }
    lua_pop(state.L, 1);
    lua_getglobal(state.L, "spawnedBefore");
    for (lua_pushnil(state.L); lua_next(state.L, -2) != 0; lua_pop(state.L, 1)) {
        // The list of types is on top of the stack here, where intList() expects it.
        played.spawnedBefore[lua_tostring(state.L, -2)] = intList(state.L);
    }
    lua_pop(state.L, 1);
    lua_getglobal(state.L, "timed");
    for (lua_pushnil(state.L); lua_next(state.L, -2) != 0; lua_pop(state.L, 1)) {
        played.objectiveRound[lua_tostring(state.L, -2)] = static_cast<int>(lua_tonumber(state.L, -1));
    }
    lua_pop(state.L, 1);
    return played;
}

// The text keys a level's script names.
std::set<std::string> scriptKeys(const std::string& levelId)
{
    // Matches any quoted text that begins with T_, wherever it stands in the script, so keys of
    // lines that are not shown in a simulated match are included.
    static const std::regex key(R"re("(T_[A-Z0-9_]+)")re");
    const std::string source = readFile(kContent / "lua" / ("level_" + levelId + ".lua"));
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), key); it != std::sregex_iterator(); ++it) {
        keys.insert((*it)[1]);
    }
    return keys;
}

// A story line keyed by its round ("..._ROUND_13") shows in that round as the player counts
// rounds (the first is 1) and before the round limit ends the mission; a line that says it is the
// last ("Last assault, men.") shows in the mission's last round.
TEST(MissionContentTest, StoryLinesShowInTheRoundTheyAreKeyedByAndTheLastOnesInTheLastRound)
{
    // Group 1 is the round; one further word in capitals may follow, so "T_SOV_1211_ROUND_5_AHEAD"
    // gives 5. Keys without a round are not checked here.
    static const std::regex roundKey(R"(_ROUND_(\d+)(_[A-Z]+)?$)");
    // As a whole word only: "blast" and "lasting" do not count.
    static const std::regex saysLast(R"(\blast\b)", std::regex::icase);
    const std::map<std::string, std::string> english = stringTable("en");
    int lines = 0;
    int lastLines = 0;
    for (const std::string& levelId : campaignLevels()) {
        // Declared outside the inner loop because the check of the script's keys below needs it
        // too.
        int limit = -1;
        for (const bool acting : {false, true}) {
            SCOPED_TRACE("level " + levelId + (acting ? " played" : " idle"));
            const PlayedLines played = playLines(levelId, acting);
            limit = played.limit;
            ASSERT_GT(limit, 0);
            for (const auto& [key, round] : played.round) {
                std::smatch match;
                if (!std::regex_search(key, match, roundKey)) {
                    continue;
                }
                ++lines;
                EXPECT_EQ(round + 1, std::stoi(match[1])) << key << " shows in round " << round + 1;
                // With a limit of 10 the playable rounds are 0 to 9; the mission ends as round 10
                // begins.
                EXPECT_LT(round, limit) << key << " shows after the round limit";
                const auto text = english.find(key);
                if (text != english.end() && std::regex_search(text->second, saysLast)) {
                    ++lastLines;
                    // The last playable round: 9 for a limit of 10, which the player sees as round
                    // 10.
                    EXPECT_EQ(round, limit - 1) << key << " \"" << text->second << "\" shows in round " << round + 1
                                                << " of " << limit;
                }
            }
        }
        // A line keyed past the limit would never show.
        for (const std::string& key : scriptKeys(levelId)) {
            std::smatch match;
            if (std::regex_search(key, match, roundKey)) {
                EXPECT_LE(std::stoi(match[1]), limit) << "level " << levelId << ": " << key << " is past the limit";
            }
        }
    }
    // Counted over both ways of playing, so a line that shows in both counts twice. The bound
    // guards against a recorder or pattern that finds nothing.
    EXPECT_GT(lines, 80);
    EXPECT_GE(lastLines, 5);
}

// The numbers spoken in a text, as words and as digits: "two T-34s" -> {2, 34}.
std::multiset<int> spokenNumbers(const std::string& text)
{
    // Words for one are left out, as they are articles too. Capitalised Russian forms have entries
    // of their own because the lowering below changes ASCII letters only.
    static const std::map<std::string, int> words = {
        {"two", 2},     {"three", 3},   {"four", 4},    {"five", 5},      {"six", 6},        {"seven", 7},
        {"eight", 8},   {"nine", 9},    {"ten", 10},    {"zwei", 2},      {"drei", 3},       {"vier", 4},
        {"fünf", 5},    {"sechs", 6},   {"sieben", 7},  {"acht", 8},      {"neun", 9},       {"zehn", 10},
        {"два", 2},     {"две", 2},     {"двух", 2},    {"двумя", 2},     {"три", 3},        {"трёх", 3},
        {"тремя", 3},   {"четыре", 4},  {"четырёх", 4}, {"пять", 5},      {"пяти", 5},       {"шесть", 6},
        {"шести", 6},   {"семь", 7},    {"восемь", 8},  {"девять", 9},    {"десять", 10},    {"Два", 2},
        {"Две", 2},     {"Три", 3},     {"Четыре", 4},  {"Пять", 5},      {"Шесть", 6}};
    std::multiset<int> numbers;
    std::string token;
    // Ends the current token: digits are taken as a number, letters are looked up as a word, and
    // an unknown word is dropped. Called with no token it does nothing, so several separators in a
    // row do no harm.
    const auto flush = [&] {
        if (token.empty()) {
            return;
        }
        // A token never mixes digits and letters, because the loop below splits where one follows
        // the other.
        if (std::all_of(token.begin(), token.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            numbers.insert(std::stoi(token));
        } else {
            std::string lowered = token;
            // Bytes of 0x80 and up are parts of UTF-8 characters and stay as they are; changing
            // one of them could break the character.
            std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80 ? static_cast<char>(std::tolower(c)) : c;
            });
            // The word as written is tried first, which finds "Два"; "Zwei" is not listed that way
            // and is found in lower case.
            const auto word = words.find(words.count(token) != 0 ? token : lowered);
            if (word != words.end()) {
                numbers.insert(word->second);
            }
        }
        token.clear();
    };
    for (const char c : text) {
        // Letters of other scripts are bytes of 0x80 and up in UTF-8; digits end a word and a
        // word ends a number ("T-34" is "T" and 34, "38t" is 38 and "t").
        const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
        const bool letter = static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c)) != 0;
        if (!digit && !letter) {
            flush();
            continue;
        }
        // Compares the kind of the last byte with that of the new one and splits where they
        // differ.
        if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token.back())) != 0) != digit) {
            flush();
        }
        token += c;
    }
    // A text that ends in a word or number has no separator after it to end the token.
    flush();
    return numbers;
}

// For failure messages. The multiset is sorted, so 34 and 2 are written as {2 34} whatever their
// order in the text; no numbers give {}.
std::string numberList(const std::multiset<int>& numbers)
{
    std::string text;
    for (const int number : numbers) {
        text += (text.empty() ? "" : " ") + std::to_string(number);
    }
    return "{" + text + "}";
}

TEST(MissionContentTest, SpokenNumbersAreReadInWordsAndDigits)
{
    // The "a" adds nothing; the 1 comes from "KV-1", whose dash separates the letters from the
    // digit.
    EXPECT_EQ(spokenNumbers("Two T-34s and a KV-1 before round 12."), (std::multiset<int>{1, 2, 12, 34}));
    EXPECT_EQ(spokenNumbers("Zwei T-34 und drei Panzer"), (std::multiset<int>{2, 3, 34}));
    EXPECT_EQ(spokenNumbers("Две «пантеры» и три Т-34"), (std::multiset<int>{2, 3, 34}));
    // "Network" contains "two" and "twofold" begins with it, but only whole words are looked up.
    EXPECT_EQ(spokenNumbers("Network twofold"), std::multiset<int>{});
}

// Rounds a text names are the script's: "until round 9" the round of the objective it words (as
// the player counts rounds, the first is 1), "the mission ends at the start of round 10" or
// "before round 12" the round the limit ends the mission in, "within 8 rounds" the rounds the
// limit leaves; and every language says the numbers that English says, in words or in digits.
TEST(MissionContentTest, TextsNameTheRoundsAndNumbersOfTheirScriptsInEveryLanguage)
{
    // Finds a single round by its number, as in "until round 9".
    static const std::regex roundNamed(R"(\bround (\d+))", std::regex::icase);
    // Finds a span of rounds, as in "within 8 rounds", which is compared with the limit itself and
    // not with the limit plus one.
    static const std::regex roundsCounted(R"((\d+) rounds\b)");
    const std::map<std::string, std::string> english = stringTable("en");
    std::map<std::string, std::map<std::string, std::string>> others;
    for (const std::string& language : qvutil::LanguageTable::shippedCodes()) {
        if (language != "en") {
            others[language] = stringTable(language);
        }
    }
    // English is compared with two other languages. Without them the loop over the translations
    // would be empty and pass.
    ASSERT_EQ(others.size(), 2u);
    int rounds = 0;
    int compared = 0;
    for (const std::string& levelId : campaignLevels()) {
        SCOPED_TRACE("level " + levelId);
        const PlayedLines played = playLines(levelId, false);
        ASSERT_GT(played.limit, 0);
        // The rounds that a text of this level may name. The limit counts from 0, so with a limit
        // of 9 the mission ends at the start of what the player calls round 10.
        std::set<int> named = {played.limit + 1};
        for (const auto& [key, round] : played.objectiveRound) {
            named.insert(round + 1);
        }
        for (const std::string& key : scriptKeys(levelId)) {
            const auto text = english.find(key);
            ASSERT_NE(text, english.end()) << key;
            const std::string& line = text->second;
            // Set when the text words a timed objective. Such a text must name that objective's
            // own round; any other text may name the round of any timed objective or the one that
            // ends the mission.
            const auto own = played.objectiveRound.find(key);
            for (auto it = std::sregex_iterator(line.begin(), line.end(), roundNamed); it != std::sregex_iterator();
                 ++it) {
                ++rounds;
                const int round = std::stoi((*it)[1]);
                if (own != played.objectiveRound.end()) {
                    EXPECT_EQ(round, own->second + 1) << key << " \"" << line << "\": the objective's round is "
                                                      << own->second + 1;
                } else {
                    EXPECT_EQ(named.count(round), 1u) << key << " \"" << line << "\": no objective or limit of round "
                                                      << round << " (the limit ends it in round "
                                                      << played.limit + 1 << ")";
                }
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), roundsCounted);
                 it != std::sregex_iterator(); ++it) {
                ++rounds;
                // Rounds 0 to 7 are eight rounds, so the number equals a limit of 8 without adding
                // one.
                EXPECT_EQ(std::stoi((*it)[1]), played.limit) << key << " \"" << line << "\"";
            }
            const std::multiset<int> numbers = spokenNumbers(line);
            for (const auto& [language, table] : others) {
                const auto translated = table.find(key);
                ASSERT_NE(translated, table.end()) << language << " " << key;
                std::multiset<int> said = spokenNumbers(translated->second);
                // "a", "ein", "один": one is an article as often as a number.
                std::multiset<int> expected = numbers;
                // erase() by value takes out every 1 and not just the first. {1, 2, 34} becomes
                // {2, 34} on both sides, so a "KV-1" is not compared either.
                expected.erase(1);
                said.erase(1);
                ++compared;
                // Compared as multisets: the order of the numbers may differ between languages,
                // but a number said twice in English must be said twice in the translation.
                EXPECT_EQ(said, expected) << language << " " << key << " \"" << translated->second << "\" says "
                                          << numberList(said) << " where English \"" << line << "\" says "
                                          << numberList(expected);
            }
        }
    }
    // Make sure that the patterns found rounds and that translations were compared at all.
    EXPECT_GE(rounds, 14);
    EXPECT_GT(compared, 500);
}

// A line that says a unit has come ("a King Tiger reports for duty", "the first Tigers have
// reached it") shows in a turn in which the script spawned a unit of that type before it; a
// unit the player has to buy is "can be bought at the depot".
TEST(MissionContentTest, LinesThatSayAUnitCameShowWhereTheScriptSpawnsIt)
{
    // The phrases that count as an arrival, matched as whole words and in either case. A line that
    // names a unit without one of them is not checked.
    static const std::regex arrival(R"(\b(arriv(e|es|ed|ing)|reach(ed|es)|comes|came|ha(s|ve) come|reports? for duty|)"
                                     R"((is|are) waiting|(is|are) here|joins|joined)\b)",
                                     std::regex::icase);
    const std::map<std::string, std::string> english = stringTable("en");
    const std::map<int, UnitKind> kinds = unitKinds(english);
    ASSERT_GT(kinds.size(), 60u);
    // Each type's name, longest first, so that "King Tiger" is read before "Tiger".
    std::vector<std::pair<std::string, int>> names;
    for (const auto& [id, kind] : kinds) {
        if (!kind.name.empty()) {
            names.emplace_back(kind.name, id);
        }
    }
    // The stable sort keeps names of equal length in the order of their ids.
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    int arrivals = 0;
    for (const std::string& levelId : campaignLevels()) {
        for (const bool acting : {false, true}) {
            SCOPED_TRACE("level " + levelId + (acting ? " played" : " idle"));
            const PlayedLines played = playLines(levelId, acting);
            // Looks at the lines that were really shown, each with the types spawned earlier in
            // the same turn; a unit from an earlier turn does not count.
            for (const auto& [key, spawned] : played.spawnedBefore) {
                const auto text = english.find(key);
                if (text == english.end() || !std::regex_search(text->second, arrival)) {
                    continue;
                }
                // A working copy in which names already read are blanked out; the messages still
                // quote the full text.
                std::string rest = text->second;
                for (const auto& [name, id] : names) {
                    for (size_t at = rest.find(name); at != std::string::npos; at = rest.find(name, at + 1)) {
                        // A space stands in for the character after a name that ends the text.
                        const char after = at + name.size() < rest.size() ? rest[at + name.size()] : ' ';
                        // A letter or digit after the name makes it part of another word, with the
                        // plural "s" as the one exception: "Tigers" is read as "Tiger".
                        if (std::isalnum(static_cast<unsigned char>(after)) != 0 && after != 's') {
                            continue;
                        }
                        ++arrivals;
                        bool alike = false;
                        for (const int type : spawned) {
                            const auto kind = kinds.find(type);
                            // Several types may share an English name, and the player cannot tell
                            // them apart by it, so a spawned unit of any of them will do.
                            alike = alike || type == id || (kind != kinds.end() && kind->second.name == name);
                        }
                        EXPECT_TRUE(alike) << key << " \"" << text->second << "\": no " << name
                                           << " was spawned before it";
                        // Read once: blank it out of the text so a shorter name inside it is not.
                        rest.replace(at, name.size(), std::string(name.size(), '_'));
                    }
                }
            }
        }
    }
    // Shows that lines about arrivals were found; with none the test would pass without checking
    // anything.
    EXPECT_GT(arrivals, 3);
}

} // namespace
} // namespace ashvale
