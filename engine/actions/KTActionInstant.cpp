/*
 * Performs changes to a node that take no time: showing, hiding, toggling, removing, flipping a
 * sprite or placing. A step ignores the frame time and calls update with 1; isDone holds from the
 * start, so the action manager drops the action after its first step. Each kind puts its change in
 * update and reads its parameter from a field set by its init method. Copies go through
 * copyInstant, which carries the base's fields, and kinds with a field of their own then set it by
 * calling init again. The create methods return autoreleased objects, so a caller that keeps one
 * must retain it.
 */
#include "engine/actions/KTActionInstant.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTSprite.h"

namespace kite {

namespace {

// The copy of an instant kind without fields of its own: the instant copy into a new T.
template <typename T>
KTObject* copyInstant(KTActionInstant* original, KTZone* zone)
{
    T* copy = ktCopyTarget<T>(zone);
    // Wrapping the copy in a zone makes the base fill this object instead of allocating one of its
    // own type.
    KTZone copyZone(copy);
    // The qualified call bypasses virtual dispatch; a plain copyWithZone would come back to the
    // kind's override and recurse without end.
    original->KTActionInstant::copyWithZone(&copyZone);
    return copy;
}

template <typename T>
T* createInstant()
{
    T* action = new T();
    action->autorelease();
    return action;
}

} // namespace

KTObject* KTActionInstant::copyWithZone(KTZone* zone)
{
    KTActionInstant* copy = ktCopyTarget<KTActionInstant>(zone);
    KTZone copyZone(copy);
    KTFiniteTimeAction::copyWithZone(&copyZone);
    return copy;
}

bool KTActionInstant::isDone()
{
    return true;
}

void KTActionInstant::step(float)
{
    update(1.0f);
}

void KTActionInstant::update(float)
{
}

KTFiniteTimeAction* KTActionInstant::reverse()
{
    return static_cast<KTFiniteTimeAction*>(copy()->autorelease());
}

KTShow* KTShow::create()
{
    return createInstant<KTShow>();
}

KTObject* KTShow::copyWithZone(KTZone* zone)
{
    return copyInstant<KTShow>(this, zone);
}

void KTShow::update(float)
{
    target->setVisible(true);
}

KTFiniteTimeAction* KTShow::reverse()
{
    return KTHide::create();
}

KTHide* KTHide::create()
{
    return createInstant<KTHide>();
}

KTObject* KTHide::copyWithZone(KTZone* zone)
{
    return copyInstant<KTHide>(this, zone);
}

void KTHide::update(float)
{
    target->setVisible(false);
}

KTFiniteTimeAction* KTHide::reverse()
{
    return KTShow::create();
}

KTToggleVisibility* KTToggleVisibility::create()
{
    return createInstant<KTToggleVisibility>();
}

KTObject* KTToggleVisibility::copyWithZone(KTZone* zone)
{
    return copyInstant<KTToggleVisibility>(this, zone);
}

void KTToggleVisibility::update(float)
{
    // Reads the state at run time, so two runs cancel out; that is why the inherited reverse, a
    // plain copy, suits this kind.
    target->setVisible(!target->isVisible());
}

KTRemoveSelf* KTRemoveSelf::create(bool cleanUp)
{
    KTRemoveSelf* action = new KTRemoveSelf();
    action->init(cleanUp);
    action->autorelease();
    return action;
}

bool KTRemoveSelf::init(bool cleanUp)
{
    isNeedCleanUp = cleanUp;
    return true;
}

KTObject* KTRemoveSelf::copyWithZone(KTZone* zone)
{
    KTRemoveSelf* copy = static_cast<KTRemoveSelf*>(copyInstant<KTRemoveSelf>(this, zone));
    copy->init(isNeedCleanUp);
    return copy;
}

void KTRemoveSelf::update(float)
{
    target->removeFromParentAndCleanup(isNeedCleanUp);
}

KTFiniteTimeAction* KTRemoveSelf::reverse()
{
    // A removal cannot be undone from here, so the reverse is another removal with the same flag.
    return KTRemoveSelf::create(isNeedCleanUp);
}

KTFlipX* KTFlipX::create(bool flip)
{
    KTFlipX* action = new KTFlipX();
    action->initWithFlipX(flip);
    action->autorelease();
    return action;
}

bool KTFlipX::initWithFlipX(bool flip)
{
    flipX = flip;
    return true;
}

KTObject* KTFlipX::copyWithZone(KTZone* zone)
{
    KTFlipX* copy = static_cast<KTFlipX*>(copyInstant<KTFlipX>(this, zone));
    copy->initWithFlipX(flipX);
    return copy;
}

void KTFlipX::update(float)
{
    if (auto* sprite = dynamic_cast<KTSprite*>(target)) {
        sprite->setFlipX(flipX);
    }
}

KTFiniteTimeAction* KTFlipX::reverse()
{
    // The flag is an absolute state, not a toggle: the reverse of a flip to true sets false, even
    // if the sprite was already mirrored before.
    return KTFlipX::create(!flipX);
}

KTFlipY* KTFlipY::create(bool flip)
{
    KTFlipY* action = new KTFlipY();
    action->initWithFlipY(flip);
    action->autorelease();
    return action;
}

bool KTFlipY::initWithFlipY(bool flip)
{
    flipY = flip;
    return true;
}

KTObject* KTFlipY::copyWithZone(KTZone* zone)
{
    KTFlipY* copy = static_cast<KTFlipY*>(copyInstant<KTFlipY>(this, zone));
    copy->initWithFlipY(flipY);
    return copy;
}

void KTFlipY::update(float)
{
    if (auto* sprite = dynamic_cast<KTSprite*>(target)) {
        sprite->setFlipY(flipY);
    }
}

KTFiniteTimeAction* KTFlipY::reverse()
{
    return KTFlipY::create(!flipY);
}

KTPlace* KTPlace::create(const KTPoint& position)
{
    KTPlace* action = new KTPlace();
    action->initWithPosition(position);
    action->autorelease();
    return action;
}

bool KTPlace::initWithPosition(const KTPoint& point)
{
    position = point;
    return true;
}

KTObject* KTPlace::copyWithZone(KTZone* zone)
{
    KTPlace* copy = static_cast<KTPlace*>(copyInstant<KTPlace>(this, zone));
    copy->initWithPosition(position);
    return copy;
}

void KTPlace::update(float)
{
    // The old position is not kept, so the inherited reverse places the node at this same point
    // again.
    target->setPosition(position);
}

} // namespace kite
