// Frames of the game's screens as a player sees them: the real application started headless as
// the tour starts it (offscreen surface, manual clock of 1/60 s a frame), then the main menu, the
// campaign level selection and a match on the largest map (the player's first turn, its opening
// cutscene skipped), each drawn frame after frame once its entrance has settled. A frame ends with
// a one-pixel read-back so that the GL driver's work lands in the measured time. "cpu_ms" is the
// process's CPU time per frame over all its threads: a software GL fills the screen on threads of
// its own.
//
// Each screen frame is drawn whole (as the game draws a screen that changed all over). After the
// screen's frames as many frames of the floor are drawn alone: one textured quad over the whole
// window, drawn without blending by the program the still pictures are copied with.
// "floor_cpu_ms" is the floor's CPU time a frame and "floor_ratio" the screen's over the floor's,
// both taken in the same run, so that the ratio holds whatever else the machine is doing. The floor
// is never drawn between the screen's frames: a floor frame after a screen's frame costs 1.3 to 1.75
// times one after a floor frame (the two take turns in the caches), and a ratio to it would flatter
// the screen. BM_FloorFrame draws the floor alone too. The *AsDrawn benchmarks draw as the game
// does, only what changed since the frame before.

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
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/scene/KTScene.h"
#include "game/bench/LargestLevel.h"
#include "game/model/CampaignData.h"
#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/NodeContainer.h"
#include "game/core/Utility.h"
#include "game/match/EndTurnQuestion.h"
#include "game/hud/GlobalHud.h"
#include "game/map/CachedTerrain.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/HexMap.h"
#include "game/map/MapControlComponent.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/match/GameScene.h"
#include "game/core/IGlobalHud.h"
#include "game/match/MatchLauncher.h"
#include "game/match/TurnHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "engine/menus/KTMenuItemSprite.h"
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
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void readOnePixel()
{
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel);
}

// The floor: a window-sized opaque picture (a pattern, so that nothing is uniform), copied to the
// cleared window in one quad without blending, the window's image swapped and a pixel read back.
class Floor {
public:
    // The director is told that the window no longer shows its frame.
    void frame()
    {
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        kite::KTEGLViewProtocol* view = director->getOpenGLView();
        if (view == nullptr || !prepare(view->getFrameSize())) {
            return;
        }
        kite::KTSpriteRun::flush();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPushMatrix();
        kmGLLoadIdentity();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLPushMatrix();
        kmGLLoadIdentity();
        kite::ktGLBlendFunc(GL_ONE, GL_ZERO);
        texture->drawInRect(kite::KTRect(-1.0f, 1.0f, 2.0f, -2.0f));
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPopMatrix();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLPopMatrix();
        kite::ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        view->swapBuffers();
        readOnePixel();
        director->invalidateScreen();
    }

private:
    bool prepare(const kite::KTSize& frame)
    {
        const auto width = static_cast<unsigned>(frame.width);
        const auto height = static_cast<unsigned>(frame.height);
        if (texture != nullptr && texture->getPixelsWide() == width && texture->getPixelsHigh() == height) {
            return true;
        }
        if (width == 0 || height == 0) {
            return false;
        }
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(x ^ y);
                p[3] = 255;
            }
        }
        if (texture != nullptr) {
            texture->release();
        }
        texture = new kite::KTTexture2D();
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, width, height,
                              kite::KTSize(frame.width, frame.height));
        texture->setAliasTexParameters();
        return true;
    }

    kite::KTTexture2D* texture = nullptr;
};

Floor& theFloor()
{
    static Floor floor;
    return floor;
}

// A screen's frames, then as many frames of the floor drawn alone (never fewer than
// kFloorFrames), so that the screen's figure is reported as a ratio taken in the same run.
constexpr int kFloorFrames = 30;

struct FramesOverFloor {
    double cpu = 0.0;
    int frames = 0;

    // One frame of the application, its drawing finished.
    void frame(tour::TourDriver* app)
    {
        const double before = processCpuSeconds();
        app->step();
        readOnePixel();
        cpu += processCpuSeconds() - before;
        ++frames;
    }

    void reportCpu(benchmark::State& state) const
    {
        state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    }

