/*
 * Builds the page of one level as a sprite that is its own background plate, and reports what the
 * player chose to the owner through a callback. Init reads the level, its campaign, the saves and
 * the profile, then lays out texts and buttons and leaves everything transparent until open()
 * fades it in. In the two multiplayer modes play or restart first swaps in a settings page, with a
 * gold slider for pass and play or a side choice and stake for online, and a second press starts
 * the match. The choices collect in startSettings, while settingsShown and joinSide decide what is
 * visible and enabled. Input belongs either to the popup's control handler or to the faction
 * selector's own.
 */
#include "game/scenes/LevelPopup.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/match/OnlineStakes.h"
#include "game/match/TurnDataHead.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/FactionSelector.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/ui/VolumeSlider.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

constexpr float kButtonInset = 15.0f;
constexpr float kButtonBottom = 13.0f;
constexpr float kTextLeft = 14.0f;
constexpr float kTitleTop = 10.0f;
// A title that would have to shrink below this share of its size scrolls instead.
constexpr float kTitleSmallestScale = 0.7f;
constexpr float kFlavourTop = 32.0f;
// Rows are shares of the plate's height, counted from its lower edge, so they follow plates of
// different sizes.
constexpr float kSettingsRow = 0.63f;
constexpr float kSettingsGap = 5.0f;
constexpr float kSelectorRow = 0.67f;
constexpr float kMedalScale = 0.7f;
// The stake's distance to the buttons beside it.
constexpr float kStakeGap = 2.0f;

// Looks up the key in the current language. The size class is an index that LanguageConfig turns
// into a font size, not a size itself. Callers that keep the label in a member must retain it, as
// the destructor releases it.
kite::KTLabelTTF* label(const char* key, int sizeClass)
{
    return kite::KTLabelTTF::create(qvutil::Language::getString(key).c_str(),
                                    LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                    float(LanguageConfig::getFontSize(sizeClass)));
}

} // namespace

// Also runs for a popup whose init failed halfway, so many members may never have been filled. The
// medal, titleNode and joinFlag are not released here because the popup took no reference of its
// own to them; the owner was never retained either.
LevelPopup::~LevelPopup()
{
    owner = nullptr;
    callback = nullptr;
    kite::ktReleaseAndNull(titleLabel);
    kite::ktReleaseAndNull(flavourLabel);
    kite::ktReleaseAndNull(goldLabel);
    kite::ktReleaseAndNull(stakeLabel);
    kite::ktReleaseAndNull(sideLabel);
    kite::ktReleaseAndNull(joinPlate);
    kite::ktReleaseAndNull(goldNumber);
    kite::ktReleaseAndNull(backButton);
    kite::ktReleaseAndNull(playButton);
    kite::ktReleaseAndNull(restartButton);
    kite::ktReleaseAndNull(goldSlider);
    kite::ktReleaseAndNull(factionSelector);
    // The handler's callbacks point at this popup, so it is stopped before the popup gives up its
    // reference.
    if (controlHandler != nullptr) {
        controlHandler->onStop();
        controlHandler->release();
    }
}

