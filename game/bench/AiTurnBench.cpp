// One computer side-turn: 30 units a side on a seeded 40 x 30 map of road, field, forest and
// water (and 50 a side on 100 x 100), every enemy in view. The computer refreshes its strategic map and lets its six squads
// act, every move and attack finished at once: attackers, or defenders that guard the tile of
// their leader within radius 3. The units are placed anew for each turn, untimed.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/bench/BenchStage.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/bench/BenchMatch.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/AiPlayer.h"
#include "game/match/AiState.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"

namespace ashvale {
namespace {

constexpr int kSquadSize = 5;
constexpr int kBand = 12;

// The map and the armies of one benchmark.
struct Shape {
    int width;
    int height;
    int unitsPerSide;
};
constexpr Shape kFront = {40, 30, 30};
constexpr Shape kLarge = {100, 100, 50};

void addUnitFrames()
{
    std::vector<unsigned char> white(96 * 96 * 4, 255);
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(white.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 96, 96, kite::KTSize(96.0f, 96.0f));
    texture->autorelease();
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 64, 72)), "TileSnow1");
    for (const char* name : {"RedUnit", "BlueUnit"}) {
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 96, 96)), name);
    }
    // The coin a destroyed unit drops.
    cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 16, 16)), "GoldAnimation");
}

// The computer left of the middle, the human side right of it, each on free land of a band of
// 12 columns, so that the fronts are within reach.
std::vector<Unit*> placeUnits(HexMap* map, const Shape& shape, const int (&perSide)[2], unsigned seed, int aiState)
{
    std::mt19937 random(seed);
    std::vector<Unit*> units;
    for (int owner = 0; owner < 2; ++owner) {
        const int left = owner == 1 ? shape.width / 2 - kBand : shape.width / 2;
        for (int i = 0; i < perSide[owner]; ++i) {
            int x = 0;
            int y = 0;
            do {
                x = left + static_cast<int>(random() % kBand);
                y = static_cast<int>(random() % shape.height);
            } while (map->getTile(x, y)->hasUnits() || map->getTile(x, y)->getTileIndex() == 3);
            const int type = i % 3 == 2 ? test::kInfantry : test::kTank;
            Unit* unit = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(
                Unit::getNextUnitID(), type, owner, x, y, owner == 1 ? 1 + i / kSquadSize : 0, aiState);
            // The enemy has been scouted: the computer knows where every unit stands.
            unit->setIsHiddenByFogOfWar(false, 0.0f);
            units.push_back(unit);
        }
    }
    return units;
}

// With a guard radius, each squad guards its leader's tile.
void guardLeaderTiles(AiPlayer* computer, const Shape& shape, int radius)
{
    for (int squad = 1; squad <= shape.unitsPerSide / kSquadSize; ++squad) {
        Unit* leader = computer->getSquadLeader(squad);
        if (auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr) {
            component->setDefenseZone(leader->getTile(), radius);
        }
    }
}

// A match of the shape with the computer as the second side, on turn, animations off.
struct AiMatch {
    AiMatch(kite::bench::BenchStage* stage, const Shape& shape) : terrain(static_cast<size_t>(shape.width * shape.height))
    {
        addUnitFrames();
        std::mt19937 random(20261213u);
        for (int& category : terrain) {
            const unsigned draw = random() % 10;
            category = draw < 5 ? 0 : draw < 7 ? 1 : draw < 9 ? 2 : 3;
        }
        const int width = shape.width;
        match.reset(new bench::BenchMatch(
            stage, shape.width, shape.height,
            [this, width](int x, int y) { return terrain[static_cast<size_t>(x + y * width)]; }, "ai-turn.dat", 0.1f,
            true));
        UnitData& tank = sUnitData[test::kTank];
        tank.combat.maxAttacks = 1;
        tank.combat.damage = 40;
        tank.combat.firingRange = 1;
        computer = static_cast<AiPlayer*>(match->player(1));
        Context* application = Utility::getApplicationContext();
        application->set("active.player", computer);
        application->set("animation.speed", Float::createWithValue(0.0f));
        for (int i = 0; i < 2; ++i) {
            match->player(i)->getContext()->setParent(match->map->getContext());
        }
        GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMatchStarted, 0, 0));
    }

    // Removes the units and lets the frames dispose of them.
    void clear(std::vector<Unit*>& units)
    {
        std::vector<Unit*> living;
        for (Unit* unit : units) {
            if (Unit::getUnitByID(unit->getID()) == unit) {
                living.push_back(unit);
            }
        }
        for (Unit* unit : living) {
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        for (size_t i = 0; i < units.size() + 4; ++i) {
            match->stage->frame();
        }
        units.clear();
    }

    std::vector<int> terrain;
    std::unique_ptr<bench::BenchMatch> match;
    AiPlayer* computer = nullptr;
};

void runSideTurn(benchmark::State& state, const Shape& shape, int aiState, int guardRadius)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    AiMatch ai(stage, shape);
    AiPlayer* computer = ai.computer;
    const int perSide[2] = {shape.unitsPerSide, shape.unitsPerSide};
    int64_t actions = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Utility::setRandomSeed(seed);
        std::vector<Unit*> units = placeUnits(ai.match->map, shape, perSide, seed++, aiState);
        if (guardRadius > 0) {
            guardLeaderTiles(computer, shape, guardRadius);
        }
        state.ResumeTiming();

        computer->onAiCalculationStart(0.0f);

        state.PauseTiming();
        for (Unit* unit : units) {
            actions += unit->getCurrentActionPoints() < unit->getMaxActionPoints() ? 1 : 0;
        }
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnEnded, 0, 0, computer));
        ai.clear(units);
        state.ResumeTiming();
    }
    state.counters["acted_units"] = benchmark::Counter(static_cast<double>(actions), benchmark::Counter::kAvgIterations);
    ai.match->end({});
}

void BM_AiSideTurn(benchmark::State& state)
{
    runSideTurn(state, kFront, AiState::kAttack, 0);
}
BENCHMARK(BM_AiSideTurn)->Unit(benchmark::kMillisecond);

void BM_AiSideTurn100x100(benchmark::State& state)
{
    runSideTurn(state, kLarge, AiState::kAttack, 0);
}
BENCHMARK(BM_AiSideTurn100x100)->Unit(benchmark::kMillisecond);

void BM_AiDefendSideTurn(benchmark::State& state)
{
    runSideTurn(state, kFront, AiState::kDefend, 3);
}
BENCHMARK(BM_AiDefendSideTurn)->Unit(benchmark::kMillisecond);

// The computer's strategic map brought up to date on a 100 x 100 map with 40 enemies in view.
void BM_AiStrategicMapUpdate(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    AiMatch ai(stage, kLarge);
    const int perSide[2] = {40, 5};
    std::vector<Unit*> units = placeUnits(ai.match->map, kLarge, perSide, 1, AiState::kAttack);
    for (auto _ : state) {
        ai.computer->updateStrategicMap();
    }
    ai.clear(units);
    ai.match->end({});
}
BENCHMARK(BM_AiStrategicMapUpdate)->Unit(benchmark::kMicrosecond);

// Building a 100 x 100 match: the level read, the map and its tiles made and shown, then taken down.
void BM_MatchBuild100x100(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    addUnitFrames();
    for (auto _ : state) {
        bench::BenchMatch match(stage, kLarge.width, kLarge.height, [](int x, int y) { return (x * 7 + y * 3) % 4; },
                                "build.dat", 0.1f, true);
        state.PauseTiming();
        match.end({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MatchBuild100x100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ashvale
