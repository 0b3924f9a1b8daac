/*
 * Lays out four buttons, animates them in and out and passes a choice on to the owner.
 * initSelection builds everything with the side tiles beyond the node's left and right edges and
 * the other two buttons transparent; startEnterAnimation brings them in, and a delayed call then
 * enables them. A click reaches this node first, and choose() forwards it to the owner's member
 * and stops the control handler. The entrance and the exit share one action tag, so starting
 * either cancels the other's pending end. At most one sound player is held at a time.
 */
#include "game/scenes/FactionSelectionNode.h"

#include <algorithm>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Language.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/FactionButton.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SharedData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"

namespace ashvale {

namespace {

constexpr int kTouchPriority = -2;
constexpr float kTileRow = 0.11f;
// Above 1, so the tile's top edge stands 6 % of the node's height over the node's own top.
constexpr float kTutorialTop = 1.06f;
constexpr float kTutorialScale = 0.95f;
constexpr float kContinueRow = 0.04f;
// The continue button's margin around its arrow, its clearance below the side tiles and its text.
constexpr float kContinueInset = 2.0f;
constexpr float kContinueGap = 2.0f;
const kite::ktColor3B kContinueTextColour{242, 233, 195};
// 0.6 s of waiting plus 0.3 s of fading gives 0.9 s, exactly kEnterDuration, so the buttons become
// enabled as the fade ends.
constexpr float kFadeDelay = 0.6f;
constexpr float kFadeDuration = 0.3f;
// 0.4 s plus the 0.45 s slide ends at 0.85 s, shortly before the buttons are enabled at 0.9 s.
// Keep both sums within kEnterDuration when changing a time.
constexpr float kSlideDelay = 0.4f;

void addGlyph(MenuButton* button)
{
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
}

kite::KTFiniteTimeAction* delayedFadeIn()
{
    return kite::KTSequence::create(kite::KTDelayTime::create(kFadeDelay), kite::KTFadeTo::create(kFadeDuration, 255),
                                    nullptr);
}

} // namespace

FactionSelectionNode::~FactionSelectionNode()
{
    if (soundPlayer != nullptr) {
        // A finish already on its way must not call back into this node.
        soundPlayer->setFinishCallback(nullptr, nullptr);
        soundPlayer->stop();
        soundPlayer->release();
    }
    if (controlHandler != nullptr) {
        controlHandler->onStop();
        controlHandler->release();
    }
}

// The four callbacks have one type, so a swapped pair still compiles: the order is tutorial, axis,
// allies, continue. The owner is not retained and has to outlive this node's use of it.
FactionSelectionNode* FactionSelectionNode::createFactionSelection(float topOffset, kite::KTObject* owner,
                                                                   kite::SEL_CallFunc tutorial, kite::SEL_CallFunc axis,
                                                                   kite::SEL_CallFunc allies,
                                                                   kite::SEL_CallFunc continueLevel)
{
    FactionSelectionNode* node = new FactionSelectionNode();
    if (!node->initSelection(topOffset, owner, tutorial, axis, allies, continueLevel)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Makes one tile whose click comes back to this node through callback. labelX and widthShare are
// fractions of the tile's width, while labelY is a plain distance from its bottom edge. Returns
// null when the button cannot be set up, which initSelection checks for all tiles together.
FactionButton* FactionSelectionNode::makeTile(const char* normal, const char* pressed, const char* selected,
                                              const std::string& icon, kite::SEL_CallFunc callback,
                                              const std::string& nameKey, int fontSize, float labelX, float labelY,
                                              float widthShare)
{
    FactionButton* tile = FactionButton::create(normal, pressed, selected, 0.0f,
                                                kite::KTSprite::createWithSpriteFrameName(icon.c_str()), this, callback);
    if (tile == nullptr) {
        return nullptr;
    }
    const float width = tile->getContentSize().width;
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString(nameKey).c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(fontSize));
    const float labelWidth = label->getContentSize().width;
    // A long name shrinks until it fills exactly its share of the tile.
    if (labelWidth > width * widthShare) {
        // With a tile 200 wide, a share of 0.75 and a name 180 wide at size 24, the size becomes
        // 24 * 150 / 180 = 20.
        label->setFontSize(float(fontSize) * width * widthShare / labelWidth);
    }
    label->setPosition(kite::KTPoint(width * labelX, labelY));
    tile->addChild(label, 0, kNameTag);
    tile->setTouchPriority(kTouchPriority);
    addGlyph(tile);
    return tile;
}

bool FactionSelectionNode::initSelection(float topOffset, kite::KTObject* target, kite::SEL_CallFunc tutorial,
                                         kite::SEL_CallFunc axis, kite::SEL_CallFunc allies,
                                         kite::SEL_CallFunc continueLevel)
{
    owner = target;
    tutorialCallback = tutorial;
    axisCallback = axis;
    alliesCallback = allies;
    continueCallback = continueLevel;
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTSize size(window.width, window.height - topOffset);
    setContentSize(size);
    const valeshare::FactionData& data = valeshare::SharedData::sharedInstance()->getFactionData();
    // The selectors are stored as members of KTObject, hence the casts; they may only be called on
    // a FactionSelectionNode, which is why makeTile passes this node as the owner.
    const auto allied = static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onAlliesClicked);
    const auto axial = static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onAxiesClicked);
    const auto tutorialChoice = static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onTutorialClicked);

    leftTile = makeTile("FactionTileLeft", "FactionTileLeftPressed", "FactionTileLeftSelect", data.leftFactionFrame,
                        allied, data.leftNameKey, data.factionFontSize, 0.45f, 15.0f, 0.75f);
    // Uses the left tile's artwork, which flipButton mirrors below; the label offset is mirrored
    // too, 0.45 against 0.55.
    rightTile = makeTile("FactionTileLeft", "FactionTileLeftPressed", "FactionTileLeftSelect", data.rightFactionFrame,
                         axial, data.rightNameKey, data.factionFontSize, 0.55f, 15.0f, 0.75f);
    tutorialTile = makeTile("FactionTileMiddle", "FactionTileMiddlePressed", "FactionTileMiddleSelect",
                            "FactionTutorial", tutorialChoice, data.tutorialNameKey, data.tutorialFontSize, 0.5f, 12.0f,
                            0.73f);
    continueButton = FactionButton::create("ButtonContinue", "ButtonContinuePressed", "ButtonContinueSelect", 0.0f,
                                           kite::KTSprite::createWithSpriteFrameName("IconContinue"), this,
                                           static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onContinueClicked));
    if (leftTile == nullptr || rightTile == nullptr || tutorialTile == nullptr || continueButton == nullptr) {
        return false;
    }
    // The two armies' names are set alike, at the size the longer one fits its tile.
    auto* leftName = static_cast<kite::KTLabelTTF*>(leftTile->getChildByTag(kNameTag));
    auto* rightName = static_cast<kite::KTLabelTTF*>(rightTile->getChildByTag(kNameTag));
    // With fitted sizes of 24 and 20, both names end up at 20.
    const float nameSize = std::min(leftName->getFontSize(), rightName->getFontSize());
    leftName->setFontSize(nameSize);
    rightName->setFontSize(nameSize);
    continueButton->setHintKey("T_HINT_CONTINUE_LEVEL");
    // Anchored at its right edge and placed at x = 0, the tile lies wholly outside on the left;
    // the right tile mirrors this at x = width. The slides later change x alone.
    leftTile->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    leftTile->setPosition(kite::KTPoint(0.0f, size.height * kTileRow));
    addChild(leftTile, 2);
    rightTile->flipButton(true);
    rightTile->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    rightTile->setPosition(kite::KTPoint(size.width, size.height * kTileRow));
    addChild(rightTile, 2);
    tutorialTile->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    tutorialTile->setScale(kTutorialScale);
    tutorialTile->setPosition(kite::KTPoint(size.width * 0.5f, size.height * kTutorialTop));
    tutorialTile->setOpacity(0);
    addChild(tutorialTile, 1);

    // One wide button with the arrow at its left end and its label beside it: the whole face takes
    // the tap, and nothing lies over the arrow.
    const kite::KTSize buttonSize = continueButton->getContentSize();
    kite::KTSprite* arrow = continueButton->getIcon();
    // The arrow is taken to be as wide as it is high. For a button 200 wide and 44 high it is 44 -
    // 4 = 40 tall and centred at x = 2 + 20 = 22. The text then starts at 4 + 40 = 44, has 200 -
    // 44 - 2 = 154 of room and is centred at 44 + 77 = 121.
    const float arrowSize = buttonSize.height - 2.0f * kContinueInset;
    if (arrow != nullptr && arrow->getContentSize().height > 0.0f) {
        arrow->setScale(arrowSize / arrow->getContentSize().height);
        arrow->setPosition(kite::KTPoint(kContinueInset + arrowSize * 0.5f, buttonSize.height * 0.5f));
    }
    kite::KTLabelTTF* caption =
        kite::KTLabelTTF::create(qvutil::Language::getString("T_GAME_ONLINE_CONTINUE").c_str(),
                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(LanguageConfig::getFontSize(1)));
    caption->setColor(kContinueTextColour);
    const float textLeft = 2.0f * kContinueInset + arrowSize;
    const float room = buttonSize.width - textLeft - kContinueInset;
    if (caption->getContentSize().width > room) {
        caption->setScale(room / caption->getContentSize().width);
    }
    caption->setPosition(kite::KTPoint(textLeft + room * 0.5f, buttonSize.height * 0.5f));
    continueButton->addChild(caption);
    continueButton->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    // Below the side tiles, which meet above it in a narrow window.
    continueButton->setPosition(kite::KTPoint(
        size.width * 0.5f, std::min(size.height * kContinueRow, size.height * kTileRow - buttonSize.height - kContinueGap)));
    continueButton->setTouchPriority(kTouchPriority);
    addGlyph(continueButton);
    // Zero opacity also tells onContinueClicked that the button is not on offer.
    continueButton->setOpacity(0);
    addChild(continueButton);

    // Each link works in one direction, so the way back has to be set separately. Down from the
    // tutorial tile leads to the left tile, up from the continue button to the right one.
    tutorialTile->setNextFocusLeft(leftTile);
    tutorialTile->setNextFocusRight(rightTile);
    tutorialTile->setNextFocusDown(leftTile);
    leftTile->setNextFocusRight(rightTile);
    leftTile->setNextFocusUp(tutorialTile);
    leftTile->setNextFocusDown(continueButton);
    rightTile->setNextFocusLeft(leftTile);
    rightTile->setNextFocusUp(tutorialTile);
    rightTile->setNextFocusDown(continueButton);
    continueButton->setNextFocusLeft(leftTile);
    continueButton->setNextFocusRight(rightTile);
    continueButton->setNextFocusUp(rightTile);

    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    for (MenuButton* button : {static_cast<MenuButton*>(leftTile), static_cast<MenuButton*>(rightTile),
                               static_cast<MenuButton*>(tutorialTile), static_cast<MenuButton*>(continueButton)}) {
        controlHandler->registerButton(button);
    }
    controlHandler->setSelection(tutorialTile);
    disableButtons();
    return true;
}