    // Draws the floor's frames, after the benchmark's timing; the first makes its picture and is
    // not counted.
    void reportFloor(benchmark::State& state) const
    {
        theFloor().frame();
        const int count = std::max(frames, kFloorFrames);
        const double before = processCpuSeconds();
        for (int i = 0; i < count; ++i) {
            theFloor().frame();
        }
        const double floorCpu = (processCpuSeconds() - before) / count;
        state.counters["floor_cpu_ms"] = floorCpu * 1000.0;
        state.counters["floor_ratio"] = floorCpu > 0.0 && frames > 0 ? cpu / frames / floorCpu : 0.0;
    }
};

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

// How drawFrames draws: each frame whole, then the floor's frames alone, or as the game draws
// (only what changed).
enum class Drawing { WholeWithFloor, AsTheGame };

void drawFrames(benchmark::State& state, tour::TourDriver* app, Drawing drawing = Drawing::WholeWithFloor)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    FramesOverFloor frames;
    const unsigned int framesBefore = director->getTotalFrames();
    const unsigned int unchangedBefore = director->getUnchangedFrames();
    const unsigned int partialBefore = director->getPartialFrames();
    const unsigned long long pixelsBefore = director->getDrawnPixels();
    unsigned long draws = 0;
    double longest = 0.0;
    // Whole frames are drawn as the game draws a screen that changes all over: without listing
    // its changes first.
    const bool changesOnly = director->drawsChangesOnly();
    director->setDrawsChangesOnly(drawing == Drawing::AsTheGame);
    for (auto _ : state) {
        const unsigned long drawsBefore = kite::g_uNumberOfDraws;
        const auto start = std::chrono::steady_clock::now();
        frames.frame(app);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        draws += kite::g_uNumberOfDraws - drawsBefore;
    }
    director->setDrawsChangesOnly(changesOnly);
    // A stall (art loaded on first use, a shader compiled) shows here rather than in the mean only.
    state.counters["longest_ms"] = longest;
    frames.reportCpu(state);
    if (drawing == Drawing::WholeWithFloor) {
        frames.reportFloor(state);
    } else {
        // Frames that drew nothing, and frames that drew only part of the window.
        state.counters["unchanged"] = benchmark::Counter(
            static_cast<double>(director->getUnchangedFrames() - unchangedBefore), benchmark::Counter::kAvgIterations);
        state.counters["partial"] = benchmark::Counter(
            static_cast<double>(director->getPartialFrames() - partialBefore), benchmark::Counter::kAvgIterations);
        // The share of the window a frame drew.
        const kite::KTSize surface = director->getOpenGLView()->getFrameSize();
        state.counters["drawn_share"] = benchmark::Counter(
            static_cast<double>(director->getDrawnPixels() - pixelsBefore) / (surface.width * surface.height),
            benchmark::Counter::kAvgIterations);
    }
    // GL draw calls a frame: a software renderer pays for each call's setup as well as its pixels.
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(director->getTotalFrames() - framesBefore),
                                                  benchmark::Counter::kAvgIterations);
}

// What a rest frame changes on the screen, found by reading the whole window back after each of
// a number of frames (outside any timing): the pixels whose colour differs from the frame before,
// and the tiles of kChangeTile x kChangeTile pixels that hold one.
constexpr int kChangeTile = 32;
constexpr int kChangeFrames = 24;
// Where light frames are picked out, enough frames to hold a flash or two.
constexpr int kLitChangeFrames = 240;

struct ChangedArea {
    double pixels = 0.0;
    double tilePixels = 0.0;
    // Of the frames `lit` picked (see measureChanges): how many, the pixels they changed and
    // those they presented, summed.
    int litFrames = 0;
    double litPixels = 0.0;
    double litPresented = 0.0;
};

