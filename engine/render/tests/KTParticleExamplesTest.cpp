/*
 * Checks the ready-made particle effects and the dot texture they share. The dot is first decoded
 * on its own and its alpha profile examined; a table then runs through the presets to compare
 * counts, rates and blending and to confirm that all use one cached texture. Further tests cover
 * values that depend on the window size, and the one preset that stops by itself.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/KTImage.h"
#include "engine/render/KTParticleExamples.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktParticleDot.h"
#include "engine/render/tests/ParticleGLSupport.h"

namespace kite {
namespace particletest {
namespace {

using ParticleExamplesTest = ParticleGLTest;

// A plain TEST without the GL fixture: the image is decoded and read in memory, and no texture is
// created.
TEST(ParticleDotTest, TheDefaultTextureIsASoftWhiteDot)
{
    const std::vector<unsigned char>& png = ktParticleDotPngData();
    auto* image = new KTImage();
    // The cast only fits the parameter type, as the bytes come from a const vector.
    ASSERT_TRUE(image->initWithImageData(const_cast<unsigned char*>(png.data()), static_cast<int>(png.size()),
                                         KTImage::kFmtPng));
    ASSERT_EQ(kKTParticleDotSize, image->getWidth());
    ASSERT_EQ(kKTParticleDotSize, image->getHeight());
    EXPECT_TRUE(image->hasAlpha());
    // Rows are stored one after another with four bytes per pixel and alpha last, so (16, 16)
    // reads byte (16 * size + 16) * 4 + 3.
    auto alphaAt = [image](int x, int y) { return image->getData()[(y * kKTParticleDotSize + x) * 4 + 3]; };
    EXPECT_NEAR(240, alphaAt(16, 16), 3);
    EXPECT_EQ(0, alphaAt(0, 0));
    EXPECT_EQ(0, alphaAt(31, 16));
    // Falls off steadily from the centre outwards.
    for (int x = 17; x < 31; ++x) {
        // Allows equal neighbours, so flat stretches pass; the two checks after the loop make sure
        // there is a soft slope, neither empty nor solid, halfway out.
        EXPECT_LE(alphaAt(x, 16), alphaAt(x - 1, 16)) << x;
    }
    EXPECT_GT(alphaAt(24, 16), 20);
    EXPECT_LT(alphaAt(24, 16), 200);
    image->release();
}

// One row of expectations. The function returns the common base type, so presets of different
// classes fit in one table, and some rows choose their own particle count.
struct PresetCase {
    const char* name;
    std::function<KTParticleSystemQuad*()> create;
    unsigned int total;
    float duration;
    float emissionRate;
    bool additive;
};

TEST_F(ParticleExamplesTest, PresetsHaveTheirCountsRatesAndBlending)
{
    // Most rates are the count divided by the particle life, such as 250 / 3 for fire. The
    // explosion divides by its duration instead, 100 / 0.1 = 1000, to emit everything in one
    // burst. Snow keeps 10 whatever the count: 20 particles here, 700 in the next test.
    const PresetCase cases[] = {
        {"fire", [] { return KTParticleFire::create(); }, 250, -1.0f, 250.0f / 3.0f, true},
        {"fireworks", [] { return KTParticleFireworks::create(); }, 1500, -1.0f, 1500.0f / 3.5f, false},
        {"sun", [] { return KTParticleSun::createWithTotalParticles(50); }, 50, -1.0f, 50.0f, true},
        {"galaxy", [] { return KTParticleGalaxy::create(); }, 200, -1.0f, 50.0f, true},
        {"flower", [] { return KTParticleFlower::create(); }, 250, -1.0f, 62.5f, true},
        {"meteor", [] { return KTParticleMeteor::create(); }, 150, -1.0f, 75.0f, true},
        {"spiral", [] { return KTParticleSpiral::create(); }, 500, -1.0f, 500.0f / 12.0f, false},
        {"explosion", [] { return KTParticleExplosion::createWithTotalParticles(100); }, 100, 0.1f, 1000.0f, false},
        {"smoke", [] { return KTParticleSmoke::create(); }, 200, -1.0f, 50.0f, false},
        {"snow", [] { return KTParticleSnow::createWithTotalParticles(20); }, 20, -1.0f, 10.0f, false},
        {"rain", [] { return KTParticleRain::create(); }, 1000, -1.0f, 20.0f, false},
    };
    // Holds the previous preset's texture, so each one after the first must return the very same
    // object.
    KTTexture2D* shared = nullptr;
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTParticleSystemQuad* preset = c.create();
        ASSERT_NE(nullptr, preset);
        EXPECT_EQ(c.total, preset->getTotalParticles());
        EXPECT_FLOAT_EQ(c.duration, preset->getDuration());
        EXPECT_NEAR(c.emissionRate, preset->getEmissionRate(), 1e-3f);
        EXPECT_EQ(c.additive, preset->isBlendAdditive());
        EXPECT_EQ(kKTParticleModeGravity, preset->getEmitterMode());
        EXPECT_FLOAT_EQ(kKTParticleStartSizeEqualToEndSize, preset->getEndSize());
        ASSERT_NE(nullptr, preset->getTexture());
        if (shared) {
            EXPECT_EQ(shared, preset->getTexture());
        }
        shared = preset->getTexture();
        // Only the sun turned additive before its (premultiplied) texture arrived.
        EXPECT_EQ(std::string(c.name) != "sun", preset->getOpacityModifyRGB());
    }
    EXPECT_EQ(shared, KTTextureCache::sharedTextureCache()->textureForKey(kKTParticleDotKey));
    EXPECT_EQ(32u, shared->getPixelsWide());

    // Dropping the cache entry makes the next preset unable to find the dot; it has to create it
    // again and store it under the same key.
    KTTextureCache::sharedTextureCache()->removeTextureForKey(kKTParticleDotKey);
    KTParticleSystemQuad* again = KTParticleSmoke::createWithTotalParticles(5);
    ASSERT_NE(nullptr, again->getTexture());
    EXPECT_EQ(again->getTexture(), KTTextureCache::sharedTextureCache()->textureForKey(kKTParticleDotKey));
}

TEST_F(ParticleExamplesTest, PresetValuesFollowTheWindow)
{
    // Read from the director so that the expected positions follow the window instead of assuming
    // a size.
    const KTSize win = KTDirector::sharedDirector()->getWinSize();

    KTParticleSnow* snow = KTParticleSnow::create();
    ASSERT_NE(nullptr, snow);
    EXPECT_EQ(700u, snow->getTotalParticles());
    EXPECT_FLOAT_EQ(win.width / 2.0f, snow->getPositionX());
    EXPECT_FLOAT_EQ(win.height + 10.0f, snow->getPositionY());
    // A centre at half the width with a spread of half the width covers the full width, and the
    // start 10 units above the top edge keeps new flakes from popping into view.
    EXPECT_FLOAT_EQ(win.width / 2.0f, snow->getPosVar().x);
    EXPECT_FLOAT_EQ(0.0f, snow->getPosVar().y);
    EXPECT_FLOAT_EQ(10.0f, snow->getEmissionRate());
    EXPECT_FLOAT_EQ(-90.0f, snow->getAngle());
    EXPECT_FLOAT_EQ(45.0f, snow->getLife());
    EXPECT_FLOAT_EQ(0.0f, snow->getEndColor().a);

    KTParticleFire* fire = KTParticleFire::create();
    EXPECT_FLOAT_EQ(win.width / 2.0f, fire->getPositionX());
    EXPECT_FLOAT_EQ(60.0f, fire->getPositionY());
    EXPECT_FLOAT_EQ(40.0f, fire->getPosVar().x);
    EXPECT_FLOAT_EQ(20.0f, fire->getPosVar().y);
    EXPECT_FLOAT_EQ(0.76f, fire->getStartColor().r);

    KTParticleMeteor* meteor = KTParticleMeteor::create();
    EXPECT_FLOAT_EQ(win.width / 2.0f, meteor->getPositionX());
    EXPECT_FLOAT_EQ(win.height / 2.0f, meteor->getPositionY());
    EXPECT_FLOAT_EQ(-200.0f, meteor->getGravity().x);
    EXPECT_FLOAT_EQ(0.2f, meteor->getStartColorVar().b);

    KTParticleSmoke* smoke = KTParticleSmoke::create();
    EXPECT_FLOAT_EQ(0.0f, smoke->getPositionY());
    EXPECT_FLOAT_EQ(20.0f, smoke->getPosVar().x);

    KTParticleRain* rain = KTParticleRain::create();
    EXPECT_FLOAT_EQ(win.height, rain->getPositionY());
    EXPECT_FLOAT_EQ(1.0f, rain->getRadialAccelVar());
    EXPECT_FLOAT_EQ(0.5f, rain->getEndColor().a);
}

TEST_F(ParticleExamplesTest, TheExplosionStopsAfterATenthOfASecond)
{
    KTParticleExplosion* explosion = KTParticleExplosion::createWithTotalParticles(100);
    // 100 particles over 0.1 s is one per millisecond, so 0.05 s gives about 50. The tolerance
    // accepts 48 to 50, leaving room for rounding in the running emission time.
    explosion->update(0.05f);
    EXPECT_TRUE(explosion->isActive());
    EXPECT_NEAR(49.0, explosion->getParticleCount(), 1.0);
    // The total of 0.11 s passes the duration of 0.1 s, which ends emission.
    explosion->update(0.06f);
    EXPECT_FALSE(explosion->isActive());
    const unsigned int emitted = explosion->getParticleCount();
    explosion->update(0.05f);
    // An unchanged count shows both that nothing more was emitted and that no particle has died
    // yet, since stopping leaves living particles alone.
    EXPECT_EQ(emitted, explosion->getParticleCount());
}

} // namespace
} // namespace particletest
} // namespace kite
