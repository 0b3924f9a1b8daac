/*
 * Lets the player pick German, random or Soviet by tapping a flag, dragging a selection rectangle,
 * tapping the arrows beside it or pressing direction keys. A new choice goes through switchTo,
 * which updates the flags, the caption, the controller focus and selected, and can also move the
 * rectangle. ready keeps arrow taps out while the rectangle glides, and touchRegistered mirrors
 * the entry in the touch dispatcher. Moving past either end hands the controller focus to the
 * owning popup, which is not retained here and must outlive the selector.
 */
#include "game/scenes/FactionSelector.h"

#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Rand.h"
#include "framework/extensions/KTOutlineLabelTTF.h"
#include "framework/services/input/InputTypes.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/LevelPopup.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonToggleSprite.h"

namespace ashvale {

namespace {

constexpr int kFlagTouchPriority = -2;
constexpr float kTitleSize = 14.0f;
constexpr float kLabelSize = 12.0f;
constexpr float kBackgroundScale = 0.7f;
constexpr float kArrowScale = 0.6f;
constexpr float kArrowGap = 3.0f;
constexpr float kReadyDelay = 0.2f;

// switchTo indexes this table with the selection value, so the order has to match the SELECTION_
// constants.
const char* const kArmyNames[] = {"T_MULTIPLAYER_ARMYNAME_RANDOM", "T_MULTIPLAYER_ARMYNAME_GERMANY",
                                  "T_MULTIPLAYER_ARMYNAME_SOVIETS"};

} // namespace

FactionSelector::~FactionSelector()
{
    kite::ktReleaseAndNull(selectionRect);
    kite::ktReleaseAndNull(pressedFrame);
    kite::ktReleaseAndNull(normalFrame);
    kite::ktReleaseAndNull(leftArrow);
    kite::ktReleaseAndNull(rightArrow);
    kite::ktReleaseAndNull(factionLabel);
    kite::ktReleaseAndNull(labelBackground);
    kite::ktReleaseAndNull(germanFlag);
    kite::ktReleaseAndNull(randomFlag);
    kite::ktReleaseAndNull(sovietFlag);
    if (controlHandler != nullptr) {
        controlHandler->onStop();
        controlHandler->release();
    }
}

FactionSelector* FactionSelector::create(LevelPopup* owner)
{
    FactionSelector* selector = new FactionSelector();
    if (!selector->initSelector(owner)) {
        delete selector;
        return nullptr;
    }
    selector->autorelease();
    return selector;
}

// Builds a symmetric plate from one half image: the plain half ends at centre with its right edge,
// the mirrored one begins there with its left edge. Without the frame the plate is simply left
// out.
void FactionSelector::addPlate(kite::KTNode* parent, kite::KTPoint centre)
{
    for (bool mirrored : {false, true}) {
        if (kite::KTSprite* half = kite::KTSprite::createWithSpriteFrameName("PopupComment")) {
            half->setScale(kBackgroundScale);
            half->setFlipX(mirrored);
            half->setAnchorPoint(kite::KTPoint(mirrored ? 0.0f : 1.0f, 0.5f));
            half->setPosition(centre);
            parent->addChild(half);
        }
    }
}

// Makes a flag that is both a child and a retained member, so the pointer stays valid until the
// destructor releases it. x is the flag's centre; the callers use 0.26, 0.5 and 0.74 of the width,
// which spaces the flags evenly by 0.24.
MenuButtonToggleSprite* FactionSelector::makeFlag(const char* inactive, const char* active, float x,
                                                  void (kite::KTObject::*callback)(MenuButton*))
{
    MenuButtonToggleSprite* flag =
        MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>(inactive, active, active, this, callback);
    flag->retain();
    flag->setTouchPriority(kFlagTouchPriority);
    flag->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    flag->setPosition(kite::KTPoint(x, kHeight / 2.0f));
    addChild(flag);
    return flag;
}

bool FactionSelector::initSelector(LevelPopup* owner)
{
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    normalFrame = frames->spriteFrameByName("ToggleSelector");
    pressedFrame = frames->spriteFrameByName("ToggleSelectorPressed");
    if (normalFrame == nullptr || pressedFrame == nullptr) {
        return false;
    }
    // The frames are swapped on the rectangle throughout the selector's life, so they must not
    // depend on the cache keeping them.
    normalFrame->retain();
    pressedFrame->retain();
    popup = owner;
    setContentSize(kite::KTSize(kWidth, kHeight));
    const float middle = kWidth / 2.0f;

    kite::KTLabelTTF* title =
        kite::KTLabelTTF::create(qvutil::Language::getString("T_MULTIPLAYER_FACTION_SELECTION").c_str(),
                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT), kTitleSize);
    title->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    title->setPosition(kite::KTPoint(middle, kHeight * 0.9f));
    addChild(title);
    addPlate(this, kite::KTPoint(middle, kHeight / 2.0f + 1.0f));

