/*
 * Draws one scene into a render texture and runs a progress timer over that picture until the
 * transition finishes. onEnter drives the work: setupTransition picks the scene and the
 * percentages, the scene is drawn into the texture, and a virtual hook turns the texture into the
 * node to show. The subclasses differ mainly in that hook, where each hands a shape to one shared
 * builder. onExit finds the node again by its tag.
 */
#include "engine/scene/KTTransitionProgress.h"

#include "engine/actions/KTActionProgressTimer.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTProgressTimer.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"

namespace kite {

namespace {

struct TimerShape {
    KTProgressTimerType type;
    // Radial timers set the direction, bar timers the midpoint and the change rate.
    bool reverseDirection;
    KTPoint midpoint;
    KTPoint barChangeRate;
    // Has to equal the percentage the action starts from, 100 for a picture that is wiped away and
    // 0 for one that grows, or the first frame shows the wrong amount.
    float percentage;
};

// A progress timer over the snapshot's sprite, centred on the window. The texture holds the
// picture upside down, so the sprite is flipped.
KTProgressTimer* makeTimer(KTRenderTexture* texture, const TimerShape& shape)
{
    const KTSize size = KTDirector::sharedDirector()->getWinSize();
    KTProgressTimer* node = KTProgressTimer::create(texture->getSprite());
    node->getSprite()->setFlipY(true);
    node->setType(shape.type);
    // The points given for a radial timer and the direction given for a bar are fillers that are
    // not read here.
    if (shape.type == kKTProgressTimerTypeRadial) {
        node->setReverseDirection(shape.reverseDirection);
    } else {
        node->setMidpoint(shape.midpoint);
        node->setBarChangeRate(shape.barChangeRate);
    }
    node->setPercentage(shape.percentage);
    node->setPosition(KTPoint(size.width / 2, size.height / 2));
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    return node;
}

} // namespace

KTTransitionProgress* KTTransitionProgress::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgress>(t, scene);
}

void KTTransitionProgress::sceneOrder()
{
    isInSceneOnTop_ = false;
}

void KTTransitionProgress::setupTransition()
{
    sceneToBeModified = outScene;
    from = 100;
    to = 0;
}

KTNode* KTTransitionProgress::progressTimerNodeWithRenderTexture(KTRenderTexture*)
{
    // Without a node onEnter takes its fallback path, so this class changes scenes after a plain
    // delay.
    return nullptr;
}

void KTTransitionProgress::onEnter()
{
    KTTransitionScene::onEnter();
    // Comes before the snapshot and the action, which read the scene and the percentages it sets.
    setupTransition();
    KTCallFunc* finishCall = KTCallFunc::create(this, static_cast<SEL_CallFunc>(&KTTransitionScene::finish));
    const KTSize size = KTDirector::sharedDirector()->getWinSize();
    KTRenderTexture* texture = KTRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    KTNode* node = nullptr;
    if (texture) {
        texture->getSprite()->setAnchorPoint(KTPoint(0.5f, 0.5f));
        texture->setPosition(KTPoint(size.width / 2, size.height / 2));
        texture->setAnchorPoint(KTPoint(0.5f, 0.5f));
        texture->clear(0, 0, 0, 1);
        texture->begin();
        sceneToBeModified->visit();
        texture->end();
        // Hidden only after the visit, since a hidden scene would leave the texture black. When
        // the incoming scene is the one pictured, the outgoing scene has to stay visible behind
        // the growing picture.
        if (sceneToBeModified == outScene) {
            hideOutShowIn();
        }
        node = progressTimerNodeWithRenderTexture(texture);
    }
    if (!node) {
        // No snapshot or no node to show it: the scenes still change after the transition's time.
        hideOutShowIn();
        // The transition itself carries the sequence here, as there is no node to run it on.
        runAction(KTSequence::create(KTDelayTime::create(duration), finishCall, nullptr));
        return;
    }
    node->runAction(KTSequence::create(KTProgressFromTo::create(duration, from, to), finishCall, nullptr));
    addChild(node, 2, kSceneRadial);
}

void KTTransitionProgress::onExit()
{
    // No pointer to the node is kept, so the tag is the only way back to it. After the fallback
    // path no child was added under this tag.
    removeChildByTag(kSceneRadial, true);
    KTTransitionScene::onExit();
}

KTTransitionProgressRadialCCW* KTTransitionProgressRadialCCW::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressRadialCCW>(t, scene);
}

KTNode* KTTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    return makeTimer(texture, {kKTProgressTimerTypeRadial, false, KTPointZero, KTPointZero, 100});
}

KTTransitionProgressRadialCW* KTTransitionProgressRadialCW::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressRadialCW>(t, scene);
}

KTNode* KTTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    return makeTimer(texture, {kKTProgressTimerTypeRadial, true, KTPointZero, KTPointZero, 100});
}

KTTransitionProgressHorizontal* KTTransitionProgressHorizontal::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressHorizontal>(t, scene);
}

KTNode* KTTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    // The change rate (1, 0) lets the width alone follow the percentage; the vertical wipe uses
    // (0, 1) for the height.
    return makeTimer(texture, {kKTProgressTimerTypeBar, false, KTPoint(1, 0), KTPoint(1, 0), 100});
}

KTTransitionProgressVertical* KTTransitionProgressVertical::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressVertical>(t, scene);
}

KTNode* KTTransitionProgressVertical::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    return makeTimer(texture, {kKTProgressTimerTypeBar, false, KTPoint(0, 0), KTPoint(0, 1), 100});
}

KTTransitionProgressInOut* KTTransitionProgressInOut::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressInOut>(t, scene);
}

void KTTransitionProgressInOut::sceneOrder()
{
    // Keeps the live incoming scene beneath the outgoing one, so that it is seen only through its
    // snapshot.
    isInSceneOnTop_ = false;
}

void KTTransitionProgressInOut::setupTransition()
{
    sceneToBeModified = inScene;
    from = 0;
    to = 100;
}

KTNode* KTTransitionProgressInOut::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    // Width and height both change around the centre. The 0 matches the start set in
    // setupTransition.
    return makeTimer(texture, {kKTProgressTimerTypeBar, false, KTPoint(0.5f, 0.5f), KTPoint(1, 1), 0});
}

KTTransitionProgressOutIn* KTTransitionProgressOutIn::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionProgressOutIn>(t, scene);
}

KTNode* KTTransitionProgressOutIn::progressTimerNodeWithRenderTexture(KTRenderTexture* texture)
{
    // Same shape as the in-out timer but full at the start, because this class keeps the inherited
    // run from 100 to 0.
    return makeTimer(texture, {kKTProgressTimerTypeBar, false, KTPoint(0.5f, 0.5f), KTPoint(1, 1), 100});
}

} // namespace kite