// Returns null when init fails. A popup that succeeds is autoreleased, so the caller has to retain
// it or add it to a parent to keep it.
LevelPopup* LevelPopup::createWithLevelId(int levelId, GameMode mode, kite::KTObject* owner,
                                          SEL_LevelPopupResult callback)
{
    LevelPopup* popup = new LevelPopup();
    if (!popup->initWithLevelId(levelId, mode, owner, callback)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// Fails on an unknown level or campaign, a plate that cannot be made, an unknown game mode, or a
// multiplayer page that cannot be built. The order matters: the plate gives the size all positions
// derive from, the multiplayer page comes before the buttons, and the stake needs both the buttons
// and the faction selector.
bool LevelPopup::initWithLevelId(int levelId, GameMode mode, kite::KTObject* target, SEL_LevelPopupResult selector)
{
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();

    level = LevelData::getLevelDataById(levelId);
    const CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    if (campaign == nullptr) {
        kite::KTLog("LevelPopup: level %d or its campaign is unknown", levelId);
        return false;
    }
    // The first player entry decides the side. A level without players gets 0, which leads to the
    // plate without a side in its name.
    const int faction = level->getPlayerData().empty() ? 0 : int(level->getPlayerData().front().fraction);
    std::string plate = "LSMissionExpanded";
    // A multiplayer campaign wins over the side: its level gets LSMissionExpandedMultiplayer even
    // when the first player is German.
    if (campaign->multiplayer) {
        plate += "Multiplayer";
    } else if (faction == PLAYER_FRACTION_GERMAN) {
        plate += "German";
    } else if (faction == PLAYER_FRACTION_SOVIET) {
        plate += "Soviet";
    }
    // From here on the popup is the plate sprite, and getContentSize() gives the plate's size. No
    // position may be worked out earlier.
    if (!initWithSpriteFrameName(plate.c_str())) {
        return false;
    }
    startSettings.gameMode = mode;
    startSettings.faction = faction;
    owner = target;
    callback = selector;
    // Depends on the mode the page was opened in, not on the campaign's multiplayer flag, which
    // picks the plate alone.
    multiplayer = mode == GAME_MODE_PASS_AND_PLAY || mode == GAME_MODE_ONLINE;
    const kite::KTSize size = getContentSize();

    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const bool perfect = profile->hasPerfectlyFinishedLevel(levelId);
    bool saveAvailable = false;
    // An online page never looks for a save, so saveAvailable stays false there and it gets no
    // restart button. onPlayClicked then leads to the settings.
    if (mode == GAME_MODE_CAMPAIGN || mode == GAME_MODE_PASS_AND_PLAY) {
        saveAvailable = Utility::isAnySavegameAvailable(levelId);
    } else if (mode != GAME_MODE_ONLINE) {
        kite::KTLog("LevelPopup: game mode %d is unknown", int(mode));
        return false;
    }

    if (!level->getFlavorTextImage().empty()) {
        kite::KTSprite* picture = kite::KTSprite::createWithSpriteFrameName(level->getFlavorTextImage().c_str());
        if (picture != nullptr) {
            picture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
            addChild(picture);
        }
    }
    if (kite::KTSprite* screws = kite::KTSprite::createWithSpriteFrameName("LSMissionExpandedScrews")) {
        screws->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        addChild(screws);
    }

    titleLabel = label(level->getNameMacro().c_str(), 12);
    titleLabel->retain();
    // Twice kTextLeft, so the title keeps the same margin on both sides.
    float room = size.width - 28.0f;
    if (perfect) {
        kite::KTSprite* medalFrame = kite::KTSprite::createWithSpriteFrameName("Medal");
        room = size.width - 18.0f - (medalFrame != nullptr ? medalFrame->getContentSize().width : 0.0f);
    }
    titleNode = titleLabel;
    // A title a little too long for its room shrinks into it, as far as it stays readable; only a
    // longer one runs as a ticker, which shows it cut at both ends most of the time.
    const float titleWidth = titleLabel->getContentSize().width;
    // With a room of 200, a title 250 wide has the ratio 0.8 and is scaled to 0.784, which makes
    // it 196 wide; the factor 0.98 leaves a small gap. A title 300 wide has the ratio 0.67 and
    // goes to the ticker. An empty title is narrower than the room, so the division is not reached
    // with zero.
    if (room <= titleWidth && room / titleWidth >= kTitleSmallestScale) {
        titleLabel->setScale(room / titleWidth * 0.98f);
    } else if (room <= titleWidth) {
        // The ticker now holds the label, and titleNode names whichever of the two is on the page.
        // Move or hide titleNode, not titleLabel, so that both cases work.
        titleNode = AutoScrollNode::createWithItem(kite::KTSize(room, titleLabel->getContentSize().height), true,
                                                   titleLabel, kite::KTPoint(0.0f, 0.0f), kite::KTPoint(0.0f, 0.0f));
    }
    titleNode->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    titleNode->setPosition(kite::KTPoint(kTextLeft, size.height - kTitleTop));
    addChild(titleNode);

    // The width is fixed and the height left at 0, so the text wraps and takes as many lines as it
    // needs. It is anchored at its top and grows downwards.
    flavourLabel = kite::KTLabelTTF::create(qvutil::Language::getString(level->getFlavorTextMacro()).c_str(),
                                            LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                            float(LanguageConfig::getFontSize(13)),
                                            kite::KTSize(size.width - 64.0f, 0.0f), kite::kKTTextAlignmentLeft);
    flavourLabel->retain();
    flavourLabel->setAnchorPoint(kite::KTPoint(0.0f, 1.0f));
    flavourLabel->setPosition(kite::KTPoint(kTextLeft, size.height - kFlavourTop));
    addChild(flavourLabel);

    // Runs before the buttons exist, so nothing in it may use backButton or playButton.
    if (multiplayer && !buildMultiplayerPage(*level)) {
        return false;
    }

    backButton = makeButton("ButtonLS", "ButtonLSPressed", "ButtonLSSelect", "IconBack", "IconBackPressed",
                            static_cast<SEL_MenuButton>(&LevelPopup::onCancelClicked));
    backButton->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    backButton->setPosition(kite::KTPoint(kButtonInset, kButtonBottom));
    playButton = makeButton("ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", "IconPlay",
                            "IconPlayPressed", static_cast<SEL_MenuButton>(&LevelPopup::onPlayClicked));
    playButton->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
    playButton->setPosition(kite::KTPoint(size.width - kButtonInset, kButtonBottom));
    backButton->setHintKey("T_HINT_BACK");
    playButton->setHintKey(saveAvailable ? "T_HINT_PLAY_SAVED" : "T_HINT_PLAY");
    // Focus links for the page with two buttons. A restart button, if there is one, is put in
    // between by the links set below.
    backButton->setNextFocusRight(playButton);
    playButton->setNextFocusLeft(backButton);
    buttons.push_back(backButton);
    if (saveAvailable) {
        restartButton = makeButton("ButtonLS", "ButtonLSPressed", "ButtonLSSelect", "IconRestart",
                                   "IconRestartPressed", static_cast<SEL_MenuButton>(&LevelPopup::onRestartClicked));
        // In the middle of the room between back and play: at a fixed distance from play it ran
        // into the back button on the narrow plate.
        restartButton->setHintKey("T_HINT_RESTART_LEVEL");
        // The right edge of the back button; this room hides the title's variable of the same
        // name. On a plate 300 wide with a back button of 60 and a play button of 80, the gap runs
        // from 75 to 205 and the restart button is centred at 140.
        const float room = backButton->getContentSize().width + kButtonInset;
        restartButton->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
        restartButton->setPosition(
            kite::KTPoint((room + size.width - kButtonInset - playButton->getContentSize().width) / 2.0f,
                          kButtonBottom));
        backButton->setNextFocusRight(restartButton);
        restartButton->setNextFocusLeft(backButton);
        restartButton->setNextFocusRight(playButton);
        playButton->setNextFocusLeft(restartButton);
        buttons.push_back(restartButton);
    }
    buttons.push_back(playButton);
    // The selector exists in online mode alone, and so do the stake and side labels. Later code
    // tests factionSelector and then uses stakeLabel without a test of its own.
    if (factionSelector != nullptr) {
        addStakeLabel();
    }
    for (MenuButton* button : buttons) {
        controlHandler->registerButton(button);
    }
    // Play is the preselected button, so confirming at once continues or starts the level.
    controlHandler->setSelection(playButton);

    if (perfect) {
        medal = kite::KTSprite::createWithSpriteFrameName("Medal");
        if (medal != nullptr) {
            medal->setAnchorPoint(kite::KTPoint(1.0f, 1.0f));
            medal->setPosition(kite::KTPoint(size.width - 8.0f, size.height - 15.0f));
            medal->setScale(kMedalScale);
            addChild(medal);
        }
    }

    // Start invisible for the fade of open(). The children are set one by one, as they are in
    // fadeTo(), so a child added to the page has to come before this loop to fade in with the
    // rest.
    setOpacity(0);
    kite::KTArray* children = getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(static_cast<kite::KTObject*>(children->objectAtIndex(i)))) {
            rgba->setOpacity(0);
        }
    }

    addChild(controlHandler);
    controlHandler->setActive(true);
    controlHandler->onStart();
    namespace InputTypes = qvutil::InputTypes;
    // The popup handles up, left and right itself and hands them on to the campaign box where it
    // has no use for them. The shoulder buttons do the same as left and right.
    const auto up = static_cast<kite::SEL_CallFunc>(&LevelPopup::onMoveUp);
    const auto left = static_cast<kite::SEL_CallFunc>(&LevelPopup::onMoveLeft);
    const auto right = static_cast<kite::SEL_CallFunc>(&LevelPopup::onMoveRight);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_UP, this, up, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_RIGHT, this, right, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_RIGHT, this, right, false);
    return true;
}

