// Checking a received online turn as long as the match bounds let a turn be, on the largest
// online map of the bundle: the first turn of a match whose side gives the most orders it may give
// again and again for nothing (a unit leaving a fortification, over and over, which the rules may
// take to the last or refuse), and one whose first order the rules refuse, the rest of it never
// played. And an
// ordinary turn: a side-turn of a match the online autoplay played, kept with --keep-turns (level
// 881283489, seed 1, side-turn 8: round 4 of the side moving second, nine units' walks and attacks,
// two of the other side's units destroyed), checked against the state agreed before it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/bench/BenchStage.h"
#include "game/bench/BundleContent.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/model/CampaignData.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/core/Utility.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"
#include "game/match/TurnCheck.h"
#include "game/match/TurnHandler.h"
#include "game/model/MatchLimits.h"
#include "game/model/RecordActionData.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

// The online map whose turns may record the most actions; null when the bundle has none.
LevelData* longestTurnMap()
{
    LevelData* best = nullptr;
    int most = -1;
    for (LevelData* level : LevelData::levelData) {
        const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId());
        if (campaign == nullptr || !campaign->multiplayer || OnlineMapConfig::getMapVariantId(level->getId()) < 0) {
            continue;
        }
        const int actions = MatchLimits(*level, GAME_MODE_ONLINE).recordedActions;
        if (actions > most) {
            most = actions;
            best = level;
        }
    }
    return best;
}

void frame()
{
    kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
    kite::KTPoolManager::sharedPoolManager()->pop();
    kite::KTPoolManager::sharedPoolManager()->push();
}

// The first turn of an online match of `level` written with `count` recorded orders of the first
// side's first unit: all of them leaving a fortification, or, with `refusedFirst`, behind a walk
// of that unit off the map. Empty when the match could not be made.
std::string paddedFirstTurn(LevelData* level, int count, bool refusedFirst)
{
    StartSettings settings;
    settings.gameMode = GAME_MODE_ONLINE;
    settings.settingsFlag = 1;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    kite::KTPoolManager::sharedPoolManager()->push();
    std::string bytes;
    MatchModes checking;
    checking.checking = true;
    GameScene* scene = GameScene::createWithLevelId(level->getId(), settings, nullptr, false, checking);
    if (scene != nullptr) {
        scene->retain();
        scene->onEnter();
        ActionRecorder* recorder = ActionRecorder::sharedInstance();
        for (int i = 0; i < 600 && recorder->getSnapshots().empty(); ++i) {
            frame();
        }
        const int side = scene->getTurnHandler()->getCurrentPlayer()->getPlayerIndex();
        Unit* mover = nullptr;
        for (const auto& entry : Unit::getUnitList()) {
            Unit* unit = entry.second;
            if (unit != nullptr && unit->getPlayer() != nullptr && unit->getPlayer()->getPlayerIndex() == side &&
                unit->getCurrentHealth() > 0 && unit->getMapPositionX() >= 0) {
                mover = unit;
                break;
            }
        }
        if (mover != nullptr) {
            RecordActionData action;
            action.activeId = mover->getID();
            action.player = -1;
            action.squadId = -1;
            action.aiState = -1;
            for (int i = 0; i < count; ++i) {
                action.type = RecordActionData::kLeaveFortification;
                action.x = -1;
                action.y = -1;
                if (i == 0 && refusedFirst) {
                    action.type = RecordActionData::kMoveStep;
                    action.x = level->getMapWidth() + 5;
                    action.y = 0;
                }
                recorder->recordAction(action);
            }
            // A checking match starts no side's turn: the turn is given to the side on turn, as
            // its copy would have written it.
            RecordedTurn written = recorder->toRecord();
            written.playerIndex = side;
            recorder->takeRecord(written);
            char path[] = "/tmp/turn-check-bench-XXXXXX";
            const int file = mkstemp(path);
            if (file >= 0) {
                close(file);
                DataOutputStream* out = DataOutputStream::createWithFileName(path);
                scene->writeSaveGameData(out, 8);
                if (out->close()) {
                    std::ifstream in(path, std::ios::binary);
                    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                }
                std::remove(path);
            }
        }
        scene->onExit();
        scene->cleanup();
        scene->release();
        frame();
    }
    kite::KTPoolManager::sharedPoolManager()->pop();
    return bytes;
}

// Arg 0: every order leaves a fortification, which the rules may take to the last or refuse (the
// label tells which); 1: the first order is a walk off the map, which they refuse.
void BM_CheckLongestTurn(benchmark::State& state)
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
    OnlineMapConfig::init();
    LevelData* level = longestTurnMap();
    if (level == nullptr) {
        state.SkipWithError("no online map");
        return;
    }
    const bool refusedFirst = state.range(0) != 0;
    const int count = MatchLimits(*level, GAME_MODE_ONLINE).recordedActions;
    const std::string turn = paddedFirstTurn(level, count, refusedFirst);
    if (turn.empty()) {
        state.SkipWithError("the padded turn could not be written");
        return;
    }
    // Whether the rules take a unit leaving a fortification it does not hold is theirs to say: the
    // label tells what they said.
    const TurnCheck::Verdict expected = TurnCheck::check("", turn);
    if (refusedFirst && expected != TurnCheck::Verdict::kOtherEnd) {
        state.SkipWithError((std::string("the check says the turn ") + TurnCheck::describe(expected)).c_str());
        return;
    }
    state.SetLabel("level " + std::to_string(level->getId()) + ", " + std::to_string(count) + " actions, " +
                   std::to_string(turn.size()) + " bytes: " + TurnCheck::describe(expected));
    for (auto _ : state) {
        const TurnCheck::Verdict verdict = TurnCheck::check("", turn);
        if (verdict != expected) {
            state.SkipWithError((std::string("the check says the turn ") + TurnCheck::describe(verdict)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_CheckLongestTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string readFixture(const char* name)
{
    std::ifstream in(std::string(ASHVALE_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_CheckOrdinaryTurn(benchmark::State& state)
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
    OnlineMapConfig::init();
    const std::string agreed = readFixture("ordinary-turn-agreed.sav");
    const std::string claimed = readFixture("ordinary-turn-claimed.sav");
    if (agreed.empty() || claimed.empty()) {
        state.SkipWithError("the kept turn is missing");
        return;
    }
    state.SetLabel(std::to_string(claimed.size()) + " bytes");
    for (auto _ : state) {
        const TurnCheck::Verdict verdict = TurnCheck::check(agreed, claimed);
        if (verdict != TurnCheck::Verdict::kFollows) {
            state.SkipWithError((std::string("the check says the turn ") + TurnCheck::describe(verdict)).c_str());
            break;
        }
    }
}
BENCHMARK(BM_CheckOrdinaryTurn)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ashvale
