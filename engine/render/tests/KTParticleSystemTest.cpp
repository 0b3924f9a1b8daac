/*
 * Tests the emission and motion rules of the particle system without drawing. Most tests use a
 * recording subclass that collects the quads it is handed and counts the post steps, and they
 * drive time by calling update with chosen step lengths. An update first emits new particles, then
 * checks the duration, then ages and moves the living ones, so a particle born in a step is also
 * advanced by it. Many expected values depend on that order. Random values are checked by
 * reseeding rand and repeating the draws, which ties the tests to the order in which a birth
 * consumes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/KTNode.h"
#include "engine/render/KTParticleSystem.h"
#include "engine/render/tests/ParticleTestSupport.h"

namespace kite {
namespace particletest {
namespace {

// Pi / 180, for turning degrees into radians.
constexpr float kDegrees = 0.017453292f;

using ParticleSystemTest = ParticleTest;

TEST_F(ParticleSystemTest, ConstructionAndInitValues)
{
    KTParticleSystem* system = KTParticleSystem::createWithTotalParticles(12);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(12u, system->getTotalParticles());
    EXPECT_EQ(0u, system->getParticleCount());
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(1u, system->getBlendFunc().src);
    // 0x0303 is GL_ONE_MINUS_SRC_ALPHA. Together with the source factor 1 it is the blending for
    // colours already multiplied by alpha, used here before any texture is set.
    EXPECT_EQ(0x0303u, system->getBlendFunc().dst);
    EXPECT_EQ(kKTPositionTypeFree, system->getPositionType());
    EXPECT_EQ(kKTParticleModeGravity, system->getEmitterMode());
    EXPECT_FALSE(system->isAutoRemoveOnFinish());
    EXPECT_FLOAT_EQ(0.0f, system->getDuration());
    EXPECT_EQ(nullptr, system->getTexture());

    // Plain init takes no size and falls back to 150 particles. This object comes from new, so the
    // test releases it.
    auto* standard = new KTParticleSystem();
    ASSERT_TRUE(standard->init());
    EXPECT_EQ(150u, standard->getTotalParticles());
    standard->release();
}

TEST_F(ParticleSystemTest, EmissionCountsFollowTheEmitCounter)
{
    struct Case {
        float rate;
        unsigned int total;
        float dt;
        unsigned int emitted;
        float counterLeft;
    };
    const Case cases[] = {
        {10.0f, 50, 0.25f, 2, 0.05f}, // 0.25 > 0.1, 0.15 > 0.1, 0.05 stops
        {4.0f, 50, 1.0f, 3, 0.25f},   // the counter must exceed the interval, not reach it
        {100.0f, 2, 1.0f, 2, 0.98f},  // full after two
        {0.0f, 50, 1.0f, 0, 0.0f},    // no rate, no emission
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        RecordingParticleSystem* system = RecordingParticleSystem::create(c.total);
        system->configurePlain(10.0f, c.rate);
        // The step is added to the counter, and each birth takes 1 / rate off it while the counter
        // is greater than that interval and there is room. At rate 4 a step of 1.0 goes to 0.75,
        // 0.5 and 0.25, then stops because 0.25 is not greater than 0.25. A rate of 0 must skip
        // this altogether, as the interval would be infinite.
        system->update(c.dt);
        EXPECT_EQ(c.emitted, system->getParticleCount());
        EXPECT_NEAR(c.counterLeft, system->getEmitCounter(), 1e-5f);
    }
}

TEST_F(ParticleSystemTest, WhileFullTheCounterDoesNotGrow)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(2);
    system->configurePlain(10.0f, 100.0f);
    system->update(1.0f);
    const float counter = system->getEmitCounter();
    // The life of 10 outlasts both steps, so the system stays full. If the counter kept growing by
    // 5 seconds here, a burst of particles would be released as soon as slots became free.
    system->update(5.0f);
    EXPECT_EQ(2u, system->getParticleCount());
    EXPECT_FLOAT_EQ(counter, system->getEmitCounter());
}

TEST_F(ParticleSystemTest, DurationEndsEmission)
{
    RecordingParticleSystem* once = RecordingParticleSystem::create(50);
    once->configurePlain(10.0f, 10.0f);
    // A duration of 0 still allows one update's worth of emission, because the elapsed time is
    // compared after the births. The step of 0.25 at 10 per second yields two, then the system
    // stops and the leftover 0.05 in the counter is cleared.
    once->setDuration(0.0f);
    once->update(0.25f);
    EXPECT_EQ(2u, once->getParticleCount());
    EXPECT_FALSE(once->isActive());
    EXPECT_FLOAT_EQ(0.0f, once->getEmitCounter());
    once->update(0.25f);
    EXPECT_EQ(2u, once->getParticleCount());

    RecordingParticleSystem* forever = RecordingParticleSystem::create(1000);
    forever->configurePlain(100.0f, 10.0f);
    // Forty steps of 0.25 make 10 seconds, so about 100 births at 10 per second. Life and capacity
    // are large enough that neither limits the count. The tolerance of one covers rounding in the
    // repeated subtraction of 0.1.
    for (int i = 0; i < 40; ++i) {
        forever->update(0.25f);
    }
    EXPECT_TRUE(forever->isActive());
    EXPECT_FLOAT_EQ(10.0f, forever->getElapsed());
    EXPECT_NEAR(100.0, forever->getParticleCount(), 1.0);
}

// Replays the documented order of draws for one gravity-mode birth and one step.
TEST_F(ParticleSystemTest, GravityParticleAfterOneStepWithASeededGenerator)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(5);
    system->setEmissionRate(10.0f);
    system->setDuration(kKTParticleDurationInfinity);
    system->setLife(2.0f);
    system->setLifeVar(0.5f);
    system->setSourcePosition(KTPoint(1.0f, 1.0f));
    system->setPosVar(KTPoint(3.0f, 4.0f));
    system->setStartColor({0.5f, 0.5f, 0.5f, 0.5f});
    system->setStartColorVar({0.2f, 0.3f, 0.4f, 0.5f});
    system->setEndColor({0.1f, 0.2f, 0.3f, 0.4f});
    system->setEndColorVar({0.1f, 0.1f, 0.1f, 0.1f});
    system->setStartSize(10.0f);
    system->setStartSizeVar(2.0f);
    system->setEndSize(20.0f);
    system->setEndSizeVar(4.0f);
    system->setStartSpin(0.0f);
    system->setStartSpinVar(10.0f);
    system->setEndSpin(90.0f);
    system->setEndSpinVar(10.0f);
    system->setAngle(45.0f);
    system->setAngleVar(15.0f);
    system->setSpeed(100.0f);
    system->setSpeedVar(10.0f);
    system->setRadialAccel(5.0f);
    system->setRadialAccelVar(1.0f);
    system->setTangentialAccel(3.0f);
    system->setTangentialAccelVar(1.0f);
    system->setGravity(KTPoint(0.0f, -10.0f));

    // With an interval of 0.1 this step gives exactly one birth and leaves 0.05 in the counter, so
    // the generator is consumed by a single particle.
    const float dt = 0.15f;
    srand(1234);
    system->update(dt);
    ASSERT_EQ(1u, system->getParticleCount());
    const sKTParticle& p = system->getParticles()[0];

    // The same seed restarts the same sequence. From here on the order of the replayDraw calls is
    // the test: swapping two lines gives different numbers even though the formulas stay right.
    srand(1234);
    float ttl = std::max(0.0f, 2.0f + 0.5f * replayDraw());
    KTPoint pos;
    // The coordinates are drawn in separate statements because C++ does not fix the order in which
    // function arguments are evaluated. Two draws inside one call could come out swapped.
    pos.x = 1.0f + 3.0f * replayDraw();
    pos.y = 1.0f + 4.0f * replayDraw();
    const float startVar[4] = {0.2f, 0.3f, 0.4f, 0.5f};
    const float endBase[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    float start[4];
    float end[4];
    for (int i = 0; i < 4; ++i) {
        // Colours are clamped at birth, before the change per second is worked out. A start alpha
        // of 0.5 with variance 0.5 can just reach both ends of the range.
        start[i] = std::clamp(0.5f + startVar[i] * replayDraw(), 0.0f, 1.0f);
    }
    for (int i = 0; i < 4; ++i) {
        end[i] = std::clamp(endBase[i] + 0.1f * replayDraw(), 0.0f, 1.0f);
    }
    const float size0 = std::max(0.0f, 10.0f + 2.0f * replayDraw());
    const float size1 = std::max(0.0f, 20.0f + 4.0f * replayDraw());
    const float spin0 = 10.0f * replayDraw();
    const float spin1 = 90.0f + 10.0f * replayDraw();
    const float a = (45.0f + 15.0f * replayDraw()) * kDegrees;
    const float speed = 100.0f + 10.0f * replayDraw();
    const float radialAccel = 5.0f + replayDraw();
    const float tangentialAccel = 3.0f + replayDraw();

    KTPoint dir(std::cos(a) * speed, std::sin(a) * speed);
    const float length = std::sqrt(pos.x * pos.x + pos.y * pos.y);
    // The acceleration uses the position at birth, before the particle moves. Radial acceleration
    // points away from the emitter, and the tangential one is perpendicular to it, along (-y, x).
    const KTPoint radial(pos.x / length, pos.y / length);
    const KTPoint accel(radial.x * radialAccel - radial.y * tangentialAccel + 0.0f,
                        radial.y * radialAccel + radial.x * tangentialAccel - 10.0f);
    // The velocity is updated first and the position then uses the new velocity. Doing it the
    // other way round would shift the position by accel * dt * dt.
    dir = KTPoint(dir.x + accel.x * dt, dir.y + accel.y * dt);
    pos = KTPoint(pos.x + dir.x * dt, pos.y + dir.y * dt);
    // The full life is kept before the step is subtracted, because the changes per second are
    // spread over the whole life and not over what is left.
    const float life = ttl;
    ttl -= dt;

    EXPECT_NEAR(ttl, p.timeToLive, 1e-5f);
    EXPECT_NEAR(pos.x, p.pos.x, 1e-3f);
    EXPECT_NEAR(pos.y, p.pos.y, 1e-3f);
    EXPECT_NEAR(dir.x, p.modeA.dir.x, 1e-3f);
    EXPECT_NEAR(dir.y, p.modeA.dir.y, 1e-3f);
    EXPECT_NEAR(radialAccel, p.modeA.radialAccel, 1e-5f);
    EXPECT_NEAR(tangentialAccel, p.modeA.tangentialAccel, 1e-5f);
    EXPECT_NEAR(start[0] + (end[0] - start[0]) / life * dt, p.color.r, 1e-5f);
    EXPECT_NEAR(start[3] + (end[3] - start[3]) / life * dt, p.color.a, 1e-5f);
    EXPECT_NEAR((end[1] - start[1]) / life, p.deltaColor.g, 1e-5f);
    EXPECT_NEAR(size0 + (size1 - size0) / life * dt, p.size, 1e-4f);
    EXPECT_NEAR(spin0 + (spin1 - spin0) / life * dt, p.rotation, 1e-4f);
    // Free type, emitter at the origin: drawn where it is.
    ASSERT_EQ(1u, system->quads.size());
    EXPECT_NEAR(pos.x, system->quads[0].position.x, 1e-3f);
    EXPECT_EQ(1, system->postSteps);
}

TEST_F(ParticleSystemTest, RadiusParticleOrbitsItsEmitter)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(5);
    system->configurePlain(4.0f, 10.0f);
    system->setEmitterMode(kKTParticleModeRadius);
    system->setStartRadius(10.0f);
    system->setEndRadius(30.0f);
    system->setRotatePerSecond(90.0f);
    system->setAngle(0.0f);

    system->update(0.15f);
    ASSERT_EQ(1u, system->getParticleCount());
    const sKTParticle& p = system->getParticles()[0];
    // After one step the angle is 90 * 0.15 = 13.5 degrees and the radius is 10 + 20 / 4 * 0.15 =
    // 10.75. The position takes the negative cosine and sine, so angle 0 lies to the left of the
    // emitter.
    const float angle = 90.0f * kDegrees * 0.15f;
    const float radius = 10.0f + (30.0f - 10.0f) / 4.0f * 0.15f;
    EXPECT_NEAR(angle, p.modeB.angle, 1e-5f);
    EXPECT_NEAR(radius, p.modeB.radius, 1e-4f);
    EXPECT_NEAR(-std::cos(angle) * radius, p.pos.x, 1e-4f);
    EXPECT_NEAR(-std::sin(angle) * radius, p.pos.y, 1e-4f);

    // This special end radius means that the radius stays as it started, so the second particle
    // must have no change per second.
    system->setEndRadius(kKTParticleStartRadiusEqualToEndRadius);
    system->addParticle();
    EXPECT_FLOAT_EQ(0.0f, system->getParticles()[1].modeB.deltaRadius);
}

TEST_F(ParticleSystemTest, DrawsPerBirthDependOnTheKeepValues)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(50);
    system->configurePlain(1.0f, 0.0f);
    struct Case {
        int mode;
        float endSize;
        float endRadius;
        int draws;
    };
    // life, position (2), colours (8), start size, [end size], spins (2), angle, then the mode's.
    const Case cases[] = {
        {kKTParticleModeGravity, 5.0f, 0.0f, 19},
        {kKTParticleModeGravity, kKTParticleStartSizeEqualToEndSize, 0.0f, 18},
        {kKTParticleModeRadius, 5.0f, 3.0f, 19},
        {kKTParticleModeRadius, 5.0f, kKTParticleStartRadiusEqualToEndRadius, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draws);
        system->setEmitterMode(c.mode);
        system->setEndSize(c.endSize);
        system->setEndRadius(c.endRadius);
        // Common draws come to 15 plus one for the end size, and either mode adds three. Keeping
        // the start size skips the end size draw, giving 18. Keeping the start radius does not
        // skip its draw, so that count stays at 19. Changing these counts would alter every later
        // particle of a seeded run.
        EXPECT_EQ(c.draws, drawsMadeBy(99, [system]() { system->addParticle(); }));
    }
}

TEST_F(ParticleSystemTest, AParticleWithoutLifeDiesAtItsFirstUpdate)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(5);
    system->configurePlain(0.0f, 0.0f);
    system->setEndSize(8.0f);
    system->setEndColor({0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(system->addParticle());
    const sKTParticle& p = system->getParticles()[0];
    EXPECT_FLOAT_EQ(0.0f, p.timeToLive);
    // End size and end colour were set so that there is something to divide by the life of 0. The
    // deltas must stay finite all the same.
    EXPECT_TRUE(std::isfinite(p.deltaColor.r));
    EXPECT_TRUE(std::isfinite(p.deltaSize));
    EXPECT_TRUE(std::isfinite(p.deltaRotation));

    // Even a step of zero removes the particle, since survival needs a remaining life above 0. It
    // goes before a quad is made for it.
    system->update(0.0f);
    EXPECT_EQ(0u, system->getParticleCount());
    EXPECT_TRUE(system->quads.empty());
}

TEST_F(ParticleSystemTest, RotationFollowsTheDirectionOfTravel)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(5);
    system->configurePlain(1.0f, 0.0f);
    system->setAngle(90.0f);
    system->setSpeed(50.0f);
    system->setStartSpin(30.0f);
    system->setEndSpin(30.0f);
    system->setRotationIsDir(true);
    system->addParticle();
    // Angles count anticlockwise while node rotation counts clockwise, so travelling straight up
    // at 90 degrees gives -90. The start spin of 30 is overridden.
    EXPECT_NEAR(-90.0f, system->getParticles()[0].rotation, 1e-3f);
}

TEST_F(ParticleSystemTest, ADeadParticleIsReplacedByTheLastAndUpdatedInTheSamePass)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(3);
    system->configurePlain(0.3f, 10.0f);
    system->update(0.15f); // A born, 0.15 left
    system->update(0.1f);  // B born; A 0.05, B 0.2
    system->quads.clear();
    // The pass must look at slot 0 again after C is moved there. C then ages from 0.3 to 0.2 and
    // gets its quad. Moving straight on to slot 1 would leave C at 0.3 and produce only one quad.
    // The recorded quads were cleared beforehand so that only this pass is counted.
    system->update(0.1f); // C born; A dies, C takes its slot
    ASSERT_EQ(2u, system->getParticleCount());
    EXPECT_NEAR(0.2f, system->getParticles()[0].timeToLive, 1e-5f);
    EXPECT_NEAR(0.1f, system->getParticles()[1].timeToLive, 1e-5f);
    EXPECT_EQ(2u, system->quads.size());
}

TEST_F(ParticleSystemTest, AnInvisibleSystemEmitsButNeitherAgesNorMoves)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(2);
    system->configurePlain(1.0f, 10.0f);
    system->setSpeed(100.0f);
    system->setVisible(false);
    // The steps add up to 1.25 seconds, longer than the life of 1.0, so an ageing particle would
    // have died. Emission fills both slots, and the post step still runs in each update.
    for (int i = 0; i < 5; ++i) {
        system->update(0.25f);
    }
    EXPECT_EQ(2u, system->getParticleCount());
    EXPECT_FLOAT_EQ(1.0f, system->getParticles()[0].timeToLive);
    EXPECT_FLOAT_EQ(0.0f, system->getParticles()[0].pos.x);
    EXPECT_TRUE(system->quads.empty());
    EXPECT_EQ(5, system->postSteps);
}

TEST_F(ParticleSystemTest, StopLetsParticlesPlayOutAndResetKillsThem)
{
    RecordingParticleSystem* system = RecordingParticleSystem::create(10);
    system->configurePlain(1.0f, 10.0f);
    system->update(0.25f);
    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    // Both particles have 0.5 left after this step. Emission has stopped, so the count stays at
    // the two born in the first update.
    system->update(0.25f);
    EXPECT_EQ(2u, system->getParticleCount());

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(0.0f, system->getElapsed());
    // resetSystem makes the system active again, so without a rate of 0 new births could hide the
    // removal. The old particles leave the count at the next update, even one of zero length.
    system->setEmissionRate(0.0f);
    system->update(0.0f);
    EXPECT_EQ(0u, system->getParticleCount());
}

TEST_F(ParticleSystemTest, AutoRemoveLeavesTheParentWhenTheLastParticleDies)
{
    KTNode* parent = KTNode::create();
    RecordingParticleSystem* system = RecordingParticleSystem::create(4);
    system->configurePlain(0.2f, 10.0f);
    system->setDuration(0.1f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);

    // One particle is born at 0.1, then the elapsed 0.15 passes the duration and emission ends.
    // The particle has 0.05 left, so the system must stay with its parent until the next update
    // kills it. Being inactive alone is not enough for removal.
    system->update(0.15f);
    EXPECT_EQ(1u, system->getParticleCount());
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(parent, system->getParent());
    system->update(0.1f);
    EXPECT_EQ(0u, system->getParticleCount());
    EXPECT_EQ(nullptr, system->getParent());
    EXPECT_EQ(0u, parent->getChildrenCount());
}

TEST_F(ParticleSystemTest, DrawnPositionsDependOnThePositionType)
{
    struct Case {
        tKTPositionType type;
        float afterMovingTheSystem;
        float afterMovingTheParent;
    };
    // The particle is born at x = 0 relative to the emitter; then the emitter moves by +20.
    const Case cases[] = {
        {kKTPositionTypeFree, -20.0f, -20.0f},
        {kKTPositionTypeRelative, -20.0f, 0.0f},
        {kKTPositionTypeGrouped, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (int moveParent = 0; moveParent < 2; ++moveParent) {
            KTNode* parent = KTNode::create();
            parent->setPosition(KTPoint(5.0f, 0.0f));
            RecordingParticleSystem* system = RecordingParticleSystem::create(4);
            system->configurePlain(10.0f, 0.0f);
            system->setPositionType(c.type);
            system->setPosition(KTPoint(10.0f, 0.0f));
            parent->addChild(system);
            system->addParticle();
            KTNode* moved = moveParent ? parent : static_cast<KTNode*>(system);
            // Parent at 5 and system at 10 put the birth at 15 in world space. Free particles stay
            // there: moving either node by 20 puts the emitter at 35, so they are drawn at 15 - 35
            // = -20. Relative particles remember only the system's own position, so moving the
            // parent carries them along. Grouped ones follow both moves.
            moved->setPosition(KTPoint(moved->getPositionX() + 20.0f, 0.0f));
            system->update(0.0f);
            ASSERT_EQ(1u, system->quads.size());
            EXPECT_NEAR(moveParent ? c.afterMovingTheParent : c.afterMovingTheSystem, system->quads[0].position.x,
                        1e-4f);
        }
    }
}

TEST_F(ParticleSystemTest, AdditiveBlendingWithoutATexture)
{
    KTParticleSystem* system = KTParticleSystem::createWithTotalParticles(1);
    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    // 0x0302 is GL_SRC_ALPHA and 1 is GL_ONE. Without a texture, switching additive blending off
    // goes back to the pair the system was created with.
    EXPECT_EQ(0x0302u, system->getBlendFunc().src);
    EXPECT_EQ(1u, system->getBlendFunc().dst);
    system->setBlendAdditive(false);
    EXPECT_FALSE(system->isBlendAdditive());
    EXPECT_EQ(1u, system->getBlendFunc().src);
    EXPECT_EQ(0x0303u, system->getBlendFunc().dst);
}

} // namespace
} // namespace particletest
} // namespace kite