    germanFlag = makeFlag("ToggleFlagGermanInactive", "ToggleFlagGermanActive", kWidth * 0.26f,
                          static_cast<SEL_MenuButton>(&FactionSelector::onGermanFlagClicked));
    randomFlag = makeFlag("ToggleFlagRandomInactive", "ToggleFlagRandomActive", middle,
                          static_cast<SEL_MenuButton>(&FactionSelector::onRandomFlagClicked));
    sovietFlag = makeFlag("ToggleFlagSovietInactive", "ToggleFlagSovietActive", kWidth * 0.74f,
                          static_cast<SEL_MenuButton>(&FactionSelector::onSovietFlagClicked));
    randomFlag->toggle(true);
    randomFlag->setIsEnabled(false);

    selectionRect = kite::KTSprite::createWithSpriteFrame(normalFrame);
    selectionRect->retain();
    selectionRect->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    selectionRect->setPosition(kite::KTPoint(middle, kHeight / 2.0f));
    addChild(selectionRect);
    const kite::KTSize rect = selectionRect->getContentSize();
    leftArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
    rightArrow = kite::KTSprite::createWithSpriteFrameName("LSmenuArrow");
    if (leftArrow == nullptr || rightArrow == nullptr) {
        // Neither arrow has been retained at this point; clearing both pointers keeps the
        // destructor from releasing a reference this object does not own.
        leftArrow = rightArrow = nullptr;
        return false;
    }
    leftArrow->retain();
    rightArrow->retain();
    leftArrow->setFlipX(true);
    leftArrow->setScale(kArrowScale);
    leftArrow->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    // The arrows are children of the rectangle: they travel with it, and their positions count
    // from its lower left corner, so the left one sits at x = -3.
    leftArrow->setPosition(kite::KTPoint(-kArrowGap, rect.height / 2.0f));
    selectionRect->addChild(leftArrow);
    rightArrow->setScale(kArrowScale);
    rightArrow->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    rightArrow->setPosition(kite::KTPoint(rect.width + kArrowGap, rect.height / 2.0f));
    selectionRect->addChild(rightArrow);

    labelBackground = kite::KTSprite::createWithSpriteFrameName("numberBackground");
    if (labelBackground != nullptr) {
        labelBackground->retain();
        labelBackground->setScaleY(0.8f);
        labelBackground->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        labelBackground->setPosition(kite::KTPoint(middle, kHeight * 0.15f));
        addChild(labelBackground);
    }
    factionLabel = qvutil::KTOutlineLabelTTF::labelWithString("Random", LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                              kLabelSize, 1);
    factionLabel->retain();
    factionLabel->setColor(kite::ktColor3B{255, 255, 255});
    factionLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    factionLabel->setPosition(kite::KTPoint(middle, kHeight * 0.15f));
    addChild(factionLabel);

    // Needs the flags, arrows, rectangle and caption, which switchTo uses without checks. The
    // control handler does not exist yet, which switchTo allows for, so its selection is set
    // separately at the end.
    switchToRandomFlag(true, 0.0f);

    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    namespace InputTypes = qvutil::InputTypes;
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_UP, this,
                                       static_cast<kite::SEL_CallFunc>(&FactionSelector::onMoveUp), false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_DOWN, this,
                                       static_cast<kite::SEL_CallFunc>(&FactionSelector::onMoveDown), false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_LEFT, this,
                                       static_cast<kite::SEL_CallFunc>(&FactionSelector::onMoveLeft), false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_RIGHT, this,
                                       static_cast<kite::SEL_CallFunc>(&FactionSelector::onMoveRight), false);
    controlHandler->setSelection(randomFlag);
    return true;
}

