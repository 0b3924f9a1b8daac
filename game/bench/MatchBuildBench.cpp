// Building the match scene of the bundle's largest level, the heaviest single frame of the match
// loading: the sheets and tables are in, then one frame makes the map, the sides, the units, the
// HUD and the mission script.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/bench/BenchStage.h"
#include "game/bench/BundleContent.h"
#include "game/bench/LargestLevel.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"

namespace ashvale {
namespace {

void BM_BuildLargestMatch(benchmark::State& state)
{
    kite::bench::BenchStage* stage = kite::bench::stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    const bench::BundleContent content(stage);
    if (!content.isLoaded()) {
        state.SkipWithError("no level data in the bundle");
        return;
    }
    LevelData* level = bench::largestLevel();
    if (level == nullptr) {
        state.SkipWithError("no level with sides");
        return;
    }
    const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId());
    StartSettings settings;
    settings.gameMode = campaign != nullptr && campaign->multiplayer ? GAME_MODE_PASS_AND_PLAY : GAME_MODE_CAMPAIGN;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    state.SetLabel("level " + std::to_string(level->getId()) + ", " + std::to_string(level->getMapWidth()) + " x " +
                   std::to_string(level->getMapHeight()) + ", " + std::to_string(level->getUnitData().size()) +
                   " units, mode " + std::to_string(static_cast<int>(settings.gameMode)));
    for (auto _ : state) {
        GameScene* scene = GameScene::createWithLevelId(level->getId(), settings, nullptr, false);
        state.PauseTiming();
        if (scene == nullptr) {
            state.SkipWithError("the match could not be built");
            break;
        }
        // The frame drains the pool: a match owns the application context, so it goes before the
        // next one is built.
        stage->frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLargestMatch)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ashvale
