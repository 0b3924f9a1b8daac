/*
 * Gives an aircraft its propeller and shadow and moves its sprite between the ground and a hover
 * above it, driven by the unit's tasks. Initialisation builds the hover, take-off and landing
 * actions once and keeps them for reuse, so stopFlightActions runs before a new flight phase
 * starts. Take-off ends in startHovering, landing in stopPropellerAnimation. The shadow has two
 * separate opacity modifiers, one for the unit's fades and one for height, so neither change
 * overwrites the other. Sprite, propeller, shadow and animation may each be missing, and the code
 * then skips that piece.
 */
#include "game/units/AirplaneAnimation.h"

#include <cstdlib>
#include <set>
#include <vector>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/map/IAirplaneComponent.h"
#include "game/core/TaskData.h"
#include "game/units/AirplaneShadowModifier.h"
#include "game/units/Unit.h"
#include "game/core/Utility.h"

namespace ashvale {

namespace {

const float kHoverHeight = 16.0f;
// Height opacity of the shadow in the air, against 255 on the ground; the hover swings it between
// 95 and 104.
const unsigned char kAirborneShadow = 100;
// Fade actions of the unit's fades: 1 fading out (and hiding), 2 fading in.
const int kFadeOutTag = 1;
const int kFadeInTag = 2;

// One log line per aircraft type that lacks some of its pieces, however many are built.
void logMissingPieces(const std::string& spriteName, bool propeller, bool shadow, bool animation)
{
    static std::set<std::string> logged;
    // A complete aircraft stops at the first test and does not enter the set; for the others the
    // insert itself tells whether the name is new.
    if ((propeller && shadow && animation) || !logged.insert(spriteName).second) {
        return;
    }
    kite::KTLog("Warning: aircraft %s flies without%s%s%s", spriteName.c_str(), propeller ? "" : " propeller frame",
                shadow ? "" : " shadow frame", animation ? "" : " propeller animation");
}

} // namespace

AirplaneAnimation::AirplaneAnimation()
    : owner(nullptr), unitSprite(nullptr), propellerSprite(nullptr), propellerStillFrame(nullptr), shadowSprite(nullptr),
      visibilityModifier(nullptr), altitudeModifier(nullptr), propellerAnimation(nullptr), dying(false),
      hoverAction(nullptr), takeOffAction(nullptr), landingAction(nullptr), hoverPeriod(0.0f)
{
}

AirplaneAnimation::~AirplaneAnimation()
{
    removeComponent();
}

AirplaneAnimation* AirplaneAnimation::createComponentForAirplane(Unit* unit, const std::string& spriteName,
                                                                 int priority, const char* name)
{
    auto* component = new AirplaneAnimation();
    if (!component->initForAirplane(unit, spriteName, priority, name)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool AirplaneAnimation::initForAirplane(Unit* unit, const std::string& spriteName, int priority, const char* name)
{
    if (unit == nullptr || !Component::initForObject(unit, priority, name)) {
        return false;
    }
    owner = unit;
    if (auto* drawable = dynamic_cast<BaseVisualComponent*>(owner->getComponent("drawable"))) {
        unitSprite = drawable->getDrawable();
    }
    if (unitSprite != nullptr) {
        unitSprite->retain();
    }
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    // The still frame is kept apart from the sprite, as stopPropellerAnimation puts it back after
    // the spin.
    propellerStillFrame = frames->spriteFrameByName(("propellerStill " + spriteName).c_str());
    if (propellerStillFrame != nullptr) {
        propellerStillFrame->retain();
        propellerSprite = kite::KTSprite::createWithSpriteFrame(propellerStillFrame);
        propellerSprite->retain();
    }
    if (kite::KTSpriteFrame* shadowFrame = frames->spriteFrameByName((spriteName + " Shadow").c_str())) {
        shadowSprite = kite::KTSprite::createWithSpriteFrame(shadowFrame);
        shadowSprite->retain();
        visibilityModifier = AirplaneShadowModifier::createWithSprite(shadowSprite);
        altitudeModifier = AirplaneShadowModifier::createWithSprite(shadowSprite);
        visibilityModifier->retain();
        altitudeModifier->retain();
        shadowSprite->addChild(visibilityModifier);
        shadowSprite->addChild(altitudeModifier);
        altitudeModifier->setParentModifier(visibilityModifier);
        visibilityModifier->setOpacity(255);
        // A unit without an airplane component counts as landed: the value is 255 unless the
        // component exists and says it is in the air, which gives 100.
        altitudeModifier->setOpacity(owner->getAirplaneComp() != nullptr && !owner->getAirplaneComp()->isLanded()
                                         ? kAirborneShadow
                                         : 255);
    }
    propellerAnimation = kite::KTAnimationCache::sharedAnimationCache()->animationByName(
        ("Propeller-" + spriteName).c_str());
    if (propellerAnimation != nullptr) {
        propellerAnimation->retain();
    }
    logMissingPieces(spriteName, propellerSprite != nullptr, shadowSprite != nullptr, propellerAnimation != nullptr);

    kite::KTNode* sprite = unitSprite;
    if (shadowSprite != nullptr) {
        // Placed in the unit's own space, so a unit taken from the pool brings no old position.
        const kite::KTSize size = shadowSprite->getContentSize();
        const kite::KTPoint centre(size.width / 2, size.height / 2);
        // The shadow hangs on the unit itself, at a z-order of -1, so it stays on the ground while
        // the sprite climbs; the propeller is a child of the sprite and climbs with it.
        owner->addChild(shadowSprite, -1);
        shadowSprite->setPosition(centre);
        if (propellerSprite != nullptr) {
            propellerSprite->setPosition(centre);
        }
    }
    if (propellerSprite != nullptr && sprite != nullptr) {
        sprite->addChild(propellerSprite);
    }
    for (TaskIdentifier task :
         {kTaskAirplaneLands, kTaskAirplaneTakesOff, kTaskKilled, kTaskDying, kTaskFadeIn, kTaskFadeOut}) {
        owner->addTaskHandler(task, this);
    }

    // Cosmetic: drawn from the visuals' generator, not the match's seeded one.
    hoverPeriod = 0.45f + 0.01f * static_cast<float>(Utility::visualDraw(10));
    const kite::KTSize size = sprite != nullptr ? sprite->getContentSize() : kite::KTSize();
    const float w = size.width;
    const float h = size.height;
    // Up 2 and down 2 over equal times add up to no movement, so the endless loop does not drift
    // from the height at which it starts.
    hoverAction = kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
        kite::KTEaseSineInOut::create(kite::KTMoveBy::create(hoverPeriod, kite::KTPoint(0.0f, 2.0f))),
        kite::KTEaseSineInOut::create(kite::KTMoveBy::create(hoverPeriod, kite::KTPoint(0.0f, -2.0f)))));
    // Take-off and landing move to fixed points, so they can start from any phase of the hover or
    // halfway through the other. With a sprite height of 64 the centre is at 32 on the ground and
    // 48 in the air. The landing's callback stops the propeller, which thus turns until touchdown.
    takeOffAction = kite::KTSequence::createWithTwoActions(
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(1.0f, kite::KTPoint(w / 2, h / 2 + kHoverHeight))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&AirplaneAnimation::startHovering)));
    landingAction = kite::KTSequence::createWithTwoActions(
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(1.0f, kite::KTPoint(w / 2, h / 2))),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&AirplaneAnimation::stopPropellerAnimation)));
    hoverAction->retain();
    takeOffAction->retain();
    landingAction->retain();
    return true;
}

