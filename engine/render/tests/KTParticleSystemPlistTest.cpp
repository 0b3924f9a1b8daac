/*
 * Builds particle property lists as text, writes them to a temporary folder, loads them through
 * KTParticleSystem::create and compares the getters with the numbers that went in. The two loading
 * tests start from one shared set of entries and add the keys of their emitter mode, so one helper
 * can check the values both modes have in common. The numbers in the shared set and in that helper
 * must change together. The remaining tests cover sparse lists, which load with zeros, and damaged
 * or absent ones, for which create returns null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/KTDictionary.h"
#include "engine/render/KTParticleSystem.h"
#include "engine/render/ktParticleDot.h"
#include "engine/render/tests/ParticleTestSupport.h"

namespace kite {
namespace particletest {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// std::to_string prints six digits after the point, so 0.01f becomes 0.010000. Test values should
// need no more decimals than that, or the list would hold a rounded number.
std::string real(float value)
{
    return "<real>" + std::to_string(value) + "</real>";
}

std::string integer(int value)
{
    return "<integer>" + std::to_string(value) + "</integer>";
}

std::string text(const std::string& value)
{
    return "<string>" + value + "</string>";
}

// Neighbouring values differ, such as 0.9, 0.8, 0.7 and 0.6 for the start colour, so a swapped
// channel shows up as a mismatch. The blend factors 770 and 1 are GL_SRC_ALPHA and GL_ONE, the
// pair that isBlendAdditive accepts. There is no texture key, which is why the loaded system is
// expected to have a null texture.
Entries commonEntries(int emitterType)
{
    return {
        {"maxParticles", integer(40)},
        {"angle", real(30.0f)},
        {"angleVariance", real(5.0f)},
        {"duration", real(-1.0f)},
        {"blendFuncSource", integer(770)},
        {"blendFuncDestination", integer(1)},
        {"startColorRed", real(0.9f)},
        {"startColorGreen", real(0.8f)},
        {"startColorBlue", real(0.7f)},
        {"startColorAlpha", real(0.6f)},
        {"startColorVarianceRed", real(0.01f)},
        {"startColorVarianceGreen", real(0.02f)},
        {"startColorVarianceBlue", real(0.03f)},
        {"startColorVarianceAlpha", real(0.04f)},
        {"finishColorRed", real(0.1f)},
        {"finishColorGreen", real(0.2f)},
        {"finishColorBlue", real(0.3f)},
        {"finishColorAlpha", real(0.0f)},
        {"finishColorVarianceRed", real(0.05f)},
        {"finishColorVarianceGreen", real(0.06f)},
        {"finishColorVarianceBlue", real(0.07f)},
        {"finishColorVarianceAlpha", real(0.08f)},
        {"startParticleSize", real(32.0f)},
        {"startParticleSizeVariance", real(4.0f)},
        {"finishParticleSize", real(-1.0f)},
        {"finishParticleSizeVariance", real(2.0f)},
        {"sourcePositionx", real(160.0f)},
        {"sourcePositiony", real(240.0f)},
        {"sourcePositionVariancex", real(7.0f)},
        {"sourcePositionVariancey", real(8.0f)},
        {"rotationStart", real(10.0f)},
        {"rotationStartVariance", real(1.0f)},
        {"rotationEnd", real(20.0f)},
        {"rotationEndVariance", real(2.0f)},
        {"emitterType", integer(emitterType)},
        {"particleLifespan", real(2.0f)},
        {"particleLifespanVariance", real(0.5f)},
    };
}

void expectColor(const ktColor4F& expected, const ktColor4F& actual)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
    EXPECT_FLOAT_EQ(expected.a, actual.a);
}

void expectCommonValues(KTParticleSystem* system)
{
    EXPECT_EQ(40u, system->getTotalParticles());
    EXPECT_FLOAT_EQ(30.0f, system->getAngle());
    EXPECT_FLOAT_EQ(5.0f, system->getAngleVar());
    EXPECT_FLOAT_EQ(-1.0f, system->getDuration());
    EXPECT_TRUE(system->isBlendAdditive());
    expectColor({0.9f, 0.8f, 0.7f, 0.6f}, system->getStartColor());
    expectColor({0.01f, 0.02f, 0.03f, 0.04f}, system->getStartColorVar());
    expectColor({0.1f, 0.2f, 0.3f, 0.0f}, system->getEndColor());
    expectColor({0.05f, 0.06f, 0.07f, 0.08f}, system->getEndColorVar());
    EXPECT_FLOAT_EQ(32.0f, system->getStartSize());
    EXPECT_FLOAT_EQ(4.0f, system->getStartSizeVar());
    EXPECT_FLOAT_EQ(-1.0f, system->getEndSize());
    EXPECT_FLOAT_EQ(2.0f, system->getEndSizeVar());
    // The source position places the node; particles start at its origin.
    EXPECT_FLOAT_EQ(160.0f, system->getPositionX());
    EXPECT_FLOAT_EQ(240.0f, system->getPositionY());
    EXPECT_FLOAT_EQ(0.0f, system->getSourcePosition().x);
    EXPECT_FLOAT_EQ(7.0f, system->getPosVar().x);
    EXPECT_FLOAT_EQ(8.0f, system->getPosVar().y);
    EXPECT_FLOAT_EQ(10.0f, system->getStartSpin());
    EXPECT_FLOAT_EQ(1.0f, system->getStartSpinVar());
    EXPECT_FLOAT_EQ(20.0f, system->getEndSpin());
    EXPECT_FLOAT_EQ(2.0f, system->getEndSpinVar());
    EXPECT_FLOAT_EQ(2.0f, system->getLife());
    EXPECT_FLOAT_EQ(0.5f, system->getLifeVar());
    // The list holds no rate. It is derived as maxParticles divided by the lifespan, 40 / 2.0 = 20
    // particles per second, and the lifespan variance of 0.5 plays no part in it.
    EXPECT_FLOAT_EQ(20.0f, system->getEmissionRate());
    EXPECT_EQ(nullptr, system->getTexture());
}

using ParticleSystemPlistTest = ParticleTest;

// Loads the same values twice, once from the text built here and once from a copy that
// KTDictionary parsed and saved. A key, type or digit lost by the writer makes only the second
// pass fail.
TEST_F(ParticleSystemPlistTest, GravityListSurvivesARoundTrip)
{
    TemporaryFolder folder;
    Entries entries = commonEntries(kKTParticleModeGravity);
    entries.insert(entries.end(), {
                                      {"gravityx", real(1.5f)},
                                      {"gravityy", real(-98.0f)},
                                      {"speed", real(120.0f)},
                                      {"speedVariance", real(12.0f)},
                                      {"radialAcceleration", real(-3.0f)},
                                      {"radialAccelVariance", real(0.5f)},
                                      {"tangentialAcceleration", real(6.0f)},
                                      {"tangentialAccelVariance", real(0.25f)},
                                      {"rotationIsDir", "<true/>"},
                                  });
    const std::string path = folder.write("fx/sparks.plist", plistText(entries));

    KTDictionary* saved = KTDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(nullptr, saved);
    const std::string copy = (folder.path / "copy.plist").string();
    ASSERT_TRUE(saved->writeToFile(copy.c_str()));

    for (const std::string& file : {path, copy}) {
        // Both passes run identical checks, so the trace is what tells whether the first file or
        // the saved copy failed.
        SCOPED_TRACE(file);
        KTParticleSystem* system = KTParticleSystem::create(file.c_str());
        ASSERT_NE(nullptr, system);
        EXPECT_EQ(file, system->getPlistFile());
        expectCommonValues(system);
        EXPECT_EQ(kKTParticleModeGravity, system->getEmitterMode());
        EXPECT_FLOAT_EQ(1.5f, system->getGravity().x);
        EXPECT_FLOAT_EQ(-98.0f, system->getGravity().y);
        EXPECT_FLOAT_EQ(120.0f, system->getSpeed());
        EXPECT_FLOAT_EQ(12.0f, system->getSpeedVar());
        EXPECT_FLOAT_EQ(-3.0f, system->getRadialAccel());
        EXPECT_FLOAT_EQ(0.5f, system->getRadialAccelVar());
        EXPECT_FLOAT_EQ(6.0f, system->getTangentialAccel());
        EXPECT_FLOAT_EQ(0.25f, system->getTangentialAccelVar());
        // This entry is a boolean element rather than a number, so it also checks that the writer
        // keeps the type.
        EXPECT_TRUE(system->getRotationIsDir());
    }
}

// The maximum radius becomes the start radius and the minimum the end radius, so these particles
// spiral inwards from 100 to 5. The speed entry is there only to show that it is ignored.
TEST_F(ParticleSystemPlistTest, RadiusListReadsTheOrbit)
{
    TemporaryFolder folder;
    Entries entries = commonEntries(kKTParticleModeRadius);
    entries.insert(entries.end(), {
                                      {"maxRadius", real(100.0f)},
                                      {"maxRadiusVariance", real(10.0f)},
                                      {"minRadius", real(5.0f)},
                                      {"minRadiusVariance", real(3.0f)},
                                      {"rotatePerSecond", real(45.0f)},
                                      {"rotatePerSecondVariance", real(15.0f)},
                                      {"speed", real(120.0f)},
                                  });
    KTParticleSystem* system = KTParticleSystem::create(folder.write("orbit.plist", plistText(entries)).c_str());
    ASSERT_NE(nullptr, system);
    expectCommonValues(system);
    EXPECT_EQ(kKTParticleModeRadius, system->getEmitterMode());
    EXPECT_FLOAT_EQ(100.0f, system->getStartRadius());
    EXPECT_FLOAT_EQ(10.0f, system->getStartRadiusVar());
    EXPECT_FLOAT_EQ(5.0f, system->getEndRadius());
    // The list gives minRadiusVariance as 3, yet the variance stays 0: that key has no effect on
    // the loaded system.
    EXPECT_FLOAT_EQ(0.0f, system->getEndRadiusVar());
    EXPECT_FLOAT_EQ(45.0f, system->getRotatePerSecond());
    EXPECT_FLOAT_EQ(15.0f, system->getRotatePerSecondVar());
    // Gravity keys are not read in radius mode.
    EXPECT_FLOAT_EQ(0.0f, system->getSpeed());
}

// The emission rate is a quotient with the lifespan below the line, so a lifespan that is missing
// or zero must give a rate of 0 instead of infinity. The same holds for the per-second changes
// worked out when a particle is born.
TEST_F(ParticleSystemPlistTest, MissingKeysReadAsZeroWithoutDividingByZero)
{
    struct Case {
        const char* name;
        Entries entries;
        unsigned int total;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"no lifespan", {{"maxParticles", integer(10)}}, 10},
        {"zero lifespan", {{"maxParticles", integer(10)}, {"particleLifespan", real(0.0f)}}, 10},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTParticleSystem* system =
            KTParticleSystem::create(folder.write(std::string(c.name) + ".plist", plistText(c.entries)).c_str());
        ASSERT_NE(nullptr, system);
        EXPECT_EQ(c.total, system->getTotalParticles());
        EXPECT_FLOAT_EQ(0.0f, system->getEmissionRate());
        EXPECT_FLOAT_EQ(0.0f, system->getDuration());
        EXPECT_EQ(kKTParticleModeGravity, system->getEmitterMode());
        // A missing blend key reads as 0. It does not fall back to the source factor 1 that a
        // system made by createWithTotalParticles starts with.
        EXPECT_EQ(0u, system->getBlendFunc().src);
        // With a rate of 0 the first update emits nothing. addParticle then makes a particle by
        // hand where there is room, with a life of 0, and the second update removes it, so the
        // count ends at 0 in all three cases.
        system->update(1.0f);
        system->addParticle();
        system->update(1.0f);
        EXPECT_EQ(0u, system->getParticleCount());
        // Slot 0 can still be read after its particle died, because removal lowers the count and
        // leaves the data in place. With a total of 0 there is no slot to read, hence the guard. A
        // division by the zero life would have left NaN or infinity in these deltas.
        if (c.total > 0) {
            const sKTParticle& p = system->getParticles()[0];
            EXPECT_TRUE(std::isfinite(p.deltaColor.a));
            EXPECT_TRUE(std::isfinite(p.deltaSize));
        }
    }
}

TEST_F(ParticleSystemPlistTest, BadListsFailTheInit)
{
    const std::vector<unsigned char> dot = ktParticleDotPngData();
    const std::vector<unsigned char> notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case {
        const char* name;
        Entries entries;
    };
    // Short lists are no reason to fail, as the missing-key test shows. Type 2 is neither gravity
    // nor radius mode. The last two cases stop at different stages of reading the image: one holds
    // real PNG bytes that were never gzipped, the other unpacks properly but yields plain text
    // instead of a picture.
    const Case cases[] = {
        {"emitter type 2", {{"maxParticles", integer(5)}, {"emitterType", integer(2)}}},
        {"bad base64", {{"textureImageData", text("&&&&")}}},
        {"not compressed", {{"textureImageData", text(base64Text(dot))}}},
        {"not an image", {{"textureImageData", text(base64Text(gzipBytes(notAnImage)))}}},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.write(std::string(c.name) + ".plist", plistText(c.entries));
        EXPECT_EQ(nullptr, KTParticleSystem::create(path.c_str()));
    }
    // A path with no file behind it gives null as well, so callers have a single failure result to
    // test for.
    EXPECT_EQ(nullptr, KTParticleSystem::create((folder.path / "absent.plist").string().c_str()));
}

} // namespace
} // namespace particletest
} // namespace kite