void FactionSelectionNode::onEnter()
{
    KTNode::onEnter();
}

void FactionSelectionNode::onExit()
{
    // Removed while entering: the entrance's end never comes, so its block unit goes back now.
    if (entering) {
        entering = false;
        stopActionByTag(kAnimationTag);
        Utility::decrementBlockCount();
    }
    KTNode::onExit();
}

// A last played level of 0 or less means none, and the savegame queries are then skipped.
// startEnterAnimation asks anew each time, so the continue button follows the profile's current
// state.
bool FactionSelectionNode::hasLevelToContinue()
{
    const int level = PlayerProfile::sharedInstance()->getLastPlayedLevel();
    return level > 0 && (Utility::isSavegameAvailable(level, 0) || Utility::getNextLevel(level) > 0 ||
                         Utility::getLatestSavedMission() > 0);
}

void FactionSelectionNode::startEnterAnimation()
{
    disableButtons();
    playSound("sfx_faction_selection_enter");
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTSize size = getContentSize();
    // By default the tiles' inner edges meet in the middle. In a window of 1024 x 768 the ratio
    // 1.33 stays below kWideAspect and both tiles go to x = 512; at 1280 x 720 the ratio is 1.78,
    // and each tile stops flush with its own outer edge instead.
    float leftX = size.width * 0.5f;
    float rightX = size.width * 0.5f;
    if (window.width / window.height > kWideAspect) {
        leftX = leftTile->getContentSize().width;
        rightX = window.width - rightTile->getContentSize().width;
    }
    tutorialTile->stopAllActions();
    tutorialTile->runAction(delayedFadeIn());
    if (hasLevelToContinue()) {
        continueButton->stopAllActions();
        continueButton->runAction(delayedFadeIn());
    }
    for (auto [tile, x] : {std::pair<FactionButton*, float>{leftTile, leftX}, {rightTile, rightX}}) {
        tile->stopAllActions();
        tile->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(kSlideDelay),
            kite::KTMoveTo::create(kExitDuration, kite::KTPoint(x, tile->getPositionY())), nullptr));
    }
    // Removes the end of an earlier entrance or exit, so that at most one finish call is pending.
    stopActionByTag(kAnimationTag);
    kite::KTAction* finish = kite::KTSequence::create(
        kite::KTDelayTime::create(kEnterDuration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onEnterAnimationFinished)),
        nullptr);
    finish->setTag(kAnimationTag);
    runAction(finish);
    entering = true;
}