ChangedArea measureChanges(tour::TourDriver* app, int width, int height, const std::function<bool()>& lit = {},
                           int frames = kChangeFrames)
{
    ChangedArea area;
    if (width <= 0 || height <= 0) {
        return area;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint32_t> before(size);
    std::vector<uint32_t> after(size);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, before.data());
    const int columns = (width + kChangeTile - 1) / kChangeTile;
    const int rows = (height + kChangeTile - 1) / kChangeTile;
    std::vector<unsigned char> tiles(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    for (int frame = 0; frame < frames; ++frame) {
        const unsigned long long drawnBefore = director->getDrawnPixels();
        app->step();
        const bool litFrame = lit && lit();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
        std::fill(tiles.begin(), tiles.end(), 0);
        long changed = 0;
        for (int y = 0; y < height; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int x = 0; x < width; ++x) {
                if (before[row + static_cast<size_t>(x)] != after[row + static_cast<size_t>(x)]) {
                    ++changed;
                    tiles[static_cast<size_t>(y / kChangeTile) * static_cast<size_t>(columns) +
                          static_cast<size_t>(x / kChangeTile)] = 1;
                }
            }
        }
        long tilePixels = 0;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (tiles[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] != 0) {
                    tilePixels += static_cast<long>(std::min(kChangeTile, width - c * kChangeTile)) *
                                  std::min(kChangeTile, height - r * kChangeTile);
                }
            }
        }
        area.pixels += static_cast<double>(changed);
        area.tilePixels += static_cast<double>(tilePixels);
        if (litFrame) {
            ++area.litFrames;
            area.litPixels += static_cast<double>(changed);
            area.litPresented += static_cast<double>(director->getDrawnPixels() - drawnBefore);
        }
        before.swap(after);
    }
    area.pixels /= frames;
    area.tilePixels /= frames;
    return area;
}

// Rest frames of the screen on show, drawn as the game draws them (only what changed), with the
// figures that say what they cost beside what they show: "cpu_ms", "draws" (the nodes' draws),
// "gl_draws" (GL draw calls) and "gl_queries" (GL state queries) a frame,
// "presented_share" the share of the window the frame drew (and sent), "changed_share" the share
// whose pixels came out different from the frame before and "changed_tiles_share" the share of
// the tiles of 32 x 32 pixels holding such a pixel, then the floor drawn alone as the other
// benchmarks draw it ("floor_cpu_ms", "floor_ratio").
void drawRestFrames(benchmark::State& state, tour::TourDriver* app, const std::function<void()>& afterFrame = {},
                    const std::function<bool()>& lit = {})
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const bool changesOnly = director->drawsChangesOnly();
    director->setDrawsChangesOnly(true);
    // The first frame after the switch draws the whole window.
    app->step(2);
    glFinish();
    FramesOverFloor frames;
    const unsigned long long pixelsBefore = director->getDrawnPixels();
    unsigned long draws = 0;
    unsigned long calls = 0;
    unsigned long queries = 0;
    for (auto _ : state) {
        const unsigned long drawsBefore = kite::g_uNumberOfDraws;
        const unsigned long callsBefore = kite::ktGLDrawCalls();
        const unsigned long queriesBefore = kite::ktGLStateQueries();
        frames.frame(app);
        draws += kite::g_uNumberOfDraws - drawsBefore;
        calls += kite::ktGLDrawCalls() - callsBefore;
        queries += kite::ktGLStateQueries() - queriesBefore;
        if (afterFrame) {
            afterFrame();
        }
    }
    // GL draw calls made, a draw made in several rectangles of a frame counting each (0 where
    // the draws are not counted).
    state.counters["gl_draws"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    // GL state queries (glIsEnabled, glGet*) that reached GL.
    state.counters["gl_queries"] =
        benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kAvgIterations);
    const kite::KTSize surface = director->getOpenGLView()->getFrameSize();
    const double window = static_cast<double>(surface.width) * static_cast<double>(surface.height);
    frames.reportCpu(state);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["presented_share"] = benchmark::Counter(
        static_cast<double>(director->getDrawnPixels() - pixelsBefore) / window, benchmark::Counter::kAvgIterations);
    const ChangedArea changed =
        measureChanges(app, static_cast<int>(surface.width), static_cast<int>(surface.height), lit,
                       lit ? kLitChangeFrames : kChangeFrames);
    state.counters["changed_share"] = changed.pixels / window;
    state.counters["changed_tiles_share"] = changed.tilePixels / window;
    if (lit) {
        // The frames a light changed, among those read back: their share, and the shares of the
        // window they changed and presented.
        state.counters["lit_frames"] = static_cast<double>(changed.litFrames) / kLitChangeFrames;
        state.counters["lit_changed_share"] = changed.litFrames > 0 ? changed.litPixels / changed.litFrames / window : 0.0;
        state.counters["lit_presented_share"] =
            changed.litFrames > 0 ? changed.litPresented / changed.litFrames / window : 0.0;
    }
    frames.reportFloor(state);
    director->setDrawsChangesOnly(changesOnly);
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