void AirplaneAnimation::removeComponent()
{
    // Stopping comes before releasing: the unit's sprite may live on, and a take-off or landing
    // action would otherwise call back into this component. The pointers are tested before use and
    // null afterwards, so the destructor may run this again after a removal.
    for (kite::KTAction* action : {hoverAction, takeOffAction, landingAction}) {
        if (action != nullptr && unitSprite != nullptr) {
            unitSprite->stopAction(action);
        }
    }
    if (propellerSprite != nullptr) {
        propellerSprite->stopAllActions();
        propellerSprite->removeFromParentAndCleanup(true);
    }
    for (AirplaneShadowModifier* modifier : {visibilityModifier, altitudeModifier}) {
        if (modifier != nullptr) {
            modifier->stopAllActions();
        }
    }
    if (shadowSprite != nullptr) {
        shadowSprite->removeFromParentAndCleanup(true);
    }
    kite::ktReleaseAndNull(propellerSprite);
    kite::ktReleaseAndNull(propellerStillFrame);
    kite::ktReleaseAndNull(visibilityModifier);
    kite::ktReleaseAndNull(altitudeModifier);
    kite::ktReleaseAndNull(shadowSprite);
    kite::ktReleaseAndNull(propellerAnimation);
    kite::ktReleaseAndNull(hoverAction);
    kite::ktReleaseAndNull(takeOffAction);
    kite::ktReleaseAndNull(landingAction);
    kite::ktReleaseAndNull(unitSprite);
}