// Online gets a faction selector and pass and play a gold slider, so at most one of the two
// members is set; the rest of the class relies on that. The controls are created hidden and
// disabled, and showMultiplayerSettings() brings them up. A false result makes the whole init
// fail.
bool LevelPopup::buildMultiplayerPage(const LevelData& data)
{
    const kite::KTSize size = getContentSize();
    startSettings.settingsFlag = 1;
    if (startSettings.gameMode == GAME_MODE_ONLINE) {
        // Online play has no slider: the starting gold is the level's default and is not changed
        // on this page.
        startSettings.startGold = data.getMultiplayerMoneyDefault();
        factionSelector = FactionSelector::create(this);
        if (factionSelector == nullptr) {
            return false;
        }
        factionSelector->retain();
        factionSelector->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        factionSelector->setPosition(kite::KTPoint(size.width * 0.5f, size.height * kSelectorRow));
        factionSelector->setIsEnabled(false);
        factionSelector->setVisible(false);
        // While the selector has the focus the popup's own handler is stopped, so the confirm key
        // has to be heard on the selector's handler to start the match from there.
        factionSelector->getControlHandler()->addOnReleaseCallback(
            qvutil::InputTypes::KEY_BUTTON_A, this,
            static_cast<kite::SEL_CallFunc>(&LevelPopup::onControllerPlayClicked), false);
        addChild(factionSelector);
        return true;
    }
    goldMin = data.getMultiplayerMoneyMin();
    goldMax = data.getMultiplayerMoneyMax();
    // A level without a gold range puts the slider at its start instead of dividing by zero.
    const float t = goldMax != goldMin ? float(data.getMultiplayerMoneyDefault() - goldMin) / float(goldMax - goldMin)
                                       : 0.0f;
    // Takes the default through the same rounding as a moved slider, so the number on the page and
    // the stored gold agree before the slider is touched.
    startSettings.startGold = convertSliderToGoldValue(t);
    const float rowY = size.height * kSettingsRow;
    goldSlider = VolumeSlider::createWithValues(t, "IconGoldSlider");
    if (goldSlider == nullptr) {
        return false;
    }
    goldSlider->retain();
    goldSlider->setSliderDelegate(this);
    // A key moves the gold by one of its steps.
    if (goldMax > goldMin) {
        // The slider runs from 0 to 1, so a gold step becomes a share of the range: if the step
        // were 100, a range of 1500 would give about 0.067. Without a range there is nothing to
        // divide by, and the slider keeps its own step.
        goldSlider->setKeyStep(float(kGoldStep) / float(goldMax - goldMin));
    }
    goldSlider->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    goldSlider->setPosition(kite::KTPoint(size.width * 0.5f, rowY));
    goldSlider->setIsEnabled(false);
    goldSlider->setVisible(false);
    addChild(goldSlider);
    // The arrows move the gold; Enter (the pad's A) on it starts the match, as play does.
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_BUTTON_A, this,
                                         static_cast<kite::SEL_CallFunc>(&LevelPopup::onSliderConfirmed), false);
    // Half the slider's width places the texts on both sides of it. On a page 300 wide with a
    // slider of 120, the label ends at 85 and the number begins at 215.
    const float half = goldSlider->getContentSize().width * 0.5f;
    goldLabel = label("T_GAME_SLIDER_GOLD", 13);
    goldLabel->retain();
    goldLabel->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    goldLabel->setPosition(kite::KTPoint(size.width * 0.5f - half - kSettingsGap, rowY));
    goldLabel->setVisible(false);
    addChild(goldLabel);
    goldNumber = NumberLabel::create("gfx/numbers.PNG", "");
    // The page works without the number. It may be null from here on, so every later use tests it
    // first.
    if (goldNumber != nullptr) {
        goldNumber->retain();
        goldNumber->setValue(startSettings.startGold);
        goldNumber->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        goldNumber->setPosition(kite::KTPoint(size.width * 0.5f + half + kSettingsGap, rowY));
        goldNumber->setVisible(false);
        addChild(goldNumber);
    }
    return true;
}

