/*
 * Runs a pooled particle emitter: it is configured from a property list or by setters, and on each
 * update it gives birth to, moves, ages and retires particles. Live particles fill the front of
 * one array, indices 0 to particleCount - 1, and a dead one is overwritten by the last live one.
 * Initialisation by count must come before other settings because it resets blend, position type
 * and mode. Drawing is left to subclasses through updateQuadWithParticle and postStep, which are
 * empty here. Setting a texture also adjusts the blend function.
 */
#include "engine/render/KTParticleSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTString.h"
#include "engine/base/base64.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTParticleBatchNode.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ZipUtils.h"

namespace kite {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// One draw of the process-wide generator mapped to [-1, 1).
float randomMinus1To1()
{
    // A draw of 0 gives -1 and 1073741824 gives 0. The generator is shared with the rest of the
    // process, so other callers of rand shift the sequence.
    return 2.0f * (static_cast<float>(rand()) / 2147483648.0f) - 1.0f;
}

// value ± variance with a draw of its own.
float spread(float value, float variance)
{
    // With 3 and 0.25 the result lies between 2.75 and 3.25. A draw is used even when the variance
    // is 0.
    return value + variance * randomMinus1To1();
}

// A particle born with no life dies at its first update; its rates of change are never used
// and must not come from a division by zero.
float perSecond(float change, float timeToLive)
{
    return timeToLive > 0.0f ? change / timeToLive : 0.0f;
}

float floatFor(KTDictionary* dictionary, const char* key)
{
    return dictionary->valueForKey(key)->floatValue();
}

int intFor(KTDictionary* dictionary, const char* key)
{
    return dictionary->valueForKey(key)->intValue();
}

} // namespace

// The null pool pointer lets the first initialisation call free on it harmlessly. An emission rate
// of 0 means nothing is born until a rate is set.
KTParticleSystem::KTParticleSystem()
    : elapsed(0.0f), modeA(), modeB(), particles(nullptr), emitCounter(0.0f), particleIdx(0), batchNode(nullptr),
      atlasIndex(0), allocatedParticles(0), active(true), particleCount(0), duration(0.0f), sourcePosition(),
      posVar(), life(0.0f), lifeVar(0.0f), angle(0.0f), angleVar(0.0f), startSize(0.0f), startSizeVar(0.0f),
      endSize(0.0f), endSizeVar(0.0f), startColor(), startColorVar(), endColor(), endColorVar(), startSpin(0.0f),
      startSpinVar(0.0f), endSpin(0.0f), endSpinVar(0.0f), emissionRate(0.0f), totalParticles(0), texture(nullptr),
      blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, opacityModifyRGB(false), positionType(kKTPositionTypeFree),
      autoRemoveOnFinish(false), emitterMode(kKTParticleModeGravity)
{
}

KTParticleSystem::~KTParticleSystem()
{
    // The pool comes from calloc, so it goes back through free. The batch node is not released,
    // since this class never retained it.
    free(particles);
    particles = nullptr;
    if (texture) {
        // Balances the retain in setTexture.
        texture->release();
    }
}

KTParticleSystem* KTParticleSystem::create(const char* plistFile)
{
    auto* system = new KTParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    system->release();
    return nullptr;
}

// The result has a pool and is scheduled, but emits nothing until the caller sets an emission rate
// and a life.
KTParticleSystem* KTParticleSystem::createWithTotalParticles(unsigned int numberOfParticles)
{
    auto* system = new KTParticleSystem();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    system->release();
    return nullptr;
}

bool KTParticleSystem::init()
{
    return initWithTotalParticles(150);
}

bool KTParticleSystem::initWithFile(const char* file)
{
    plistFile = KTFileUtils::sharedFileUtils()->fullPathForFilename(file);
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFileThreadSafe(plistFile.c_str());
    if (!dictionary) {
        KTLog("Error: %s", ("Particle system: cannot read the property list " + plistFile).c_str());
        return false;
    }
    // The texture directory comes from the path as given, not the resolved one: "fx/fire.plist"
    // yields "fx/", and a bare file name yields no directory.
    const std::string given(file);
    const size_t slash = given.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
    const bool result = initWithDictionary(dictionary, dirname.c_str());
    // This loader's dictionary is owned here, so it is released whether or not the initialisation
    // worked.
    dictionary->release();
    return result;
}

bool KTParticleSystem::initWithDictionary(KTDictionary* dictionary)
{
    return initWithDictionary(dictionary, "");
}

