/*
 * Redirects an inner action to a node of its own while passing progress and stop straight through.
 * Its duration is taken from the inner action, so both span the same time. It retains the node and
 * the action, which keeps them alive until they are replaced or the wrapper is destroyed.
 */
#include "engine/actions/KTTargetedAction.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace kite {

KTTargetedAction::KTTargetedAction() : forcedTarget(nullptr), action(nullptr)
{
}

KTTargetedAction::~KTTargetedAction()
{
    if (forcedTarget != nullptr) {
        forcedTarget->release();
    }
    if (action != nullptr) {
        action->release();
    }
}

KTTargetedAction* KTTargetedAction::create(KTNode* target, KTFiniteTimeAction* inner)
{
    KTTargetedAction* targeted = new KTTargetedAction();
    targeted->initWithTarget(target, inner);
    targeted->autorelease();
    return targeted;
}

bool KTTargetedAction::initWithTarget(KTNode* node, KTFiniteTimeAction* inner)
{
    initWithDuration(inner->getDuration());
    setForcedTarget(node);
    inner->retain();
    if (action != nullptr) {
        action->release();
    }
    action = inner;
    return true;
}

KTObject* KTTargetedAction::copyWithZone(KTZone* zone)
{
    KTTargetedAction* copy = ktCopyTarget<KTTargetedAction>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The copy acts on the same node, which is shared, but gets its own copy of the inner action
    // so that the two can run independently.
    copy->initWithTarget(forcedTarget,
                         static_cast<KTFiniteTimeAction*>(action->copy()->autorelease()));
    return copy;
}

void KTTargetedAction::startWithTarget(KTNode* node)
{
    // The base class records the node this was run on, while the inner action below receives the
    // forced one.
    KTActionInterval::startWithTarget(node);
    action->startWithTarget(forcedTarget);
}

void KTTargetedAction::stop()
{
    action->stop();
}

void KTTargetedAction::update(float t)
{
    action->update(t);
}

KTNode* KTTargetedAction::getForcedTarget()
{
    return forcedTarget;
}

void KTTargetedAction::setForcedTarget(KTNode* node)
{
    if (node == forcedTarget) {
        return;
    }
    // The new node is retained before the old one is released; null is accepted and just clears
    // the target.
    if (node != nullptr) {
        node->retain();
    }
    if (forcedTarget != nullptr) {
        forcedTarget->release();
    }
    forcedTarget = node;
}

} // namespace kite