// A false result also guarantees that the unit has a context, which the dying task relies on when
// it reads the speed.
bool AirplaneAnimation::isInstant() const
{
    Context* context = owner->getContext();
    return owner->getIsHidden() || context == nullptr || context->getFloat("animation.speed") == 0.0f;
}

void AirplaneAnimation::stopFlightActions()
{
    if (kite::KTNode* sprite = unitSprite) {
        for (kite::KTAction* action : {hoverAction, takeOffAction, landingAction}) {
            sprite->stopAction(action);
        }
    }
}

void AirplaneAnimation::fadeAltitudeTo(unsigned char opacity)
{
    if (altitudeModifier != nullptr) {
        // This also ends the endless pulse of startHovering, which would go on changing the
        // opacity against the new fade. The fade's 1.0 matches the length of the take-off and
        // landing moves.
        altitudeModifier->stopAllActions();
        altitudeModifier->runAction(kite::KTFadeTo::create(1.0f, opacity));
    }
}

void AirplaneAnimation::setLandedInstantly(bool landed)
{
    stopFlightActions();
    kite::KTNode* sprite = unitSprite;
    const kite::KTSize size = sprite != nullptr ? sprite->getContentSize() : kite::KTSize();
    if (altitudeModifier != nullptr) {
        altitudeModifier->stopAllActions();
        altitudeModifier->setOpacity(landed ? 255 : kAirborneShadow);
    }
    if (landed) {
        stopPropellerAnimation();
        if (sprite != nullptr) {
            sprite->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
        }
        return;
    }
    startPropellerAnimation();
    // The hover moves relative to where the sprite stands, so the airborne height has to be set
    // before startHovering. The altitude actions were stopped above because startHovering adds a
    // new pulse.
    if (sprite != nullptr) {
        sprite->setPositionY(size.height / 2 + kHoverHeight);
    }
    startHovering();
}

void AirplaneAnimation::startHovering()
{
    if (kite::KTNode* sprite = unitSprite) {
        sprite->runAction(hoverAction);
    }
    if (altitudeModifier != nullptr) {
        // Shadow and sprite swing in step: while the sprite rises by 2 the shadow thins to 95, and
        // while it sinks the shadow returns to 104. With a hoverPeriod of 0.5 both need 1.0 for a
        // full round.
        altitudeModifier->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(hoverPeriod, 95)),
            kite::KTEaseSineInOut::create(kite::KTFadeTo::create(hoverPeriod, 104)))));
    }
}

void AirplaneAnimation::startPropellerAnimation()
{
    if (dying || propellerSprite == nullptr) {
        return;
    }
    propellerSprite->stopAllActions();
    if (propellerAnimation != nullptr) {
        propellerSprite->runAction(kite::KTRepeatForever::create(kite::KTAnimate::create(propellerAnimation)));
    }
}

void AirplaneAnimation::stopPropellerAnimation()
{
    if (dying || propellerSprite == nullptr) {
        return;
    }
    // Stopping all actions below ends a fade together with the spin, so full opacity and
    // visibility are set here rather than leaving the propeller half faded.
    propellerSprite->setOpacity(255);
    propellerSprite->setVisible(true);
    propellerSprite->stopAllActions();
    propellerSprite->setDisplayFrame(propellerStillFrame);
}

void AirplaneAnimation::onDeathDropFinished()
{
    if (propellerSprite != nullptr) {
        propellerSprite->stopAllActions();
    }
}

// The shadow's visibility and the propeller follow the unit's fades.
void AirplaneAnimation::fadeIn(float duration)
{
    for (kite::KTNode* node : fadingNodes()) {
        stopFades(node, duration, 255);
        // A finished fade-out has hidden the node, and opacity alone would not bring it back.
        node->setVisible(true);
        kite::KTAction* fade = kite::KTFadeTo::create(duration, 255);
        fade->setTag(kFadeInTag);
        node->runAction(fade);
    }
}

