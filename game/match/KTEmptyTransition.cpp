/*
 * Builds an autoreleased scene transition that only waits and then calls the base class's finish,
 * or gives null when its init fails.
 */
#include "game/match/KTEmptyTransition.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"

KTEmptyTransition* KTEmptyTransition::transitionWithDuration(float duration, kite::KTScene* scene)
{
    KTEmptyTransition* transition = new KTEmptyTransition();
    if (!transition->initWithDuration(duration, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool KTEmptyTransition::initWithDuration(float duration, kite::KTScene* scene)
{
    if (!KTTransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    // The sequence runs on the transition itself, and only once the base init has succeeded, so
    // finish is never scheduled on a half-made transition.
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(duration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&KTTransitionScene::finish))));
    return true;
}
