// Frames of moving 32x32 alpha sprites over the whole stage, drawn through one sprite batch node,
// unbatched (one run of sprites of one state), or unbatched with every other sprite on a second
// texture (no two neighbours share a draw call). BM_SpritesSDLRenderer draws the same sprites the
// same way with SDL2's OpenGL ES 2 renderer ("opengles2", commands batched) in a window of the same
// size, for comparison: the engine draws through OpenGL ES 2 too, and SDL's desktop OpenGL
// renderer, which SDL picks by itself where it can, costs less a sprite than its ES 2 one.
//
// The fair comparison: SDL sampling between texels ("linear:1"), as the engine samples its sprites,
// and the same renderer threads on both sides. Both draw through the same GL driver in the same
// process, so a run has one LP_NUM_THREADS for both (the stage sets 0, as the game does: the
// software renderer fills on the drawing thread; "LP_NUM_THREADS=1 scripts/bench" gives it one
// thread of its own); each label names it. BM_SpritesBatchedOverSDL interleaves the two frame by
// frame and reports the ratio taken in that one run. SDL's nearest texel ("linear:0") is cheaper
// to fill and draws another picture of a moving sprite: it is shown, not compared.

#include "engine/bench/BenchStage.h"

#include "engine/scene/KTLayer.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTTexture2D.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace kite {
namespace bench {
namespace {

constexpr int kSpriteSide = 32;

// A soft white disc, premultiplied, so every sprite blends at its edges.
std::vector<unsigned char> discPixels()
{
    std::vector<unsigned char> pixels(kSpriteSide * kSpriteSide * 4);
    const float centre = kSpriteSide / 2.0f;
    for (int y = 0; y < kSpriteSide; ++y) {
        for (int x = 0; x < kSpriteSide; ++x) {
            float distance = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            float alpha = std::fmin(std::fmax(centre - distance, 0.0f) / 4.0f, 1.0f);
            unsigned char* p = &pixels[(y * kSpriteSide + x) * 4];
            p[0] = p[1] = p[2] = p[3] = static_cast<unsigned char>(alpha * 255.0f);
        }
    }
    return pixels;
}

KTTexture2D* discTexture()
{
    const std::vector<unsigned char> pixels = discPixels();
    auto* texture = new KTTexture2D();
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, kSpriteSide, kSpriteSide,
                          KTSize(kSpriteSide, kSpriteSide));
    texture->autorelease();
    return texture;
}

struct Mover {
    KTSprite* sprite;
    float dx;
    float dy;
};

// The sprites' start: position, velocity and colour from one seeded generator, on either side.
struct Start {
    float x;
    float y;
    float dx;
    float dy;
};

std::vector<Start> starts(int count)
{
    std::mt19937 random(20);
    std::uniform_real_distribution<float> across(0.0f, kStageWidth);
    std::uniform_real_distribution<float> down(0.0f, kStageHeight);
    std::uniform_real_distribution<float> velocity(-3.0f, 3.0f);
    std::vector<Start> made;
    made.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Start start{across(random), down(random), 0.0f, 0.0f};
        start.dx = velocity(random);
        start.dy = velocity(random);
        made.push_back(start);
    }
    return made;
}

// One step of a bouncing sprite.
void move(float& x, float& y, float& dx, float& dy)
{
    if (x + dx < 0 || x + dx > kStageWidth) {
        dx = -dx;
    }
    if (y + dy < 0 || y + dy > kStageHeight) {
        dy = -dy;
    }
    x += dx;
    y += dy;
}

enum class Layout { kBatched, kUnbatched, kAlternatingTextures };

// The renderer's threads as the driver was asked for them: the same for every benchmark of the
// process, the stage's and SDL's renderer alike.
std::string rendererThreads()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    return std::string("LP_NUM_THREADS=") + (threads != nullptr ? threads : "default");
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The moving sprites on the stage, in one of the layouts.
class EngineSprites {
public:
    EngineSprites(BenchStage* stage, int count, Layout layout) : stage(stage)
    {
        KTTexture2D* texture = discTexture();
        KTTexture2D* secondTexture = discTexture();
        KTScene* scene = KTScene::create();
        KTNode* parent = scene;
        if (layout == Layout::kBatched) {
            parent = KTSpriteBatchNode::createWithTexture(texture, static_cast<unsigned>(count));
            scene->addChild(parent);
        }
        movers.reserve(static_cast<size_t>(count));
        int i = 0;
        for (const Start& start : starts(count)) {
            const bool second = layout == Layout::kAlternatingTextures && i % 2 == 1;
            KTSprite* sprite = KTSprite::createWithTexture(second ? secondTexture : texture);
            sprite->setColor(ktColor3B{static_cast<uint8_t>(i), 200, 255});
            sprite->setPosition(KTPoint(start.x, start.y));
            parent->addChild(sprite);
            movers.push_back({sprite, start.dx, start.dy});
            ++i;
        }
        stage->show(scene);
    }
    ~EngineSprites() { stage->show(KTScene::create()); }

    void frame()
    {
        for (Mover& m : movers) {
            KTPoint p = m.sprite->getPosition();
            move(p.x, p.y, m.dx, m.dy);
            m.sprite->setPosition(p);
        }
        stage->frame();
    }

private:
    BenchStage* stage;
    std::vector<Mover> movers;
};

