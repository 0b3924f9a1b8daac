/*
 * Plays a bomber's attack as two sets of actions started together: a flight of three equal legs on
 * the unit, and a delayed drop animation on each bomb sprite. initComponent prepares the sprites
 * and animations once, and startAttackAnimation attaches them to the unit's drawable for each
 * attack. The last bomb, or the flight itself when there are no bombs, calls animationFinished,
 * which restores the layer and detaches the sprites for reuse. skipAnimation reaches the same end
 * early, and removeComponent releases what was prepared.
 */
#include "game/units/BomberAttack.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/TaskData.h"
#include "game/units/HeldSound.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Shared with the attack's own delayed end, which a skip cuts short the same way.
const int kAttackActionTag = 3;
const float kHeightAboveTarget = 30.0f;
// The first bomb falls this long after the start, whatever the speed.
const float kFirstBombDelay = 0.375f;

} // namespace

BomberAttack::BomberAttack() : attackSprites{}, attackAnimations{}, attackSound(new HeldSound()) {}

BomberAttack::~BomberAttack()
{
    // Must run before the release below, since it still uses the sound.
    removeComponent();
    attackSound->release();
}

void BomberAttack::removeComponent()
{
    // A bomb still falling must not call back into a removed component.
    for (kite::KTSprite*& sprite : attackSprites) {
        // Clearing each pointer after its release lets the destructor run this again after an
        // earlier removal without releasing twice.
        if (sprite != nullptr) {
            sprite->stopAllActions();
            sprite->removeFromParentAndCleanup(false);
            sprite->release();
            sprite = nullptr;
        }
    }
    for (kite::KTAnimation*& animation : attackAnimations) {
        if (animation != nullptr) {
            animation->release();
            animation = nullptr;
        }
    }
    attackSound->drop();
    AbstractAttack::removeComponent();
}

// Gives each bomb its own sprite and animation. The first animation comes from the shared cache,
// the others are built from its frames and delay.
void BomberAttack::initComponent()
{
    Context* context = getOwner()->getContext();
    const std::string name = context != nullptr ? context->getString(Context::CONTEXT_KEY_ATTACK_ANIMATION) : "";
    kite::KTAnimation* first = kite::KTAnimationCache::sharedAnimationCache()->animationByName(name.c_str());
    kite::KTArray* frames = first != nullptr ? first->getFrames() : nullptr;
    // Leaves the arrays null, which startAttackAnimation reads as having no bombs to show.
    if (frames == nullptr || frames->count() == 0) {
        // A type without its animation bombs unseen, with the sound alone.
        return;
    }
    attackAnimations[0] = first;
    for (int i = 1; i < kBombCount; ++i) {
        attackAnimations[i] = kite::KTAnimation::create(frames, first->getDelayPerUnit(), 1);
    }
    auto* firstFrame = dynamic_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0));
    for (int i = 0; i < kBombCount; ++i) {
        // Holds the cached animation as well as the created ones, so that removeComponent can
        // release all of them alike.
        attackAnimations[i]->retain();
        attackSprites[i] = kite::KTSprite::createWithSpriteFrame(firstFrame != nullptr ? firstFrame->getSpriteFrame()
                                                                                        : nullptr);
        attackSprites[i]->retain();
        attackSprites[i]->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        if (getOwner()->getCombatComp() != nullptr) {
            attackSprites[i]->setPosition(kite::KTPoint(static_cast<float>(getAttackAnimationOffsetX()),
                                                        static_cast<float>(getAttackAnimationOffsetY())));
            attackSprites[i]->setRotation(static_cast<float>(getAttackAnimationRotation()));
        }
    }
}

float BomberAttack::calculateAttackDuration(Unit*, Unit*, bool showAnimation)
{
    const float speed = getOwner()->getContext()->getFloat("animation.speed");
    // Three legs of 0.75 times the speed each: a speed of 2 gives 4.5. Keep the factor in step
    // with the leg time in startAttackAnimation.
    return showAnimation && speed != 0.0f ? speed * 2.25f : 0.0f;
}

