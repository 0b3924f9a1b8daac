// Frames of the game's screens as a player sees them: the real application started headless as
// the tour starts it (offscreen surface, manual clock of 1/60 s a frame), then the main menu, the
// campaign level selection and a match on the largest map (the player's first turn, its opening
// cutscene skipped), each drawn frame after frame once its entrance has settled. A frame ends with
// a one-pixel read-back so that the GL driver's work lands in the measured time. "cpu_ms" is the
// process's CPU time per frame over all its threads: a software GL fills the screen on threads of
// its own.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <sys/resource.h>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "game/bench/LargestLevel.h"
#include "game/core/CampaignData.h"
#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/NodeContainer.h"
#include "game/core/Utility.h"
#include "game/hud/GlobalHud.h"
#include "game/map/CachedTerrain.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/match/IGlobalHud.h"
#include "game/match/MatchLauncher.h"
#include "game/units/Unit.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/tour/tests/TourDriver.h"
#include "game/ui/BackdropCache.h"

namespace ashvale {
namespace {

// Entrances (intro animations, fades, slides) end within this many frames.
constexpr int kSettleFrames = 300;
// A match's opening (a skipped cutscene fading out, the first turn's announcements) ends within
// this many frames.
constexpr int kOpeningFrames = 3000;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The application of the benchmarks, in a temporary folder of its own; ended by main.
std::unique_ptr<tour::TourDriver> sApplication;

// The application, started on first use; null when it cannot start.
tour::TourDriver* application()
{
    static const bool started = [] {
        sApplication = std::make_unique<tour::TourDriver>("", "", 1);
        return sApplication->start() && sApplication->waitForScene<MainMenu>(600) != nullptr;
    }();
    return started ? sApplication.get() : nullptr;
}

// Shows `scene` (unless null, which keeps the running one) and lets its entrance settle.
void show(tour::TourDriver* app, kite::KTScene* scene)
{
    if (scene != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(scene);
    }
    app->poll([] { return !Utility::isUIBlocked(); }, kSettleFrames);
    app->step(kSettleFrames);
    // An offscreen surface presents nothing, so the driver may still hold the settling frames'
    // drawing: it is done before the first measured frame.
    glFinish();
}

void drawFrames(benchmark::State& state, tour::TourDriver* app)
{
    const double cpuBefore = processCpuSeconds();
    const unsigned int framesBefore = kite::KTDirector::sharedDirector()->getTotalFrames();
    const unsigned long drawsBefore = kite::g_uNumberOfDraws;
    double longest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        app->step();
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // A stall (art loaded on first use, a shader compiled) shows here rather than in the mean only.
    state.counters["longest_ms"] = longest;
    state.counters["cpu_ms"] = benchmark::Counter((processCpuSeconds() - cpuBefore) * 1000.0,
                                                  benchmark::Counter::kAvgIterations);
    // GL draw calls a frame: a software renderer pays for each call's setup as well as its pixels.
    state.counters["draws"] = benchmark::Counter(static_cast<double>(kite::g_uNumberOfDraws - drawsBefore),
                                                 benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(
        static_cast<double>(kite::KTDirector::sharedDirector()->getTotalFrames() - framesBefore),
        benchmark::Counter::kAvgIterations);
}

// The class of a node without its namespace, e.g. "KTSprite".
std::string kindOf(const kite::KTNode& node)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(node).name();
    std::free(demangled);
    const size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

tour::TourDriver* applicationOrSkip(benchmark::State& state)
{
    tour::TourDriver* app = application();
    if (app == nullptr) {
        state.SkipWithError("the application did not reach its main menu");
    }
    return app;
}

void BM_MainMenuFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    const bool onMenu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) != nullptr;
    show(app, onMenu ? nullptr : MainMenu::create(false, true));
    auto* menu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene());
    BackdropCache* backdrop = menu != nullptr ? menu->getBackdrop() : nullptr;
    const unsigned int redrawsBefore = backdrop != nullptr ? backdrop->getRedrawCount() : 0;
    drawFrames(state, app);
    // Frames in which the still backdrop was drawn again instead of shown from its picture.
    if (backdrop != nullptr) {
        state.counters["backdrop_redraws"] = benchmark::Counter(
            static_cast<double>(backdrop->getRedrawCount() - redrawsBefore), benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main menu with its layers at one depth hidden: the difference to BM_MainMenuFrame is what
// they cost a frame. The label names the kinds of node hidden (the menu gives the depths).
void BM_MainMenuFrameWithoutDepth(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    // Settled once: the depths follow each other on the same menu.
    if (dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) == nullptr) {
        show(app, MainMenu::create(false, true));
    }
    kite::KTNode* menu = kite::KTDirector::sharedDirector()->getRunningScene();
    std::vector<kite::KTNode*> hidden;
    std::map<std::string, int> kinds;
    kite::KTArray* children = menu->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (child->getZOrder() == state.range(0) && child->isVisible()) {
            child->setVisible(false);
            hidden.push_back(child);
            ++kinds[kindOf(*child)];
        }
    }
    std::string label = std::to_string(hidden.size()) + " hidden";
    const char* separator = ": ";
    for (const auto& [kind, count] : kinds) {
        label += separator + std::to_string(count) + " " + kind;
        separator = ", ";
    }
    state.SetLabel(label);
    glFinish();
    drawFrames(state, app);
    for (kite::KTNode* node : hidden) {
        node->setVisible(true);
    }
}
BENCHMARK(BM_MainMenuFrameWithoutDepth)->Unit(benchmark::kMillisecond)->UseRealTime()->DenseRange(0, 10);

void BM_LevelSelectionFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    kite::KTScene* selection = MainMenu::createModeScene(0);
    if (selection == nullptr) {
        state.SkipWithError("no campaign level selection");
        return;
    }
    show(app, selection);
    drawFrames(state, app);
}
BENCHMARK(BM_LevelSelectionFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts a match on the largest level and brings it to the player's first turn: the level's
// opening cutscene is skipped as a player would skip it (its frames run out after half a minute,
// so a measurement inside it would change its subject half-way). Null (with the benchmark
// skipped) when no match can be played.
GameScene* startLargestMatch(benchmark::State& state, tour::TourDriver* app, bool terrainCache)
{
    LevelData* level = MatchLauncher::loadContent() ? bench::largestLevel() : nullptr;
    if (level == nullptr) {
        state.SkipWithError("no level with sides in the bundle");
        return nullptr;
    }
    const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId());
    StartSettings settings;
    settings.gameMode = campaign != nullptr && campaign->multiplayer ? GAME_MODE_PASS_AND_PLAY : GAME_MODE_CAMPAIGN;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    GameScene* match = GameScene::createWithLevelId(level->getId(), settings, nullptr, false);
    if (match == nullptr) {
        state.SkipWithError("the match could not be built");
        return nullptr;
    }
    state.SetLabel("level " + std::to_string(level->getId()) + ", " + std::to_string(level->getMapWidth()) + " x " +
                   std::to_string(level->getMapHeight()));
    // "terrain_cache:0" draws the ground tile by tile every frame, for comparison.
    if (HexMap* map = match->getMap(); map != nullptr && map->getTerrain() != nullptr) {
        map->getTerrain()->setCaching(terrainCache);
    }
    show(app, match);
    IGlobalHud* hud = GameScene::getGlobalHud();
    if (hud == nullptr) {
        state.SkipWithError("the match has no heads-up display");
        return nullptr;
    }
    if (hud->isCutScene()) {
        hud->performSkipCutsceneButtonClick();
    }
    if (!app->poll([hud] { return !hud->isCutScene() && !Utility::isUIBlocked(); }, kOpeningFrames)) {
        state.SkipWithError("the player never got the first turn");
        return nullptr;
    }
    app->step(kSettleFrames);
    glFinish();
    return match;
}

