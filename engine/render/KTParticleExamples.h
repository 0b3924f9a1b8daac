/*
 * Declares eleven particle emitters that differ only in their default particle count and in the
 * settings their initialisers apply. In each, init forwards to initWithTotalParticles, the single
 * place where the effect is configured, so both factories and a direct init give the same look.
 * The factories return an autoreleased object, or null when the setup fails.
 */
#ifndef KITE_RENDER_KTPARTICLEEXAMPLES_H
#define KITE_RENDER_KTPARTICLEEXAMPLES_H

#include "engine/render/KTParticleSystemQuad.h"

namespace kite {

// Ready-made effects configured in code, in gravity mode, drawn with the built-in particle
// texture so that they need no asset. `create` uses the preset's own particle count.

class KTParticleFire : public KTParticleSystemQuad {
public:
    static KTParticleFire* create();
    // The count sizes the particle pool and, for presets whose rate is derived from it, the births
    // per second too.
    static KTParticleFire* createWithTotalParticles(unsigned int numberOfParticles);
    // With a life of 3 seconds, 250 particles mean about 83 births per second.
    bool init() override { return initWithTotalParticles(250); }
    // Returns false when the base emitter cannot be set up, and then none of the settings are
    // applied.
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleFireworks : public KTParticleSystemQuad {
public:
    static KTParticleFireworks* create();
    static KTParticleFireworks* createWithTotalParticles(unsigned int numberOfParticles);
    // The largest default of the set: at 3.5 seconds of life it sustains about 429 births per
    // second.
    bool init() override { return initWithTotalParticles(1500); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleSun : public KTParticleSystemQuad {
public:
    static KTParticleSun* create();
    static KTParticleSun* createWithTotalParticles(unsigned int numberOfParticles);
    // Lives average one second, so this is also the number of births per second.
    bool init() override { return initWithTotalParticles(350); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleGalaxy : public KTParticleSystemQuad {
public:
    static KTParticleGalaxy* create();
    static KTParticleGalaxy* createWithTotalParticles(unsigned int numberOfParticles);
    bool init() override { return initWithTotalParticles(200); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleFlower : public KTParticleSystemQuad {
public:
    static KTParticleFlower* create();
    static KTParticleFlower* createWithTotalParticles(unsigned int numberOfParticles);
    bool init() override { return initWithTotalParticles(250); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleMeteor : public KTParticleSystemQuad {
public:
    static KTParticleMeteor* create();
    static KTParticleMeteor* createWithTotalParticles(unsigned int numberOfParticles);
    // At 2 seconds of life this gives 75 births per second.
    bool init() override { return initWithTotalParticles(150); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleSpiral : public KTParticleSystemQuad {
public:
    static KTParticleSpiral* create();
    static KTParticleSpiral* createWithTotalParticles(unsigned int numberOfParticles);
    // Divided by the 12-second life this gives about 42 births per second, close enough together
    // to read as one line.
    bool init() override { return initWithTotalParticles(500); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleExplosion : public KTParticleSystemQuad {
public:
    static KTParticleExplosion* create();
    static KTParticleExplosion* createWithTotalParticles(unsigned int numberOfParticles);
    // All 700 are released in a tenth of a second, so this is the size of the burst rather than a
    // steady population.
    bool init() override { return initWithTotalParticles(700); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleSmoke : public KTParticleSystemQuad {
public:
    static KTParticleSmoke* create();
    static KTParticleSmoke* createWithTotalParticles(unsigned int numberOfParticles);
    bool init() override { return initWithTotalParticles(200); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleSnow : public KTParticleSystemQuad {
public:
    static KTParticleSnow* create();
    static KTParticleSnow* createWithTotalParticles(unsigned int numberOfParticles);
    // A ceiling only: the rate is fixed at 10 per second, so a larger count does not thicken the
    // snow.
    bool init() override { return initWithTotalParticles(700); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class KTParticleRain : public KTParticleSystemQuad {
public:
    static KTParticleRain* create();
    static KTParticleRain* createWithTotalParticles(unsigned int numberOfParticles);
    // Also a ceiling, with the rate fixed at 20 per second.
    bool init() override { return initWithTotalParticles(1000); }
    bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

} // namespace kite

#endif