// Random is resolved here, at the moment of asking, and the result is not stored. Two calls can
// therefore give different armies, so a caller that needs one answer should ask once and keep it.
int FactionSelector::getSelectedFraction()
{
    if (selected != SELECTION_RANDOM) {
        return selected;
    }
    return qvutil::Rand::instance.inRange(0, 1) != 0 ? SELECTION_SOVIET : SELECTION_GERMAN;
}

MenuButtonToggleSprite* FactionSelector::flagOf(int selection) const
{
    if (selection == SELECTION_GERMAN) {
        return germanFlag;
    }
    return selection == SELECTION_SOVIET ? sovietFlag : randomFlag;
}

// Makes selection the current choice. With move false the rectangle stays where it is, which
// dragging relies on because the finger places it; duration matters only when move is true.
void FactionSelector::switchTo(int selection, bool move, float duration)
{
    MenuButtonToggleSprite* chosen = flagOf(selection);
    for (MenuButtonToggleSprite* flag : {germanFlag, randomFlag, sovietFlag}) {
        flag->toggle(flag == chosen);
        // The chosen flag is disabled so that it cannot be clicked again. The others follow the
        // selector's own state, so a switch does not enable the flags of a disabled selector.
        flag->setIsEnabled(flag != chosen && enabled);
    }
    if (controlHandler != nullptr) {
        controlHandler->setSelection(chosen);
    }
    factionLabel->setString(qvutil::Language::getString(kArmyNames[selection]).c_str());
    if (labelBackground != nullptr) {
        // Runs after the text is set, since it measures it. A caption 60 wide over a background 40
        // wide gives 60 / 40 * 1.5 = 2.25, so the plate is 90 wide. Content sizes ignore the
        // scale, which keeps repeated calls from adding up.
        labelBackground->setScaleX(factionLabel->getContentSize().width / labelBackground->getContentSize().width *
                                   1.5f);
    }
    selected = selection;
    if (move) {
        moveSelectionRectToFlag(chosen, duration);
    }
}

void FactionSelector::switchToGermanFlag(bool move, float duration)
{
    switchTo(SELECTION_GERMAN, move, duration);
}

void FactionSelector::switchToRandomFlag(bool move, float duration)
{
    switchTo(SELECTION_RANDOM, move, duration);
}

void FactionSelector::switchToSovietFlag(bool move, float duration)
{
    switchTo(SELECTION_SOVIET, move, duration);
}

// Puts the rectangle on flag, at once for a duration of exactly 0 or as an eased glide otherwise.
// Stopping the running actions first also drops the finish call of an earlier glide. ready goes
// off at the start and comes back at once for a jump.
void FactionSelector::moveSelectionRectToFlag(MenuButtonToggleSprite* flag, float duration)
{
    ready = false;
    selectionRect->stopAllActions();
    leftArrow->stopAllActions();
    rightArrow->stopAllActions();
    // At either end there is nothing further to step to, so that side's arrow is hidden.
    const bool leftEnd = flag == germanFlag;
    const bool rightEnd = flag == sovietFlag;
    if (duration == 0.0f) {
        selectionRect->setOpacity(255);
        selectionRect->setPosition(flag->getPosition());
        leftArrow->setOpacity(leftEnd ? 0 : 255);
        rightArrow->setOpacity(rightEnd ? 0 : 255);
        ready = true;
        return;
    }
    selectionRect->runAction(kite::KTSequence::create(
        kite::KTEaseSineInOut::create(kite::KTMoveTo::create(duration, flag->getPosition())),
        kite::KTDelayTime::create(kReadyDelay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&FactionSelector::onMoveSelectorRectFinished)),
        nullptr));
    for (auto [arrow, pastEnd] : {std::pair<kite::KTSprite*, bool>{leftArrow, leftEnd}, {rightArrow, rightEnd}}) {
        if (pastEnd) {
            arrow->runAction(kite::KTFadeTo::create(kArrowFade, 0));
        } else {
            // The arrow is gone while the rectangle travels and returns afterwards: fade out, wait
            // for duration, fade in.
            arrow->runAction(kite::KTSequence::create(kite::KTFadeTo::create(kArrowFade, 0),
                                                      kite::KTDelayTime::create(duration),
                                                      kite::KTFadeTo::create(kArrowFade, 255), nullptr));
        }
    }
}

