/*
 * Keeps a fixed pool of smoke puffs and launches them in turn from a countdown in update(). All
 * puffs are created up front and retained by the pool, but each joins the scene only at its first
 * launch. A later launch restarts the same sprite with new random movement, colour and actions.
 * fadeOut() stops the countdown and replaces the running actions with a fade.
 */
#include "game/ui/SmokeSpawner.h"

#include <cstdlib>

#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSpawn.h"
#include "engine/actions/KTTintTo.h"
#include "game/ui/KTPhysicSprite.h"
#include "game/core/Utility.h"

namespace ashvale {

SmokeSpawner* SmokeSpawner::create(int count, float interval)
{
    SmokeSpawner* spawner = new SmokeSpawner();
    spawner->init(count, interval);
    spawner->autorelease();
    return spawner;
}

SmokeSpawner::~SmokeSpawner()
{
    for (KTPhysicSprite* puff : puffs) {
        puff->release();
    }
}

bool SmokeSpawner::init(int count, float spawnInterval)
{
    kite::KTNode::init();
    interval = spawnInterval;
    for (int i = 0; i < count; ++i) {
        // A puff that cannot be created is skipped, so the pool may hold fewer than count, or
        // none.
        if (KTPhysicSprite* puff = KTPhysicSprite::spriteWithSpriteFrameName(kPuffFrame)) {
            puff->retain();
            puffs.push_back(puff);
        }
    }
    scheduleUpdate();
    return true;
}

void SmokeSpawner::update(float dt)
{
    // The countdown starts at 0, so the first update already launches a puff.
    countdown -= dt;
    if (countdown > 0.0f) {
        return;
    }
    // Overshoot is dropped, not carried over. With an interval of 0.5 and frames of 0.3, the
    // countdown goes 0.5, 0.2, -0.1, so puffs leave every 0.6 seconds.
    countdown = interval;
    if (puffs.empty()) {
        return;
    }
    KTPhysicSprite* puff = puffs[static_cast<size_t>(nextPuff)];
    // Wraps over the real pool size: three puffs go 0, 1, 2, 0.
    nextPuff = (nextPuff + 1) % static_cast<int>(puffs.size());
    launch(puff);
}

void SmokeSpawner::launch(KTPhysicSprite* puff)
{
    // A reused puff may still be growing, turning or darkening from its last flight, and those
    // actions would work against the new ones.
    puff->stopAllActions();
    const float horizontal = 15.0f + static_cast<float>(Utility::visualDraw(5));
    const float vertical = 40.0f + static_cast<float>(Utility::visualDraw(2));
    puff->setStartMovment(horizontal, vertical, 2.0f, false);
    // One shade is added to all three channels, so puffs differ in brightness. A shade of 50 would
    // give 240, 220 and 200, still within a byte.
    const uint8_t shade = static_cast<uint8_t>(Utility::visualDraw(50));
    puff->setColor(kite::ktColor3B{static_cast<uint8_t>(190 + shade), static_cast<uint8_t>(170 + shade),
                                   static_cast<uint8_t>(150 + shade)});
    puff->setRotation(static_cast<float>(Utility::visualDraw(360)));
    puff->setScale(0.75f);
    const float growTime = 6.0f + 0.1f * static_cast<float>(Utility::visualDraw(60));
    kite::KTFiniteTimeAction* grow = kite::KTScaleTo::create(growTime, 1.5f);
    // Subtracting 180 allows turns in both directions: a draw of 270 turns by 90, a draw of 90 by
    // -90.
    const float turn = static_cast<float>(Utility::visualDraw(360)) - 180.0f;
    kite::KTFiniteTimeAction* spin = kite::KTRotateBy::create(10.0f, turn);
    const float darkenTime = 6.0f + 0.1f * static_cast<float>(Utility::visualDraw(60));
    kite::KTFiniteTimeAction* darken = kite::KTTintTo::create(darkenTime, 90, 71, 54);
    puff->runAction(kite::KTSpawn::create(grow, spin, darken, nullptr));
    puff->setPosition(getPosition());
    // True only at a puff's first launch; later ones find it already attached and must not add it
    // again.
    if (puff->getParent() == nullptr) {
        puff->startJump();
        addChild(puff);
    }
}

void SmokeSpawner::fadeOut(float duration)
{
    unscheduleUpdate();
    for (KTPhysicSprite* puff : puffs) {
        puff->stopAllActions();
        // A puff never launched has no parent to clean its actions up: the action would keep it.
        if (puff->getParent() != nullptr) {
            puff->runAction(kite::KTFadeOut::create(duration));
        }
    }
}

} // namespace ashvale
