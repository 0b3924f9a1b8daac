// libstdc++ 12's regex trips a false maybe-uninitialized warning in the optimised sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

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

namespace ashvale {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(ASHVALE_SOURCE_DIR) / "content";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script and trigger functions of each level source that names a script.
struct LevelScript {
    std::string level;
    std::string script;
    std::vector<std::string> functions;
};

std::vector<LevelScript> levelScripts()
{
    std::vector<LevelScript> levels;
    for (const auto& entry : fs::directory_iterator(kContent / "leveldata" / "campaigns")) {
        std::istringstream lines(readFile(entry.path()));
        std::string line;
        LevelScript current;
        auto flush = [&] {
            if (!current.script.empty()) {
                levels.push_back(current);
            }
            current = LevelScript();
        };
        while (std::getline(lines, line)) {
            std::smatch match;
            if (std::regex_match(line, match, std::regex(R"(\[level (\d+)\]\s*)"))) {
                flush();
                current.level = match[1];
            } else if (std::regex_match(line, match, std::regex(R"(script\s*=\s*(\S+)\s*)"))) {
                current.script = match[1];
            } else if (std::regex_match(line, match, std::regex(R"(trigger\s*=\s*\d+\s+(\S+).*)"))) {
                current.functions.push_back(match[1]);
            }
        }
        flush();
    }
    return levels;
}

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
    ScriptState()
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        const std::string setup = "package.path = [[" + kContent.string() + R"(/?.lua]]
local refuse = {__index = function(_, name) error("'" .. name .. "' used at the top level", 2) end}
ScriptManager = setmetatable({}, refuse)
Unit = setmetatable({}, refuse)
function KTLuaLog(text) end
)";
        EXPECT_EQ(luaL_dostring(L, setup.c_str()), 0) << lua_tostring(L, -1);
    }
    ~ScriptState() { lua_close(L); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    std::set<std::string> globals()
    {
        std::set<std::string> names;
        lua_pushnil(L);
        while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
            if (lua_type(L, -2) == LUA_TSTRING) {
                names.insert(lua_tostring(L, -2));
            }
            lua_pop(L, 1);
        }
        return names;
    }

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
        if (luaL_loadfile(L, file.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return std::string();
    }

    lua_State* L;
};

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
        const std::regex firstStatement(R"(^(\s*--[^\n]*\n|\s*\n)*require "lua\.missionlib"\n)");
        EXPECT_TRUE(std::regex_search(source, firstStatement)) << "the first statement is not the library's require";
        ScriptState state;
        ASSERT_EQ(state.run(kContent / "lua" / "missionlib.lua"), "");
        lua_getglobal(state.L, "package");
        lua_getfield(state.L, -1, "loaded");
        lua_getglobal(state.L, "missionlib");
        lua_setfield(state.L, -2, "lua.missionlib");
        lua_pop(state.L, 2);
        const std::set<std::string> before = state.globals();
        ASSERT_EQ(state.run(file), "");
        for (const std::string& name : state.globals()) {
            if (before.count(name) == 0) {
                EXPECT_TRUE(state.isFunction(name)) << name << " is set at the top level but is no function";
            }
        }
    }
}

TEST(MissionContentTest, LevelTriggersNameFunctionsOfTheirScripts)
{
    const std::vector<LevelScript> levels = levelScripts();
    int tutorialLevels = 0;
    for (const LevelScript& level : levels) {
        const fs::path file = kContent / "lua" / level.script;
        const bool tutorial = level.level == "1001" || level.level == "1002" || level.level == "1003";
        tutorialLevels += tutorial ? 1 : 0;
        if (!tutorial && !fs::exists(file)) {
            // Campaigns whose missions are not written yet.
            continue;
        }
        SCOPED_TRACE("level " + level.level + " " + level.script);
        ASSERT_TRUE(fs::exists(file));
        ScriptState state;
        ASSERT_EQ(state.run(file), "");
        bool gameStart = false;
        for (const std::string& function : level.functions) {
            EXPECT_TRUE(state.isFunction(function)) << function << " is not a function of the script";
            gameStart = gameStart || function == "onGameStart";
        }
        EXPECT_TRUE(gameStart) << "no game-start trigger";
    }
    EXPECT_EQ(tutorialLevels, 3);
}

// The German campaigns 1 to 4 have every level scripted, so the checks above cannot skip them.
TEST(MissionContentTest, GermanCampaignLevelsNameTheirScripts)
{
    std::set<std::string> scripted;
    for (const LevelScript& level : levelScripts()) {
        if (fs::exists(kContent / "lua" / level.script)) {
            scripted.insert(level.level);
        }
    }
    for (const char* level : {"1111", "1112", "1121", "1122", "1131", "1132", "1141", "1142"}) {
        EXPECT_EQ(scripted.count(level), 1u) << "level " << level << " has no script";
    }
}

// The Soviet campaigns 5 to 7 have every level scripted as well.
TEST(MissionContentTest, SovietLateCampaignLevelsNameTheirScripts)
{
    std::set<std::string> scripted;
    for (const LevelScript& level : levelScripts()) {
        if (fs::exists(kContent / "lua" / level.script)) {
            scripted.insert(level.level);
        }
    }
    for (const char* level : {"1251", "1252", "1261", "1262", "1271", "1272"}) {
        EXPECT_EQ(scripted.count(level), 1u) << "level " << level << " has no script";
    }
}

TEST(MissionContentTest, TextKeysExistAndObjectiveIdsAreInRange)
{
    const std::set<std::string> keys = textKeys();
    const std::regex key(R"re("(T_[A-Z0-9_]+)")re");
    const std::regex objective(
        R"(missionlib\.(reachTile|holdArea|destroyGroup|captureBase|keepAlive|objective|accomplish|fail)\((-?\d+))");
    const std::regex missionCall(R"(ScriptManager:(createMission|setMissionStatus|setMissionProgress|setMissionXp)\((-?\d+))");
    for (const fs::path& file : scriptFiles()) {
        SCOPED_TRACE(file.filename().string());
        const std::string source = readFile(file);
        for (auto it = std::sregex_iterator(source.begin(), source.end(), key); it != std::sregex_iterator(); ++it) {
            EXPECT_EQ(keys.count((*it)[1]), 1u) << (*it)[1] << " is missing from the string table";
        }
        for (const std::regex* pattern : {&objective, &missionCall}) {
            for (auto it = std::sregex_iterator(source.begin(), source.end(), *pattern); it != std::sregex_iterator();
                 ++it) {
                const int id = std::stoi((*it)[2]);
                EXPECT_TRUE(id >= 0 && id <= 49) << (*it)[0] << ": objective ids run from 0 to 49";
            }
        }
    }
}

TEST(MissionContentTest, TheLibraryRefusesObjectiveIdsOutsideItsRange)
{
    ScriptState state;
    ASSERT_EQ(state.run(kContent / "lua" / "missionlib.lua"), "");
    for (const char* call : {"missionlib.objective(50, true, 'T_X')", "missionlib.objective(-1, true, 'T_X')",
                             "missionlib.keepAlive(3, true, 'T_X', -1, 4)"}) {
        SCOPED_TRACE(call);
        ASSERT_NE(luaL_dostring(state.L, call), 0);
        const std::string error = lua_tostring(state.L, -1);
        lua_pop(state.L, 1);
        EXPECT_TRUE(error.find("outside 0..49") != std::string::npos || error.find("names no unit") != std::string::npos)
            << error;
    }
}

} // namespace
} // namespace ashvale