// Needs the back and play buttons and the selector in their final places, because it measures
// their boxes. Both labels start hidden, and showStake() fills them with current values.
void LevelPopup::addStakeLabel()
{
    // Between back and play: the selector and its title fill the page above.
    const float left = backButton->boundingBox().getMaxX() + kStakeGap;
    // Measured on the two outer buttons. The stake is shown with the settings, when the restart
    // button between them is hidden.
    const float right = playButton->boundingBox().getMinX() - kStakeGap;
    stakeLabel = kite::KTLabelTTF::create(
        stakeText().c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(LanguageConfig::getFontSize(4)),
        kite::KTSize(std::max(0.0f, right - left), 0.0f), kite::kKTTextAlignmentCenter);
    stakeLabel->retain();
    stakeLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    stakeLabel->setPosition(kite::KTPoint((left + right) / 2.0f, backButton->boundingBox().getMidY()));
    stakeLabel->setVisible(false);
    addChild(stakeLabel);
    // Between the faction choice and the buttons.
    const kite::KTSize size = getContentSize();
    // One line: a second one ran into the stake below it.
    sideLabel = kite::KTLabelTTF::create("", LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                         float(LanguageConfig::getFontSize(4)));
    sideLabel->retain();
    sideLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    sideLabel->setPosition(kite::KTPoint(
        size.width / 2.0f,
        (factionSelector->boundingBox().getMinY() + backButton->boundingBox().getMaxY()) / 2.0f));
    sideLabel->setVisible(false);
    addChild(sideLabel);
}

