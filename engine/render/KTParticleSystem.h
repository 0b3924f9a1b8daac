/*
 * Keeps the settings and live state of a particle emitter and defines the hooks through which a
 * renderer turns particles into geometry. The inline setters only store their value, so a change
 * touches no particle record by itself. A subclass works from the protected fields: particleIdx
 * tells it which slot is being written, totalParticles how much storage to hold, and batchNode
 * whether the quads belong to it or to a batch. One of the init methods has to succeed before a
 * system is used.
 */
#ifndef KITE_RENDER_KTPARTICLESYSTEM_H
#define KITE_RENDER_KTPARTICLESYSTEM_H

#include <cstdint>
#include <string>

#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTTextureProtocol.h"

namespace kite {

class KTDictionary;
class KTParticleBatchNode;
class KTTexture2D;

// Duration: emit for ever.
constexpr float kKTParticleDurationInfinity = -1.0f;
// End size: keep the start size.
constexpr float kKTParticleStartSizeEqualToEndSize = -1.0f;
// End radius: keep the start radius.
constexpr float kKTParticleStartRadiusEqualToEndRadius = -1.0f;

// The enum has no name, so the mode travels as a plain int through getEmitterMode and
// setEmitterMode, and the compiler does not stop other values. Settings for gravity live in the
// modeA blocks, those for radius in the modeB blocks.
enum {
    kKTParticleModeGravity = 0,
    kKTParticleModeRadius = 1,
};

// The fixed underlying type keeps this at four bytes and lets any int32_t be cast to it, so a
// switch over it can meet a value outside these three.
enum tKTPositionType : int32_t {
    // Particles stay where they were emitted, in world space.
    kKTPositionTypeFree = 0,
    // Particles stay relative to the emitter's parent.
    kKTPositionTypeRelative = 1,
    // Particles move with the emitter.
    kKTPositionTypeGrouped = 2,
};

// The state of one particle, mostly values paired with the delta that changes them.
// KTParticleSystemQuad::setTotalParticles moves these records with realloc, so they must stay
// plain data: a member that owns memory or points into its own record would break.
struct sKTParticle {
    KTPoint pos;
    KTPoint startPos;
    ktColor4F color;
    ktColor4F deltaColor;
    // The full edge length of the square; the quad renderer puts the corners at half of it on
    // either side of the centre.
    float size;
    float deltaSize;
    // In degrees. The quad renderer negates it before converting to radians, so a positive value
    // turns the square clockwise where y points up.
    float rotation;
    float deltaRotation;
    float timeToLive;
    // Offset of this particle's quad within its system's run in a batch atlas, not within the
    // whole atlas. With a run that starts at 200, a particle holding 7 is written to quad 207. A
    // standalone system goes by slot and does not read it.
    uint32_t atlasIndex;
    // The two mode blocks lie side by side and do not share memory, so a record carries both
    // whichever mode is in use, and writing one leaves the other intact.
    struct {
        KTPoint dir;
        float radialAccel;
        float tangentialAccel;
    } modeA;
    struct {
        float angle;
        float degreesPerSecond;
        float radius;
        float deltaRadius;
    } modeB;
};

// Three points take 24 bytes, two colours 32, eleven single floats 44 and the index 4, which makes
// 104 with no padding. Adding or widening a field stops the build here until the number is changed
// on purpose.
static_assert(sizeof(sKTParticle) == 104, "particle records are resized by their byte size");

// Emitter and simulator of a 2D particle effect: spawns particles at a rate, gives each
// randomised start and end values, integrates them every frame and hands each live particle to
// a renderer hook. Draws nothing itself (see KTParticleSystemQuad). Random values come from the
// process-wide rand(), which is never seeded here.
class KTParticleSystem : public KTNode, public KTTextureProtocol {
public:
    KTParticleSystem();
    ~KTParticleSystem() override;

    // Static functions are not virtual, so the class named in the call decides what is built.
    // KTParticleSystemQuad declares its own versions of both factories.
    static KTParticleSystem* create(const char* plistFile);
    static KTParticleSystem* createWithTotalParticles(unsigned int numberOfParticles);

    bool init() override;
    void update(float dt) override;

    bool initWithFile(const char* plistFile);
    bool initWithDictionary(KTDictionary* dictionary);
    bool initWithDictionary(KTDictionary* dictionary, const char* dirname);

    bool addParticle();
    void initParticle(sKTParticle* particle);
    void stopSystem();
    // KTParticleSystemQuad::setTotalParticles calls this after accepting a new total, whether it
    // grew or shrank.
    void resetSystem();
    bool isFull();