bool KTParticleSystem::initWithDictionary(KTDictionary* dictionary, const char* dirname)
{
    if (!dictionary) {
        return false;
    }
    // Must come first: it resets blend function and emitter mode, and the values read below
    // replace those defaults.
    if (!initWithTotalParticles(static_cast<unsigned int>(intFor(dictionary, "maxParticles")))) {
        return false;
    }
    angle = floatFor(dictionary, "angle");
    angleVar = floatFor(dictionary, "angleVariance");
    duration = floatFor(dictionary, "duration");
    // The list stores raw OpenGL constants, for example 770 for GL_SRC_ALPHA. They are written
    // straight to the field, and setTexture adjusts the pair later if needed.
    blendFunc.src = static_cast<uint32_t>(intFor(dictionary, "blendFuncSource"));
    blendFunc.dst = static_cast<uint32_t>(intFor(dictionary, "blendFuncDestination"));

    // Builds the four channel keys from a prefix, so "startColor" reads "startColorRed" through
    // "startColorAlpha".
    auto readColor = [dictionary](ktColor4F& color, const std::string& prefix) {
        color.r = floatFor(dictionary, (prefix + "Red").c_str());
        color.g = floatFor(dictionary, (prefix + "Green").c_str());
        color.b = floatFor(dictionary, (prefix + "Blue").c_str());
        color.a = floatFor(dictionary, (prefix + "Alpha").c_str());
    };
    readColor(startColor, "startColor");
    readColor(startColorVar, "startColorVariance");
    readColor(endColor, "finishColor");
    readColor(endColorVar, "finishColorVariance");

    startSize = floatFor(dictionary, "startParticleSize");
    startSizeVar = floatFor(dictionary, "startParticleSizeVariance");
    endSize = floatFor(dictionary, "finishParticleSize");
    endSizeVar = floatFor(dictionary, "finishParticleSizeVariance");

    const float x = floatFor(dictionary, "sourcePositionx");
    const float y = floatFor(dictionary, "sourcePositiony");
    // Moves the node itself. The separate sourcePosition, the birth point relative to the node, is
    // not read from the list.
    setPosition(KTPoint(x, y));
    posVar.x = floatFor(dictionary, "sourcePositionVariancex");
    posVar.y = floatFor(dictionary, "sourcePositionVariancey");

    startSpin = floatFor(dictionary, "rotationStart");
    startSpinVar = floatFor(dictionary, "rotationStartVariance");
    endSpin = floatFor(dictionary, "rotationEnd");
    endSpinVar = floatFor(dictionary, "rotationEndVariance");

    emitterMode = intFor(dictionary, "emitterType");
    // Only the settings of the chosen mode are read; those of the other mode keep their previous
    // values.
    if (emitterMode == kKTParticleModeGravity) {
        modeA.gravity.x = floatFor(dictionary, "gravityx");
        modeA.gravity.y = floatFor(dictionary, "gravityy");
        modeA.speed = floatFor(dictionary, "speed");
        modeA.speedVar = floatFor(dictionary, "speedVariance");
        modeA.radialAccel = floatFor(dictionary, "radialAcceleration");
        // The variance keys shorten the word to "Accel" while the value keys spell it out. They
        // must match the property list exactly.
        modeA.radialAccelVar = floatFor(dictionary, "radialAccelVariance");
        modeA.tangentialAccel = floatFor(dictionary, "tangentialAcceleration");
        modeA.tangentialAccelVar = floatFor(dictionary, "tangentialAccelVariance");
        modeA.rotationIsDir = dictionary->valueForKey("rotationIsDir")->boolValue();
    } else if (emitterMode == kKTParticleModeRadius) {
        // The list's maximum is where particles start and its minimum is where they end, so a
        // particle normally travels inwards.
        modeB.startRadius = floatFor(dictionary, "maxRadius");
        modeB.startRadiusVar = floatFor(dictionary, "maxRadiusVariance");
        modeB.endRadius = floatFor(dictionary, "minRadius");
        // No key is read for this variance, so it is cleared.
        modeB.endRadiusVar = 0.0f;
        modeB.rotatePerSecond = floatFor(dictionary, "rotatePerSecond");
        modeB.rotatePerSecondVar = floatFor(dictionary, "rotatePerSecondVariance");
    } else {
        KTLog("Error: %s", "Particle system: invalid emitterType in the property list");
        return false;
    }

    // 500 particles with a lifespan of 5 seconds give 100 births per second, the rate at which a
    // full pool replaces itself.
    life = floatFor(dictionary, "particleLifespan");
    lifeVar = floatFor(dictionary, "particleLifespanVariance");
    // A list without a lifespan gives no rate to pace emission by.
    emissionRate = life > 0.0f ? static_cast<float>(totalParticles) / life : 0.0f;

    // A batched emitter loads no texture of its own.
    if (batchNode) {
        return true;
    }
    // Cleared before the texture is loaded, because setTexture may turn it on for a premultiplied
    // image.
    opacityModifyRGB = false;
    return loadTexture(dictionary, dirname);
}