// Builds the text anew from the profile on each call, because the purse can change while the popup
// is open. A purse too small gets the longer text that names both the stake and what the player
// has.
std::string LevelPopup::stakeText() const
{
    // Grouped in the language's way, as every number a player reads.
    const std::string gold = NumberLabel::groupedText(OnlineStakes::stakeOf(level->getId()));
    if (!OnlineStakes::canCover(level->getId())) {
        // Only what the purse holds can be staked.
        const std::string purse = NumberLabel::groupedText(std::max(0, PlayerProfile::sharedInstance()->getGold()));
        return qvutil::Language::getStringWithParams("T_LEVEL_POPUP_STAKE_SHORT", "GOLD", gold.c_str(), "PURSE",
                                                     purse.c_str(), nullptr);
    }
    return qvutil::Language::getStringWithParams("T_LEVEL_POPUP_STAKE", "GOLD", gold.c_str(), nullptr);
}

// Returns the side a joining player would take, or 0 when there is no match to join. waitingLevel
// gets the map of that match and is 0 whenever the result is 0.
int64_t LevelPopup::waitingSide(int& waitingLevel) const
{
    // A match of the map waiting for a second player is joined on the side its opener left. Maps
    // may share a variant: the match joined is then played on the map its opener chose.
    waitingLevel = 0;
    const int variant = OnlineMapConfig::getMatchVariant(level->getId());
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    qvplatform::LocalMatchFile waiting;
    // A negative variant or a missing service counts as no waiting match.
    const int64_t side = variant >= 0 && service ? service->joinableSide(variant, &waiting) : 0;
    // Any value other than the two playable sides is treated as no match, so callers can take a
    // result that is not 0 for a valid PlayerFraction.
    if (side != PLAYER_FRACTION_GERMAN && side != PLAYER_FRACTION_SOVIET) {
        return 0;
    }
    waitingLevel = TurnDataHead::levelOf(waiting.data, "match " + waiting.matchId);
    return side;
}

// Brings the online page up to date with the purse and the match folder, and stores the join found
// in joinSide, which setEnabled() and onRestartClicked() read. It runs when the settings are shown
// or hidden and again just before a match starts. settingsShown must already be right, as it
// decides what becomes visible.
void LevelPopup::showStake()
{
    const bool covered = OnlineStakes::canCover(level->getId());
    stakeLabel->setString(stakeText().c_str());
    stakeLabel->setColor(covered ? kite::ktColor3B{255, 255, 255} : kite::ktColor3B{255, 120, 96});
    // Both texts shrink into their room when a language's words are longer: the stake into the
    // height of the buttons beside it, the side into the page's width.
    const float stakeHeight = stakeLabel->getContentSize().height;
    const float buttonHeight = backButton->boundingBox().size.height;
    // A stake text 60 high beside buttons 40 high is scaled to 0.67. The content size does not
    // include the scale, so repeated calls do not shrink the text further.
    stakeLabel->setScale(stakeHeight > buttonHeight ? buttonHeight / stakeHeight : 1.0f);
    int waitingLevel = 0;
    const int64_t side = waitingSide(waitingLevel);
    // Stays null when the match waits on this very map or on a level that is not known; the text
    // then names the army alone.
    const LevelData* otherMap = waitingLevel != level->getId() ? LevelData::getLevelDataById(waitingLevel) : nullptr;
    // The flag on the plate belongs to one side, so a changed side discards the plate and a new
    // one is built below. joinFlag is a child of the plate and goes with it, which is why its
    // pointer is cleared too.
    if (side != joinSide && joinPlate != nullptr) {
        joinPlate->removeFromParentAndCleanup(true);
        kite::ktReleaseAndNull(joinPlate);
        joinFlag = nullptr;
    }
    joinSide = side;
    const std::string army =
        side != 0 ? Utility::getMultiplayerArmyName(static_cast<PlayerFraction>(side)) : std::string();
    const std::string otherName =
        otherMap != nullptr ? qvutil::Language::getString(otherMap->getNameMacro()) : std::string();
    // Three cases: no join leaves the line empty, a join on another map names that map and the
    // army, and a join on this map names the army.
    sideLabel->setString(side == 0 ? ""
                         : otherMap != nullptr
                             ? qvutil::Language::getStringWithParams("T_LEVEL_POPUP_JOIN_MAP", "MAPNAME", otherName.c_str(),
                                                                     "ARMYNAME", army.c_str(), nullptr)
                                   .c_str()
                             : qvutil::Language::getStringWithParams("T_LEVEL_POPUP_JOIN_SIDE", "ARMYNAME", army.c_str(),
                                                                     nullptr)
                                   .c_str());
    const float sideRoom = getContentSize().width - 28.0f;
    const float sideWidth = sideLabel->getContentSize().width;
    sideLabel->setScale(sideWidth > sideRoom ? sideRoom / sideWidth : 1.0f);
    sideLabel->setVisible(settingsShown && side != 0);
    // A join takes the side its opener left: the page shows that side's flag on the choice's
    // plate where the choice stands, and no choice the join would not use.
    if (side != 0 && joinPlate == nullptr) {
        // Kept with a reference of its own beside the parent's, so it stays valid until the side
        // changes or the popup is destroyed.
        joinPlate = kite::KTNode::create();
        joinPlate->retain();
        joinPlate->setPosition(factionSelector->getPosition());
        FactionSelector::addPlate(joinPlate, kite::KTPoint(0.0f, 1.0f));
        joinFlag = kite::KTSprite::createWithSpriteFrameName(side == PLAYER_FRACTION_GERMAN ? "ToggleFlagGermanActive"
                                                                                            : "ToggleFlagSovietActive");
        if (joinFlag != nullptr) {
            joinFlag->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            joinPlate->addChild(joinFlag);
        }
        addChild(joinPlate);
    }
    if (joinPlate != nullptr) {
        joinPlate->setVisible(settingsShown);
    }
    // While the settings are shown, either the join plate or the selector is visible, never both.
    // While they are hidden, neither is.
    factionSelector->setVisible(settingsShown && side == 0);
}

