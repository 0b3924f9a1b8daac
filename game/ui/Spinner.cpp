/*
 * Builds a busy indicator from two sprites stacked on one centre and starts their endless
 * rotations in init(). The node takes the outer sprite's size, so callers can place it by its
 * content size. The sprites are held as children; the two member pointers add no reference of
 * their own.
 */
#include "game/ui/Spinner.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Log.h"

namespace ashvale {

Spinner* Spinner::create()
{
    auto* spinner = new Spinner();
    if (!spinner->init()) {
        delete spinner;
        return nullptr;
    }
    spinner->autorelease();
    return spinner;
}

bool Spinner::init()
{
    if (!kite::KTNodeRGBA::init()) {
        return false;
    }
    inner = kite::KTSprite::createWithSpriteFrameName("SpinnerInner");
    outer = kite::KTSprite::createWithSpriteFrameName("SpinnerOuter");
    // Both frames must be loaded before a spinner is created; otherwise create() logs this and
    // returns null.
    if (inner == nullptr || outer == nullptr) {
        qvutil::logError("Spinner: the frames SpinnerInner and SpinnerOuter are not loaded");
        return false;
    }
    setContentSize(outer->getContentSize());
    const kite::KTPoint centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    for (kite::KTSprite* sprite : {inner, outer}) {
        sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        sprite->setPosition(centre);
        addChild(sprite, 1);
    }
    // Each cycle is a 0.25 second turn and a 0.75 second rest, one second in all. At -90 degrees a
    // cycle, the inner part is back at its start after four seconds.
    inner->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
        kite::KTRotateBy::create(0.25f, -90.0f), kite::KTDelayTime::create(0.75f))));
    // The positive angle makes the ring turn against the inner part's steps, without a pause.
    outer->runAction(kite::KTRepeatForever::create(kite::KTRotateBy::create(1.0f, 360.0f)));
    return true;
}

} // namespace ashvale
