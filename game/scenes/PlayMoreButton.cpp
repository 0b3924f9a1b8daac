/*
 * Builds and runs the button of one promoted title. createWith makes it from an entry and hands it
 * out autoreleased, or returns null when a sprite is missing. initWith retains both sprites and
 * the destructor drops those references. The pulse runs on the logo alone, so it never scales the
 * button itself.
 */
#include "game/scenes/PlayMoreButton.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Framework.h"
#include "game/ui/SharedData.h"

namespace ashvale {

PlayMoreButton::~PlayMoreButton()
{
    if (plateSprite != nullptr) {
        plateSprite->release();
    }
    if (logoSprite != nullptr) {
        logoSprite->release();
    }
}

PlayMoreButton* PlayMoreButton::createWith(const valeshare::PlayMoreEntryData& entry)
{
    PlayMoreButton* button = new PlayMoreButton();
    if (!button->initWith(entry)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool PlayMoreButton::initWith(const valeshare::PlayMoreEntryData& entry)
{
    if (!init()) {
        return false;
    }
    logoSprite = kite::KTSprite::createWithSpriteFrameName(entry.logoFrame.c_str());
    plateSprite = kite::KTSprite::createWithSpriteFrameName(entry.plateFrame.c_str());
    if (logoSprite == nullptr || plateSprite == nullptr) {
        // Neither sprite is retained yet, so both pointers are cleared; otherwise the destructor,
        // which createWith triggers on failure, would release references this button never took.
        logoSprite = plateSprite = nullptr;
        return false;
    }
    logoSprite->retain();
    plateSprite->retain();
    const kite::KTSize plate = plateSprite->getContentSize();
    const kite::KTSize logo = logoSprite->getContentSize();
    // The two are stacked without a gap: a plate 40 high and a logo 100 high make a height of 140,
    // with centres at 120 and 50. The width is the plate's alone.
    setContentSize(kite::KTSize(plate.width, plate.height + logo.height));
    addChild(plateSprite);
    addChild(logoSprite);
    const kite::KTSize size = getContentSize();
    logoSprite->setPosition(kite::KTPoint(size.width / 2.0f, logo.height / 2.0f));
    plateSprite->setPosition(kite::KTPoint(size.width / 2.0f, size.height - plate.height / 2.0f));
    link = entry.storeLink;
    return true;
}

void PlayMoreButton::onClicked()
{
    MenuButton::onClicked();
    qvutil::Framework::openURL(link);
}

void PlayMoreButton::onFocusGained()
{
    // Stopped before the base class reacts, so an action that reaction starts on the button is not
    // cut off here.
    stopAllActions();
    MenuButton::onFocusGained();
}

void PlayMoreButton::onFocusLost(bool clicked)
{
    MenuButton::onFocusLost(clicked);
}

void PlayMoreButton::playButtonAnimation(float pause)
{
    kite::KTAction* pulse = kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTScaleTo::create(1.0f, 1.1f), kite::KTScaleTo::create(1.0f, 1.0f), kite::KTDelayTime::create(pause),
        nullptr));
    pulse->setTag(kAnimationTag);
    logoSprite->runAction(pulse);
}

void PlayMoreButton::stopButtonAnimation()
{
    logoSprite->stopActionByTag(kAnimationTag);
    // A pulse may be stopped halfway, at a scale of up to 1.1, so the normal size is set back by
    // hand.
    logoSprite->setScale(1.0f);
}

} // namespace ashvale