void spriteFrames(benchmark::State& state, Layout layout)
{
    BenchStage* stage = stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    EngineSprites sprites(stage, count, layout);
    const long faultsBefore = BenchStage::pageFaults();
    for (auto _ : state) {
        sprites.frame();
    }
    state.counters["sprites"] = count;
    BenchStage::countFaults(state, faultsBefore);
    state.SetLabel(rendererThreads());
}

void BM_SpritesBatched(benchmark::State& state)
{
    spriteFrames(state, Layout::kBatched);
}

void BM_SpritesUnbatched(benchmark::State& state)
{
    spriteFrames(state, Layout::kUnbatched);
}

void BM_SpritesAlternatingTextures(benchmark::State& state)
{
    spriteFrames(state, Layout::kAlternatingTextures);
}

// The same sprites drawn by SDL2's renderer: a window of the stage's size of its own, the disc
// as an SDL texture with blending, each sprite one SDL_RenderCopyF with its colour as the
// texture's colour modulation.
class SDLSprites {
public:
    // `linear`: the texture sampled between texels, as the engine samples its sprites (at
    // fractional places they move smoothly); else the nearest texel, SDL's default.
    SDLSprites(int count, bool linear) : sprites(starts(count))
    {
        // SDL's OpenGL ES 2 renderer, with its commands batched; the hint the process had is kept.
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        const char* driverHint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const std::string keptDriver = driverHint != nullptr ? driverHint : "";
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        window = SDL_CreateWindow("SDL renderer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kStageWidth,
                                  kStageHeight, SDL_WINDOW_HIDDEN);
        renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driverHint != nullptr ? keptDriver.c_str() : nullptr);
        if (renderer != nullptr) {
            const std::vector<unsigned char> pixels = discPixels();
            disc = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSpriteSide,
                                     kSpriteSide);
            if (disc != nullptr) {
                SDL_UpdateTexture(disc, nullptr, pixels.data(), kSpriteSide * 4);
                SDL_SetTextureBlendMode(disc, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(disc, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            }
        }
        if (disc == nullptr) {
            error = std::string("no SDL renderer: ") + SDL_GetError();
        }
        restoreStage();
    }

    ~SDLSprites()
    {
        if (disc != nullptr) {
            SDL_DestroyTexture(disc);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        restoreStage();
    }

    // Empty when the renderer is ready.
    const std::string& failure() const { return error; }

    std::string rendererName() const
    {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        return std::string("SDL ") + (info.name != nullptr ? info.name : "?");
    }

    void frame()
    {
        const float half = kSpriteSide / 2.0f;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int i = 0;
        for (Start& s : sprites) {
            move(s.x, s.y, s.dx, s.dy);
            SDL_SetTextureColorMod(disc, static_cast<uint8_t>(i++), 200, 255);
            const SDL_FRect where{s.x - half, static_cast<float>(kStageHeight) - s.y - half,
                                  static_cast<float>(kSpriteSide), static_cast<float>(kSpriteSide)};
            SDL_RenderCopyF(renderer, disc, nullptr, &where);
        }
        SDL_RenderPresent(renderer);
        uint8_t pixel[4];
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }

    // The stage draws with its own context again (SDL's renderer has a context of its own, which
    // it makes current itself before it draws).
    static void restoreStage() { KTSDLView::sharedEGLView()->makeCurrent(); }

private:
    std::vector<Start> sprites;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* disc = nullptr;
    std::string error;
};

void BM_SpritesSDLRenderer(benchmark::State& state)
{
    if (stageOrSkip(state) == nullptr) {
        return;
    }
    SDLSprites sdl(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (!sdl.failure().empty()) {
        state.SkipWithError(sdl.failure().c_str());
        return;
    }
    for (auto _ : state) {
        sdl.frame();
    }
    state.counters["sprites"] = static_cast<double>(state.range(0));
    state.SetLabel(sdl.rendererName() + ", " + rendererThreads());
}

// The fair comparison in one run: each frame of batched sprites is followed by a frame of the same
// sprites drawn by SDL2's renderer sampling between texels as the engine does, in the same process
// (so with the same renderer threads). "sdl_cpu_ms" is SDL's process CPU time a frame and
// "sdl_ratio" the engine's over SDL's, a ratio that holds whatever else the machine is doing.
void BM_SpritesBatchedOverSDL(benchmark::State& state)
{
    BenchStage* stage = stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    SDLSprites sdl(count, true);
    if (!sdl.failure().empty()) {
        state.SkipWithError(sdl.failure().c_str());
        return;
    }
    EngineSprites sprites(stage, count, Layout::kBatched);
    double cpu = 0.0;
    double sdlCpu = 0.0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        sprites.frame();
        cpu += processCpuSeconds() - before;
        state.PauseTiming();
        const double sdlBefore = processCpuSeconds();
        sdl.frame();
        sdlCpu += processCpuSeconds() - sdlBefore;
        SDLSprites::restoreStage();
        state.ResumeTiming();
    }
    state.counters["sprites"] = count;
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["sdl_cpu_ms"] = benchmark::Counter(sdlCpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["sdl_ratio"] = sdlCpu > 0.0 ? cpu / sdlCpu : 0.0;
    state.SetLabel(sdl.rendererName() + ", " + rendererThreads());
}

BENCHMARK(BM_SpritesBatched)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesUnbatched)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesAlternatingTextures)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesSDLRenderer)
    ->ArgNames({"", "linear"})
    ->ArgsProduct({{1000, 5000, 20000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesBatchedOverSDL)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace bench
} // namespace kite
