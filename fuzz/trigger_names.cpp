// The trigger section of a save game with the function names it gives, checked against a mission
// script as a loaded save is: the first byte picks the save-game version (0 to 8), the rest is the
// section. Every name the script manager takes for a function of the script is called, and the
// call must land in the script: a name that reaches anything else (a library function of Lua,
// a global that is no function) is a finding.
#include "engine/base/KTAutoreleasePool.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/KTLuaStack.h"
#include "game/core/DataInputStream.h"
#include "game/model/LevelDataTrigger.h"
#include "game/script/ScriptManager.h"
#include "game/script/TriggerManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every function of the script counts its calls; the other globals are a table and a number.
const char* const kScript = R"(
calls = 0
settings = {turn = 1}
limit = 10
function onTurnStart() calls = calls + 1 end
function onEnter() calls = calls + 1 end
function missionlib_onGameResume() calls = calls + 1 end
function _() calls = calls + 1 end
)";

double calls(lua_State* L)
{
    lua_getglobal(L, "calls");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The manager of no game scene runs no script file of its own: the test's script stands in.
    ashvale::ScriptManager::createInstanceWithGameScene(nullptr, true);
    ashvale::ScriptManager* manager = ashvale::ScriptManager::sharedInstance();
    kite::KTLuaEngine* engine = manager->getScriptEngine();
    if (engine == nullptr || engine->executeString(kScript) != 0) {
        std::abort();
    }
    lua_State* L = engine->getLuaStack()->getLuaState();
    ashvale::TriggerManager* triggers = ashvale::TriggerManager::sharedInstance();
    ashvale::DataInputStream* stream = ashvale::DataInputStream::createWithData(data + 1, size - 1, "fuzz.sav");
    if (stream != nullptr && triggers->loadTriggers(stream, data[0] % 9)) {
        for (const ashvale::LevelDataTrigger* trigger : triggers->getAllTriggers()) {
            if (!manager->definesFunction(trigger->functionName)) {
                continue;
            }
            const double before = calls(L);
            engine->executeFunction(trigger->functionName);
            if (calls(L) != before + 1) {
                std::abort();
            }
        }
    }
    ashvale::TriggerManager::purgeInstance();
    ashvale::ScriptManager::purgeInstance();
    kite::KTPoolManager::purgePoolManager();
    return 0;
}