MenuButtonToggleSprite* FactionSelector::getNearestButtonToSelectionRect() const
{
    // With a selector 100 wide the flags stand at 26, 50 and 74. A rectangle at 39 is 13 from
    // German and 11 from random, so random wins.
    const float x = selectionRect->getPositionX();
    MenuButtonToggleSprite* nearest = germanFlag;
    // Ties go to the flag further left: German before random before Soviet.
    for (MenuButtonToggleSprite* flag : {randomFlag, sovietFlag}) {
        if (std::fabs(flag->getPositionX() - x) < std::fabs(nearest->getPositionX() - x)) {
            nearest = flag;
        }
    }
    return nearest;
}

void FactionSelector::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
    selectionRect->setDisplayFrame(pressedFrame);
}

void FactionSelector::stopControlHandler()
{
    controlHandler->setActive(false);
    controlHandler->onStop();
    selectionRect->setDisplayFrame(normalFrame);
}

void FactionSelector::registerTouches()
{
    if (!touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
        touchRegistered = true;
    }
}

void FactionSelector::setIsEnabled(bool enable)
{
    for (MenuButtonToggleSprite* flag : {germanFlag, randomFlag, sovietFlag}) {
        if (flag != flagOf(selected)) {
            flag->setIsEnabled(enable);
        }
    }
    // Compares with the old value, so enabled may be updated only at the end. Off stage nothing is
    // registered; onEnter does it once the selector is shown.
    if (enable && !enabled && isRunning()) {
        registerTouches();
    } else if (!enable && touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
        touchRegistered = false;
    }
    enabled = enable;
}

void FactionSelector::onEnter()
{
    KTNode::onEnter();
    if (enabled) {
        registerTouches();
    }
}

// Unregisters but leaves enabled alone, so onEnter registers again if the selector returns.
void FactionSelector::onExit()
{
    if (touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
        touchRegistered = false;
    }
    controlHandler->setActive(false);
    controlHandler->onStop();
    KTNode::onExit();
}

// Claims a touch on the rectangle for dragging or on a visible arrow for one step, and declines
// the rest. The rectangle is tested first and regardless of ready. An arrow tap leaves dragging
// off, so the later move and end events do nothing.
bool FactionSelector::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event)
{
    const kite::KTPoint local = convertTouchToNodeSpace(touch);
    if (selectionRect->boundingBox().containsPoint(local)) {
        cancelAndStoleTouch(touch, event);
        dragging = true;
        for (kite::KTSprite* arrow : {leftArrow, rightArrow}) {
            arrow->stopAllActions();
            arrow->runAction(kite::KTFadeTo::create(kArrowFade, 0));
        }
        selectionRect->setDisplayFrame(pressedFrame);
        return true;
    }
    // The arrows' boxes are in the rectangle's space, not in the selector's.
    const kite::KTPoint inRect = selectionRect->convertTouchToNodeSpace(touch);
    // Full opacity is required, which rules out an arrow hidden at an end or still fading.
    if (ready && leftArrow->getOpacity() == 255 && leftArrow->boundingBox().containsPoint(inRect)) {
        // The zero-duration move inside switchTo sets ready again.
        ready = false;
        cancelAndStoleTouch(touch, event);
        switchTo(selected == SELECTION_SOVIET ? SELECTION_RANDOM : SELECTION_GERMAN, true, 0.0f);
        return true;
    }
    if (ready && rightArrow->getOpacity() == 255 && rightArrow->boundingBox().containsPoint(inRect)) {
        ready = false;
        cancelAndStoleTouch(touch, event);
        switchTo(selected == SELECTION_GERMAN ? SELECTION_RANDOM : SELECTION_SOVIET, true, 0.0f);
        return true;
    }
    return false;
}

