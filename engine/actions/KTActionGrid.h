#ifndef KITE_ACTIONS_KTACTIONGRID_H
#define KITE_ACTIONS_KTACTIONGRID_H

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionInterval.h"
#include "engine/actions/KTTiledGrid3D.h"
#include "engine/base/KTTypes.h"

namespace kite {

class KTGrid3D;
class KTGridBase;

// An interval action that deforms its target's picture through a grid: starting puts a new grid
// of the action's size on the target and activates it, or continues on the target's grid when
// that grid asks for reuse.
class KTGridAction : public KTActionInterval {
public:
    KTGridAction() : gridSize(), hasGrid(false) {}
    using KTActionInterval::initWithDuration;

    static KTGridAction* create(float duration, const KTSize& gridSize);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    KTFiniteTimeAction* reverse() override;
    virtual bool initWithDuration(float duration, const KTSize& gridSize);
    // A new autoreleased grid for the action; none for the plain grid action.
    virtual KTGridBase* getGrid();

    const KTSize& getGridSize() const { return gridSize; }

protected:
    KTSize gridSize;
    // The target's grid is one this action made or may reuse; without it updates change nothing.
    bool hasGrid;
};

// A grid action on a continuous mesh.
class KTGrid3DAction : public KTGridAction {
public:
    KTGridBase* getGrid() override;

    ktVertex3F vertex(const KTPoint& pos);
    ktVertex3F originalVertex(const KTPoint& pos);
    void setVertex(const KTPoint& pos, const ktVertex3F& vertex);

protected:
    KTGrid3D* targetGrid();
};

// A grid action on separate tiles.
class KTTiledGrid3DAction : public KTGridAction {
public:
    static KTTiledGrid3DAction* create(float duration, const KTSize& gridSize);

    KTObject* copyWithZone(KTZone* zone) override;
    KTGridBase* getGrid() override;

    ktQuad3 tile(const KTPoint& pos);
    ktQuad3 originalTile(const KTPoint& pos);
    void setTile(const KTPoint& pos, const ktQuad3& quad);

protected:
    KTTiledGrid3D* targetGrid();
};

// Wraps an effect and scales its amplitude over time; the base of the three wrappers.
class KTAmplitudeAction : public KTActionInterval {
public:
    KTAmplitudeAction() : rate(1.0f), other(nullptr) {}
    ~KTAmplitudeAction() override;

    bool initWithAction(KTAction* action, float duration);
    void startWithTarget(KTNode* target) override;

    float getRate() const { return rate; }
    void setRate(float value) { rate = value; }

protected:
    // The wrapped effect's amplitude rate for time t, then a step of the wrapped effect.
    void updateWithAmplitude(float amplitudeRate, float t);

    template <typename T>
    static T* createWrapper(KTAction* action, float duration)
    {
        T* wrapper = new T();
        if (!wrapper->initWithAction(action, duration)) {
            delete wrapper;
            return nullptr;
        }
        wrapper->autorelease();
        return wrapper;
    }

    float rate;
    KTActionInterval* other;
};

// The amplitude rises from 0 to full at half time and falls back to 0.
class KTAccelDeccelAmplitude : public KTAmplitudeAction {
public:
    static KTAccelDeccelAmplitude* create(KTAction* action, float duration);
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;
};

// The amplitude rises from 0 to full.
class KTAccelAmplitude : public KTAmplitudeAction {
public:
    static KTAccelAmplitude* create(KTAction* action, float duration);
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;
};

// The amplitude falls from full to 0.
class KTDeccelAmplitude : public KTAmplitudeAction {
public:
    static KTDeccelAmplitude* create(KTAction* action, float duration);
    void update(float time) override;
    KTFiniteTimeAction* reverse() override;
};

// Switches the target's active grid off, giving back the plain picture.
class KTStopGrid : public KTActionInstant {
public:
    static KTStopGrid* create();
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
};

// Makes the next grid effects continue from the shape the target's active grid holds.
class KTReuseGrid : public KTActionInstant {
public:
    KTReuseGrid() : times(0) {}

    static KTReuseGrid* create(int times);
    bool initWithTimes(int times);
    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;

private:
    int times;
};

// Creation shared by the grid effects: init with the arguments, autoreleased, or null.
template <typename T, typename... Args>
T* ktCreateGridAction(Args... args)
{
    T* action = new T();
    if (!action->initWithDuration(args...)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// The copy of a grid effect: the interval action's copy, then the effect's own init with `args`.
template <typename T, typename... Args>
T* ktCopyGridAction(KTGridAction* original, KTZone* zone, Args... args)
{
    T* copy = (zone != nullptr && zone->copyObject != nullptr) ? static_cast<T*>(zone->copyObject) : new T();
    KTZone copyZone(copy);
    original->KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(args...);
    return copy;
}

// A whole random offset in [-range, range) from the platform's generator; range is at least 1.
float ktRandomGridOffset(int range);

} // namespace kite

#endif