// Tries the named file first, then the image embedded in the list as base64 over compressed data.
// It returns true without a texture when no embedded data exists, and false when embedded data is
// present but cannot be turned into an image.
bool KTParticleSystem::loadTexture(KTDictionary* dictionary, const char* dirname)
{
    const std::string directory(dirname ? dirname : "");
    std::string name = dictionary->valueForKey("textureFileName")->getString();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // A path in the list gives way to the list's own directory: with "images/", "fx/dot.png"
        // becomes "images/dot.png", while "images/dot.png" is left alone.
        if (directory != name.substr(0, slash + 1)) {
            name = directory + name.substr(slash + 1);
        }
    } else if (!name.empty()) {
        // Without a file name the directory alone names nothing.
        name = directory + name;
    }

    if (!name.empty()) {
        KTFileUtils* fileUtils = KTFileUtils::sharedFileUtils();
        // A missing file is expected here because the embedded image is the fallback, so the popup
        // is silenced for this one load and the earlier setting put back afterwards.
        const bool notify = fileUtils->isPopupNotify();
        fileUtils->setPopupNotify(false);
        KTTexture2D* found = KTTextureCache::sharedTextureCache()->addImage(name.c_str());
        fileUtils->setPopupNotify(notify);
        if (found) {
            setTexture(found);
            return true;
        }
    }

    const std::string& encoded = dictionary->valueForKey("textureImageData")->getString();
    if (encoded.empty()) {
        return true;
    }
    unsigned char* decoded = nullptr;
    // The decoder allocates the output buffer, and this method must free it on every path.
    const int decodedLength = base64Decode(reinterpret_cast<unsigned char*>(const_cast<char*>(encoded.data())),
                                           static_cast<unsigned int>(encoded.size()), &decoded);
    if (decodedLength <= 0 || !decoded) {
        free(decoded);
        KTLog("Error: %s", "Particle system: cannot decode the base64 texture data");
        return false;
    }
    unsigned char* inflated = nullptr;
    const unsigned inflatedLength =
        ZipUtils::ktInflateMemory(decoded, static_cast<unsigned>(decodedLength), &inflated);
    // Freed before the result is checked, so success and failure are both covered.
    free(decoded);
    if (inflatedLength == 0 || !inflated) {
        free(inflated);
        KTLog("Error: %s", "Particle system: cannot inflate the texture data");
        return false;
    }
    auto* image = new KTImage();
    const bool decodedImage =
        image->initWithImageData(inflated, static_cast<int>(inflatedLength), KTImage::kFmtUnKnown, 0, 0, 8);
    free(inflated);
    if (!decodedImage) {
        image->release();
        KTLog("Error: %s", "Particle system: cannot decode the embedded texture image");
        return false;
    }
    if (name.empty()) {
        // Nameless embedded images are not cached: they would all share one empty key.
        auto* own = new KTTexture2D();
        const bool made = own->initWithImage(image);
        if (made) {
            setTexture(own);
        }
        // Drops the reference from `new`. On success setTexture holds its own; on failure this
        // destroys the texture.
        own->release();
        image->release();
        return made;
    }
    // A named image goes into the shared cache under that name.
    setTexture(KTTextureCache::sharedTextureCache()->addUIImage(image, name.c_str()));
    image->release();
    return true;
}

bool KTParticleSystem::initWithTotalParticles(unsigned int numberOfParticles)
{
    totalParticles = numberOfParticles;
    // Freeing first lets an emitter be initialised again with another count. Zeroed memory gives
    // each new record a slot index of 0 until it is numbered.
    free(particles);
    particles = static_cast<sKTParticle*>(calloc(numberOfParticles, sizeof(sKTParticle)));
    // calloc may return null for a count of zero, so only a null with a positive count is a
    // failure.
    if (!particles && numberOfParticles > 0) {
        KTLog("Error: %s", "Particle system: not enough memory");
        return false;
    }
    // Kept apart from totalParticles, so that setBatchNode can number no more records than the
    // array really holds.
    allocatedParticles = numberOfParticles;
    if (batchNode) {
        for (unsigned int i = 0; i < totalParticles; ++i) {
            particles[i].atlasIndex = i;
        }
    }
    active = true;
    blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    positionType = kKTPositionTypeFree;
    emitterMode = kKTParticleModeGravity;
    autoRemoveOnFinish = false;
    // From here on the scheduler drives update. The auto-remove branch in update undoes this.
    scheduleUpdateWithPriority(1);
    return true;
}