void FactionSelectionNode::onEnterAnimationFinished()
{
    enableButtons();
    if (entering) {
        entering = false;
        Utility::decrementBlockCount();
    }
}

// Reverses the entrance: the side tiles go back to the positions initSelection gave them and the
// middle buttons fade out. The 0.3 s fade is over before the 0.45 s slide, which sets the length
// of the exit.
void FactionSelectionNode::startExitAnimation()
{
    disableButtons();
    playSound("sfx_faction_selection_exit");
    tutorialTile->stopAllActions();
    tutorialTile->runAction(kite::KTFadeTo::create(kFadeDuration, 0));
    if (continueButton->getOpacity() != 0) {
        continueButton->stopAllActions();
        continueButton->runAction(kite::KTFadeTo::create(kFadeDuration, 0));
    }
    const float width = getContentSize().width;
    for (auto [tile, x] : {std::pair<FactionButton*, float>{leftTile, 0.0f}, {rightTile, width}}) {
        tile->stopAllActions();
        tile->runAction(kite::KTMoveTo::create(kExitDuration, kite::KTPoint(x, tile->getPositionY())));
    }
    if (entering) {
        entering = false;
        Utility::decrementBlockCount();
    }
    // If the entrance is still running, its finish call would enable the buttons again during the
    // exit.
    stopActionByTag(kAnimationTag);
    kite::KTAction* finish = kite::KTSequence::create(
        kite::KTDelayTime::create(kExitDuration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&FactionSelectionNode::onExitAnimationFinished)),
        nullptr);
    finish->setTag(kAnimationTag);
    runAction(finish);
}

