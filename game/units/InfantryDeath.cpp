/*
 * Plays a frame animation over an infantry unit as it dies, and the same frames backwards when the
 * unit is placed. initForUnit looks the animation up, builds one sprite from its first frame and
 * signs up for the unit's tasks; handleTask then starts play, at once for a placed unit and after
 * a computed wait for a dying one. play hides the unit's own drawable and hangs the sprite on the
 * unit, and callbacks at the end of the sequence take it off again. Sprite and animation stay
 * retained from initForUnit until removeComponent.
 */
#include "game/units/InfantryDeath.h"

#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/TaskData.h"
#include "game/units/Unit.h"

namespace ashvale {

InfantryDeath::InfantryDeath() : owner(nullptr), deathSprite(nullptr), deathAnimation(nullptr), impactDuration(0.0f)
{
}

InfantryDeath::~InfantryDeath()
{
    // The pointers are nulled there, so a component removed earlier passes through without a
    // second release.
    removeComponent();
}

InfantryDeath* InfantryDeath::createForUnit(Unit* unit, const std::string& spriteName, int priority,
                                            const char* identifier)
{
    auto* component = new InfantryDeath();
    if (!component->initForUnit(unit, spriteName, priority, identifier)) {
        // Gives up the reference from new. A component that succeeds is autoreleased instead, so
        // the caller must retain it to keep it.
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

// The search is case-sensitive and tries "German" first. A sprite name with "Soviet" in it gives
// "Death-Inf-AT-Soviet" for anti-tank infantry; a name with neither faction ends after the dash.
std::string InfantryDeath::animationNameFor(const std::string& spriteName, bool antiTank)
{
    std::string faction;
    if (spriteName.find("German") != std::string::npos) {
        faction = "German";
    } else if (spriteName.find("Soviet") != std::string::npos) {
        faction = "Soviet";
    }
    return std::string("Death-Inf-") + (antiTank ? "AT-" : "") + faction;
}

bool InfantryDeath::initForUnit(Unit* unit, const std::string& spriteName, int priority, const char* identifier)
{
    if (!Component::initForObject(unit, priority, identifier)) {
        return false;
    }
    owner = unit;
    deathAnimation = kite::KTAnimationCache::sharedAnimationCache()->animationByName(
        animationNameFor(spriteName, unit->isATInfantry()).c_str());
    // A missing animation does not fail the init: the component then has no sprite and play
    // returns at once.
    if (deathAnimation != nullptr) {
        deathAnimation->retain();
        kite::KTArray* frames = deathAnimation->getFrames();
        if (frames != nullptr && frames->count() > 0) {
            auto* first = static_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0));
            deathSprite = kite::KTSprite::createWithSpriteFrame(first->getSpriteFrame());
            deathSprite->retain();
            deathSprite->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        }
    }
    for (TaskIdentifier task : {kTaskKilled, kTaskDying, kTaskInfantryPlaced}) {
        owner->addTaskHandler(task, this);
    }
    return true;
}

void InfantryDeath::removeComponent()
{
    if (deathSprite != nullptr) {
        deathSprite->stopAllActions();
        deathSprite->removeFromParentAndCleanup(false);
        deathSprite->release();
        deathSprite = nullptr;
    }
    if (deathAnimation != nullptr) {
        deathAnimation->release();
        deathAnimation = nullptr;
    }
}

void InfantryDeath::handleTask(const TaskData& task)
{
    if (task.getTaskId() == kTaskDying) {
        Context* context = owner->getContext();
        impactDuration = context != nullptr ? context->getFloat(Context::CONTEXT_KEY_IMPACT_DURATION) : 0.0f;
        const float length = deathAnimation != nullptr ? deathAnimation->getDuration() : 0.0f;
        float delay = 0.0f;
        if (!owner->getIsHidden() && context != nullptr) {
            // With speed 1, an impact of 1.5 and an animation of 1.0 the fall waits 0.5. An
            // animation longer than the impact gives a negative wait, cut to 0 below. A hidden
            // unit does not wait.
            delay = context->getFloat("animation.speed") * (impactDuration - length);
        }
        // The soldiers finish falling as the impact ends.
        owner->runAction(kite::KTSequence::createWithTwoActions(
            kite::KTDelayTime::create(delay > 0.0f ? delay : 0.0f),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&InfantryDeath::playAnimation))));
    } else if (task.getTaskId() == kTaskInfantryPlaced) {
        playReverseAnimation();
    }
}

void InfantryDeath::play(bool reverse)
{
    if (deathSprite == nullptr || deathAnimation == nullptr) {
        return;
    }
    deathSprite->stopAllActions();
    if (deathSprite->getParent() != nullptr) {
        return;
    }
    // Only the reversed run ends in showUnit, which brings the opacity back to 255; after the fall
    // the drawable stays at 0.
    BaseVisualComponent* drawable = dynamic_cast<BaseVisualComponent*>(owner->getComponent("drawable"));
    if (auto* node = dynamic_cast<kite::KTNodeRGBA*>(drawable != nullptr ? drawable->getDrawable() : nullptr)) {
        node->setOpacity(0);
    }
    owner->addChild(deathSprite);
    kite::KTFiniteTimeAction* animation = kite::KTAnimate::create(deathAnimation);
    kite::KTCallFunc* remove =
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&InfantryDeath::removeAnimation));
    if (reverse) {
        deathSprite->runAction(kite::KTSequence::create(
            static_cast<kite::KTAnimate*>(animation)->reverse(), remove,
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&InfantryDeath::showUnit)), nullptr));
    } else {
        deathSprite->runAction(kite::KTSequence::createWithTwoActions(animation, remove));
    }
}

void InfantryDeath::playAnimation()
{
    play(false);
}

void InfantryDeath::playReverseAnimation()
{
    play(true);
}

void InfantryDeath::removeAnimation()
{
    if (deathSprite != nullptr) {
        // Taken off without cleanup: this is a step of the sprite's own sequence, which still has
        // showUnit to run when reversed. The retain from initForUnit keeps the sprite for another
        // play.
        deathSprite->removeFromParentAndCleanup(false);
    }
}

void InfantryDeath::showUnit()
{
    BaseVisualComponent* drawable = dynamic_cast<BaseVisualComponent*>(owner->getComponent("drawable"));
    if (auto* node = dynamic_cast<kite::KTNodeRGBA*>(drawable != nullptr ? drawable->getDrawable() : nullptr)) {
        node->setOpacity(255);
    }
}

} // namespace ashvale
