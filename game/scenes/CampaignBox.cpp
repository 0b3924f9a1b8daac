/*
 * Builds one page of the campaign pager, either a campaign with its row of level buttons or the
 * play-more page, and runs it while it is centred. Gaining the focus enables and registers the
 * unlocked buttons, and losing it undoes that. A click opens a level popup over the faded row, and
 * the popup's answer comes back through onPopupResult, which starts a level, asks for confirmation
 * or brings the row back. The retained popup pointer is the state most methods test. The
 * controller's focus passes between the row, the popup and the scene's own buttons, so a hand-over
 * has to stop one holder as well as start the next.
 */
#include "game/scenes/CampaignBox.h"

#include <algorithm>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/input/InputManager.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/LevelButton.h"
#include "game/scenes/LevelPopupBase.h"
#include "game/scenes/PlayMoreButton.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/SharedData.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"

namespace ashvale {

namespace {

constexpr float kHeaderTop = 10.0f;
// Left margin of both the title in the header and the description in the picture; the title keeps
// the same margin on its right.
constexpr float kTitleInset = 13.0f;
constexpr float kTitleHeightShare = 0.55f;
constexpr float kPictureHeightShare = 0.45f;
constexpr float kButtonFade = 0.2f;
constexpr float kRowExtra = 9.0f;
constexpr float kPlayMoreMaxGap = 10.0f;
constexpr float kPopupBottom = 10.0f;
constexpr int kButtonTouchPriority = 1;
const kite::ktColor3B kDescriptionColour = {76, 76, 76};
// The description stands left of the side's mark, which the picture draws in its right quarter
// (from about four fifths of its width), and inside the picture's height.
constexpr float kDescriptionRightShare = 0.77f;
constexpr float kDescriptionMargin = 3.0f;
// A text too long for the picture at the page's size is drawn smaller, down to this.
constexpr float kSmallestDescriptionSize = 7.0f;

// The opacity reaches every coloured node below the plate, however deep.
void setOpacityBelow(kite::KTNode* node, uint8_t opacity)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child);
        if (rgba != nullptr) {
            rgba->setOpacity(opacity);
        }
        // Descends even through nodes that have no opacity of their own, since coloured nodes can
        // hang below them.
        setOpacityBelow(child, opacity);
    }
}

} // namespace

CampaignBox::CampaignBox() = default;

CampaignBox::~CampaignBox()
{
    // Both pointers carry a retain of their own beside the parent's reference. Either can be null
    // here: no popup may be open, and a box whose init failed is deleted before its handler
    // exists.
    if (levelPopup != nullptr) {
        levelPopup->release();
    }
    if (controlHandler != nullptr) {
        // A box that never came on screen has no exit to stop its handler's listening.
        controlHandler->onStop();
        controlHandler->release();
    }
}

