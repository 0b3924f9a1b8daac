/*
 * Shows and sounds a unit's attack and works out how long it lasts. initComponent looks up the
 * animation named in the owner's context and prepares a detached sprite from its first frame.
 * startAttackAnimation hangs that sprite under the attacker's drawable, and a callback takes it
 * off again when the last frame has played, so one sprite serves every attack. skipAnimation ends
 * picture and sound early, while removeComponent gives both up. The setting "animation.speed"
 * scales the computed duration, and at 0 neither animation nor sound starts.
 */
#include "game/units/UnitAttack.h"

#include <cmath>

#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/model/PathFinder.h"
#include "game/units/HeldSound.h"
#include "game/units/Unit.h"

namespace ashvale {

// The sound holder lives from constructor to destructor, not from initComponent to
// removeComponent, so the methods here use it without a null check.
UnitAttack::UnitAttack() : attackSprite(nullptr), attackAnimation(nullptr), attackSound(new HeldSound()) {}

UnitAttack::~UnitAttack()
{
    removeComponent();
    attackSound->release();
}

// Also runs from the destructor, possibly after an earlier explicit call. Nulling both pointers
// keeps the second pass from releasing them again.
void UnitAttack::removeComponent()
{
    if (attackSprite != nullptr) {
        // Stopping the actions first drops a pending finish callback into this component.
        attackSprite->stopAllActions();
        attackSprite->removeFromParentAndCleanup(false);
        attackSprite->release();
        attackSprite = nullptr;
    }
    if (attackAnimation != nullptr) {
        attackAnimation->release();
        attackAnimation = nullptr;
    }
    attackSound->drop();
    AbstractAttack::removeComponent();
}

void UnitAttack::initComponent()
{
    Context* context = getOwner()->getContext();
    const std::string name = context != nullptr ? context->getString(Context::CONTEXT_KEY_ATTACK_ANIMATION) : "";
    attackAnimation = kite::KTAnimationCache::sharedAnimationCache()->animationByName(name.c_str());
    if (attackAnimation == nullptr) {
        // A type without its animation attacks unseen, with the sound alone.
        return;
    }
    // The component holds its own reference beside the cache's; removeComponent gives it back.
    attackAnimation->retain();
    kite::KTArray* frames = attackAnimation->getFrames();
    auto* first = frames != nullptr && frames->count() > 0
                      ? dynamic_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0))
                      : nullptr;
    // Without a first frame no sprite is made, and startAttackAnimation then plays only the sound.
    if (attackSprite == nullptr && first != nullptr) {
        attackSprite = kite::KTSprite::createWithSpriteFrame(first->getSpriteFrame());
        attackSprite->retain();
        attackSprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        attackSprite->setPosition(kite::KTPoint(static_cast<float>(getAttackAnimationOffsetX()),
                                                static_cast<float>(getAttackAnimationOffsetY())));
        attackSprite->setRotation(static_cast<float>(getAttackAnimationRotation()));
    }
}

// Interpolates between the weapon's shortest and longest duration by the distance to the target,
// then scales by the animation speed. An attack that is not shown takes no time, nor does one by a
// unit whose combat component is no AbstractAttack.
float UnitAttack::calculateAttackDuration(Unit* attackingUnit, Unit* defendingUnit, bool showAnimation)
{
    if (!showAnimation) {
        return 0.0f;
    }
    const float speed = attackingUnit->getContext()->getFloat("animation.speed");
    auto* weapon = dynamic_cast<AbstractAttack*>(attackingUnit->getCombatComp());
    if (weapon == nullptr) {
        return 0.0f;
    }
    const float longest = weapon->getAttackDurationMax();
    const float shortest = weapon->getAttackDurationMin();
    // Counts tiles beyond the minimum range: at distance 3 with a minimum of 1, k is 2.
    const int k = std::abs(PathFinder::getDistance(attackingUnit->getMapPositionX(), attackingUnit->getMapPositionY(),
                                                   defendingUnit->getMapPositionX(),
                                                   defendingUnit->getMapPositionY())) -
                  weapon->getMinFiringRange();
    const int reach = weapon->getFiringRange() - weapon->getMinFiringRange();
    float t = 0.0f;
    // Tested before the far end, so a weapon whose reach is 1 gets the shortest duration at k = 1.
    if (k == 1) {
        t = 0.0f;
    } else if (k == reach) {
        t = 1.0f;
    } else {
        // With firing range 4 and minimum 1, reach is 3; k = 2 gives t = 2 / 4 = 0.5, so durations
        // of 0.4 and 0.8 yield 0.6. The far end, k = 3, was already set to 1 above.
        t = static_cast<float>(k) / static_cast<float>(reach + 1);
        if (shortest > longest) {
            t = 1.0f - t;
        }
    }
    float duration = shortest + (longest - shortest) * t;
    // A weapon with no duration of its own lasts as long as its frames: 8 frames at 0.1 each give
    // 0.8.
    if (duration == 0.0f && attackAnimation != nullptr) {
        duration = attackAnimation->getDelayPerUnit() * static_cast<float>(attackAnimation->getFrames()->count());
    }
    return speed * duration;
}

void UnitAttack::startAttackAnimation(Unit* attackingUnit, Unit*, bool)
{
    Context* context = getOwner()->getContext();
    if (context->getFloat("animation.speed") == 0.0f) {
        return;
    }
    BaseVisualComponent* drawable = dynamic_cast<BaseVisualComponent*>(attackingUnit->getComponent("drawable"));
    kite::KTNode* node = drawable != nullptr ? drawable->getDrawable() : nullptr;
    if (attackSprite != nullptr && attackAnimation != nullptr && node != nullptr) {
        // An attack may start while the last one still plays, so the sprite is halted and detached
        // before it gets its new parent.
        attackSprite->stopAllActions();
        attackSprite->removeFromParentAndCleanup(false);
        node->addChild(attackSprite, getAttackAnimationBelowObject() ? -1 : 0);
        attackAnimation->setRestoreOriginalFrame(true);
        attackSprite->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTAnimate::create(attackAnimation),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&UnitAttack::onAttackAnimationFinished))));
    }
    // Stands outside the sprite check, so an attacker without animation or drawable is still
    // heard.
    const std::string sound = attackingUnit->getContext()->getString(Context::CONTEXT_KEY_ATTACK_SOUND);
    if (!sound.empty()) {
        playSound(sound.c_str());
    }
}

void UnitAttack::onAttackAnimationFinished()
{
    // Only detaches: the reference taken in initComponent keeps the sprite alive for the next
    // attack.
    if (attackSprite != nullptr) {
        attackSprite->removeFromParentAndCleanup(false);
    }
}

// Stopping the actions also cancels the finish callback, so the sprite has to be detached here.
void UnitAttack::skipAnimation()
{
    if (attackSprite != nullptr) {
        attackSprite->stopAllActions();
        attackSprite->removeFromParentAndCleanup(false);
    }
    stopSound(attackSound->getPlayer());
}

void UnitAttack::playSound(const char* name)
{
    attackSound->play(name);
}

void UnitAttack::stopSound(qvutil::AudioPlayer* player)
{
    attackSound->stop(player);
}

} // namespace ashvale