// Returns the button already added to the popup and with an extra reference for the member that
// keeps it, so callers must not retain it again.
MenuButtonSprite* LevelPopup::makeButton(const char* normal, const char* pressed, const char* selected,
                                         const char* icon, const char* iconPressed, SEL_MenuButton selector)
{
    MenuButtonSprite* button = MenuButtonSprite::createWithFrame(normal, pressed, selected, this, selector);
    button->retain();
    SpriteFrameComponent* iconComponent =
        SpriteFrameComponent::createFromSpriteFrameName(button, 0, icon, iconPressed, icon);
    // The play icon sits a little left of the middle: on a button 80 wide at 36 instead of 40.
    if (selector == static_cast<SEL_MenuButton>(&LevelPopup::onPlayClicked)) {
        const kite::KTSize buttonSize = button->getContentSize();
        iconComponent->getSprite()->setPosition(kite::KTPoint(buttonSize.width * 0.45f, buttonSize.height * 0.5f));
    }
    button->addButtonComponent(iconComponent);
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    addChild(button);
    return button;
}

int LevelPopup::getLevelId()
{
    return level != nullptr ? level->getId() : 0;
}

// Fades the popup and, separately, its children that have an opacity, all over the same time. The
// action in then follows the popup's own fade and may be null.
void LevelPopup::fadeTo(uint8_t opacity, kite::KTFiniteTimeAction* then)
{
    // Stops everything running on the popup, not just an earlier fade: a pending
    // showMultiplayerSettingsFinshed() or a queued slider start is dropped as well.
    stopAllActions();
    if (then != nullptr) {
        runAction(kite::KTSequence::create(kite::KTFadeTo::create(kFadeDuration, opacity), then, nullptr));
    } else {
        runAction(kite::KTFadeTo::create(kFadeDuration, opacity));
    }
    kite::KTArray* children = getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (dynamic_cast<kite::KTRGBAProtocol*>(child) != nullptr) {
            child->runAction(kite::KTFadeTo::create(kFadeDuration, opacity));
        }
    }
}

void LevelPopup::open()
{
    if (opened) {
        return;
    }
    opened = true;
    fadeTo(255, nullptr);
}

// Does nothing unless the popup was opened. Input stops at once, while the popup stays in its
// parent until the fade has ended.
void LevelPopup::close()
{
    if (!opened) {
        return;
    }
    stopAllActions();
    stopControlHandler();
    fadeTo(0, kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&LevelPopup::onCloseActionFinished)));
}

void LevelPopup::onCloseActionFinished()
{
    opened = false;
    // The parent may hold the last reference, so nothing of the popup may be used after this.
    removeFromParentAndCleanup(true);
}

// Enabling does not wake controls that are out of use: the slider and the selector stay disabled
// while the settings are hidden, and the selector also when a join already fixes the side.
void LevelPopup::setEnabled(bool enabled)
{
    backButton->setIsEnabled(enabled);
    playButton->setIsEnabled(enabled);
    if (restartButton != nullptr) {
        restartButton->setIsEnabled(enabled);
    }
    if (goldSlider != nullptr) {
        goldSlider->setIsEnabled(enabled && settingsShown);
    }
    if (factionSelector != nullptr) {
        factionSelector->setIsEnabled(enabled && settingsShown && joinSide == 0);
    }
}