bool KTParticleSystem::addParticle()
{
    if (isFull()) {
        return false;
    }
    // Fills the first free record before counting it as live. initParticle leaves atlasIndex
    // alone, so the record keeps the quad slot it already holds.
    initParticle(&particles[particleCount]);
    ++particleCount;
    return true;
}

// Gives the point from which emitter movement is measured. In free mode it is the node's origin in
// world space, so particles stay behind when any ancestor moves; in relative mode it is the
// position within the parent, so only the emitter's own movement counts. Otherwise it is zero and
// particles move along with the emitter.
KTPoint KTParticleSystem::referencePosition()
{
    if (positionType == kKTPositionTypeFree) {
        return convertToWorldSpace(KTPoint(0.0f, 0.0f));
    }
    if (positionType == kKTPositionTypeRelative) {
        return position;
    }
    return KTPoint(0.0f, 0.0f);
}

void KTParticleSystem::initParticle(sKTParticle* particle)
{
    // A variance larger than the life could give a negative lifetime, which is cut to zero.
    particle->timeToLive = std::max(0.0f, spread(life, lifeVar));
    const float ttl = particle->timeToLive;

    particle->pos.x = spread(sourcePosition.x, posVar.x);
    particle->pos.y = spread(sourcePosition.y, posVar.y);

    // Clamped after the spread, so 0.9 + 0.3 becomes 1. With both ends in range, the straight-line
    // change between them stays in range too.
    auto clamped = [](float value, float variance) { return std::clamp(spread(value, variance), 0.0f, 1.0f); };
    ktColor4F start;
    start.r = clamped(startColor.r, startColorVar.r);
    start.g = clamped(startColor.g, startColorVar.g);
    start.b = clamped(startColor.b, startColorVar.b);
    start.a = clamped(startColor.a, startColorVar.a);
    ktColor4F end;
    end.r = clamped(endColor.r, endColorVar.r);
    end.g = clamped(endColor.g, endColorVar.g);
    end.b = clamped(endColor.b, endColorVar.b);
    end.a = clamped(endColor.a, endColorVar.a);
    particle->color = start;
    // Going from 1 to 0.25 over 3 seconds gives -0.25 per second.
    particle->deltaColor.r = perSecond(end.r - start.r, ttl);
    particle->deltaColor.g = perSecond(end.g - start.g, ttl);
    particle->deltaColor.b = perSecond(end.b - start.b, ttl);
    particle->deltaColor.a = perSecond(end.a - start.a, ttl);

    const float startS = std::max(0.0f, spread(startSize, startSizeVar));
    particle->size = startS;
    // The marker is tested on the setting itself, before any spread, and endSizeVar is then
    // ignored.
    if (endSize == kKTParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0.0f;
    } else {
        const float endS = std::max(0.0f, spread(endSize, endSizeVar));
        particle->deltaSize = perSecond(endS - startS, ttl);
    }

    // Degrees: from 0 to 180 over 2 seconds turns the particle by 90 per second.
    const float startA = spread(startSpin, startSpinVar);
    const float endA = spread(endSpin, endSpinVar);
    particle->rotation = startA;
    particle->deltaRotation = perSecond(endA - startA, ttl);

    // Grouped particles are drawn relative to the emitter as it is now, so update never reads
    // their starting point.
    if (positionType != kKTPositionTypeGrouped) {
        particle->startPos = referencePosition();
    }

    const float a = spread(angle, angleVar) * kDegreesToRadians;

    if (emitterMode == kKTParticleModeGravity) {
        const KTPoint v(std::cos(a), std::sin(a));
        const float s = spread(modeA.speed, modeA.speedVar);
        // Direction times speed makes this a velocity: 90 degrees at 60 is about (0, 60).
        particle->modeA.dir = v * s;
        particle->modeA.radialAccel = spread(modeA.radialAccel, modeA.radialAccelVar);
        particle->modeA.tangentialAccel = spread(modeA.tangentialAccel, modeA.tangentialAccelVar);
        if (modeA.rotationIsDir) {
            // Replaces the starting spin with the launch heading. It is set once at birth; later
            // turns come from deltaRotation, not from changes in direction.
            particle->rotation = -ktpToAngle(particle->modeA.dir) * kRadiansToDegrees;
        }
    } else {
        const float startRadius = spread(modeB.startRadius, modeB.startRadiusVar);
        const float endRadius = spread(modeB.endRadius, modeB.endRadiusVar);
        particle->modeB.radius = startRadius;
        // Compares the setting, not the drawn endRadius, because a variance would keep the drawn
        // value from matching the marker.
        particle->modeB.deltaRadius = modeB.endRadius == kKTParticleStartRadiusEqualToEndRadius
                                          ? 0.0f
                                          : perSecond(endRadius - startRadius, ttl);
        particle->modeB.angle = a;
        // Despite its name the particle's field holds radians per second: 360 becomes about 6.28.
        particle->modeB.degreesPerSecond = spread(modeB.rotatePerSecond, modeB.rotatePerSecondVar) * kDegreesToRadians;
    }
}