    virtual KTParticleBatchNode* getBatchNode() { return batchNode; }
    // The quad renderer's override calls this one and then moves its quads, so it saves the
    // previous batch pointer before the call.
    virtual void setBatchNode(KTParticleBatchNode* batchNode);
    virtual unsigned int getAtlasIndex() { return atlasIndex; }
    // Moves no quads. Later writes go to the new run, but the renderer hook fills in only colours
    // and corners, so whoever changes the index inside a batch must also see to the texture
    // coordinates there.
    virtual void setAtlasIndex(unsigned int index) { atlasIndex = index; }
    virtual unsigned int getParticleCount() { return particleCount; }
    virtual float getDuration() { return duration; }
    virtual void setDuration(float value) { duration = value; }
    // Returns the field itself by reference: a caller that holds on to it sees later changes and
    // must not outlive the system. Copy it to keep a value.
    virtual const KTPoint& getSourcePosition() { return sourcePosition; }
    virtual void setSourcePosition(const KTPoint& value) { sourcePosition = value; }
    virtual const KTPoint& getPosVar() { return posVar; }
    virtual void setPosVar(const KTPoint& value) { posVar = value; }
    virtual float getLife() { return life; }
    virtual void setLife(float value) { life = value; }
    virtual float getLifeVar() { return lifeVar; }
    virtual void setLifeVar(float value) { lifeVar = value; }
    virtual float getAngle() { return angle; }
    virtual void setAngle(float value) { angle = value; }
    virtual float getAngleVar() { return angleVar; }
    virtual void setAngleVar(float value) { angleVar = value; }