// The continue button is enabled even while transparent; onContinueClicked then ignores the click.
void FactionSelectionNode::enableButtons()
{
    for (MenuButton* button : {static_cast<MenuButton*>(tutorialTile), static_cast<MenuButton*>(leftTile),
                               static_cast<MenuButton*>(rightTile), static_cast<MenuButton*>(continueButton)}) {
        button->setIsEnabled(true);
    }
}

void FactionSelectionNode::disableButtons()
{
    for (MenuButton* button : {static_cast<MenuButton*>(tutorialTile), static_cast<MenuButton*>(leftTile),
                               static_cast<MenuButton*>(rightTile), static_cast<MenuButton*>(continueButton)}) {
        button->setIsEnabled(false);
    }
}

void FactionSelectionNode::startControlHandler()
{
    if (controlHandler != nullptr) {
        controlHandler->setActive(true);
        controlHandler->onStart();
    }
}

void FactionSelectionNode::stopControlHandler()
{
    if (controlHandler != nullptr) {
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
}

// SELECTED_FACTION_NONE and unknown values leave the current selection as it is.
void FactionSelectionNode::setControlerSelection(SelectedFaction faction)
{
    if (controlHandler == nullptr) {
        return;
    }
    if (faction == SELECTED_FACTION_TUTORIAL) {
        controlHandler->setSelection(tutorialTile);
    } else if (faction == SELECTED_FACTION_ALLIES) {
        controlHandler->setSelection(leftTile);
    } else if (faction == SELECTED_FACTION_AXIS) {
        controlHandler->setSelection(rightTile);
    }
}

bool FactionSelectionNode::isTutorialButtonSelected() const
{
    return controlHandler != nullptr && tutorialTile != nullptr && controlHandler->getSelection() == tutorialTile;
}

// Replaces the current sound. The old player is detached from its callback before it is stopped,
// so that stopping it cannot lead back into stopSound. If no player can be created, soundPlayer
// stays null and the page is silent.
void FactionSelectionNode::playSound(const char* name)
{
    if (soundPlayer != nullptr) {
        soundPlayer->setFinishCallback(nullptr, nullptr);
        soundPlayer->stop();
        soundPlayer->release();
        soundPlayer = nullptr;
    }
    qvutil::AudioPlayer* player = SoundSystem::sharedInstance()->createPlayer(name);
    if (player == nullptr) {
        return;
    }
    player->setVolume(PlayerProfile::sharedInstance()->getSoundVolume());
    player->setFinishCallback(this, static_cast<qvutil::SEL_AudioPlayerFinished>(&FactionSelectionNode::stopSound));
    player->retain();
    soundPlayer = player;
    // Starts last, when the callback and soundPlayer are in place for a finish that comes early.
    player->play();
}

// Finish callback of the player. Only the player held at the moment is released, so a late call
// for a replaced one cannot drop the new one's reference.
void FactionSelectionNode::stopSound(qvutil::AudioPlayer* player)
{
    if (player == nullptr) {
        return;
    }
    player->stop();
    if (player == soundPlayer) {
        soundPlayer->release();
        soundPlayer = nullptr;
    }
}

// The owner is called first and the control handler is stopped afterwards, so this node must still
// exist when the owner's member returns. With no owner or no selector the click does nothing and
// the handler keeps running.
void FactionSelectionNode::choose(kite::SEL_CallFunc choice)
{
    if (owner != nullptr && choice != nullptr) {
        (owner->*choice)();
        stopControlHandler();
    }
}

void FactionSelectionNode::onAlliesClicked()
{
    choose(alliesCallback);
}

void FactionSelectionNode::onAxiesClicked()
{
    choose(axisCallback);
}

void FactionSelectionNode::onTutorialClicked()
{
    choose(tutorialCallback);
}

void FactionSelectionNode::onContinueClicked()
{
    if (continueButton->getOpacity() != 0) {
        choose(continueCallback);
    }
}

} // namespace ashvale
