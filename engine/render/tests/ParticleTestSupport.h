#ifndef KITE_RENDER_TESTS_PARTICLETESTSUPPORT_H
#define KITE_RENDER_TESTS_PARTICLETESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTParticleSystem.h"

namespace kite {
namespace test {

// One draw of rand() as the particle systems map it, for replaying their births.
inline float replayDraw()
{
    return 2.0f * (static_cast<float>(rand()) / 2147483648.0f) - 1.0f;
}

// How many rand() draws `action` made, found by replaying the sequence from `seed`.
template <class Action>
int drawsMadeBy(unsigned int seed, Action action)
{
    srand(seed);
    action();
    const int next = rand();
    srand(seed);
    for (int count = 0; count < 1000; ++count) {
        if (rand() == next) {
            return count;
        }
    }
    return -1;
}

// A system that notes what it hands to the renderer hooks.
class RecordingParticleSystem : public KTParticleSystem {
public:
    struct Quad {
        sKTParticle particle;
        KTPoint position;
    };

    static RecordingParticleSystem* create(unsigned int total)
    {
        auto* system = new RecordingParticleSystem();
        system->initWithTotalParticles(total);
        system->autorelease();
        return system;
    }

    void updateQuadWithParticle(sKTParticle* particle, const KTPoint& position) override
    {
        quads.push_back({*particle, position});
    }
    void postStep() override { ++postSteps; }

    // A gravity-mode system with no spread anywhere.
    void configurePlain(float particleLife, float rate)
    {
        setLife(particleLife);
        setEmissionRate(rate);
        setDuration(kKTParticleDurationInfinity);
        setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
        setStartColorVar({0.0f, 0.0f, 0.0f, 0.0f});
        setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
        setEndColorVar({0.0f, 0.0f, 0.0f, 0.0f});
        setStartSize(4.0f);
        setEndSize(kKTParticleStartSizeEqualToEndSize);
    }

    std::vector<Quad> quads;
    int postSteps = 0;
};

// Each test runs inside its own autorelease pool; whatever the systems scheduled is removed.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { KTPoolManager::sharedPoolManager()->push(); }
    void TearDown() override
    {
        KTDirector::sharedDirector()->getScheduler()->unscheduleAll();
        KTPoolManager::sharedPoolManager()->pop();
    }
};

} // namespace test
} // namespace kite

#endif
