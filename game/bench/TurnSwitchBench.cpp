// A turn switch on a 100 x 100 map with 100 units: every unit recounts its sight for the side
// now on turn, the players rebuild their sight lists and one frame draws the fog's changes.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/bench/BenchStage.h"
#include "game/bench/BenchMatch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {
namespace {

constexpr int kSide = 100;
constexpr int kUnits = 100;

void BM_TurnSwitch(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    bench::addStandInFrames();
    // Road with a tenth of forest, which blocks sight.
    std::mt19937 random(20261213u);
    // The map is a flat list of rows, so tile (x, y) sits at x + y * 100: (3, 2) is entry 203. The
    // lambda handed to the match must use the same formula.
    std::vector<int> terrain(static_cast<size_t>(kSide * kSide));
    for (int& category : terrain) {
        category = random() % 10 == 0 ? 2 : 0;
    }
    bench::BenchMatch match(
        stage, kSide, [&terrain](int x, int y) { return terrain[static_cast<size_t>(x + y * kSide)]; },
        "turn-switch.dat", 0.1f);
    HexMap* map = match.map;
    Context* application = Utility::getApplicationContext();

    std::vector<Unit*> units;
    for (int id = 1; id <= kUnits; ++id) {
        int x = 0;
        int y = 0;
        // Draws again until the tile is free, which ends quickly with 100 units on 10,000 tiles.
        // The positions come from the same seeded generator as the terrain, so a change in the
        // number of terrain draws moves every unit too.
        do {
            x = static_cast<int>(random() % kSide);
            y = static_cast<int>(random() % kSide);
        } while (map->getTile(x, y)->hasUnits());
        // Ids 1 to 100 alternate between the players: the odd ones go to side 1, the even ones to
        // side 0, fifty each.
        units.push_back(UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, test::kTank, id % 2, x, y,
                                                                                       0, 0));
    }
    // One frame before the loop, so that work left over from the setup is not charged to the first
    // timed switch.
    stage->frame();

    int turn = 0;
    for (auto _ : state) {
        // Goes 1, 0, 1 and so on, so each iteration is a real change of side and not a repeat for
        // the same one.
        turn = 1 - turn;
        Player* next = match.player(turn);
        // Set before the tasks and the message go out, so whatever reads the active player while
        // handling them finds the new side.
        application->set("active.player", next);
        for (Unit* unit : units) {
            unit->scheduleTask(TaskData(kTaskNewTurn));
        }
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, next));
        stage->frame();
    }
    state.counters["fog_vertices"] = map->getFogOfWarLayer()->getVertexCount();

    match.end(units);
}
BENCHMARK(BM_TurnSwitch)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ashvale