    // These accessors go straight to modeA without looking at emitterMode, so the settings can be
    // made before or after the mode is chosen.
    virtual const KTPoint& getGravity() { return modeA.gravity; }
    virtual void setGravity(const KTPoint& value) { modeA.gravity = value; }
    virtual float getSpeed() { return modeA.speed; }
    virtual void setSpeed(float value) { modeA.speed = value; }
    virtual float getSpeedVar() { return modeA.speedVar; }
    virtual void setSpeedVar(float value) { modeA.speedVar = value; }
    virtual float getTangentialAccel() { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float value) { modeA.tangentialAccel = value; }
    virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float value) { modeA.tangentialAccelVar = value; }
    virtual float getRadialAccel() { return modeA.radialAccel; }
    virtual void setRadialAccel(float value) { modeA.radialAccel = value; }
    virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float value) { modeA.radialAccelVar = value; }
    virtual bool getRotationIsDir() { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool value) { modeA.rotationIsDir = value; }

    virtual float getStartRadius() { return modeB.startRadius; }
    virtual void setStartRadius(float value) { modeB.startRadius = value; }
    virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float value) { modeB.startRadiusVar = value; }
    virtual float getEndRadius() { return modeB.endRadius; }
    // Stores kKTParticleStartRadiusEqualToEndRadius as it comes, so getEndRadius then returns -1
    // and not the start radius. setEndSize treats its own marker the same way.
    virtual void setEndRadius(float value) { modeB.endRadius = value; }
    virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float value) { modeB.endRadiusVar = value; }
    virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float value) { modeB.rotatePerSecond = value; }
    virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float value) { modeB.rotatePerSecondVar = value; }

    virtual bool isActive() { return active; }
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool additive);

    virtual float getStartSize() { return startSize; }
    virtual void setStartSize(float value) { startSize = value; }
    virtual float getStartSizeVar() { return startSizeVar; }
    virtual void setStartSizeVar(float value) { startSizeVar = value; }
    virtual float getEndSize() { return endSize; }
    virtual void setEndSize(float value) { endSize = value; }
    virtual float getEndSizeVar() { return endSizeVar; }
    virtual void setEndSizeVar(float value) { endSizeVar = value; }
    virtual const ktColor4F& getStartColor() { return startColor; }
    // Channels are meant to run from 0 to 1 but are not clamped here; the quad renderer clamps
    // when it converts them to bytes.
    virtual void setStartColor(const ktColor4F& value) { startColor = value; }
    virtual const ktColor4F& getStartColorVar() { return startColorVar; }
    virtual void setStartColorVar(const ktColor4F& value) { startColorVar = value; }
    virtual const ktColor4F& getEndColor() { return endColor; }
    virtual void setEndColor(const ktColor4F& value) { endColor = value; }
    virtual const ktColor4F& getEndColorVar() { return endColorVar; }
    virtual void setEndColorVar(const ktColor4F& value) { endColorVar = value; }
    virtual float getStartSpin() { return startSpin; }
    virtual void setStartSpin(float value) { startSpin = value; }
    virtual float getStartSpinVar() { return startSpinVar; }
    virtual void setStartSpinVar(float value) { startSpinVar = value; }
    virtual float getEndSpin() { return endSpin; }
    virtual void setEndSpin(float value) { endSpin = value; }
    virtual float getEndSpinVar() { return endSpinVar; }
    virtual void setEndSpinVar(float value) { endSpinVar = value; }
    virtual float getEmissionRate() { return emissionRate; }
    virtual void setEmissionRate(float value) { emissionRate = value; }
    virtual unsigned int getTotalParticles() { return totalParticles; }
    // Only stores the value; renderers that own storage per particle resize it.
    virtual void setTotalParticles(unsigned int value) { totalParticles = value; }

    KTTexture2D* getTexture() override { return texture; }
    void setTexture(KTTexture2D* texture) override;
    ktBlendFunc getBlendFunc() override { return blendFunc; }
    void setBlendFunc(ktBlendFunc blendFunc) override;

    virtual bool getOpacityModifyRGB() { return opacityModifyRGB; }
    // When true, the quad renderer multiplies red, green and blue by alpha. Quads already written
    // keep their colours until their particle is next handed to updateQuadWithParticle.
    virtual void setOpacityModifyRGB(bool value) { opacityModifyRGB = value; }
    virtual tKTPositionType getPositionType() { return positionType; }
    virtual void setPositionType(tKTPositionType value) { positionType = value; }
    virtual bool isAutoRemoveOnFinish() { return autoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { autoRemoveOnFinish = value; }
    virtual int getEmitterMode() { return emitterMode; }
    virtual void setEmitterMode(int value) { emitterMode = value; }

    // An override calls this first, because it sizes its own storage by the totalParticles set
    // here.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
    // Renderer hook: one call per live particle per visible update, with its drawn position.
    virtual void updateQuadWithParticle(sKTParticle* particle, const KTPoint& newPosition);
    // Renderer hook: once per update outside a batch, after every particle.
    virtual void postStep();
    virtual void updateWithNoTime();
    virtual void updateBlendFunc();

    const std::string& getPlistFile() const { return plistFile; }
    float getElapsed() const { return elapsed; }
    float getEmitCounter() const { return emitCounter; }
    // The live particles, in slots 0 to getParticleCount() - 1.
    sKTParticle* getParticles() const { return particles; }

protected:
    // The reference position particles are emitted from and measured against.
    KTPoint referencePosition();
    bool loadTexture(KTDictionary* dictionary, const char* dirname);

    std::string plistFile;
    float elapsed;

    struct {
        KTPoint gravity;
        float speed;
        float speedVar;
        float tangentialAccel;
        float tangentialAccelVar;
        float radialAccel;
        float radialAccelVar;
        bool rotationIsDir;
    } modeA;

    struct {
        float startRadius;
        float startRadiusVar;
        float endRadius;
        float endRadiusVar;
        float rotatePerSecond;
        float rotatePerSecondVar;
    } modeB;

    // Handed to realloc by the quad renderer, so the block must come from the malloc family and
    // never from new[].
    sKTParticle* particles;
    float emitCounter;
    // Does two jobs for the quad renderer: during an update it is the slot of the particle being
    // written, and in draw it is the number of quads to draw. It must therefore end an update
    // equal to the number of quads written.
    unsigned int particleIdx;
    // Null while the system stands alone. It is tested to choose between own quads and the batch's
    // atlas.
    KTParticleBatchNode* batchNode;
    unsigned int atlasIndex;
    // Capacity of the particle array, as opposed to the limit in totalParticles. With 500
    // allocated, setting the total to 200 and then 400 reallocates nothing, while 600 does.
    unsigned int allocatedParticles;
    bool active;
    unsigned int particleCount;
    float duration;
    KTPoint sourcePosition;
    KTPoint posVar;
    float life;
    float lifeVar;
    float angle;
    float angleVar;
    float startSize;
    float startSizeVar;
    float endSize;
    float endSizeVar;
    ktColor4F startColor;
    ktColor4F startColorVar;
    ktColor4F endColor;
    ktColor4F endColorVar;
    float startSpin;
    float startSpinVar;
    float endSpin;
    float endSpinVar;
    float emissionRate;
    unsigned int totalParticles;
    KTTexture2D* texture;
    ktBlendFunc blendFunc;
    bool opacityModifyRGB;
    tKTPositionType positionType;
    bool autoRemoveOnFinish;
    int emitterMode;
};

} // namespace kite

#endif
