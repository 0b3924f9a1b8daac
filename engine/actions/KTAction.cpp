/*
 * Supplies the neutral behaviour that concrete actions override, and the target bookkeeping
 * between startWithTarget() and stop().
 */
#include "engine/actions/KTAction.h"

#include "engine/base/KTString.h"

namespace kite {

KTAction::KTAction() : originalTarget(nullptr), target(nullptr), tag(kKTActionTagInvalid)
{
}

KTAction::~KTAction() = default;

KTAction* KTAction::create()
{
    KTAction* action = new KTAction();
    action->autorelease();
    return action;
}

KTObject* KTAction::copyWithZone(KTZone* zone)
{
    // A subclass passes its own new object in the zone, so that one is filled in instead; the
    // targets are not copied.
    KTAction* copy = (zone && zone->copyObject) ? static_cast<KTAction*>(zone->copyObject) : new KTAction();
    copy->tag = tag;
    return copy;
}

void KTAction::update(float)
{
}

bool KTAction::isDone()
{
    return true;
}

void KTAction::startWithTarget(KTNode* node)
{
    originalTarget = node;
    target = node;
}

void KTAction::stop()
{
    // originalTarget stays set after a stop.
    target = nullptr;
}

void KTAction::step(float)
{
}

const char* KTAction::description()
{
    return KTString::createWithFormat("<KTAction | Tag = %d>", tag)->getCString();
}

} // namespace kite