// Gives an autoreleased box, so the caller has to retain it or add it to a node to keep it. Null
// means that the plate, the header or one of the level buttons could not be made.
CampaignBox* CampaignBox::createWithData(const CampaignData& data, AbstractLevelSelectionScene* owner,
                                         int levelToAnimate)
{
    CampaignBox* box = new CampaignBox();
    if (!box->initWithData(data, owner, levelToAnimate)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

CampaignBox* CampaignBox::createPlayMore(AbstractLevelSelectionScene* owner)
{
    CampaignBox* box = new CampaignBox();
    if (!box->initPlayMore(owner)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool CampaignBox::isCampaignLocked() const
{
    return !openFromStart && !PlayerProfile::sharedInstance()->hasUnlockedCampaign(campaign.id);
}

// The order decides: a locked campaign locks even the levels that are enabled by default, and only
// in an open campaign does the level's own default count before the profile is asked.
bool CampaignBox::isLevelLocked(int levelId) const
{
    if (isCampaignLocked()) {
        return true;
    }
    const LevelData* level = LevelData::getLevelDataById(levelId);
    if (level != nullptr && level->isEnabledByDefault()) {
        return false;
    }
    return !PlayerProfile::sharedInstance()->hasUnlockedLevel(levelId);
}

// Multiplayer levels stay still. While the tutorial hint is on, only a tutorial level with count 0
// wobbles; afterwards it is each unlocked level that the player has not finished. During building,
// count is the scene's tally before the button is added, so 0 means the first button of all.
bool CampaignBox::shouldWobble(int levelId, bool unlocked, int count) const
{
    if (campaign.multiplayer) {
        return false;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const LevelData* level = LevelData::getLevelDataById(levelId);
    if (profile->showTutorialHint()) {
        return count == 0 && level != nullptr && level->isTutorial();
    }
    return unlocked && !profile->hasFinishedLevel(levelId);
}

kite::KTLabelTTF* CampaignBox::describe(const std::string& textKey, const kite::KTSize& picture)
{
    const std::string text = qvutil::Language::getString(textKey);
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    // A picture of 200 by 100 gives a text box 200 * 0.77 - 13 = 141 wide and 100 - 2 * 3 = 94
    // high.
    const kite::KTSize box(picture.width * kDescriptionRightShare - kTitleInset,
                           picture.height - 2.0f * kDescriptionMargin);
    // The page's size when the lines fit the picture, else the largest smaller one that does.
    float size = float(LanguageConfig::getFontSize(13));
    // The trial label has a fixed width and an open height, so its height shows how far the
    // wrapped text runs. Steps are half a point: starting at 8, the sizes 8 and 7.5 are measured,
    // and if neither fits the loop ends at 7, which is used without measuring.
    while (size > kSmallestDescriptionSize) {
        kite::KTLabelTTF* measured =
            kite::KTLabelTTF::create(text.c_str(), font, size, kite::KTSize(box.width, 0.0f), kite::kKTTextAlignmentLeft);
        if (measured == nullptr || measured->getContentSize().height <= box.height) {
            break;
        }
        size -= 0.5f;
    }
    return kite::KTLabelTTF::create(text.c_str(), font, size, box, kite::kKTTextAlignmentLeft,
                                    kite::kKTVerticalTextAlignmentCenter);
}

void CampaignBox::addTitle(kite::KTSprite* header, const std::string& titleKey, bool alwaysScroll)
{
    kite::KTLabelTTF* label =
        kite::KTLabelTTF::create(qvutil::Language::getString(titleKey).c_str(),
                                 LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(LanguageConfig::getFontSize(11)));
    const kite::KTSize headerSize = header->getContentSize();
    const float room = headerSize.width - 2.0f * kTitleInset;
    kite::KTNode* title = label;
    // A text that just fills the room already scrolls. In a header 200 wide the room is 200 - 2 *
    // 13 = 174, so a label of 174 is wrapped in the scroll node and one of 173 is placed as it is.
    if (alwaysScroll || label->getContentSize().width >= room) {
        title = AutoScrollNode::createWithItem(kite::KTSize(room, label->getContentSize().height), true, label,
                                               kite::KTPoint(0.0f, 0.0f), kite::KTPoint(0.0f, 0.0f));
    }
    title->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    title->setPosition(kite::KTPoint(kTitleInset, headerSize.height * kTitleHeightShare));
    header->addChild(title);
}

bool CampaignBox::initWithData(const CampaignData& data, AbstractLevelSelectionScene* owner, int levelToAnimate)
{
    if (!initWithSpriteFrameName("LSmenuPlate")) {
        return false;
    }
    campaign = data;
    scene = owner;
    // Has to be set, together with campaign, before the first isCampaignLocked call, which reads
    // both.
    openFromStart = campaign.unlockedByDefault;
    const bool campaignLocked = isCampaignLocked();
    const kite::KTSize plate = getContentSize();

    // The pieces add up to a sprite frame name, so their spelling must match the frames.
    // Multiplayer goes before the fraction, and a campaign with neither suffix uses the bare name.
    std::string headerFrame = "LSCampain";
    if (campaign.multiplayer) {
        headerFrame += "Multiplayer";
    } else if (campaign.getPlayerFraction() == PLAYER_FRACTION_GERMAN) {
        headerFrame += "German";
    } else if (campaign.getPlayerFraction() == PLAYER_FRACTION_SOVIET) {
        headerFrame += "Soviet";
    }
    kite::KTSprite* header = kite::KTSprite::createWithSpriteFrameName(headerFrame.c_str());
    if (header == nullptr) {
        return false;
    }
    header->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    header->setPosition(kite::KTPoint(plate.width / 2.0f, plate.height - kHeaderTop));
    addChild(header);
    addTitle(header, campaign.nameMacro, campaign.multiplayer);

    // The picture is optional. Asking the frame cache first lets a campaign without loaded art go
    // on with neither picture nor description, where a missing header ends the whole init.
    if (!campaign.imageName.empty() &&
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(campaign.imageName.c_str()) != nullptr) {
        kite::KTSprite* picture = kite::KTSprite::createWithSpriteFrameName(campaign.imageName.c_str());
        picture->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        picture->setPosition(kite::KTPoint(plate.width / 2.0f, plate.height * kPictureHeightShare));
        addChild(picture);
        const kite::KTSize pictureSize = picture->getContentSize();
        if (kite::KTLabelTTF* description = describe(campaign.descriptionMacro, pictureSize)) {
            description->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
            description->setPosition(kite::KTPoint(kTitleInset, pictureSize.height / 2.0f));
            description->setColor(kDescriptionColour);
            picture->addChild(description);
        }
    }

    // Levels beyond the limit get no button; their only effect is the lower row position chosen
    // further down.
    const size_t buttonCount = std::min(campaign.levelIds.size(), kMaxLevelButtons);
    for (size_t i = 0; i < buttonCount; ++i) {
        const int levelId = campaign.levelIds[i];
        // The tally belongs to the scene and goes up at the end of each round, so it runs on from
        // one box to the next, while the number shown on the button starts at 1 in each box.
        const int count = scene->getLevelButtonCount();
        const bool locked = campaignLocked || isLevelLocked(levelId);
        LevelButton* button =
            LevelButton::createWithSize(levelId, int(i) + 1, count, locked, this,
                                        static_cast<SEL_MenuButton>(&CampaignBox::onLevelButtonClicked));
        if (button == nullptr) {
            return false;
        }
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        button->setTouchPriority(kButtonTouchPriority);
        addChild(button);
        addControllerGlyph(button);
        // Links neighbours in both directions so that the controller can walk along the row. The
        // first button gets no left neighbour and the last no right one.
        if (!levelButtons.empty()) {
            levelButtons.back()->setNextFocusRight(button);
            button->setNextFocusLeft(levelButtons.back());
        }
        levelButtons.push_back(button);
        if (shouldWobble(levelId, !locked, count) && levelId != levelToAnimate) {
            button->wobble();
        }
        // The button starts out locked even if the level is already open, so that there is a lock
        // left to open on screen. The stored index makes update play the unlocking later, and the
        // wobble above is held back for the same button.
        if (levelId == levelToAnimate) {
            button->setLocked(true, true);
            unlockIndex = int(i);
        }
        scene->incLevelButtonCount();
    }

    if (!levelButtons.empty()) {
        const float strip = header->getContentSize().width + kRowExtra;
        const float width = levelButtons.front()->getContentSize().width;
        const float k = float(levelButtons.size());
        // Equal gaps stand between the buttons and at both ends, hence k + 1 of them. A header 300
        // wide gives a strip of 309; three buttons of 43 leave (309 - 129) / 4 = 45 per gap. On a
        // plate of 329 the centres are 10 + 21.5 + 45 = 76.5, then 164.5 and 252.5.
        const float gap = (strip - k * width) / (k + 1.0f);
        const float y = campaign.levelIds.size() > kMaxLevelButtons ? kLowButtonRowY : kButtonRowY;
        for (size_t j = 0; j < levelButtons.size(); ++j) {
            const float x = (plate.width - strip) / 2.0f + width / 2.0f + gap + float(j) * (width + gap);
            levelButtons[j]->setPosition(kite::KTPoint(x, y));
        }
    }
    createControlHandler();
    return true;
}

bool CampaignBox::initPlayMore(AbstractLevelSelectionScene* owner)
{
    const valeshare::PlayMoreData& data = valeshare::SharedData::sharedInstance()->getPlayMoreData();
    if (!initWithSpriteFrameName(data.plateFrame.c_str())) {
        return false;
    }
    scene = owner;
    // This page has no campaign id to look up, so it is marked open by hand and isCampaignLocked
    // never gets as far as asking the profile.
    openFromStart = true;
    campaign.unlockedByDefault = true;
    const kite::KTSize plate = getContentSize();
    kite::KTSprite* headline = kite::KTSprite::createWithSpriteFrameName(data.headlineFrame.c_str());
    if (headline == nullptr) {
        return false;
    }
    headline->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    headline->setPosition(kite::KTPoint(plate.width / 2.0f, plate.height - kHeaderTop));
    addChild(headline);
    addTitle(headline, data.headlineTextKey, false);

    for (const valeshare::PlayMoreEntryData& entry : data.entries) {
        PlayMoreButton* button = PlayMoreButton::createWith(entry);
        // An entry without a button is left out and the others close up, unlike a level button,
        // whose failure ends initWithData.
        if (button == nullptr) {
            continue;
        }
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        button->setTouchPriority(kButtonTouchPriority);
        addChild(button);
        addControllerGlyph(button);
        playMoreButtons.push_back(button);
    }
    if (!playMoreButtons.empty()) {
        const float k = float(playMoreButtons.size());
        const float v = playMoreButtons.back()->getContentSize().width;
        const float u = headline->getContentSize().width;
        // One button has no gap to share.
        const float gap = k > 1.0f ? std::min((u - k * v) / (k - 1.0f), kPlayMoreMaxGap) : 0.0f;
        const float half = (v + gap) / 2.0f;
        // Centres the row between the plate's lower edge and the bottom of the headline.
        const float y = (plate.height - kHeaderTop - headline->getContentSize().height) / 2.0f;
        for (size_t j = 0; j < playMoreButtons.size(); ++j) {
            // Half is half the distance between two centres, so the row lies evenly around the
            // plate's middle. Three buttons of 60 under a headline of 196 get a gap of (196 - 180)
            // / 2 = 8 and a half of 34; on a plate of 300 they stand at 82, 150 and 218.
            const float x = plate.width / 2.0f - (k - 1.0f) * half + float(j) * 2.0f * half;
            playMoreButtons[j]->setPosition(kite::KTPoint(x, y));
        }
    }
    createControlHandler();
    return true;
}

void CampaignBox::createControlHandler()
{
    controlHandler = ControlHandler::create(false);
    // The extra retain keeps the pointer usable until the destructor releases it, whatever happens
    // to the child list.
    controlHandler->retain();
    addChild(controlHandler);
    namespace InputTypes = qvutil::InputTypes;
    const auto up = static_cast<kite::SEL_CallFunc>(&CampaignBox::onMoveUp);
    const auto left = static_cast<kite::SEL_CallFunc>(&CampaignBox::onMoveLeft);
    const auto right = static_cast<kite::SEL_CallFunc>(&CampaignBox::onMoveRight);
    // The shoulder keys share the callbacks of the D-pad's left and right, so both ways of paging
    // also set pagedAway.
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_UP, this, up, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_RIGHT, this, right, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_RIGHT, this, right, false);
}

bool CampaignBox::isControllerConnected() const
{
    ControllerManager* controllers = ControllerManager::sharedInstance();
    return controllers != nullptr && controllers->connected;
}

void CampaignBox::startButtonActions()
{
    for (LevelButton* button : levelButtons) {
        const bool unlocked = !isLevelLocked(button->getLevelId());
        if (shouldWobble(button->getLevelId(), unlocked, scene->getLevelButtonCount())) {
            button->wobble();
        }
    }
    for (size_t j = 0; j < playMoreButtons.size(); ++j) {
        PlayMoreButton* button = playMoreButtons[j];
        // The buttons take turns, two seconds apart: with three of them the delays are 0, 2 and 4
        // seconds.
        runAction(kite::KTSequence::create(kite::KTDelayTime::create(2.0f * float(j)),
                                           kite::KTCallFuncO::create(this,
                                                                     static_cast<kite::SEL_CallFuncO>(
                                                                         &CampaignBox::playPlayMoreAnimation),
                                                                     button),
                                           nullptr));
    }
}

void CampaignBox::stopButtonActions()
{
    for (LevelButton* button : levelButtons) {
        button->stopAllActions();
    }
    for (PlayMoreButton* button : playMoreButtons) {
        button->stopAllActions();
        button->stopButtonAnimation();
    }
}

void CampaignBox::playPlayMoreAnimation(kite::KTObject* object)
{
    auto* button = dynamic_cast<PlayMoreButton*>(object);
    if (button != nullptr) {
        // The value equals the start delay of the last button, for three buttons 2 * 3 - 2 = 4.
        button->playButtonAnimation(2.0f * float(playMoreButtons.size()) - 2.0f);
    }
}

void CampaignBox::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
}

void CampaignBox::stopControlHandler()
{
    controlHandler->setActive(false);
    controlHandler->onStop();
}

void CampaignBox::startPopupControlHandler(bool fromBox)
{
    if (levelPopup != nullptr) {
        levelPopup->startControlHandler(fromBox);
    }
}

void CampaignBox::stopPopupControlHandler()
{
    if (levelPopup != nullptr) {
        levelPopup->stopControlHandler();
    }
}

void CampaignBox::startControlHandlerForPopup()
{
    if (levelPopup != nullptr) {
        levelPopup->startControlHandler(false);
    }
    // Counterpart of the removal in stopControlHandlerForPopup: the scene becomes an input
    // delegate again once the popup has the controller back.
    qvutil::InputManager::sharedInstance()->addDelegate(scene, "");
}

void CampaignBox::stopControlHandlerForPopup(bool removeSceneDelegate)
{
    stopControlHandler();
    stopPopupControlHandler();
    if (removeSceneDelegate) {
        qvutil::InputManager::sharedInstance()->removeDelegate(scene, "");
    }
}

void CampaignBox::stopControlHandlerForConfirm()
{
    // The confirm popup's callback takes no arguments, so this wrapper supplies the flag that also
    // removes the scene as a delegate.
    stopControlHandlerForPopup(true);
}

void CampaignBox::onFocusGained(bool fromRight)
{
    focused = true;
    MenuButton* selection = nullptr;
    for (LevelButton* button : levelButtons) {
        // Locked buttons are neither enabled nor registered, so the controller cannot select them.
        if (button->isLocked()) {
            continue;
        }
        button->setIsEnabled(true);
        controlHandler->registerButton(button);
        // Coming from the right, each unlocked button replaces the one before and the last one
        // wins; otherwise the first stays. With the third of four buttons locked, that is the
        // fourth or the first.
        if (selection == nullptr || fromRight) {
            selection = button;
        }
    }
    if (selection != nullptr) {
        controlHandler->setSelection(selection);
    }
    if (isControllerConnected()) {
        startButtonActions();
    }
    // One focus on the screen: the levels take it from the top row (a popup closed meanwhile,
    // such as the tutorial question, hands it back there).
    scene->stopControlHandler();
    // A popup left open when the box lost the focus gets the controller back instead of the row,
    // which is faded out behind it.
    if (levelPopup != nullptr) {
        levelPopup->startControlHandler(false);
    } else {
        startControlHandler();
    }
}

void CampaignBox::onFocusLost()
{
    focused = false;
    // Undoes the loop of onFocusGained for locked buttons as well, so a button whose lock changed
    // in between is covered too.
    for (LevelButton* button : levelButtons) {
        button->setIsEnabled(false);
        button->highlightEnd();
        controlHandler->unregisterButton(button);
    }
    pagedAway = false;
    stopControlHandler();
    if (isControllerConnected()) {
        stopButtonActions();
    }
    stopPopupControlHandler();
}

void CampaignBox::onEnter()
{
    KTSprite::onEnter();
    if (isControllerConnected()) {
        stopButtonActions();
    }
    for (LevelButton* button : levelButtons) {
        button->updateState();
    }
    // The scheduled update is what starts a pending unlock animation; without it the button would
    // stay drawn as locked.
    scheduleUpdate();
}

void CampaignBox::update(float)
{
    // Waits until the box is centred and fully faded in, so that the player does not miss the
    // animation on a side box or during a fade.
    if (focused && getOpacity() == 255) {
        unlockLevelAnimated();
    }
}

void CampaignBox::unlockLevelAnimated()
{
    if (unlockIndex >= 0) {
        levelButtons[size_t(unlockIndex)]->unlockAnimated();
        // A negative index means nothing is pending, so the animation plays once although update
        // comes by every frame.
        unlockIndex = -1;
    }
}

uint8_t CampaignBox::getOpacity()
{
    return KTSprite::getOpacity();
}

void CampaignBox::setOpacity(uint8_t opacity)
{
    KTSprite::setOpacity(opacity);
    // Carries the plate's value down to header, texts and buttons, so a fade run on the box takes
    // its whole content along. Whatever opacity a child had before is overwritten.
    setOpacityBelow(this, opacity);
}

void CampaignBox::onLevelButtonClicked(MenuButton* sender)
{
    stopControlHandler();
    scene->stopControlHandler();
    auto* button = dynamic_cast<LevelButton*>(sender);
    // One popup at a time: while one is held, another click opens nothing. The link that creates
    // popups may also be unset.
    if (levelPopup != nullptr || button == nullptr || !SceneLinks::levelPopup) {
        return;
    }
    levelPopup = SceneLinks::levelPopup(button->getLevelId(), scene->getGameMode(), this);
    if (levelPopup == nullptr) {
        return;
    }
    // The box's own reference, given back in releasePopup or, if the popup is still there at the
    // end, in the destructor.
    levelPopup->retain();
    levelPopup->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    levelPopup->setPosition(kite::KTPoint(getContentSize().width / 2.0f, kPopupBottom));
    levelPopup->open();
    addChild(levelPopup);
    // The row stays in place under the popup, invisible and disabled so that it takes no taps. The
    // unlock animation is cancelled before the fade starts, and releasePopup brings the row back.
    for (LevelButton* levelButton : levelButtons) {
        levelButton->cancelUnlockAnimation();
        levelButton->runAction(kite::KTFadeTo::create(kButtonFade, 0));
        levelButton->setIsEnabled(false);
    }
}

// A restart that would discard a savegame asks first, except in online mode, and leaves the popup
// open meanwhile. A level that fails to start also leaves it open. Each other way through,
// including going back, ends in releasePopup.
void CampaignBox::onPopupResult(LevelPopupResult result)
{
    if (levelPopup == nullptr) {
        return;
    }
    const int levelId = levelPopup->getLevelId();
    if (result == LEVEL_POPUP_RESTART) {
        if (scene->getGameMode() != GAME_MODE_ONLINE && Utility::isAnySavegameAvailable(levelId)) {
            displayConfirmPopup(levelId);
            return;
        }
        if (!scene->startLevel(levelId, levelPopup->getStartSettings())) {
            return;
        }
    } else if (result == LEVEL_POPUP_PLAY) {
        scene->stopControlHandler();
        qvutil::InputManager::sharedInstance()->removeDelegate(scene, "");
        // Continuing comes first; a new start with the popup's settings is tried only when
        // continueLevel returns false.
        if (!scene->continueLevel(levelId) && !scene->startLevel(levelId, levelPopup->getStartSettings())) {
            return;
        }
    }
    releasePopup();
}

void CampaignBox::releasePopup()
{
    if (levelPopup != nullptr) {
        // The box's retain keeps the popup alive while it leaves its parent. Clearing the pointer
        // after the release is what lets the next click open a popup again.
        levelPopup->removeFromParentAndCleanup(true);
        levelPopup->release();
        levelPopup = nullptr;
    }
    for (LevelButton* button : levelButtons) {
        button->runAction(kite::KTFadeTo::create(kButtonFade, 255));
        // Locked buttons fade back in with the rest but stay disabled.
        if (!button->isLocked()) {
            button->setIsEnabled(true);
        }
    }
    // The scene's buttons give up the controller before the row takes it, so that a key press does
    // not reach both.
    scene->stopControlHandler();
    startControlHandler();
}

void CampaignBox::displayConfirmPopup(int levelId)
{
    // Kept in a member because the confirm callback carries no arguments and restartCurrentLevel
    // needs the level after the popup is gone.
    confirmLevelId = levelId;
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_MISSION_RESTART_CONFIRM").c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(2)), kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    Popup* popup = Popup::createWithNode(label);
    if (popup == nullptr) {
        return;
    }
    MenuButton* ok = popup->addOkButton(this, static_cast<kite::SEL_CallFunc>(&CampaignBox::restartCurrentLevel));
    MenuButton* cancel =
        popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&CampaignBox::onConfirmCanceled));
    popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&CampaignBox::startControlHandlerForPopup),
                                 static_cast<kite::SEL_CallFunc>(&CampaignBox::stopControlHandlerForConfirm));
    popup->setHandleBackKeyLikeCancel(true);
    ok->setHintKey("T_HINT_RESTART_LEVEL");
    popup->linkOkAndCancel(ok, cancel);
    popup->show(true);
    // Blocks everything behind the question until onConfirmCanceled enables it again. This comes
    // after the popup's creation, so a failed creation leaves the level popup usable.
    levelPopup->setEnabled(false);
    scene->setButtonsEnabled(false);
    confirmPopup = popup;
}

