/*
 * Draws a level's button from a plate, a mission number, a lock and sometimes a medal.
 * initWithSize creates the parts and setLocked keeps the lock state, the enabled state and the
 * visible part in step. unlockAnimated plays the lock away and ends in onUnlockAnimationFinished,
 * which cancelUnlockAnimation also calls to reach the same state early. Gaining focus and ending a
 * highlight stop running actions before they scale the button.
 */
#include "game/scenes/LevelButton.h"

#include <string>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeat.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelAtlas.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/services/input/InputManager.h"
#include "game/model/CampaignData.h"
#include "game/core/LambdaAction.h"
#include "game/model/LevelData.h"
#include "game/map/HexMap.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/ui/SoundComponent.h"

namespace ashvale {

namespace {

constexpr const char* kPlateFrame = "LSMission";
constexpr const char* kPressedInfix = "Select";
constexpr const char* kNumbersFile = "gfx/numbersBig.PNG";
constexpr float kGlyphWidth = 34.0f;
constexpr float kGlyphHeight = 46.0f;
constexpr float kLockHeightShare = 0.7f;
constexpr int kShakeCount = 20;
constexpr float kShakeStep = 0.05f;
constexpr float kLockFade = 1.0f;
constexpr float kLockEndScale = 5.0f;
constexpr float kNumberDelay = 2.0f;
constexpr float kFocusScale = 0.9f;
constexpr float kScaleTime = 0.1f;

// The side of a level's plate: multiplayer, or the faction of its first player.
std::string sideSuffixFor(const CampaignData& campaign, const LevelData& level)
{
    if (campaign.multiplayer) {
        return "MP";
    }
    // front() needs a non-empty player list, which initWithSize checks before calling here. A
    // faction other than 1 or 2 gives no suffix, so the plate name stays plain LSMission.
    switch (level.getPlayerData().front().fraction) {
    case 1:
        return "German";
    case 2:
        return "Soviet";
    default:
        return "";
    }
}

} // namespace

LevelButton::LevelButton() = default;

LevelButton::~LevelButton()
{
    // The parts are checked one by one because initWithSize can fail halfway, and a locked or
    // imperfect level never gets a medal.
    if (medal != nullptr) {
        medal->release();
    }
    if (lock != nullptr) {
        lock->release();
    }
    if (number != nullptr) {
        number->release();
    }
    if (unlockSound != nullptr) {
        // Cleared before the release, since the sound may live on through another reference and
        // would then call back into a deleted button.
        unlockSound->setFinishCallback(nullptr, nullptr);
        unlockSound->release();
    }
}

LevelButton* LevelButton::createWithSize(int levelId, int number, int tilt, bool locked, kite::KTObject* target,
                                         SEL_MenuButton callback)
{
    LevelButton* button = new LevelButton();
    if (!button->initWithSize(levelId, number, tilt, locked, target, callback)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool LevelButton::initWithSize(int id, int missionNumber, int tilt, bool isLocked, kite::KTObject* callbackTarget,
                               SEL_MenuButton callback)
{
    if (!init()) {
        return false;
    }
    target = callbackTarget;
    clickCallback = callback;
    levelId = id;
    LevelData* level = LevelData::getLevelDataById(levelId);
    CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    if (level == nullptr || campaign == nullptr || level->getPlayerData().empty()) {
        kite::KTLog("LevelButton: level %d, its campaign or its players are missing", levelId);
        return false;
    }
    sideSuffix = sideSuffixFor(*campaign, *level);
    locked = isLocked;
    setIsEnabled(!locked);
    const bool perfect = PlayerProfile::sharedInstance()->hasPerfectlyFinishedLevel(levelId);

    plate = kite::KTSprite::createWithSpriteFrameName((kPlateFrame + sideSuffix).c_str());
    if (plate == nullptr) {
        return false;
    }
    plate->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    addChild(plate);
    const kite::KTSize size = plate->getContentSize();
    setContentSize(size);
    const kite::KTPoint centre(size.width / 2.0f, size.height / 2.0f);

    // The glyph cells grow by this factor and the label shrinks by it, so a digit stays about 34
    // by 46 units: with a factor of 2 the cells are 68 by 92, drawn at half scale.
    const float factor = FONT_SIZE_FACTOR_NUMBER;
    number = kite::KTLabelAtlas::create(std::to_string(missionNumber).c_str(), kNumbersFile,
                                        unsigned(kGlyphWidth * factor), unsigned(kGlyphHeight * factor), '0');
    if (number == nullptr) {
        return false;
    }
    number->retain();
    number->setScale(1.0f / factor);
    number->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    number->setPosition(centre);
    addChild(number);

    lock = kite::KTSprite::createWithSpriteFrameName("Lock");
    if (lock == nullptr) {
        return false;
    }
    lock->retain();
    lock->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // Makes the lock 70% as high as the plate: a plate 100 high and a lock frame 140 high give a
    // scale of 0.5.
    lock->setScale(kLockHeightShare * size.height / lock->getContentSize().height);
    // Comparing with 0 rather than 1 also catches negative odd tilts, whose remainder is -1.
    lock->setRotation(tilt % 2 != 0 ? -3.0f : 1.0f);
    lock->setPosition(centre);
    lock->setVisible(false);
    addChild(lock);

    // The medal is made only here, so a button created locked does not gain one when it is
    // unlocked later.
    if (locked) {
        setLocked(true, true);
    } else if (perfect) {
        medal = kite::KTSprite::createWithSpriteFrameName("Medal");
        if (medal != nullptr) {
            medal->retain();
            medal->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
            medal->setScale(0.5f);
            medal->setPosition(kite::KTPoint(size.width * 0.7f, size.height * 0.6f));
            addChild(medal);
        }
    }

    removeSoundButtonComponents();
    addButtonComponent(new SoundComponent(0, "sfx_button_small_", 2));
    updateButtonContent();
    return true;
}

// With `updateContent` false only the state and the enabling change; the number and lock keep
// their look until updateButtonContent runs.
void LevelButton::setLocked(bool isLocked, bool updateContent)
{
    locked = isLocked;
    setIsEnabled(!locked);
    if (updateContent) {
        updateButtonContent();
    }
}

void LevelButton::updateButtonContent()
{
    number->setVisible(!locked);
    lock->setVisible(locked);
}

// Puts the pressed infix before the side, as in LSMissionSelectGerman against LSMissionGerman. If
// the cache has no such frame, the plate keeps its current one.
void LevelButton::showPlate(bool pressed)
{
    const std::string name = std::string(kPlateFrame) + (pressed ? kPressedInfix : "") + sideSuffix;
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
    if (frame != nullptr) {
        plate->setDisplayFrame(frame);
    }
}

// Runs two sequences side by side on the lock and the number. The shake takes 20 × 2 × 0.05 = 2
// seconds, the same as kNumberDelay, so the number fades in during the very second in which the
// lock fades out and grows. Changing the shake count or step means changing that delay too.
void LevelButton::unlockAnimated()
{
    unlocking = true;
    const kite::KTPoint at = lock->getPosition();
    lock->setVisible(true);
    lock->setOpacity(255);
    if (unlockSound != nullptr) {
        unlockSound->setVolume(1.0f);
        unlockSound->setFinishCallback(this, audioplayer_selector(LevelButton::stopUnlockSoundFinished));
        unlockSound->play();
    }
    // Both moves aim at fixed points around the starting position, so repeating them cannot make
    // the lock drift.
    kite::KTFiniteTimeAction* shake =
        kite::KTSequence::create(kite::KTMoveTo::create(kShakeStep, kite::KTPoint(at.x - 1.0f, at.y)),
                                 kite::KTMoveTo::create(kShakeStep, kite::KTPoint(at.x + 1.0f, at.y)), nullptr);
    lock->runAction(kite::KTSequence::create(
        kite::KTRepeat::create(shake, kShakeCount),
        kite::KTSpawn::create(kite::KTFadeTo::create(kLockFade, 0), kite::KTScaleTo::create(kLockFade, kLockEndScale),
                              nullptr),
        kite::KTHide::create(), ostrevia::LambdaAction::create([this] { onUnlockAnimationFinished(); }), nullptr));
    number->setVisible(true);
    number->setOpacity(0);
    number->runAction(kite::KTSequence::create(kite::KTDelayTime::create(kNumberDelay),
                                               kite::KTFadeTo::create(kLockFade, 255), nullptr));
}

// Shared end of the played and the cancelled animation. Clearing `unlocking` makes a later cancel
// do nothing, and stopping the sound here also silences an animation that was cut short.
void LevelButton::onUnlockAnimationFinished()
{
    setLocked(false, true);
    wobble();
    unlocking = false;
    stopUnlockSound();
}

void LevelButton::stopUnlockSound()
{
    if (unlockSound != nullptr) {
        unlockSound->stop();
    }
}

void LevelButton::stopUnlockSoundFinished(qvutil::AudioPlayer*)
{
    stopUnlockSound();
}

void LevelButton::cancelUnlockAnimation()
{
    if (!unlocking) {
        return;
    }
    // The lock's sequence must stop first, or its last step would call onUnlockAnimationFinished a
    // second time.
    lock->stopAllActions();
    lock->setVisible(false);
    number->stopAllActions();
    number->setVisible(true);
    // The fade may have been cut at any value, so full opacity is set by hand.
    number->setOpacity(255);
    onUnlockAnimationFinished();
}

// The flag stays set when the actions are stopped, which is how onFocusLost and highlightEnd know
// to start the wobble again.
void LevelButton::wobble()
{
    wobbling = true;
    AbstractLevelSelectionScene::wobbleNode(this);
}

// Covers the lock and number as well, since their actions run on those nodes and not on the
// button. The scale returns to 1 because a stopped action can leave it at any value. To end an
// unlock early use cancelUnlockAnimation, as this call alone drops the sequence's closing step.
void LevelButton::stopAllActions()
{
    lock->stopAllActions();
    number->stopAllActions();
    setScale(1.0f);
    MenuButton::stopAllActions();
}

void LevelButton::onFocusGained()
{
    // Stops the wobble or an earlier scaling first, so that neither competes with the shrink to
    // 0.9.
    stopAllActions();
    MenuButton::onFocusGained();
    runAction(kite::KTScaleTo::create(kScaleTime, kFocusScale));
}

void LevelButton::onFocusLost(bool clicked)
{
    MenuButton::onFocusLost(clicked);
    runAction(kite::KTScaleTo::create(kScaleTime, 1.0f));
    // The wobble resumes only when the input manager returns an empty device for player 0.
    if (wobbling && qvutil::InputManager::sharedInstance()->getDeviceForPlayer(0, "").empty()) {
        wobble();
    }
}

void LevelButton::highlightStart()
{
    showPlate(true);
    MenuButton::highlightStart();
}

// The stop has to come before the new scale action, which it would otherwise end as well. Unlike
// onFocusLost, this resumes the wobble without asking for the input device.
void LevelButton::highlightEnd()
{
    showPlate(false);
    stopAllActions();
    MenuButton::highlightEnd();
    runAction(kite::KTScaleTo::create(kScaleTime, 1.0f));
    if (wobbling) {
        wobble();
    }
}

} // namespace ashvale