// The floor alone, on the application's window.
void BM_FloorFrame(benchmark::State& state)
{
    if (applicationOrSkip(state) == nullptr) {
        return;
    }
    // The picture is made before the first measured frame.
    theFloor().frame();
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        theFloor().frame();
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FloorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The main menu left alone, drawn as the game draws it: only what its scenery changed.
void BM_MainMenuFrameAsDrawn(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    const bool onMenu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) != nullptr;
    show(app, onMenu ? nullptr : MainMenu::create(false, true));
    drawFrames(state, app, Drawing::AsTheGame);
}
BENCHMARK(BM_MainMenuFrameAsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main menu left alone: its rest frames (the clouds, the smoke and the fog banks drifting),
// drawn as the game draws them, with what they show beside what they cost. Where the time goes
// (Release, offscreen 960 x 640, LP_NUM_THREADS=0): a flash of lightning, at each shot of the tank
// and each explosion, changes the sky behind the hills in about four frames in a row, and each
// of them redraws about 85 % of the window, every layer over the sky again (15-20 ms a frame):
// such frames are about a sixth to a third of the rest frames and half or more of their time. The
// other frames redraw a tenth to a third of the window (4-8 ms), most of it for the 25 turned
// smoke puffs, which move every frame (about 200,000 blended pixels a frame).
void BM_MainMenuRestFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    const bool onMenu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) != nullptr;
    show(app, onMenu ? nullptr : MainMenu::create(false, true));
    auto* menu = dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene());
    BackdropCache* backdrop = menu != nullptr ? menu->getBackdrop() : nullptr;
    // A light frame: one whose flash over the sky differs from the frame before.
    int litBefore = 0;
    auto lit = [backdrop, &litBefore] {
        const int now = backdrop != nullptr ? backdrop->lightOpacity() : 0;
        const bool changed = now != litBefore;
        litBefore = now;
        return changed;
    };
    drawRestFrames(state, app, {}, lit);
}
BENCHMARK(BM_MainMenuRestFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
            // Held while hidden: an explosion takes itself away when it ends.
            child->retain();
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
        node->release();
    }
}
BENCHMARK(BM_MainMenuFrameWithoutDepth)->Unit(benchmark::kMillisecond)->UseRealTime()->DenseRange(0, 10);

void BM_LevelSelectionFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    kite::KTScene* selection = MainMenu::createModeScene(GAME_MODE_CAMPAIGN);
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

// The nodes under `node` (itself included), and of them those a listing walk reaches: through
// visible nodes only, and not into the ground's pieces while it is copied from its still picture.
void countNodes(kite::KTNode* node, const CachedTerrain* terrain, bool reached, double& all, double& walked)
{
    all += 1.0;
    reached = reached && node->isVisible();
    walked += reached ? 1.0 : 0.0;
    if (node == terrain && terrain->wasLastFrameCached()) {
        reached = false;
    }
    kite::KTArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        countNodes(static_cast<kite::KTNode*>(children->objectAtIndex(i)), terrain, reached, all, walked);
    }
}