// Ends births only; live particles go on until their time runs out. Clearing the counter prevents
// leftover time from producing births after a restart.
void KTParticleSystem::stopSystem()
{
    active = false;
    elapsed = duration;
    emitCounter = 0.0f;
}

// Live particles are marked as expired rather than dropped, so the next update of a visible
// emitter retires them by the normal route, which also gives up their batch quads.
void KTParticleSystem::resetSystem()
{
    active = true;
    elapsed = 0.0f;
    for (particleIdx = 0; particleIdx < particleCount; ++particleIdx) {
        particles[particleIdx].timeToLive = 0.0f;
    }
}

bool KTParticleSystem::isFull()
{
    return particleCount == totalParticles;
}

void KTParticleSystem::update(float dt)
{
    if (active && emissionRate != 0.0f) {
        // Seconds between births, the inverse of the field: 50 per second gives 0.02.
        const float rate = 1.0f / emissionRate;
        // Time does not build up while the pool is full; otherwise the first free record would set
        // off a burst of overdue births.
        if (particleCount < totalParticles) {
            emitCounter += dt;
        }
        // With an interval of 0.02 and 0.05 on the counter, two particles are born and about 0.01
        // carries over, so the average rate holds at any frame rate.
        while (particleCount < totalParticles && emitCounter > rate) {
            addParticle();
            emitCounter -= rate;
        }
        elapsed += dt;
        // Checked after the births, so an emitter with a very short duration still emits in its
        // first tick.
        if (duration != kKTParticleDurationInfinity && duration < elapsed) {
            stopSystem();
        }
    }

    particleIdx = 0;
    // Read once, so the particles in this step are all placed against the same emitter position.
    const KTPoint currentPosition = referencePosition();

    // While hidden, particles neither age nor move, though the births above continue until the
    // pool is full.
    if (visible) {
        while (particleIdx < particleCount) {
            sKTParticle* p = &particles[particleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0.0f) {
                if (emitterMode == kKTParticleModeGravity) {
                    KTPoint radial;
                    // A particle exactly at the origin has no outward direction. It is skipped so
                    // that a zero vector is not normalised.
                    if (p->pos.x != 0.0f || p->pos.y != 0.0f) {
                        radial = ktpNormalize(p->pos);
                    }
                    // A quarter turn of the unit radial, so (1, 0) becomes (0, 1). It must be
                    // taken before radial is scaled below.
                    KTPoint tangential(-radial.y, radial.x);
                    tangential = tangential * p->modeA.tangentialAccel;
                    radial = radial * p->modeA.radialAccel;
                    const KTPoint accel = radial + tangential + modeA.gravity;
                    // Velocity changes first and the new velocity moves the particle; swapping the
                    // two lines would alter the paths.
                    p->modeA.dir = p->modeA.dir + accel * dt;
                    p->pos = p->pos + p->modeA.dir * dt;
                } else {
                    p->modeB.angle += p->modeB.degreesPerSecond * dt;
                    p->modeB.radius += p->modeB.deltaRadius * dt;
                    // Position is rebuilt from angle and radius, so the birth position plays no
                    // part in this mode. Angle 0 with radius 100 lies at (-100, 0).
                    p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                    p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
                }
                p->color.r += p->deltaColor.r * dt;
                p->color.g += p->deltaColor.g * dt;
                p->color.b += p->deltaColor.b * dt;
                p->color.a += p->deltaColor.a * dt;
                p->size = std::max(0.0f, p->size + p->deltaSize * dt);
                p->rotation += p->deltaRotation * dt;

                KTPoint drawn = p->pos;
                if (positionType != kKTPositionTypeGrouped) {
                    // Takes away the emitter's movement since birth. If the emitter went from x =
                    // 100 to 130, a particle at 5 is drawn at -25, which is still 105 outside.
                    drawn = p->pos - (currentPosition - p->startPos);
                }
                if (batchNode) {
                    // Batched quads are placed in the batch's space, so the emitter's own position
                    // has to be added.
                    drawn = drawn + position;
                }
                updateQuadWithParticle(p, drawn);
                ++particleIdx;
            } else {
                // Saved now, because the copy below overwrites this record.
                const uint32_t deadIndex = p->atlasIndex;
                // The last live record fills the gap. particleIdx is not advanced, so the moved
                // particle is still updated in this tick; order in the array is not kept.
                if (particleIdx != particleCount - 1) {
                    particles[particleIdx] = particles[particleCount - 1];
                }
                if (batchNode) {
                    batchNode->disableParticle(atlasIndex + deadIndex);
                    // Hands the freed quad slot to the vacated record, so no two records share
                    // one. With slots 0 to 3, when record 1 dies it takes over slot 3 with the
                    // moved particle, and record 3 gets slot 1 for the next birth.
                    particles[particleCount - 1].atlasIndex = deadIndex;
                }
                --particleCount;
                if (particleCount == 0 && autoRemoveOnFinish) {
                    unscheduleUpdate();
                    removeFromParentAndCleanup(true);
                    // Leaves at once, since removal from the parent may have dropped the last
                    // reference to this object.
                    return;
                }
            }
        }
    }

    if (!batchNode) {
        postStep();
    }
}

