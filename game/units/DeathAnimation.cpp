/*
 * Answers kTaskDying with an explosion sprite on the object while the object's own picture fades.
 * The animation is created in initForObject and kept until removeComponent. Explosion, fade and
 * the scheduled kTaskFadeOut do not wait for one another; they keep step because their times are
 * fixed in advance from the length of the animation. At an "animation.speed" of 0 none of the
 * three is started.
 */
#include "game/units/DeathAnimation.h"

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/units/UnitAttackable.h"

namespace ashvale {

DeathAnimation::DeathAnimation() : owner(nullptr), explosion(nullptr) {}

DeathAnimation::~DeathAnimation()
{
    // Works after an earlier removeComponent too, since that sets the pointer to null.
    removeComponent();
}

bool DeathAnimation::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    owner = object;
    createAnimation(&explosion, 1.0f / 12.0f, 15, "Explosion4");
    owner->addTaskHandler(kTaskKilled, this);
    owner->addTaskHandler(kTaskDying, this);
    return true;
}

void DeathAnimation::removeComponent()
{
    if (explosion != nullptr) {
        explosion->release();
        explosion = nullptr;
    }
}

// The target must hold null or a retained animation, because what it holds is released before the
// new one is stored and retained.
void DeathAnimation::createAnimation(kite::KTAnimation** target, float delayPerFrame, int frameCount,
                                     const std::string& name)
{
    if (*target != nullptr) {
        (*target)->release();
    }
    *target = UnitAttackable::createAnimation(delayPerFrame, frameCount, name);
    (*target)->retain();
}

void DeathAnimation::handleTask(const TaskData& task)
{
    Context* context = owner->getContext();
    if (task.getTaskId() != kTaskDying || context == nullptr || context->getFloat("animation.speed") == 0.0f ||
        explosion == nullptr) {
        return;
    }
    kite::KTArray* frames = explosion->getFrames();
    if (frames != nullptr && frames->count() > 0) {
        auto* first = static_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0));
        kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrame(first->getSpriteFrame());
        explosion->setRestoreOriginalFrame(false);
        // The sprite stays hidden for half a second, plays the frames once and is then handed to
        // removeSprite, so no member has to keep track of it. The closing nullptr ends the
        // argument list.
        sprite->runAction(kite::KTSequence::create(
            kite::KTHide::create(), kite::KTDelayTime::create(0.5f), kite::KTShow::create(),
            kite::KTAnimate::create(explosion),
            kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&DeathAnimation::removeSprite), sprite),
            nullptr));
        // Anchored at its bottom centre, the explosion rises from a point a quarter of the way up
        // the object: (50, 20) for a size of 100 by 80.
        sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        const kite::KTSize size = owner->getContentSize();
        sprite->setPosition(kite::KTPoint(size.width * 0.5f, size.height * 0.25f));
        owner->addChild(sprite, 1);
    }
    // 1.25 s with all 15 frames.
    const float length =
        explosion->getDelayPerUnit() * static_cast<float>(frames != nullptr ? frames->count() : 0);
    // For 1.25 s the fade starts at 0.9125 s and takes 0.825 s, ending at 1.7375 s, just before
    // the explosion ends at 1.75 s. Without frames the length is 0, which leaves a delay of 0.5 s
    // and an instant fade.
    const float delay = length * 0.33f + 0.5f;
    const float fade = length * 0.66f;
    if (BaseVisualComponent* drawable = owner->getPrimaryDrawable()) {
        if (kite::KTNode* node = drawable->getDrawable()) {
            node->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay),
                                                                   kite::KTFadeTo::create(fade, 0)));
        }
    }
    // Carries the fade time first and the delay second, the same values the picture uses, and is
    // sent even when there is no drawable to fade.
    owner->scheduleTask(TaskData(kTaskFadeOut, fade, delay));
}

void DeathAnimation::removeSprite(kite::KTObject* node)
{
    if (auto* sprite = dynamic_cast<kite::KTNode*>(node)) {
        sprite->removeFromParentAndCleanup(true);
    }
}

} // namespace ashvale
