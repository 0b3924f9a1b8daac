/*
 * Puts a grid on a node when an effect starts and gives the effect's steps access to it.
 * startWithTarget chooses between the grid already on the node and a new one from the virtual
 * getGrid; the vertex and tile accessors then reach it through the target. That grid is what
 * separate actions share: one instant action switches it off, another raises its reuse count. The
 * amplitude wrappers instead drive another interval action, setting its strength before each step.
 */
#include "engine/actions/KTActionGrid.h"

#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "engine/actions/KTGrid3D.h"
#include "engine/actions/KTReverseTime.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

// With range 3, rand() % 6 gives 0 to 5 and the result runs from -3 to 2; a range of 0 would
// divide by zero.
float ktRandomGridOffset(int range)
{
    return static_cast<float>(rand() % (range * 2) - range);
}

KTGridAction* KTGridAction::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTGridAction>(duration, gridSize);
}

bool KTGridAction::initWithDuration(float duration, const KTSize& size)
{
    if (!KTActionInterval::initWithDuration(duration)) {
        return false;
    }
    gridSize = size;
    return true;
}

// The zone built around the copy hands this same object to the base copy; init then sets duration
// and size. The copy gets no grid until it is started on a node.
KTObject* KTGridAction::copyWithZone(KTZone* zone)
{
    KTGridAction* copy = ktCopyTarget<KTGridAction>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, gridSize);
    return copy;
}

void KTGridAction::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    // Made even when the target's grid ends up reused, because its dynamic type is what the check
    // below compares with.
    KTGridBase* newGrid = getGrid();
    KTGridBase* targetGrid = node->getGrid();
    // Cleared first, so a restart that gets no grid does not leave updates enabled by an earlier
    // run.
    hasGrid = false;
    // Reuse only a grid of this action's kind and size: another would be read and written past
    // its arrays. A reuse request that does not fit is dropped and a new grid goes on.
    if (targetGrid && targetGrid->getReuseGrid() > 0 && targetGrid->isActive() && newGrid &&
        typeid(*targetGrid) == typeid(*newGrid) && targetGrid->getGridSize().width == gridSize.width &&
        targetGrid->getGridSize().height == gridSize.height) {
        targetGrid->reuse();
        hasGrid = true;
        return;
    }
    if (!newGrid) {
        return;
    }
    // Switched off while the node still holds it, before setGrid puts the new one in its place.
    if (targetGrid && targetGrid->isActive()) {
        targetGrid->setActive(false);
    }
    node->setGrid(newGrid);
    newGrid->setActive(true);
    hasGrid = true;
}

KTFiniteTimeAction* KTGridAction::reverse()
{
    return KTReverseTime::create(this);
}

KTGridBase* KTGridAction::getGrid()
{
    return nullptr;
}

KTGridBase* KTGrid3DAction::getGrid()
{
    return KTGrid3D::create(gridSize);
}

// The unchecked cast relies on startWithTarget having accepted or installed a grid of the type
// getGrid makes, so call this only after a start that set hasGrid.
KTGrid3D* KTGrid3DAction::targetGrid()
{
    return static_cast<KTGrid3D*>(target->getGrid());
}

ktVertex3F KTGrid3DAction::vertex(const KTPoint& pos)
{
    return targetGrid()->vertex(pos);
}

ktVertex3F KTGrid3DAction::originalVertex(const KTPoint& pos)
{
    return targetGrid()->originalVertex(pos);
}

void KTGrid3DAction::setVertex(const KTPoint& pos, const ktVertex3F& v)
{
    targetGrid()->setVertex(pos, v);
}

KTTiledGrid3DAction* KTTiledGrid3DAction::create(float duration, const KTSize& gridSize)
{
    return ktCreateGridAction<KTTiledGrid3DAction>(duration, gridSize);
}

KTObject* KTTiledGrid3DAction::copyWithZone(KTZone* zone)
{
    KTTiledGrid3DAction* copy = ktCopyTarget<KTTiledGrid3DAction>(zone);
    KTZone copyZone(copy);
    return KTGridAction::copyWithZone(&copyZone);
}

KTGridBase* KTTiledGrid3DAction::getGrid()
{
    return KTTiledGrid3D::create(gridSize);
}

KTTiledGrid3D* KTTiledGrid3DAction::targetGrid()
{
    return static_cast<KTTiledGrid3D*>(target->getGrid());
}

ktQuad3 KTTiledGrid3DAction::tile(const KTPoint& pos)
{
    return targetGrid()->tile(pos);
}