void FactionSelector::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent*)
{
    if (!dragging) {
        return;
    }
    const float x = convertTouchToNodeSpace(touch).x;
    const float low = germanFlag->getPositionX();
    const float high = sovietFlag->getPositionX();
    // Clamped between the outer flags: with those at 26 and 74, a finger at 90 leaves the
    // rectangle at 74. Its y position is untouched.
    selectionRect->setPositionX(x < low ? low : (x > high ? high : x));
    MenuButtonToggleSprite* nearest = getNearestButtonToSelectionRect();
    switchTo(nearest == germanFlag ? SELECTION_GERMAN : (nearest == sovietFlag ? SELECTION_SOVIET : SELECTION_RANDOM),
             false, 0.0f);
}

// selected is already up to date from the last move, so just the rectangle is snapped onto the
// nearest flag. This also brings back the arrows faded out in ktTouchBegan.
void FactionSelector::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    if (dragging) {
        selectionRect->setDisplayFrame(normalFrame);
        moveSelectionRectToFlag(getNearestButtonToSelectionRect(), kSnapDuration);
    }
    dragging = false;
}

// A cancelled drag ends like a finished one, or the rectangle would be left standing between two
// flags.
void FactionSelector::ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event)
{
    ktTouchEnded(touch, event);
}

// Makes other receivers drop the touch and then takes it for the selector. The claim follows the
// cancellation, so that the cancellation does not undo it. The dispatcher takes a set, even for
// one touch.
void FactionSelector::cancelAndStoleTouch(kite::KTTouch* touch, kite::KTEvent* event)
{
    kite::KTSet* single = kite::KTSet::create();
    single->addObject(touch);
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->touchesCancelled(single, event);
    claimTouch(touch);
}

void FactionSelector::claimTouch(kite::KTTouch* touch)
{
    auto* handler = static_cast<kite::KTTargetedTouchHandler*>(
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->findHandler(this));
    if (handler != nullptr && !handler->getClaimedTouches()->containsObject(touch)) {
        handler->getClaimedTouches()->addObject(touch);
    }
}

void FactionSelector::onGermanFlagClicked(MenuButton*)
{
    switchToGermanFlag(true, 0.0f);
}

void FactionSelector::onRandomFlagClicked(MenuButton*)
{
    switchToRandomFlag(true, 0.0f);
}

void FactionSelector::onSovietFlagClicked(MenuButton*)
{
    switchToSovietFlag(true, 0.0f);
}

// The popup's handler is started before its button is selected, and the selector's own is stopped
// last. true leads to the back button, false to the play button.
void FactionSelector::focusPopup(bool backButton)
{
    popup->startControlHandler(false);
    if (backButton) {
        popup->selectBackButton();
    } else {
        popup->selectPlayButton();
    }
    stopControlHandler();
}

// The selector lets go of the focus first, then the popup handles the key itself.
void FactionSelector::onMoveUp()
{
    stopControlHandler();
    popup->setMoveUpParameter(true);
    popup->onMoveUp();
}

void FactionSelector::onMoveDown()
{
    popup->startControlHandler(false);
    stopControlHandler();
}

void FactionSelector::onMoveLeft()
{
    // German is the leftmost flag, so a further step left leaves the selector for the popup's back
    // button.
    if (selected == SELECTION_GERMAN) {
        focusPopup(true);
    } else {
        switchTo(selected == SELECTION_SOVIET ? SELECTION_RANDOM : SELECTION_GERMAN, true, 0.0f);
    }
}

void FactionSelector::onMoveRight()
{
    if (selected == SELECTION_SOVIET) {
        focusPopup(false);
    } else {
        switchTo(selected == SELECTION_GERMAN ? SELECTION_RANDOM : SELECTION_SOVIET, true, 0.0f);
    }
}

} // namespace ashvale
