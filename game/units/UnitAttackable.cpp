/*
 * Shows the hit on a unit as explosions with a sound and works out how long they take.
 * initComponent has to run first: it takes a reference to the current map and loads one animation
 * per entry of kExplosions. startImpactAnimation then queues calls and pauses on the defender;
 * each call reaches startExplosion, which puts a sprite on the map, and removeSprite takes it away
 * once its frames have played. calculateImpactDuration assumes the same quarter-length spacing, so
 * the two must be changed together.
 */
#include "game/units/UnitAttackable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTAnimate.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Context.h"
#include "game/map/IAirplaneComponent.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/units/AbstractAttack.h"
#include "game/units/ExplosionData.h"
#include "game/units/HeldSound.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The stem of the frame names and the number of frames to look for: {"Explosion3", 17} asks the
// cache for Explosion300 to Explosion316.
struct ExplosionKind {
    const char* name;
    int frames;
};

// Indexed by the explosion index.
const ExplosionKind kExplosions[] = {{"Explosion3", 17}, {"Explosion5", 20}, {"Explosion6", 19}, {"Gunshot", 15}};
const float kExplosionFrameDelay = 1.0f / 12.0f;
// Positions in kExplosions, which have to follow when its entries move; getExplosionIndex also
// returns 0 and 1 as plain numbers.
const int kGunshot = 3;
const int kBigExplosion = 2;

int explosionCountOf(Unit* unit)
{
    auto* weapon = dynamic_cast<AbstractAttack*>(unit->getCombatComp());
    return weapon != nullptr ? weapon->getImpactExplosionCount() : 0;
}

} // namespace

UnitAttackable::UnitAttackable() : impactSound(new HeldSound()), map(nullptr) {}

UnitAttackable::~UnitAttackable()
{
    removeComponent();
    impactSound->release();
}

// Can run again from the destructor after an earlier call: the list is emptied and map set to
// null, so nothing is released twice.
void UnitAttackable::removeComponent()
{
    for (kite::KTAnimation* animation : explosionAnimations) {
        animation->release();
    }
    explosionAnimations.clear();
    impactSound->drop();
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
    AbstractAttackable::removeComponent();
}

void UnitAttackable::initComponent()
{
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    for (const ExplosionKind& kind : kExplosions) {
        kite::KTAnimation* animation = createAnimation(kExplosionFrameDelay, kind.frames, kind.name);
        animation->retain();
        explosionAnimations.push_back(animation);
    }
}

kite::KTAnimation* UnitAttackable::createAnimation(float delayPerFrame, int frameCount, const std::string& name)
{
    kite::KTAnimation* animation = kite::KTAnimation::create();
    animation->setDelayPerUnit(delayPerFrame);
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (int i = 0; i < frameCount; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "%02d", i);
        if (kite::KTSpriteFrame* frame = cache->spriteFrameByName((name + suffix).c_str())) {
            animation->addSpriteFrame(frame);
        }
    }
    return animation;
}

// Counts the frames that were found, not the number in kExplosions, so missing frames shorten it.
// All 15 Gunshot frames at 1/12 second make 1.25 seconds; an index out of range makes 0.
float UnitAttackable::explosionLength(int index) const
{
    if (index < 0 || index >= static_cast<int>(explosionAnimations.size())) {
        return 0.0f;
    }
    const kite::KTAnimation* animation = explosionAnimations[static_cast<size_t>(index)];
    const kite::KTArray* frames = animation->getFrames();
    return animation->getDelayPerUnit() * static_cast<float>(frames != nullptr ? frames->count() : 0);
}