// Called with fromBox set, a visible selector gets the input first; otherwise the popup's own
// handler takes it.
void LevelPopup::startControlHandler(bool fromBox)
{
    if (fromBox && factionSelector != nullptr && factionSelector->isVisible()) {
        focusSelector();
        return;
    }
    controlHandler->setActive(true);
    controlHandler->onStart();
}

// Passes the input from the popup's handler to the selector's, so that one key press is not
// handled by both.
void LevelPopup::focusSelector()
{
    factionSelector->startControlHandler();
    stopControlHandler();
}

void LevelPopup::stopControlHandler()
{
    controlHandler->setActive(false);
    controlHandler->onStop();
}

void LevelPopup::selectBackButton()
{
    controlHandler->setSelection(backButton);
}

void LevelPopup::selectPlayButton()
{
    controlHandler->setSelection(playButton);
}

// Swaps between the level's description and its match settings. The buttons are locked first and
// unlocked after kSettingsDelay, so a press during the change does not act on the page that is
// just appearing.
void LevelPopup::showMultiplayerSettings(bool show)
{
    // Set before the calls below, because setEnabled() and showStake() both read it.
    settingsShown = show;
    setEnabled(false);
    if (restartButton != nullptr) {
        // With the settings on the page, play starts the new match itself and a separate restart
        // has no role.
        restartButton->setVisible(!show);
    }
    flavourLabel->setVisible(!show);
    if (factionSelector != nullptr) {
        titleNode->setVisible(!show);
        stakeLabel->setVisible(show);
        // As the purse and the folder are now.
        showStake();
        if (!show || factionSelector->isVisible()) {
            focusSelector();
        } else {
            // A join hides the selector, so there is no side to choose: the input stays with the
            // popup's buttons and play is selected.
            startControlHandler(false);
            selectPlayButton();
        }
    }
    if (goldSlider != nullptr) {
        goldSlider->setVisible(show);
        controlHandler->registerButton(goldSlider);
        controlHandler->setIsSilder(goldSlider);
        // These links could not be set when the slider was made, as the buttons did not exist
        // then.
        goldSlider->setNextFocusDown(playButton);
        playButton->setNextFocusUp(goldSlider);
        backButton->setNextFocusUp(goldSlider);
        controlHandler->setSelection(goldSlider);
        goldLabel->setVisible(show);
        if (goldNumber != nullptr) {
            goldNumber->setVisible(show);
        }
    }
    runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(kSettingsDelay),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&LevelPopup::showMultiplayerSettingsFinshed)),
        nullptr));
}

// Ends the lock set by showMultiplayerSettings(). The hidden controls stay disabled: restart while
// the settings are shown, slider and selector while they are not.
void LevelPopup::showMultiplayerSettingsFinshed()
{
    backButton->setIsEnabled(true);
    playButton->setIsEnabled(true);
    if (restartButton != nullptr) {
        restartButton->setIsEnabled(!settingsShown);
    }
    if (goldSlider != nullptr) {
        goldSlider->setIsEnabled(settingsShown);
    }
    if (factionSelector != nullptr) {
        factionSelector->setIsEnabled(settingsShown && joinSide == 0);
    }
}

void LevelPopup::report(LevelPopupResult result)
{
    if (owner != nullptr && callback != nullptr) {
        (owner->*callback)(result);
    }
}

// With the settings open, play starts the match through the restart path. A multiplayer level
// without a save opens the settings first. What remains, a campaign level or a saved pass and play
// match, closes the popup and reports play.
void LevelPopup::onPlayClicked(MenuButton*)
{
    if (multiplayer && settingsShown) {
        // restartButton may be null here; onRestartClicked() ignores its argument.
        onRestartClicked(restartButton);
    } else if (multiplayer && restartButton == nullptr) {
        showMultiplayerSettings(true);
    } else {
        // The owner may release the popup on hearing the result: nothing of it is used after.
        close();
        report(LEVEL_POPUP_PLAY);
    }
}

// Works one step at a time: from the settings back to the description, and from there out of the
// popup.
void LevelPopup::onCancelClicked(MenuButton*)
{
    if (multiplayer && settingsShown) {
        showMultiplayerSettings(false);
    } else {
        close();
        report(LEVEL_POPUP_BACK);
    }
}