// The largest map in play, the player's turn left alone, drawn as the game draws it: only what
// changed (the bobbing markers).
void BM_LargestMatchFrameAsDrawn(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    GameScene* match = runningLargestMatch(state, app);
    if (match == nullptr) {
        return;
    }
    match->getMap()->getTerrain()->setCaching(true);
    app->step(2);
    drawFrames(state, app, Drawing::AsTheGame);
}
BENCHMARK(BM_LargestMatchFrameAsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest map in play, the player's turn left alone: its rest frames as the game draws them,
// with what they show beside what they cost. "fog_baked:0" draws the fog over the ground's still
// picture every frame instead of into it, for comparison; "baked" is the share of frames that
// copied the ground with the fog in it and "holes" the holes they left a frame (CachedTerrain).
void BM_LargestMatchRestFrame(benchmark::State& state)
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
    terrain->setCaching(true);
    terrain->setOverlay(state.range(0) != 0 ? match->getMap()->getFogOfWarLayer() : nullptr);
    // Of the frames drawn: a frame listed and found unchanged draws nothing.
    int drawn = 0;
    int baked = 0;
    size_t holes = 0;
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    unsigned int unchanged = director->getUnchangedFrames();
    auto watch = [&] {
        if (director->getUnchangedFrames() != unchanged) {
            unchanged = director->getUnchangedFrames();
            return;
        }
        ++drawn;
        baked += terrain->wasLastFrameBaked() ? 1 : 0;
        holes += terrain->wasLastFrameBaked() ? terrain->getHoles().size() : 0;
    };
    drawRestFrames(state, app, watch);
    state.counters["baked"] = drawn > 0 ? static_cast<double>(baked) / drawn : 0.0;
    state.counters["holes"] = baked > 0 ? static_cast<double>(holes) / baked : 0.0;
    // How many of the map's nodes the last rest frame's listing walked.
    double mapNodes = 0.0;
    double walkedNodes = 0.0;
    countNodes(match->getMap(), terrain, true, mapNodes, walkedNodes);
    state.counters["map_nodes"] = mapNodes;
    state.counters["map_nodes_walked"] = walkedNodes;
    terrain->setOverlay(match->getMap()->getFogOfWarLayer());
}
BENCHMARK(BM_LargestMatchRestFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->ArgName("fog_baked")->Arg(0)->Arg(1);

// The largest map scrolled as a drag scrolls it: the map moves by a few points each frame (back
// and forth across the width the map allows), drawn as the game draws it, then the floor's frames
// alone.
void BM_LargestMatchScrollFrame(benchmark::State& state)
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
    // A drag starts from a still map.
    app->step(2);
    const kite::KTPoint home = map->getPosition();
    float dx = -4.0f;
    FramesOverFloor frames;
    unsigned long draws = 0;
    int cached = 0;
    for (auto _ : state) {
        const kite::KTPoint before = map->getPosition();
        map->setPosition(kite::KTPoint(before.x + dx, before.y + 0.5f * dx));
        const unsigned long drawsBefore = kite::g_uNumberOfDraws;
        frames.frame(app);
        draws += kite::g_uNumberOfDraws - drawsBefore;
        cached += map->getTerrain()->wasLastFrameCached() ? 1 : 0;
        // The map stops at its borders: then it turns back.
        if (map->getPosition().x == before.x) {
            dx = -dx;
        }
    }
    frames.reportCpu(state);
    frames.reportFloor(state);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    // The share of frames whose ground was copied from its still picture.
    state.counters["terrain_cached"] = benchmark::Counter(static_cast<double>(cached), benchmark::Counter::kAvgIterations);
    map->setPosition(home);
    app->step(2);
}
BENCHMARK(BM_LargestMatchScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest map flicked as a player flicks it: a drag of four frames by whole pixels, let go
// so that the map glides on; once the glide has ended the next flick goes the other way.
// Every frame is drawn as the game draws it, then the floor's frames alone; "glide_cached"
// is the share of the glides' frames whose ground was copied from its still picture.
void BM_LargestMatchGlideFrame(benchmark::State& state)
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
    app->step(2);
    const kite::KTPoint home = map->getPosition();
    // Four pixels of the window a drag frame, in the map's parent's points.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float step =
        4.0f * kite::KTDirector::sharedDirector()->getWinSize().width / static_cast<float>(std::max(viewport[2], 1));
    constexpr int kDragFrames = 4;
    float direction = -1.0f;
    int dragFrame = 0;
    FramesOverFloor frames;
    int glideFrames = 0;
    int glideCached = 0;
    for (auto _ : state) {
        const bool gliding = map->getActionByTag(MapControlComponent::kGlideActionTag) != nullptr;
        if (!gliding) {
            if (dragFrame < kDragFrames) {
                map->scheduleTask(TaskData(kTaskPanMap, direction * step, 0.5f * direction * step));
                ++dragFrame;
            } else {
                map->scheduleTask(TaskData(kTaskGlideMap, 0.0f, 0.0f));
                dragFrame = 0;
                direction = -direction;
            }
        }
        frames.frame(app);
        if (gliding) {
            ++glideFrames;
            glideCached += map->getTerrain()->wasLastFrameCached() ? 1 : 0;
        }
    }
    frames.reportCpu(state);
    frames.reportFloor(state);
    state.counters["glide_cached"] = glideFrames > 0 ? static_cast<double>(glideCached) / glideFrames : 0.0;
    map->stopActionByTag(MapControlComponent::kGlideActionTag);
    map->setPosition(home);
    app->step(2);
}
BENCHMARK(BM_LargestMatchGlideFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hand-over screen of pass and play, between the turns of the sides: a pass-and-play match on
// the largest multiplayer map, the first side's turn ended, its rest frames while the screen waits
// for the next player (drawn as the game draws them). Runs after every benchmark of the largest
// match, whose scene it replaces.
GameScene* handOverMatch(benchmark::State& state, tour::TourDriver* app)
{
    static GameScene* started = nullptr;
    if (started != nullptr) {
        return kite::KTDirector::sharedDirector()->getRunningScene() == started ? started : nullptr;
    }
    LevelData* level = nullptr;
    if (MatchLauncher::loadContent()) {
        for (LevelData* candidate : LevelData::levelData) {
            const CampaignData* campaign = CampaignData::getCampaignDataById(candidate->getCampaignId());
            if (campaign == nullptr || !campaign->multiplayer || candidate->getPlayerData().size() < 2) {
                continue;
            }
            if (level == nullptr ||
                candidate->getMapWidth() * candidate->getMapHeight() > level->getMapWidth() * level->getMapHeight()) {
                level = candidate;
            }
        }
    }
    if (level == nullptr) {
        state.SkipWithError("no multiplayer map in the bundle");
        return nullptr;
    }
    StartSettings settings;
    settings.gameMode = GAME_MODE_PASS_AND_PLAY;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    GameScene* match = GameScene::createWithLevelId(level->getId(), settings, nullptr, false);
    if (match == nullptr) {
        state.SkipWithError("the pass-and-play match could not be built");
        return nullptr;
    }
    show(app, match);
    auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
    auto usable = [](MenuButton* button) {
        return button != nullptr && button->isVisible() && button->getIsEnabled();
    };
    if (hud == nullptr || !app->poll([&] { return usable(hud->getEndTurnButton()) && !Utility::isUIBlocked(); },
                                      kOpeningFrames)) {
        state.SkipWithError("the first side never got its turn");
        return nullptr;
    }
    // The first side ends its turn with every unit still to act: the question that asks first
    // is not what is measured (the benchmark's settings live in its own folder).
    EndTurnQuestion::setOn(false);
    app->tap(hud->getEndTurnButton());
    TurnHandler* turns = match->getTurnHandler();
    auto handOverShown = [turns] {
        kite::KTMenuItemSprite* play = turns != nullptr ? turns->getPlayButton() : nullptr;
        return play != nullptr && play->isVisible() && play->isEnabled() && play->getOpacity() == 255;
    };
    if (!app->poll(handOverShown, kOpeningFrames)) {
        state.SkipWithError("the hand-over screen never showed");
        return nullptr;
    }
    app->step(kSettleFrames);
    glFinish();
    state.SetLabel("level " + std::to_string(level->getId()));
    started = match;
    started->retain();
    return started;
}

void BM_HandOverRestFrame(benchmark::State& state)
{
    tour::TourDriver* app = applicationOrSkip(state);
    if (app == nullptr) {
        return;
    }
    if (handOverMatch(state, app) == nullptr) {
        if (!state.error_occurred()) {
            state.SkipWithError("the hand-over screen is not on show");
        }
        return;
    }
    drawRestFrames(state, app);
}
BENCHMARK(BM_HandOverRestFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
