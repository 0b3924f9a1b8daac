#ifndef KITE_ACTIONS_KTACTIONGRID3D_H
#define KITE_ACTIONS_KTACTIONGRID3D_H

#include "engine/actions/KTActionGrid.h"

namespace kite {

// Waves running diagonally across the picture, moving vertices in depth.
class KTWaves3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTWaves3D* create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Turns the picture over around its vertical axis; always one cell.
class KTFlipX3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTFlipX3D* create(float duration);
    virtual bool initWithDuration(float duration);
    // Only a 1 x 1 grid is accepted.
    virtual bool initWithSize(const KTSize& gridSize, float duration);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

protected:
    template <typename T>
    static T* createFlip(float duration);
};

// Turns the picture over around its horizontal axis.
class KTFlipY3D : public KTFlipX3D {
public:
    static KTFlipY3D* create(float duration);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
};

// A lens over a round part of the picture, raising it toward the viewer (or sinking it).
class KTLens3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTLens3D* create(float duration, const KTSize& gridSize, const KTPoint& position, float radius);
    bool initWithDuration(float duration, const KTSize& gridSize, const KTPoint& position, float radius);
    KTObject* copyWithZone(KTZone* zone) override;
    // Computes only after a change of position (and once after init); t is not used.
    void update(float time) override;

    const KTPoint& getPosition() const { return position; }
    void setPosition(const KTPoint& position);
    float getLensEffect() const { return lensEffect; }
    void setLensEffect(float value) { lensEffect = value; }
    void setConcave(bool value) { concave = value; }

private:
    KTPoint position;
    float radius = 0.0f;
    float lensEffect = 0.7f;
    bool concave = false;
    bool dirty = true;
};

// Round ripples spreading from a point, fading out toward a radius.
class KTRipple3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTRipple3D* create(float duration, const KTSize& gridSize, const KTPoint& position, float radius,
                              unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const KTSize& gridSize, const KTPoint& position, float radius,
                          unsigned int waves, float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    const KTPoint& getPosition() const { return position; }
    void setPosition(const KTPoint& value) { position = value; }
    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    KTPoint position;
    float radius = 0.0f;
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Shakes every vertex by a random whole offset each step.
class KTShaky3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTShaky3D* create(float duration, const KTSize& gridSize, int range, bool shakeZ);
    // A range below 1 is refused.
    bool initWithDuration(float duration, const KTSize& gridSize, int range, bool shakeZ);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

private:
    int range = 0;
    bool shakeZ = false;
};

// A liquid wobble of the inner vertices; the border stays.
class KTLiquid : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTLiquid* create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const KTSize& gridSize, unsigned int waves, float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Waves across the picture's plane, horizontally, vertically or both.
class KTWaves : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTWaves* create(float duration, const KTSize& gridSize, unsigned int waves, float amplitude,
                           bool horizontal, bool vertical);
    bool initWithDuration(float duration, const KTSize& gridSize, unsigned int waves, float amplitude,
                          bool horizontal, bool vertical);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
    bool vertical = false;
    bool horizontal = false;
};

// Twists the picture around a point, more the further a vertex lies from the middle.
class KTTwirl : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTTwirl* create(float duration, const KTSize& gridSize, KTPoint position, unsigned int twirls,
                           float amplitude);
    bool initWithDuration(float duration, const KTSize& gridSize, KTPoint position, unsigned int twirls,
                          float amplitude);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;

    const KTPoint& getPosition() const { return position; }
    void setPosition(const KTPoint& value) { position = value; }
    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const override { return amplitudeRate; }
    void setAmplitudeRate(float value) override { amplitudeRate = value; }

private:
    KTPoint position;
    unsigned int twirls = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

// Curls the picture up from its bottom-right corner like a turning page.
class KTPageTurn3D : public KTGrid3DAction {
public:
    using KTGridAction::initWithDuration;
    static KTPageTurn3D* create(float duration, const KTSize& gridSize);
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
};

} // namespace kite

#endif