ktQuad3 KTTiledGrid3DAction::originalTile(const KTPoint& pos)
{
    return targetGrid()->originalTile(pos);
}

void KTTiledGrid3DAction::setTile(const KTPoint& pos, const ktQuad3& quad)
{
    targetGrid()->setTile(pos, quad);
}

KTAmplitudeAction::~KTAmplitudeAction()
{
    if (other) {
        other->release();
    }
}

bool KTAmplitudeAction::initWithAction(KTAction* action, float d)
{
    // Null and actions that are not interval actions both come out of the cast as null and are
    // refused.
    auto* interval = dynamic_cast<KTActionInterval*>(action);
    if (!interval || !KTActionInterval::initWithDuration(d)) {
        return false;
    }
    rate = 1.0f;
    // Retained before the old one is released, so initialising again with the same action cannot
    // free it in between.
    interval->retain();
    if (other) {
        other->release();
    }
    other = interval;
    return true;
}

void KTAmplitudeAction::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    other->startWithTarget(node);
}

void KTAmplitudeAction::updateWithAmplitude(float amplitudeRate, float t)
{
    other->setAmplitudeRate(amplitudeRate);
    other->update(t);
}

KTAccelDeccelAmplitude* KTAccelDeccelAmplitude::create(KTAction* action, float duration)
{
    return createWrapper<KTAccelDeccelAmplitude>(action, duration);
}

// Folds time at the middle: t = 0.25 gives 0.5, t = 0.5 gives 1 and t = 0.75 gives 0.5 again. A
// rate of 2 turns that 0.5 into 0.25, gathering the strength around half time.
void KTAccelDeccelAmplitude::update(float t)
{
    float f = t * 2;
    if (f > 1) {
        f = 2 - f;
    }
    updateWithAmplitude(powf(f, rate), t);
}

KTFiniteTimeAction* KTAccelDeccelAmplitude::reverse()
{
    return create(other->reverse(), duration);
}

KTAccelAmplitude* KTAccelAmplitude::create(KTAction* action, float duration)
{
    return createWrapper<KTAccelAmplitude>(action, duration);
}

// A rate of 1 is a straight rise; with a rate of 2, half time has only 0.25 of the strength.
void KTAccelAmplitude::update(float t)
{
    updateWithAmplitude(powf(t, rate), t);
}

KTFiniteTimeAction* KTAccelAmplitude::reverse()
{
    return create(other->reverse(), duration);
}

KTDeccelAmplitude* KTDeccelAmplitude::create(KTAction* action, float duration)
{
    return createWrapper<KTDeccelAmplitude>(action, duration);
}

void KTDeccelAmplitude::update(float t)
{
    updateWithAmplitude(powf(1 - t, rate), t);
}

KTFiniteTimeAction* KTDeccelAmplitude::reverse()
{
    return create(other->reverse(), duration);
}

KTStopGrid* KTStopGrid::create()
{
    auto* action = new KTStopGrid();
    action->autorelease();
    return action;
}

KTObject* KTStopGrid::copyWithZone(KTZone* zone)
{
    KTStopGrid* copy = ktCopyTarget<KTStopGrid>(zone);
    KTZone copyZone(copy);
    return KTActionInstant::copyWithZone(&copyZone);
}

// The grid stays on the node, merely inactive, so a later grid action will not reuse it.
void KTStopGrid::startWithTarget(KTNode* node)
{
    KTActionInstant::startWithTarget(node);
    KTGridBase* grid = node->getGrid();
    if (grid && grid->isActive()) {
        grid->setActive(false);
    }
}

KTReuseGrid* KTReuseGrid::create(int times)
{
    auto* action = new KTReuseGrid();
    action->initWithTimes(times);
    action->autorelease();
    return action;
}

bool KTReuseGrid::initWithTimes(int value)
{
    times = value;
    return true;
}

KTObject* KTReuseGrid::copyWithZone(KTZone* zone)
{
    KTReuseGrid* copy = ktCopyTarget<KTReuseGrid>(zone);
    KTZone copyZone(copy);
    KTActionInstant::copyWithZone(&copyZone);
    copy->initWithTimes(times);
    return copy;
}

// Requests add up: 1 and then 2 raise the count by 3. Without an active grid the request is lost,
// so run this after the effect whose shape is to be kept and before the one continuing it.
void KTReuseGrid::startWithTarget(KTNode* node)
{
    KTActionInstant::startWithTarget(node);
    KTGridBase* grid = node->getGrid();
    if (grid && grid->isActive()) {
        grid->setReuseGrid(grid->getReuseGrid() + times);
    }
}

} // namespace kite