// The match of startLargestMatch, started once: every run measures the same turn of it (a second
// match in the process would wait out its opening cutscene, which the skip button does not end).
GameScene* runningLargestMatch(benchmark::State& state, tour::TourDriver* app)
{
    static GameScene* started = nullptr;
    if (started == nullptr) {
        started = startLargestMatch(state, app, true);
        if (started != nullptr) {
            started->retain();
        }
    }
    if (started == nullptr || kite::KTDirector::sharedDirector()->getRunningScene() != started ||
        started->getMap() == nullptr || started->getMap()->getTerrain() == nullptr) {
        if (!state.error_occurred()) {
            state.SkipWithError("the largest match is not on screen");
        }
        return nullptr;
    }
    return started;
}

// The largest map in play: the player's turn, the heads-up display shown. With "replay_look:1"
// the heads-up display wears the look of a replay or cutscene (the sepia overlay and the black
// bars) over the same map, as it does on every turn the computer plays where the player sees it.
void BM_LargestMatchFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    GameScene* match = runningLargestMatch(state, app);
    if (match == nullptr) {
        return;
    }
    CachedTerrain* terrain = match->getMap()->getTerrain();
    terrain->setCaching(state.range(0) != 0);
    // "over_cleared:0" lays the still ground over the screen blended, as a map drawn over
    // something else would, for comparison.
    terrain->setOverClearedScreen(state.range(2) != 0);
    app->step();
    auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
    const bool replayLook = state.range(1) != 0 && hud != nullptr;
    if (replayLook) {
        // The cutscene's own start without a skip button: the overlay fades in and stays.
        hud->handleEvent(Message(kGameEventAutoSequenceStarted, 1, 0));
        app->step(kSettleFrames);
        glFinish();
    }
    drawFrames(state, app);
    // Whether the last frame copied the ground from its picture (1) or drew it tile by tile (0).
    if (match->getMap() != nullptr && match->getMap()->getTerrain() != nullptr) {
        state.counters["terrain_cached"] = match->getMap()->getTerrain()->wasLastFrameCached() ? 1.0 : 0.0;
    }
    if (replayLook) {
        hud->handleEvent(Message(kGameEventAutoSequenceEnded, 1, 0));
    }
    terrain->setOverClearedScreen(true);
}
BENCHMARK(BM_LargestMatchFrame)
    ->ArgNames({"terrain_cache", "replay_look", "over_cleared"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The largest map in play with one part of the picture hidden: the difference to
// BM_LargestMatchFrame/terrain_cache:1/replay_look:0/over_cleared:1 is what that part costs a frame.
enum class MatchPart { Ground, Fog, Units, UnitMarkers, Hud, Map, MapAndHud };

void BM_LargestMatchFrameWithout(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    GameScene* match = runningLargestMatch(state, app);
    if (match == nullptr) {
        return;
    }
    HexMap* map = match->getMap();
    map->getTerrain()->setCaching(true);
    std::vector<kite::KTNode*> parts;
    const auto part = static_cast<MatchPart>(state.range(0));
    auto addMapChildren = [map, &parts](const std::function<bool(kite::KTNode*)>& pick) {
        kite::KTArray* children = map->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            if (pick(child)) {
                parts.push_back(child);
            }
        }
    };
    kite::KTNode* hud = dynamic_cast<kite::KTNode*>(GameScene::getGlobalHud());
    switch (part) {
    case MatchPart::Ground:
        parts.push_back(map->getTerrain());
        break;
    case MatchPart::Fog:
        addMapChildren([](kite::KTNode* node) { return dynamic_cast<FogOfWarLayer*>(node) != nullptr; });
        break;
    case MatchPart::Units:
        addMapChildren([](kite::KTNode* node) { return dynamic_cast<Unit*>(node) != nullptr; });
        break;
    case MatchPart::UnitMarkers:
        addMapChildren([](kite::KTNode* node) { return dynamic_cast<NodeContainer*>(node) != nullptr; });
        break;
    case MatchPart::Hud:
        parts.push_back(hud);
        break;
    case MatchPart::Map:
        parts.push_back(map);
        break;
    case MatchPart::MapAndHud:
        parts.push_back(map);
        parts.push_back(hud);
        break;
    }
    std::vector<kite::KTNode*> hidden;
    for (kite::KTNode* node : parts) {
        if (node != nullptr && node->isVisible()) {
            node->setVisible(false);
            hidden.push_back(node);
        }
    }
    static const char* const kPartNames[] = {"ground", "fog", "units", "unit markers", "hud", "map", "map and hud"};
    state.SetLabel(std::string(kPartNames[state.range(0)]) + ", " + std::to_string(hidden.size()) + " nodes hidden");
    glFinish();
    drawFrames(state, app);
    for (kite::KTNode* node : hidden) {
        node->setVisible(true);
    }
}
BENCHMARK(BM_LargestMatchFrameWithout)
    ->ArgName("part")
    ->DenseRange(0, static_cast<int>(MatchPart::MapAndHud))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace ashvale

// The benchmarks' own main: the application ends as the program ends it (its termination, the
// framework, the queued work) before the process's exit handlers run, and its folder goes with it.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ashvale::sApplication.reset();
    return 0;
}