void CampaignBox::restartCurrentLevel()
{
    if (levelPopup == nullptr) {
        return;
    }
    // A copy, taken first because releasePopup drops the popup that holds the settings, while
    // startLevel needs them afterwards.
    const StartSettings settings = levelPopup->getStartSettings();
    levelPopup->close();
    releasePopup();
    confirmPopup = nullptr;
    scene->startLevel(confirmLevelId, settings);
}

void CampaignBox::onConfirmCanceled()
{
    if (levelPopup != nullptr) {
        levelPopup->setEnabled(true);
    }
    scene->setButtonsEnabled(true);
    confirmPopup = nullptr;
}

void CampaignBox::onMoveUp()
{
    // Once the scene has reported a page change, up is ignored until onFocusLost clears the flag,
    // so the box being left does not hand the focus to the top row.
    if (pagedAway) {
        return;
    }
    if (isPopupOpen()) {
        stopPopupControlHandler();
    } else {
        stopControlHandler();
    }
    scene->startControlHandler();
}

void CampaignBox::onMoveLeft()
{
    // Remembers whether the scene really paged; on false the box keeps the focus and up goes on
    // working.
    pagedAway = scene->moveLeft();
}

void CampaignBox::onMoveRight()
{
    pagedAway = scene->moveRight();
}

bool CampaignBox::isPopupOpen()
{
    // A popup that is still held but already closed does not count as open.
    return levelPopup != nullptr && levelPopup->isOpen();
}

void CampaignBox::closePopup()
{
    if (levelPopup != nullptr) {
        levelPopup->close();
        // Reports the close as a back answer, so clean-up takes the same path as the player's own
        // choice and ends in releasePopup.
        onPopupResult(LEVEL_POPUP_BACK);
    }
}

void CampaignBox::openFirstPopup()
{
    // Takes the same path as a tap on the first button. The play-more page has no level buttons
    // and is left alone.
    if (!isPopupOpen() && !levelButtons.empty()) {
        onLevelButtonClicked(levelButtons.front());
    }
}

void CampaignBox::onCheatButtonClicked()
{
    for (LevelButton* button : levelButtons) {
        // Changes the buttons; isLevelLocked goes on answering from the level data and the
        // profile, not from a button's own flag.
        button->setLocked(false, true);
    }
}

} // namespace ashvale