void AirplaneAnimation::fadeOut(float duration, float delay)
{
    for (kite::KTNode* node : fadingNodes()) {
        stopFades(node, duration, 0);
        kite::KTFiniteTimeAction* fade =
            kite::KTSequence::createWithTwoActions(kite::KTFadeTo::create(duration, 0), kite::KTHide::create());
        // Just the propeller waits for the delay. With duration 0.5 and delay 0.25 the shadow is
        // gone after 0.5 and the propeller after 0.75.
        if (node == propellerSprite) {
            fade = kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay), fade);
        }
        fade->setTag(kFadeOutTag);
        node->runAction(fade);
    }
}

std::vector<kite::KTNode*> AirplaneAnimation::fadingNodes() const
{
    std::vector<kite::KTNode*> nodes;
    if (visibilityModifier != nullptr) {
        nodes.push_back(visibilityModifier);
    }
    if (propellerSprite != nullptr) {
        nodes.push_back(propellerSprite);
    }
    return nodes;
}

void AirplaneAnimation::stopFades(kite::KTNode* node, float duration, unsigned char opacity)
{
    // The fades are stopped by tag so that the propeller keeps spinning. A fade-out left over
    // would hide the node at its end even though a fade-in had followed. At duration 0 the opacity
    // is set at once instead of waiting for the action.
    node->stopActionByTag(kFadeOutTag);
    node->stopActionByTag(kFadeInTag);
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node);
    if (duration == 0.0f && rgba != nullptr) {
        rgba->setOpacity(opacity);
    }
}

void AirplaneAnimation::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskAirplaneLands:
        if (isInstant()) {
            setLandedInstantly(true);
            break;
        }
        // An aircraft may be told to land while it still climbs, so the take-off is stopped too;
        // its callback would otherwise start the hover again during the landing.
        stopFlightActions();
        if (kite::KTNode* sprite = unitSprite) {
            sprite->runAction(landingAction);
        }
        fadeAltitudeTo(255);
        break;
    case kTaskAirplaneTakesOff:
        if (isInstant()) {
            setLandedInstantly(false);
            break;
        }
        startPropellerAnimation();
        stopFlightActions();
        if (kite::KTNode* sprite = unitSprite) {
            sprite->runAction(takeOffAction);
        }
        fadeAltitudeTo(kAirborneShadow);
        break;
    case kTaskDying: {
        // Set even when nothing is animated. From here on startPropellerAnimation and
        // stopPropellerAnimation do nothing, and no code in this class sets it back.
        dying = true;
        if (isInstant()) {
            break;
        }
        const float speed = owner->getContext()->getFloat("animation.speed");
        kite::KTNode* sprite = unitSprite;
        if (sprite != nullptr) {
            const kite::KTSize size = sprite->getContentSize();
            sprite->stopAllActions();
            // Drop and fade run side by side, and the speed value works as a length: at 2 the drop
            // takes 0.7 and the fade 2, so the aircraft reaches the ground well before it has
            // faded.
            sprite->runAction(kite::KTSequence::createWithTwoActions(
                kite::KTEaseSineInOut::create(
                    kite::KTMoveTo::create(0.35f * speed, kite::KTPoint(size.width / 2, size.height / 2))),
                kite::KTCallFunc::create(this,
                                         static_cast<kite::SEL_CallFunc>(&AirplaneAnimation::onDeathDropFinished))));
            sprite->runAction(kite::KTFadeTo::create(speed, 0));
        }
        if (propellerSprite != nullptr) {
            propellerSprite->runAction(kite::KTFadeTo::create(speed, 0));
        }
        if (visibilityModifier != nullptr) {
            visibilityModifier->stopAllActions();
            visibilityModifier->runAction(kite::KTFadeTo::create(speed, 0));
        }
        break;
    }
    case kTaskKilled:
        if (Context* context = owner->getContext()) {
            // Left in the unit's context for whoever reads the impact duration. It is written even
            // for a hidden aircraft or at speed 0, as isInstant is not asked here.
            context->setFloat(Context::CONTEXT_KEY_IMPACT_DURATION, 1.35f);
        }
        break;
    case kTaskFadeIn:
        fadeIn(task.getFloatArg1());
        break;
    case kTaskFadeOut:
        fadeOut(task.getFloatArg1(), task.getFloatArg2());
        break;
    default:
        break;
    }
}

} // namespace ashvale
