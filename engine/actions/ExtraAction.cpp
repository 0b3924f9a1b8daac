/*
 * Implements a do-nothing action: updates and steps are ignored, and copying or reversing it
 * simply makes another one.
 */
#include "engine/actions/ExtraAction.h"

namespace kite {

ExtraAction* ExtraAction::create()
{
    ExtraAction* action = new ExtraAction();
    action->autorelease();
    return action;
}

KTObject* ExtraAction::copyWithZone(KTZone*)
{
    return new ExtraAction();
}

void ExtraAction::update(float)
{
}

void ExtraAction::step(float)
{
}

ExtraAction* ExtraAction::reverse()
{
    return ExtraAction::create();
}

} // namespace kite
