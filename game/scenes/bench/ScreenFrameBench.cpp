// Frames of the game's screens as a player sees them: the real application started headless as
// the tour starts it (offscreen surface, manual clock of 1/60 s a frame), then the main menu, the
// campaign level selection and a match on the largest map, each drawn frame after frame once its
// entrance has settled. A frame ends with a one-pixel read-back so that the GL driver's work lands
// in the measured time. "cpu_ms" is the process's CPU time per frame over all its threads: a
// software GL fills the screen on threads of its own.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <sys/resource.h>

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTScene.h"
#include "game/bench/LargestLevel.h"
#include "game/core/CampaignData.h"
#include "game/core/Utility.h"
#include "game/map/CachedTerrain.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/tour/tests/TourDriver.h"
#include "game/ui/BackdropCache.h"

namespace ashvale {
namespace {

// Entrances (intro animations, fades, slides) end within this many frames.
constexpr int kSettleFrames = 300;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The application, started on first use and kept for the process; null when it cannot start.
tour::TourDriver* application()
{
    static tour::TourDriver* driver = []() -> tour::TourDriver* {
        char pattern[] = "/tmp/ashvale-screens-XXXXXX";
        const char* home = mkdtemp(pattern);
        if (home == nullptr) {
            return nullptr;
        }
        auto* started = new tour::TourDriver(home, "", 1);
        if (!started->start() || started->waitForScene<MainMenu>(600) == nullptr) {
            return nullptr;
        }
        return started;
    }();
    return driver;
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

void BM_LargestMatchFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    LevelData* level = MatchLauncher::loadContent() ? bench::largestLevel() : nullptr;
    if (level == nullptr) {
        state.SkipWithError("no level with sides in the bundle");
        return;
    }
    const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId());
    StartSettings settings;
    settings.gameMode = campaign != nullptr && campaign->multiplayer ? 1 : 0;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    GameScene* match = GameScene::createWithLevelId(level->getId(), settings, nullptr, false);
    if (match == nullptr) {
        state.SkipWithError("the match could not be built");
        return;
    }
    state.SetLabel("level " + std::to_string(level->getId()) + ", " + std::to_string(level->getMapWidth()) + " x " +
                   std::to_string(level->getMapHeight()));
    // "terrain_cache:0" draws the ground tile by tile every frame, for comparison.
    if (HexMap* map = match->getMap(); map != nullptr && map->getTerrain() != nullptr) {
        map->getTerrain()->setCaching(state.range(0) != 0);
    }
    show(app, match);
    drawFrames(state, app);
    // Whether the last frame copied the ground from its picture (1) or drew it tile by tile (0).
    if (match->getMap() != nullptr && match->getMap()->getTerrain() != nullptr) {
        state.counters["terrain_cached"] = match->getMap()->getTerrain()->wasLastFrameCached() ? 1.0 : 0.0;
    }
}
BENCHMARK(BM_LargestMatchFrame)
    ->ArgName("terrain_cache")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace ashvale
