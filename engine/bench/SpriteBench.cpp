// Frames of moving 32x32 alpha sprites over the whole stage, drawn through one sprite batch node,
// unbatched (one run of sprites of one state), or unbatched with every other sprite on a second
// texture (no two neighbours share a draw call).

#include "engine/bench/BenchStage.h"

#include "engine/scene/KTLayer.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTTexture2D.h"

#include <cmath>
#include <random>
#include <vector>

namespace kite {
namespace bench {
namespace {

constexpr int kSpriteSide = 32;

// A soft white disc, premultiplied, so every sprite blends at its edges.
KTTexture2D* discTexture()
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

enum class Layout { kBatched, kUnbatched, kAlternatingTextures };

void spriteFrames(benchmark::State& state, Layout layout)
{
    BenchStage* stage = stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    KTTexture2D* texture = discTexture();
    KTTexture2D* secondTexture = discTexture();
    KTScene* scene = KTScene::create();
    KTNode* parent = scene;
    if (layout == Layout::kBatched) {
        parent = KTSpriteBatchNode::createWithTexture(texture, static_cast<unsigned>(count));
        scene->addChild(parent);
    }
    std::mt19937 random(20);
    std::uniform_real_distribution<float> across(0.0f, kStageWidth);
    std::uniform_real_distribution<float> down(0.0f, kStageHeight);
    std::uniform_real_distribution<float> velocity(-3.0f, 3.0f);
    std::vector<Mover> movers;
    movers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const bool second = layout == Layout::kAlternatingTextures && i % 2 == 1;
        KTSprite* sprite = KTSprite::createWithTexture(second ? secondTexture : texture);
        sprite->setColor(ktColor3B{static_cast<uint8_t>(i), 200, 255});
        sprite->setPosition(KTPoint(across(random), down(random)));
        parent->addChild(sprite);
        movers.push_back({sprite, velocity(random), velocity(random)});
    }
    stage->show(scene);

    const long faultsBefore = BenchStage::pageFaults();
    for (auto _ : state) {
        for (Mover& m : movers) {
            KTPoint p = m.sprite->getPosition();
            if (p.x + m.dx < 0 || p.x + m.dx > kStageWidth) {
                m.dx = -m.dx;
            }
            if (p.y + m.dy < 0 || p.y + m.dy > kStageHeight) {
                m.dy = -m.dy;
            }
            m.sprite->setPosition(KTPoint(p.x + m.dx, p.y + m.dy));
        }
        stage->frame();
    }
    state.counters["sprites"] = count;
    BenchStage::countFaults(state, faultsBefore);
    stage->show(KTScene::create());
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

BENCHMARK(BM_SpritesBatched)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesUnbatched)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SpritesAlternatingTextures)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace bench
} // namespace kite
