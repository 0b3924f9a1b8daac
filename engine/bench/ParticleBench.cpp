// Frames of ten particle systems of 1,000 particles each, drawn one by one or through one
// particle batch node.

#include "engine/bench/BenchStage.h"

#include "engine/render/KTParticleBatchNode.h"
#include "engine/render/KTParticleExamples.h"

namespace kite {
namespace bench {
namespace {

constexpr int kSystems = 10;
constexpr unsigned kParticlesEach = 1000;
// Two seconds of frames fill every system before measuring.
constexpr int kWarmUpFrames = 120;

// Builds the scene, runs it until the systems are full and then times single frames. With
// `batched` the systems hang under one batch node, otherwise directly under the scene.
void particleFrames(benchmark::State& state, bool batched)
{
    BenchStage* stage = stageOrSkip(state);
    if (stage == nullptr) {
        return;
    }
    KTScene* scene = KTScene::create();
    KTParticleBatchNode* batch = nullptr;
    for (int i = 0; i < kSystems; ++i) {
        KTParticleGalaxy* system = KTParticleGalaxy::createWithTotalParticles(kParticlesEach);
        // Two rows of five, 192 apart across and 320 apart in height: system 7 stands at 96 + 2 *
        // 192 = 480 and 160 + 320 = 480.
        system->setPosition(KTPoint(96.0f + 192.0f * static_cast<float>(i % 5), 160.0f + 320.0f * static_cast<float>(i / 5)));
        if (batched && batch == nullptr) {
            // The batch node needs a texture, so it is made once the first system exists and takes
            // that system's. Its capacity is the sum of all systems, 10,000 particles.
            batch = KTParticleBatchNode::createWithTexture(system->getTexture(), kSystems * kParticlesEach);
            scene->addChild(batch);
        }
        (batched ? static_cast<KTNode*>(batch) : scene)->addChild(system);
    }
    stage->show(scene);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        stage->frame();
    }

    // Read after the warm-up, so that page faults from filling the systems are not counted.
    const long faultsBefore = BenchStage::pageFaults();
    for (auto _ : state) {
        stage->frame();
    }
    state.counters["particles"] = kSystems * kParticlesEach;
    BenchStage::countFaults(state, faultsBefore);
    // An empty scene replaces the particles, so the next benchmark does not start with them on the
    // stage.
    stage->show(KTScene::create());
}

void BM_ParticleSystems(benchmark::State& state)
{
    particleFrames(state, false);
}

void BM_ParticleSystemsBatched(benchmark::State& state)
{
    particleFrames(state, true);
}

BENCHMARK(BM_ParticleSystems)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ParticleSystemsBatched)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
} // namespace bench
} // namespace kite