void BomberAttack::startAttackAnimation(Unit* attackingUnit, Unit* defendingUnit, bool)
{
    Unit* owner = getOwner();
    // Raised for the flight; animationFinished puts the unit back on layer 7, the one takeOff uses
    // for airborne aircraft.
    owner->setLayer(10);
    owner->scheduleTask(TaskData(kTaskReorder));
    owner->scheduleTask(TaskData(kTaskClearFuelWarning));
    auto* visual = dynamic_cast<BaseVisualComponent*>(owner->getComponent("drawable"));
    kite::KTNode* drawable = visual != nullptr ? visual->getDrawable() : nullptr;
    // Sprites may still hang on the drawable from an earlier attack and must be detached before
    // they are added again.
    for (kite::KTSprite* sprite : attackSprites) {
        if (sprite != nullptr) {
            sprite->stopAllActions();
            if (sprite->getParent() != nullptr) {
                sprite->removeFromParentAndCleanup(false);
            }
        }
    }

    const float speed = owner->getContext()->getFloat("animation.speed");
    const bool bothHidden = attackingUnit->getIsHidden() && defendingUnit->getIsHidden();
    // The offset from target to attacker. An attacker at (100, 50) and a target at (300, 120) give
    // dx = -200 and dy = -70, so the first leg moves by (200, 100) to (300, 150), 30 above the
    // target, and the last leg moves by (-200, -100) back to the start.
    const float dx = attackingUnit->getPositionX() - defendingUnit->getPositionX();
    const float dy = attackingUnit->getPositionY() - defendingUnit->getPositionY();
    // When both units are hidden the legs take no time, but the sequence still runs to its end.
    const float t = bothHidden ? 0.0f : speed * 0.75f;
    kite::KTArray* legs = kite::KTArray::create();
    legs->addObject(
        kite::KTEaseInOut::create(kite::KTMoveBy::create(t, kite::KTPoint(-dx, kHeightAboveTarget - dy)), 2.0f));
    // A move by nothing, which holds the bomber above the target for the middle third.
    legs->addObject(kite::KTMoveBy::create(t, kite::KTPoint(0.0f, 0.0f)));
    legs->addObject(
        kite::KTEaseInOut::create(kite::KTMoveBy::create(t, kite::KTPoint(dx, dy - kHeightAboveTarget)), 2.0f));
    if (attackSprites[kBombCount - 1] == nullptr) {
        // Without bombs to show, the flight itself ends the animation.
        legs->addObject(
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&BomberAttack::animationFinished)));
    }
    kite::KTAction* flight = kite::KTSequence::create(legs);
    // The tag is how skipAnimation finds the flight.
    flight->setTag(kAttackActionTag);
    owner->runAction(flight);

    for (int i = 0; i < kBombCount; ++i) {
        kite::KTSprite* sprite = attackSprites[i];
        if (sprite == nullptr || drawable == nullptr) {
            continue;
        }
        drawable->addChild(sprite, getAttackAnimationBelowObject() ? -1 : 0);
        // Invisible from the moment it is attached; the fade-in of no time shows it when its delay
        // is over.
        sprite->setOpacity(0);
        attackAnimations[i]->setRestoreOriginalFrame(false);
        // Only the spacing scales with the speed. At speed 1 the bombs start after 0.375, 0.675
        // and 0.975 seconds, at speed 2 after 0.375, 0.975 and 1.575.
        const float delay = bothHidden ? 0.0f : kFirstBombDelay + static_cast<float>(i) * 0.3f * speed;
        kite::KTArray* steps = kite::KTArray::create();
        steps->addObject(kite::KTDelayTime::create(delay));
        steps->addObject(kite::KTFadeIn::create(0.0f));
        steps->addObject(kite::KTAnimate::create(attackAnimations[i]));
        // The earlier bombs have no fade-out and stay attached until animationFinished removes
        // them all.
        if (i == kBombCount - 1) {
            steps->addObject(kite::KTFadeOut::create(0.0f));
        }
        steps->addObject(kite::KTDelayTime::create(delay * 0.5f));
        // The last bomb starts latest, so its sequence carries the callback for all of them.
        if (i == kBombCount - 1) {
            steps->addObject(
                kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&BomberAttack::animationFinished)));
        }
        sprite->runAction(kite::KTSequence::create(steps));
    }

    const std::string sound = attackingUnit->getContext()->getString(Context::CONTEXT_KEY_ATTACK_SOUND);
    if (!sound.empty()) {
        playSound(sound.c_str());
    }
}

void BomberAttack::animationFinished()
{
    Unit* owner = getOwner();
    owner->setLayer(7);
    owner->scheduleTask(TaskData(kTaskReorder));
    owner->scheduleTask(TaskData(kTaskRefresh));
    for (kite::KTSprite* sprite : attackSprites) {
        if (sprite != nullptr && sprite->getParent() != nullptr) {
            // Detached without cleanup and still retained, so the next attack can attach the same
            // sprites again.
            sprite->removeFromParentAndCleanup(false);
        }
    }
}

void BomberAttack::skipAnimation()
{
    for (kite::KTSprite* sprite : attackSprites) {
        if (sprite != nullptr) {
            sprite->stopAllActions();
        }
        animationFinished();
    }
    // Cut to no time rather than stopped: the flight lands back on the bomber's tile at the next
    // step, and the attack's delayed end fires then with nothing left to do.
    Unit* owner = getOwner();
    // Changing the tag takes each action out of the search, so the next pass finds another one
    // with the attack tag; without it the loop would keep finding the same action.
    while (auto* timed = dynamic_cast<kite::KTActionInterval*>(owner->getActionByTag(kAttackActionTag))) {
        timed->setTag(0);
        timed->setDuration(0.0f);
    }
    stopSound(attackSound->getPlayer());
}

void BomberAttack::playSound(const char* name)
{
    attackSound->play(name);
}

void BomberAttack::stopSound(qvutil::AudioPlayer* player)
{
    attackSound->stop(player);
}

} // namespace ashvale