// The first case that fits wins, so infantry gets the gunshot even with several explosions, unless
// isATInfantry holds.
int UnitAttackable::getExplosionIndex(Unit* attackingUnit)
{
    const int category = attackingUnit->getCategory();
    if (category == UNIT_CATEGORY_INFANTRY && !attackingUnit->isATInfantry()) {
        return kGunshot;
    }
    if (attackingUnit->getAttackMode() == 1 || category == UNIT_CATEGORY_BUILDING) {
        return kGunshot;
    }
    if (explosionCountOf(attackingUnit) > 1) {
        return kBigExplosion;
    }
    // A draw of 250 gives 0.25 and index 0; a draw of 700 gives 0.7, which is index 1 for
    // artillery and tanks and still 0 for the rest.
    const double r = 0.001 * Utility::visualDraw(1000);
    if (r < 0.4) {
        return 0;
    }
    return category == UNIT_CATEGORY_ARTILLERY || category == UNIT_CATEGORY_TANK ? 1 : 0;
}

// Gives 0 when nothing is to be shown. A defender that survives gets a short fixed time, four
// times as long when a counterattack is pending; only a destroyed one gets the full run of the
// explosions.
float UnitAttackable::calculateImpactDuration(Unit* attackingUnit, Unit*, bool showAnimation,
                                              bool counterAttackPending, bool defenderAlive)
{
    const float speed = getOwner()->getContext()->getFloat("animation.speed");
    if (!showAnimation || speed == 0.0f) {
        return 0.0f;
    }
    if (defenderAlive) {
        return speed * (counterAttackPending ? 1.0f : 0.25f);
    }
    const float length = explosionLength(getExplosionIndex(attackingUnit));
    const int count = explosionCountOf(attackingUnit);
    // Explosions start a quarter of a length apart and the last one plays out: three of Explosion6
    // (19 frames, about 1.58 seconds) take 2 * 0.25 * 1.58 + 1.58, about 2.38 seconds.
    const float total = count < 1 ? 0.0f : static_cast<float>(count - 1) * 0.25f * length + length;
    getOwner()->getContext()->setFloat(Context::CONTEXT_KEY_IMPACT_DURATION, total);
    return speed * total;
}

// Spreads the rolls from 100 - randomizationMin to 100 over the spots. With a spread of 40 and 4
// spots, roll 60 falls below zero and is raised to spot 0, roll 80 gives floor(2 + 0.5) - 1 = 1
// and roll 100 gives spot 3.
int UnitAttackable::spotForRoll(int roll, int randomizationMin, int spotCount)
{
    if (randomizationMin == 0) {
        // Without a spread every roll is the strongest.
        return spotCount > 0 ? spotCount - 1 : 0;
    }
    const float spot = std::floor(static_cast<float>(roll - (100 - randomizationMin)) * static_cast<float>(spotCount) /
                                      static_cast<float>(randomizationMin) +
                                  0.5f) -
                       1.0f;
    return spot > 0.0f ? static_cast<int>(spot) : 0;
}

void UnitAttackable::startImpactAnimation(Unit* attackingUnit, Unit* defendingUnit, bool)
{
    if (getOwner()->getContext()->getFloat("animation.speed") == 0.0f) {
        return;
    }
    const int count = explosionCountOf(attackingUnit);
    // Chosen once, outside the loop, since the choice may be random: the explosions of one attack
    // share their animation, and the pauses fit its length.
    const int index = getExplosionIndex(attackingUnit);
    const int spots = defendingUnit->getImpactSpotCount();
    auto* weapon = dynamic_cast<AbstractAttack*>(attackingUnit->getCombatComp());
    kite::KTArray* steps = kite::KTArray::create();
    std::vector<int> used;
    for (int i = 0; i < count; ++i) {
        int scale = 100;
        if (attackingUnit->getAttackMode() == 3) {
            scale = 60;
        } else if (attackingUnit->getAttackMode() == 4) {
            scale = 80;
        } else if (count != 1) {
            scale = 70 + Utility::visualDraw(30);
        }
        int spot = 0;
        if (count == 1) {
            spot = spotForRoll(getImpactRoll(), weapon != nullptr ? weapon->getDamageRandomizationMin() : 0, spots);
        } else if (spots > 0) {
            // Looks for a spot not used yet. The limit of 50 draws ends the search when there are
            // more explosions than spots; the last draw then stands, although it is taken.
            for (int draw = 0; draw < 50; ++draw) {
                spot = Utility::visualDraw(spots);
                bool taken = false;
                for (int previous : used) {
                    taken = taken || previous == spot;
                }
                if (!taken) {
                    break;
                }
            }
            used.push_back(spot);
        }
        steps->addObject(kite::KTCallFuncO::create(
            this, static_cast<kite::SEL_CallFuncO>(&UnitAttackable::startExplosion), ExplosionData::create(index, scale, spot)));
        steps->addObject(kite::KTDelayTime::create(explosionLength(index) * 0.25f));
    }
    if (steps->count() > 0) {
        defendingUnit->runAction(kite::KTSequence::create(steps));
    }
    const std::string sound = attackingUnit->getContext()->getString(defendingUnit->getCategory() == UNIT_CATEGORY_INFANTRY
                                                                          ? Context::CONTEXT_KEY_INFANTRY_IMPACT_SOUND
                                                                          : Context::CONTEXT_KEY_IMPACT_SOUND);
    if (!sound.empty()) {
        playSound(sound.c_str());
    }
}

