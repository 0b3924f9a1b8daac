// One unit step reaching the mission script: event 39 walks a copy of 200 trigger records under
// the lock, 91 of them from one moved-to-tile trigger of radius 5 around the unit, and calls the
// one record's script function that matches.

#include <benchmark/benchmark.h>

#include <vector>

#include <lua.hpp>

#include "engine/bench/BenchStage.h"
#include "engine/script/KTLuaEngine.h"
#include "game/bench/BenchMatch.h"
#include "game/core/GameEvent.h"
#include "game/core/UnitMessage.h"
#include "game/script/ScriptManager.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {
namespace {

constexpr int kSide = 30;
constexpr int kRecords = 200;

void BM_EnteredTileDispatch(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    bench::addStandInFrames();
    bench::BenchMatch match(stage, kSide, [](int, int) { return 0; }, "script-dispatch.dat", 0.5f);
    Unit* unit = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 15, 15, 2, 0);
    // No game scene: the manager runs no level script, so the bench gives it the one function.
    ScriptManager::createInstanceWithGameScene(nullptr, false);
    ScriptManager* manager = ScriptManager::sharedInstance();
    manager->getScriptEngine()->executeString("steps = 0 function onArrived() steps = steps + 1 end");

    TriggerManager* triggers = TriggerManager::sharedInstance();
    TriggerRules::addOnMovedToTileTrigger(15, 15, 0, 2, 5, false, "onArrived", "arrival", false);
    // The rest of a mission's list: turn starts, losses and tiles the unit is not on.
    for (int i = static_cast<int>(triggers->getAllTriggers().size()); i < kRecords; ++i) {
        switch (i % 3) {
        case 0:
            TriggerRules::addOnTurnStartTrigger(0, i, -1, "onTurn", "turn", false);
            break;
        case 1:
            TriggerRules::addOnUnitDestroyedTrigger(-1, -1, i, "onLoss", "loss", false);
            break;
        default:
            TriggerRules::addOnEnterTileTrigger(i % kSide, 2, -1, -1, -1, false, "onTile", "tile", false);
            break;
        }
    }
    state.counters["records"] = static_cast<double>(triggers->getAllTriggers().size());

    const UnitMessage step(kGameEventEnteredTile, 0, 0, unit);
    for (auto _ : state) {
        manager->handleEvent(step);
    }
    // Each step must have reached the script exactly once.
    lua_State* L = manager->getScriptEngine()->getLuaStack()->getLuaState();
    lua_getglobal(L, "steps");
    state.counters["calls_per_step"] = lua_tonumber(L, -1) / static_cast<double>(state.iterations());
    lua_pop(L, 1);

    ScriptManager::purgeInstance();
    TriggerManager::purgeInstance();
    match.end({unit});
}
BENCHMARK(BM_EnteredTileDispatch)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace ashvale
