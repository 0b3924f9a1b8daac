/*
 * Builds eleven gravity-mode emitters from constant settings rows. A static factory allocates its
 * class and runs its initialiser through createPreset; that initialiser passes the object, a
 * particle count and the class's row to initPreset, which sets up the base emitter first and then
 * copies the row over its defaults. Positions are worked out from the window size at that moment,
 * so the director must know its size before a preset is made, and a later resize does not move an
 * existing one. The presets share one texture, kept in the texture cache under a single key.
 */
#include "engine/render/KTParticleExamples.h"

#include "engine/base/KTDirector.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktParticleDot.h"

namespace kite {

namespace {

// What a preset sets; positions are a fraction of the window size plus an offset in points.
struct PresetSettings {
    // Seconds of emission, which the base update compares with the time elapsed. Only the
    // explosion row has a positive value.
    float duration;
    KTPoint gravity;
    // Points per second along the particle's launch angle. Like the other variances here, speedVar
    // is the largest deviation either way: 60 with 20 gives 40 to 80.
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    // Degrees, turned into a direction by cosine and sine: 90 launches along +y and -90 along -y.
    // A variance of 360 spans two full turns, so no direction is favoured.
    float angle, angleVar;
    KTPoint positionOfWindow, positionOffset;
    KTPoint posVarOfWindow, posVarOffset;
    float life, lifeVar;
    // There is no end size to set, because initPreset makes particles keep their starting size.
    float startSize, startSizeVar;
    // Emission rate = total / divisor, or the fixed rate when the divisor is 0.
    float emissionDivisor;
    // Particles per second, read only when emissionDivisor is 0. The snow and rain rows use it.
    float fixedEmissionRate;
    ktColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
    // Additive before the texture arrives, so the texture leaves the colours unmultiplied.
    bool additiveFirst;
};

// A zero variance still consumes a random draw for each channel, but the result equals the base
// colour.
constexpr ktColor4F kNoSpread = {0.0f, 0.0f, 0.0f, 0.0f};
// Under additive blending a particle that reaches black adds no light, so it fades out although
// its alpha stays 1. With normal blending, as in the smoke row, it turns dark instead.
constexpr ktColor4F kOpaqueBlack = {0.0f, 0.0f, 0.0f, 1.0f};
// Objects in one source file are initialised from top to bottom, so this and kCentre must stay
// above the rows that copy them.
const KTPoint kNone(0.0f, 0.0f);
const KTPoint kCentre(0.5f, 0.5f);

// Made once; later presets find it in the texture cache.
KTTexture2D* getDefaultTexture()
{
    // The caller gets a borrowed pointer and must retain it to keep it, which setTexture does. The
    // result is null when the built-in image cannot be decoded.
    KTTextureCache* cache = KTTextureCache::sharedTextureCache();
    if (KTTexture2D* cached = cache->textureForKey(kKTParticleDotKey)) {
        return cached;
    }
    const std::vector<unsigned char>& png = ktParticleDotPngData();
    auto* image = new KTImage();
    KTTexture2D* texture = nullptr;
    // The cast only satisfies a parameter that is not const. The format is named because the bytes
    // are known to be PNG.
    if (image->initWithImageData(const_cast<unsigned char*>(png.data()), static_cast<int>(png.size()),
                                 KTImage::kFmtPng, 0, 0, 8)) {
        // Storing under the same key that the lookup above uses is what makes the next call return
        // early.
        texture = cache->addUIImage(image, kKTParticleDotKey);
    }
    // Gives up the reference from `new` whether or not the decoding worked.
    image->release();
    return texture;
}

// Order matters here: the base initialiser resets blend function and emitter mode, so it must run
// before the setters. The blend mode is then set on one side or the other of setTexture, depending
// on the row.
bool initPreset(KTParticleSystemQuad* system, unsigned int total, const PresetSettings& s)
{
    // The class-qualified call bypasses virtual dispatch. An unqualified call would reach the
    // preset's own override, which calls initPreset again and would recurse without end.
    if (!system->KTParticleSystemQuad::initWithTotalParticles(total)) {
        return false;
    }
    // With the additive pair already in place, updateBlendFunc does not find the default pair when
    // the texture arrives, so opacityModifyRGB stays false even for a premultiplied texture.
    if (s.additiveFirst) {
        system->setBlendAdditive(s.additive);
    }
    const KTSize& win = KTDirector::sharedDirector()->getWinSize();
    system->setDuration(s.duration);
    system->setEmitterMode(kKTParticleModeGravity);
    system->setGravity(s.gravity);
    system->setSpeed(s.speed);
    system->setSpeedVar(s.speedVar);
    system->setRadialAccel(s.radialAccel);
    system->setRadialAccelVar(s.radialAccelVar);
    system->setTangentialAccel(s.tangentialAccel);
    system->setTangentialAccelVar(s.tangentialAccelVar);
    system->setAngle(s.angle);
    system->setAngleVar(s.angleVar);
    // In an 800 by 600 window the fire row gives (800 * 0.5 + 0, 600 * 0 + 60), which is (400,
    // 60).
    system->setPosition(KTPoint(win.width * s.positionOfWindow.x + s.positionOffset.x,
                                win.height * s.positionOfWindow.y + s.positionOffset.y));
    // Snow and rain use half the window width: around x = 400 in an 800-point window, births
    // spread from 0 to 800.
    system->setPosVar(KTPoint(win.width * s.posVarOfWindow.x + s.posVarOffset.x,
                              win.height * s.posVarOfWindow.y + s.posVarOffset.y));
    system->setLife(s.life);
    system->setLifeVar(s.lifeVar);
    system->setStartSize(s.startSize);
    system->setStartSizeVar(s.startSizeVar);
    // A marker rather than a size: initParticle compares against it and sets the rate of size
    // change to zero.
    system->setEndSize(kKTParticleStartSizeEqualToEndSize);
    // Fire has 250 / 3, about 83 births per second. Where the divisor equals the life, births
    // balance deaths just as the pool fills up.
    system->setEmissionRate(s.emissionDivisor != 0.0f ? static_cast<float>(system->getTotalParticles()) / s.emissionDivisor
                                                      : s.fixedEmissionRate);
    system->setStartColor(s.startColor);
    system->setStartColorVar(s.startColorVar);
    system->setEndColor(s.endColor);
    system->setEndColorVar(s.endColorVar);
    // Without a texture the preset still initialises successfully and simply has none set.
    if (KTTexture2D* texture = getDefaultTexture()) {
        system->setTexture(texture);
    }
    // Set after the texture so that a non-additive row can pick its blend pair by whether the
    // texture has premultiplied alpha.
    if (!s.additiveFirst) {
        system->setBlendAdditive(s.additive);
    }
    return true;
}

// A new preset, initialised with `initialise` and autoreleased; null when that fails.
template <class Preset, class Initialiser>
Preset* createPreset(Initialiser initialise)
{
    // The initialiser is passed in as a callable so that one template serves both the
    // default-count and the given-count factories.
    auto* preset = new Preset();
    if (initialise(preset)) {
        // The caller does not own the result: it must retain it or add it to a parent before the
        // autorelease pool drains.
        preset->autorelease();
        return preset;
    }
    preset->release();
    return nullptr;
}

// Rises from 60 points above the bottom centre, born within 40 points sideways and 20 vertically.
// Orange fading to black under additive blending gives the glow.
const PresetSettings kFireSettings = {-1.0f, KTPoint(0.0f, 0.0f), 60.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 10.0f, KTPoint(0.5f, 0.0f), KTPoint(0.0f, 60.0f), kNone, KTPoint(40.0f, 20.0f), 3.0f, 0.25f, 54.0f, 10.0f, 3.0f, 0.0f, {0.76f, 0.25f, 0.12f, 1.0f}, kNoSpread, kOpaqueBlack, kNoSpread, true, false};
// A particle launched straight up at 180 under gravity of -90 slows to a stop after 2 seconds, 180
// points up, then falls for the rest of its 3.5 seconds. Colour channels of 0.5 with a spread of
// 0.5 cover the whole range, so hues are random.
const PresetSettings kFireworksSettings = {-1.0f, KTPoint(0.0f, -90.0f), 180.0f, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 20.0f, kCentre, kNone, kNone, kNone, 3.5f, 1.0f, 8.0f, 2.0f, 3.5f, 0.0f, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false, false};
// The only row that sets additive blending before the texture. Short lives of 0.5 to 1.5 seconds
// at slow speeds keep the particles close to the centre.
const PresetSettings kSunSettings = {-1.0f, KTPoint(0.0f, 0.0f), 20.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 360.0f, kCentre, kNone, kNone, kNone, 1.0f, 0.5f, 30.0f, 10.0f, 1.0f, 0.0f, {0.76f, 0.25f, 0.12f, 1.0f}, kNoSpread, kOpaqueBlack, kNoSpread, true, true};
// The inward pull of 80 is matched by an equal sideways push, which bends the outward paths into a
// swirl.
const PresetSettings kGalaxySettings = {-1.0f, KTPoint(0.0f, 0.0f), 60.0f, 10.0f, -80.0f, 0.0f, 80.0f, 0.0f, 90.0f, 360.0f, kCentre, kNone, kNone, kNone, 4.0f, 1.0f, 37.0f, 10.0f, 4.0f, 0.0f, {0.12f, 0.25f, 0.76f, 1.0f}, kNoSpread, kOpaqueBlack, kNoSpread, true, false};
// Like the galaxy row, but the sideways push is only a quarter of the inward pull, so paths bend
// less and mostly run out and back.
const PresetSettings kFlowerSettings = {-1.0f, KTPoint(0.0f, 0.0f), 80.0f, 10.0f, -60.0f, 0.0f, 15.0f, 0.0f, 90.0f, 360.0f, kCentre, kNone, kNone, kNone, 4.0f, 1.0f, 30.0f, 10.0f, 4.0f, 0.0f, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, kOpaqueBlack, kNoSpread, true, false};
// Gravity acts towards the upper left: after one second it has added 200 points per second on each
// axis, far more than the launch speed of 15, so the particles trail off that way.
const PresetSettings kMeteorSettings = {-1.0f, KTPoint(-200.0f, 200.0f), 15.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 360.0f, kCentre, kNone, kNone, kNone, 2.0f, 1.0f, 60.0f, 10.0f, 2.0f, 0.0f, {0.2f, 0.4f, 0.7f, 1.0f}, {0.0f, 0.0f, 0.2f, 0.1f}, kOpaqueBlack, kNoSpread, true, false};
// Speed, angle, life and birth point have no spread, so the particles follow the same path one
// after another and the stream draws a single curve. Only the colours vary.
const PresetSettings kSpiralSettings = {-1.0f, KTPoint(0.0f, 0.0f), 150.0f, 0.0f, -380.0f, 0.0f, 45.0f, 0.0f, 90.0f, 0.0f, kCentre, kNone, kNone, kNone, 12.0f, 0.0f, 20.0f, 0.0f, 12.0f, 0.0f, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, false, false};
// A divisor equal to the duration empties the whole pool in one burst: 700 / 0.1 is 7000 births
// per second for 0.1 seconds. The end alpha of 0 fades the sparks out over their 3 to 7 seconds.
const PresetSettings kExplosionSettings = {0.1f, KTPoint(0.0f, 0.0f), 70.0f, 40.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 360.0f, kCentre, kNone, kNone, kNone, 5.0f, 2.0f, 15.0f, 10.0f, 0.1f, 0.0f, {0.7f, 0.1f, 0.2f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, false, false};
// Born along 40 points of the bottom edge and rising within 5 degrees of vertical. Without
// additive blending, light grey darkens to black.
const PresetSettings kSmokeSettings = {-1.0f, KTPoint(0.0f, 0.0f), 25.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f, 5.0f, KTPoint(0.5f, 0.0f), kNone, kNone, KTPoint(20.0f, 0.0f), 4.0f, 1.0f, 60.0f, 10.0f, 4.0f, 0.0f, {0.8f, 0.8f, 0.8f, 1.0f}, {0.02f, 0.02f, 0.02f, 0.0f}, kOpaqueBlack, kNoSpread, false, false};
// Born 10 points above the top edge so that flakes do not pop into view. Ten births a second with
// lives of up to 60 seconds keep at most about 600 alive, inside the default pool of 700.
const PresetSettings kSnowSettings = {-1.0f, KTPoint(0.0f, -1.0f), 5.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, -90.0f, 5.0f, KTPoint(0.5f, 1.0f), KTPoint(0.0f, 10.0f), KTPoint(0.5f, 0.0f), kNone, 45.0f, 15.0f, 10.0f, 5.0f, 0.0f, 10.0f, {1.0f, 1.0f, 1.0f, 1.0f}, kNoSpread, {1.0f, 1.0f, 1.0f, 0.0f}, kNoSpread, false, false};
// The sideways gravity of 10 slants the fall. Twenty births a second living 4.5 seconds keep about
// 90 drops alive, so heavier rain needs a higher fixed rate rather than a larger pool.
const PresetSettings kRainSettings = {-1.0f, KTPoint(10.0f, -10.0f), 130.0f, 30.0f, 0.0f, 1.0f, 0.0f, 1.0f, -90.0f, 5.0f, KTPoint(0.5f, 1.0f), kNone, KTPoint(0.5f, 0.0f), kNone, 4.5f, 0.0f, 4.0f, 2.0f, 0.0f, 20.0f, {0.7f, 0.8f, 1.0f, 1.0f}, kNoSpread, {0.7f, 0.8f, 1.0f, 0.5f}, kNoSpread, false, false};

} // namespace

KTParticleFire* KTParticleFire::create()
{
    // Goes through init, which supplies the default count, so both factories end in the same
    // initialiser.
    return createPreset<KTParticleFire>([](KTParticleFire* preset) { return preset->init(); });
}

KTParticleFire* KTParticleFire::createWithTotalParticles(unsigned int numberOfParticles)
{
    // The count is captured by value and handed to the initialiser only once the object exists.
    return createPreset<KTParticleFire>(
        [numberOfParticles](KTParticleFire* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleFire::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kFireSettings);
}

KTParticleFireworks* KTParticleFireworks::create()
{
    return createPreset<KTParticleFireworks>([](KTParticleFireworks* preset) { return preset->init(); });
}

KTParticleFireworks* KTParticleFireworks::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleFireworks>(
        [numberOfParticles](KTParticleFireworks* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleFireworks::initWithTotalParticles(unsigned int numberOfParticles)
{
    // The count changes density as well as capacity: 1500 gives about 429 births per second, 350
    // gives 100.
    return initPreset(this, numberOfParticles, kFireworksSettings);
}

KTParticleSun* KTParticleSun::create()
{
    return createPreset<KTParticleSun>([](KTParticleSun* preset) { return preset->init(); });
}

KTParticleSun* KTParticleSun::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleSun>(
        [numberOfParticles](KTParticleSun* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleSun::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSunSettings);
}

KTParticleGalaxy* KTParticleGalaxy::create()
{
    return createPreset<KTParticleGalaxy>([](KTParticleGalaxy* preset) { return preset->init(); });
}

KTParticleGalaxy* KTParticleGalaxy::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleGalaxy>(
        [numberOfParticles](KTParticleGalaxy* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleGalaxy::initWithTotalParticles(unsigned int numberOfParticles)
{
    // Halving the default 200 to 100 halves the rate from 50 to 25 births per second and leaves
    // the paths unchanged.
    return initPreset(this, numberOfParticles, kGalaxySettings);
}

KTParticleFlower* KTParticleFlower::create()
{
    return createPreset<KTParticleFlower>([](KTParticleFlower* preset) { return preset->init(); });
}

KTParticleFlower* KTParticleFlower::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleFlower>(
        [numberOfParticles](KTParticleFlower* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleFlower::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kFlowerSettings);
}

KTParticleMeteor* KTParticleMeteor::create()
{
    return createPreset<KTParticleMeteor>([](KTParticleMeteor* preset) { return preset->init(); });
}

KTParticleMeteor* KTParticleMeteor::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleMeteor>(
        [numberOfParticles](KTParticleMeteor* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleMeteor::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kMeteorSettings);
}

KTParticleSpiral* KTParticleSpiral::create()
{
    return createPreset<KTParticleSpiral>([](KTParticleSpiral* preset) { return preset->init(); });
}

KTParticleSpiral* KTParticleSpiral::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleSpiral>(
        [numberOfParticles](KTParticleSpiral* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleSpiral::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSpiralSettings);
}

KTParticleExplosion* KTParticleExplosion::create()
{
    return createPreset<KTParticleExplosion>([](KTParticleExplosion* preset) { return preset->init(); });
}

KTParticleExplosion* KTParticleExplosion::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleExplosion>(
        [numberOfParticles](KTParticleExplosion* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleExplosion::initWithTotalParticles(unsigned int numberOfParticles)
{
    // The burst lasts 0.1 seconds whatever the count: 70 particles are born at 700 per second.
    return initPreset(this, numberOfParticles, kExplosionSettings);
}

KTParticleSmoke* KTParticleSmoke::create()
{
    return createPreset<KTParticleSmoke>([](KTParticleSmoke* preset) { return preset->init(); });
}

KTParticleSmoke* KTParticleSmoke::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleSmoke>(
        [numberOfParticles](KTParticleSmoke* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleSmoke::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kSmokeSettings);
}

KTParticleSnow* KTParticleSnow::create()
{
    return createPreset<KTParticleSnow>([](KTParticleSnow* preset) { return preset->init(); });
}

KTParticleSnow* KTParticleSnow::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleSnow>(
        [numberOfParticles](KTParticleSnow* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleSnow::initWithTotalParticles(unsigned int numberOfParticles)
{
    // The count is only a ceiling here, since the row fixes the rate. A pool below about 450,
    // which is 10 per second times 45 seconds, would fill up and hold back births.
    return initPreset(this, numberOfParticles, kSnowSettings);
}

KTParticleRain* KTParticleRain::create()
{
    return createPreset<KTParticleRain>([](KTParticleRain* preset) { return preset->init(); });
}

KTParticleRain* KTParticleRain::createWithTotalParticles(unsigned int numberOfParticles)
{
    return createPreset<KTParticleRain>(
        [numberOfParticles](KTParticleRain* preset) { return preset->initWithTotalParticles(numberOfParticles); });
}

bool KTParticleRain::initWithTotalParticles(unsigned int numberOfParticles)
{
    return initPreset(this, numberOfParticles, kRainSettings);
}

} // namespace kite