// Called by the sequence, possibly after removeComponent, when map is null and the list is empty;
// the checks then drop the explosion.
void UnitAttackable::startExplosion(kite::KTObject* object)
{
    auto* data = dynamic_cast<ExplosionData*>(object);
    Unit* unit = getOwner();
    if (data == nullptr || map == nullptr || data->explosionIndex < 0 ||
        data->explosionIndex >= static_cast<int>(explosionAnimations.size())) {
        return;
    }
    kite::KTAnimation* animation = explosionAnimations[static_cast<size_t>(data->explosionIndex)];
    kite::KTArray* frames = animation->getFrames();
    if (frames == nullptr || frames->count() == 0) {
        return;
    }
    auto* first = dynamic_cast<kite::KTAnimationFrame*>(frames->objectAtIndex(0));
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrame(first->getSpriteFrame());
    sprite->setScale(static_cast<float>(data->scale) / 100.0f);
    const std::vector<kite::KTPoint>* spots = unit->getImpactSpots();
    kite::KTPoint spot;
    if (spots != nullptr && data->impactSpot >= 0 && data->impactSpot < static_cast<int>(spots->size())) {
        spot = (*spots)[static_cast<size_t>(data->impactSpot)];
    }
    const kite::KTSize size = unit->getContentSize();
    // Turns the spot into an offset from the middle of the unit: in a unit of 64 by 64, spot (40,
    // 20) becomes (8, -12).
    const float dx = spot.x - size.width * 0.5f;
    float dy = spot.y - size.height * 0.5f;
    if (data->explosionIndex == 1) {
        dy += sprite->getContentSize().height * 0.125f;
    }
    IAirplaneComponent* airplane = unit->getAirplaneComp();
    if (airplane != nullptr && !airplane->isLanded()) {
        dy += 16.0f;
    }
    sprite->setAnchorPoint(kite::KTPoint(0.5f, 0.25f));
    map->addOnTile(unit->getMapPositionX(), unit->getMapPositionY(), sprite, 9);
    // Adds to the position the sprite has on the map, so it has to come after addOnTile.
    sprite->setPosition(sprite->getPosition() + kite::KTPoint(dx, dy));
    animation->setRestoreOriginalFrame(false);
    // The sprite is passed along to removeSprite, so overlapping explosions each take away their
    // own.
    sprite->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTAnimate::create(animation),
        kite::KTCallFuncO::create(this, static_cast<kite::SEL_CallFuncO>(&UnitAttackable::removeSprite), sprite)));
}

void UnitAttackable::removeSprite(kite::KTObject* object)
{
    if (auto* sprite = dynamic_cast<kite::KTNode*>(object)) {
        sprite->removeFromParentAndCleanup(true);
    }
}

// Ends the sound alone; the sequence on the defender and the sprites on the map are left to run
// out.
void UnitAttackable::skipAnimation()
{
    stopSound(impactSound->getPlayer());
}

void UnitAttackable::playSound(const char* name)
{
    impactSound->play(name);
}

void UnitAttackable::stopSound(qvutil::AudioPlayer* player)
{
    impactSound->stop(player);
}

} // namespace ashvale
