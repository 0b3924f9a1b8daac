/*
 * Runs a page-turn grid action on one of the two scenes and ends the transition from a callback in
 * the same sequence. The backwards flag decides which scene is on top, which scene carries the
 * grid and whether the turn plays forwards or reversed.
 */
#include "engine/scene/KTTransitionPageTurn.h"

#include "engine/actions/KTActionGrid.h"
#include "engine/actions/KTActionGrid3D.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTReverseTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"

namespace kite {

KTTransitionPageTurn* KTTransitionPageTurn::create(float t, KTScene* scene, bool backwards)
{
    auto* transition = new KTTransitionPageTurn();
    transition->initWithDuration(t, scene, backwards);
    transition->autorelease();
    return transition;
}

bool KTTransitionPageTurn::initWithDuration(float t, KTScene* scene, bool backwards)
{
    // Stored first: the base init asks sceneOrder, which reads it.
    back = backwards;
    KTTransitionScene::initWithDuration(t, scene);
    return true;
}

void KTTransitionPageTurn::sceneOrder()
{
    isInSceneOnTop_ = back;
}

KTActionInterval* KTTransitionPageTurn::actionWithSize(const KTSize& size)
{
    return KTPageTurn3D::create(duration, size);
}

void KTTransitionPageTurn::onEnter()
{
    KTTransitionScene::onEnter();
    const KTSize s = KTDirector::sharedDirector()->getWinSize();
    // The longer side of the window gets 16 cells and the shorter one 12, so 480 by 320 gives 16
    // by 12.
    const KTSize gridSize = s.width > s.height ? KTSize(16, 12) : KTSize(12, 16);
    KTActionInterval* turn = actionWithSize(gridSize);
    KTCallFunc* finishCall = KTCallFunc::create(this, static_cast<SEL_CallFunc>(&KTTransitionScene::finish));
    if (!back) {
        outScene->runAction(KTSequence::create(turn, finishCall, KTStopGrid::create(), nullptr));
    } else {
        // Hidden until KTShow starts the sequence, so the incoming scene isn't seen lying flat
        // before the reversed turn takes hold of it.
        inScene->setVisible(false);
        inScene->runAction(KTSequence::create(KTShow::create(), KTReverseTime::create(turn), finishCall,
                                              KTStopGrid::create(), nullptr));
    }
}

} // namespace kite