// Starts a match afresh, for the restart button and for play on the settings page. In multiplayer
// the first call just opens the settings. The popup does not close itself here: it stops listening
// and leaves the rest to the owner.
void LevelPopup::onRestartClicked(MenuButton*)
{
    if (multiplayer && !settingsShown) {
        showMultiplayerSettings(true);
        return;
    }
    if (factionSelector != nullptr) {
        // The page as the purse and the folder are now. A purse that cannot cover the stake starts
        // no match; nor does a page whose join went or changed its side since it was shown: the
        // player sees the page anew first.
        const int64_t shown = joinSide;
        showStake();
        if (joinSide != shown) {
            showMultiplayerSettings(true);
            return;
        }
        // showStake() has just refreshed and coloured the text, so the player sees why nothing
        // starts.
        if (!OnlineStakes::canCover(level->getId())) {
            return;
        }
        // A join has to take the side its opener left; the selector counts only when a new match
        // is opened.
        startSettings.faction = joinSide != 0 ? static_cast<int32_t>(joinSide) : factionSelector->getSelectedFraction();
    }
    if (owner != nullptr && callback != nullptr) {
        // Comes before the callback, since the owner may release the popup in it and nothing of
        // the popup may be used afterwards.
        stopControlHandler();
        (owner->*callback)(LEVEL_POPUP_RESTART);
    }
}

// Gives onPlayClicked() a form without arguments, as the control handler and KTCallFunc need it.
void LevelPopup::onControllerPlayClicked()
{
    onPlayClicked(playButton);
}

void LevelPopup::onSliderConfirmed()
{
    // The callback is bound to the key and not to the slider, so it also comes when another button
    // is confirmed. The selection test keeps that press from starting the match a second time, and
    // the tag keeps a second start from being queued.
    if (settingsShown && goldSlider->getIsEnabled() && controlHandler->getSelection() == goldSlider &&
        getActionByTag(kTagSliderPlay) == nullptr) {
        // Played on the next frame: the handler that heard the key still reads the slider after
        // this, and playing closes the popup with its slider.
        kite::KTAction* play =
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&LevelPopup::onControllerPlayClicked));
        play->setTag(kTagSliderPlay);
        runAction(play);
    }
}

// Up goes to the visible selector first and otherwise to the campaign box. A set moveUpFlag lets
// one press pass the selector, and is cleared by it.
void LevelPopup::onMoveUp()
{
    if (!moveUpFlag && factionSelector != nullptr && factionSelector->isVisible()) {
        focusSelector();
        return;
    }
    moveUpFlag = false;
    // The owner is known just as a KTObject. If it is no CampaignBox, or null, the cast gives null
    // and the move is ignored; left and right do the same.
    if (auto* box = dynamic_cast<CampaignBox*>(owner)) {
        box->onMoveUp();
    }
}

void LevelPopup::onMoveLeft()
{
    if (auto* box = dynamic_cast<CampaignBox*>(owner)) {
        box->onMoveLeft();
    }
}

void LevelPopup::onMoveRight()
{
    if (auto* box = dynamic_cast<CampaignBox*>(owner)) {
        box->onMoveRight();
    }
}

// Turns a slider position from 0 to 1 into gold, rounded to the nearest multiple of kGoldStep and
// then held within the range. If the step were 100, a range from 500 to 2000 at 0.5 would give
// 1250 and then 1300. With 1950 as the upper end, position 1 would round to 2000 and be cut to
// 1950, so a limit need not be a multiple of the step. Adding 0.5 before cutting rounds correctly
// for amounts of zero or more.
int LevelPopup::convertSliderToGoldValue(float t) const
{
    const float v = float(goldMin) + float(goldMax - goldMin) * t;
    const int g = int(std::trunc(v / float(kGoldStep) + 0.5f)) * kGoldStep;
    if (g > goldMax) {
        return goldMax;
    }
    if (g < goldMin) {
        return goldMin;
    }
    return g;
}

// Updates just the number while the slider moves. startSettings keeps the old gold until the drag
// or key press ends and storeSliderGold() runs.
void LevelPopup::onValueChanged(VolumeSlider* slider)
{
    if (goldNumber != nullptr) {
        goldNumber->setValue(convertSliderToGoldValue(slider->getCurrentValue()));
    }
}

// Both ways of finishing a change, dragging and pressing a key, end here, so the gold handed to
// the match is the value the number shows.
void LevelPopup::storeSliderGold(VolumeSlider* slider)
{
    startSettings.startGold = convertSliderToGoldValue(slider->getCurrentValue());
    if (goldNumber != nullptr) {
        goldNumber->setValue(startSettings.startGold);
    }
}

void LevelPopup::onFinishedDrag(VolumeSlider* slider)
{
    storeSliderGold(slider);
}

void LevelPopup::onFinishedButtonPress(VolumeSlider* slider, qvutil::InputTypes::KeyCodes)
{
    storeSliderGold(slider);
}

} // namespace ashvale