// Refreshes the quads after the emitter has moved, without ageing anything. Particles that
// resetSystem has expired are still retired, as their remaining time is not above zero.
void KTParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

// Called once for each surviving particle per update, with the position to draw it at.
void KTParticleSystem::updateQuadWithParticle(sKTParticle*, const KTPoint&) {}

void KTParticleSystem::postStep() {}

void KTParticleSystem::setTexture(KTTexture2D* newTexture)
{
    if (texture == newTexture) {
        return;
    }
    if (newTexture) {
        // The new texture is retained before the old one is released, in case the old one held the
        // last reference to it.
        newTexture->retain();
    }
    if (texture) {
        texture->release();
    }
    texture = newTexture;
    updateBlendFunc();
}

// Touches only the default pair. A premultiplied texture keeps it and sets opacityModifyRGB; one
// with straight alpha switches the source factor to GL_SRC_ALPHA. A pair chosen for another effect
// is left as it is.
void KTParticleSystem::updateBlendFunc()
{
    if (!texture) {
        return;
    }
    opacityModifyRGB = false;
    if (blendFunc.src == GL_ONE && blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (texture->hasPremultipliedAlpha()) {
            opacityModifyRGB = true;
        } else {
            blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        }
    }
}

void KTParticleSystem::setBlendFunc(ktBlendFunc value)
{
    if (blendFunc.src == value.src && blendFunc.dst == value.dst) {
        return;
    }
    blendFunc = value;
    updateBlendFunc();
}

bool KTParticleSystem::isBlendAdditive()
{
    return blendFunc.src == GL_SRC_ALPHA && blendFunc.dst == GL_ONE;
}

// Writes the pair directly without going through updateBlendFunc, so opacityModifyRGB keeps
// whatever the last texture or blend change gave it.
void KTParticleSystem::setBlendAdditive(bool additive)
{
    if (additive) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE};
    } else if (texture && !texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        // Also the choice when no texture is set yet; updateBlendFunc corrects it if a texture
        // with straight alpha arrives.
        blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void KTParticleSystem::setBatchNode(KTParticleBatchNode* batch)
{
    if (batchNode == batch) {
        return;
    }
    // Held without a retain. Joining a batch renumbers the quad slots from 0; these are offsets
    // that update adds to the emitter's own atlasIndex.
    batchNode = batch;
    if (batch) {
        // A raised total that no renderer has allocated yet has no records to number.
        const unsigned int numbered = std::min(totalParticles, allocatedParticles);
        for (unsigned int i = 0; i < numbered; ++i) {
            particles[i].atlasIndex = i;
        }
    }
}

} // namespace kite
