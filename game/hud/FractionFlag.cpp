/*
 * Shows a unit's animated flag and keeps it in step with its owner and visibility. On init the
 * component picks the unit's own flag or that of its faction, builds a looping sprite and hangs it
 * under the unit's drawable. After that it reacts to tasks: a finished capture swaps the flag, and
 * fade tasks change its opacity. The sprite and the animation are retained here, so both have to
 * be given back through removeComponent().
 */
#include "game/hud/FractionFlag.h"

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Tags mark the two fades, so that one can stop the other without stopping the flag's looping
// animation, which carries no tag.
constexpr int kTagHide = 1;
constexpr int kTagShow = 2;

// A missing unit and a unit without a player both count as neutral.
PlayerFraction factionOf(Unit* unit)
{
    Player* player = unit != nullptr ? unit->getPlayer() : nullptr;
    return player != nullptr ? player->getFraction() : PLAYER_FRACTION_NEUTRAL;
}

} // namespace

FractionFlag::FractionFlag() : unit(nullptr), flagSprite(nullptr), animation(nullptr) {}

FractionFlag::~FractionFlag()
{
    removeComponent();
}

bool FractionFlag::initForObject(GameObject* owner, int priority, const char* identifier)
{
    if (!Component::initForObject(owner, priority, identifier)) {
        return false;
    }
    unit = dynamic_cast<Unit*>(owner);
    if (unit == nullptr) {
        // An owner that is no Unit is accepted, but the component stays idle: `unit` remains null,
        // and set() and handleTask() return at once.
        return true;
    }
    const UnitData& data = unit->getUnitData();
    set(factionOf(unit), data.hasOwnFlag ? data.flagName : std::string());
    for (TaskIdentifier task : {kTaskCaptureCycleEnded, kTaskFadeIn, kTaskFadeOut}) {
        unit->addTaskHandler(task, this);
    }
    return true;
}

// Detaches the sprite before dropping the reference, as the parent would otherwise go on showing
// it. Both members end up null, so a second call, such as the destructor's after a failed set(),
// has nothing left to do.
void FractionFlag::removeComponent()
{
    if (flagSprite != nullptr) {
        flagSprite->removeFromParentAndCleanup(true);
    }
    ktSetRetained(flagSprite, static_cast<kite::KTSprite*>(nullptr));
    ktSetRetained(animation, static_cast<kite::KTAnimation*>(nullptr));
}

kite::KTNode* FractionFlag::getDrawable()
{
    return flagSprite;
}

// Replaces the current flag. An empty name stands for the faction's default flag; if the animation
// is missing or has no frames, the old flag is removed as well.
void FractionFlag::set(PlayerFraction faction, std::string animationName)
{
    if (unit == nullptr) {
        return;
    }
    if (animationName.empty()) {
        // The faction serves as an array index below, so a value outside the known range falls
        // back to 0.
        const int side = faction >= PLAYER_FRACTION_NEUTRAL && faction <= PLAYER_FRACTION_SOVIET ? faction : 0;
        animationName = std::string("Flag-") + PLAYER_FRACTION_IDENTIFIERS[side];
    }
    kite::KTAnimation* found = kite::KTAnimationCache::sharedAnimationCache()->animationByName(animationName.c_str());
    kite::KTArray* frames = found != nullptr ? found->getFrames() : nullptr;
    if (frames == nullptr || frames->count() == 0) {
        // Without its animation the unit simply shows no flag.
        kite::KTLog("Error: %s", ("no flag animation " + animationName).c_str());
        removeComponent();
        return;
    }
    ktSetRetained(animation, found);
    if (flagSprite != nullptr) {
        // The old sprite leaves its parent before the member is replaced, or two flags would be
        // shown.
        flagSprite->removeFromParentAndCleanup(true);
    }
    // The sprite starts with the animation's first frame, which is why an empty frame list was
    // turned away above.
    auto* first = static_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0));
    ktSetRetained(flagSprite, kite::KTSprite::createWithSpriteFrame(first->getSpriteFrame()));
    if (flagSprite == nullptr) {
        return;
    }
    flagSprite->setPosition(kite::KTPoint(static_cast<float>(unit->getFlagOffsetX()),
                                          static_cast<float>(unit->getFlagOffsetY())));
    // As a child of the unit's drawable the flag moves with it. Without a drawable the sprite has
    // no parent, but it stays retained and getDrawable() still returns it.
    if (auto* drawable = dynamic_cast<BaseVisualComponent*>(unit->getComponent("drawable"))) {
        if (kite::KTNode* node = drawable->getDrawable()) {
            node->addChild(flagSprite);
        }
    }
    flagSprite->runAction(kite::KTRepeatForever::create(kite::KTAnimate::create(animation)));
}

void FractionFlag::handleTask(const TaskData& task)
{
    if (unit == nullptr) {
        return;
    }
    switch (task.getTaskId()) {
    case kTaskCaptureCycleEnded: {
        const auto* interaction = dynamic_cast<const UnitInteractionTaskData*>(&task);
        // Only the captured, passive unit changes its flag, and it takes the faction of the active
        // one. The empty name means that a flag of its own gives way to the faction's.
        if (interaction != nullptr && interaction->getPassiveUnit() == unit) {
            set(factionOf(interaction->getActiveUnit()), "");
        }
        break;
    }
    case kTaskFadeIn: {
        if (flagSprite == nullptr) {
            break;
        }
        const float duration = task.getFloatArg1();
        // Both fades are stopped: a hide still waiting in its delay would otherwise make the flag
        // vanish after it was shown.
        flagSprite->stopActionByTag(kTagHide);
        flagSprite->stopActionByTag(kTagShow);
        // A duration of zero applies the opacity at once instead of waiting for the action to run.
        if (duration == 0.0f) {
            flagSprite->setOpacity(255);
        }
        // An earlier fade-out ends by hiding the node, and opacity alone would not bring it back.
        flagSprite->setVisible(true);
        kite::KTAction* fade = kite::KTFadeTo::create(duration, 255);
        fade->setTag(kTagShow);
        flagSprite->runAction(fade);
        break;
    }
    case kTaskFadeOut: {
        if (flagSprite == nullptr) {
            break;
        }
        const float duration = task.getFloatArg1();
        flagSprite->stopActionByTag(kTagHide);
        flagSprite->stopActionByTag(kTagShow);
        if (duration == 0.0f) {
            flagSprite->setOpacity(0);
        }
        // The second argument is the delay, the first the fade time: with 0.5 and 2.0 the fade
        // starts after 2 seconds and the flag is hidden after 2.5.
        kite::KTAction* hide =
            kite::KTSequence::create(kite::KTDelayTime::create(task.getFloatArg2()), kite::KTFadeTo::create(duration, 0),
                                     kite::KTHide::create(), nullptr);
        hide->setTag(kTagHide);
        flagSprite->runAction(hide);
        break;
    }
    default:
        break;
    }
}

} // namespace ashvale
