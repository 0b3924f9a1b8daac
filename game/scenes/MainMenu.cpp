/*
 * Builds the title screen and drives it from entry to the start of a game mode. init lays out
 * scenery, logo, edge buttons and mode buttons, links them for controller focus, and either plays
 * the intro or jumps to its end state. onEnter takes a UI block unit and registers the menu with
 * its services; onExit undoes the registrations. enableButtons gives a unit back and hands input
 * to controlHandler once the UI is free. showNextPopup picks at most one waiting popup and takes a
 * block unit for it, and the callback that closes it looks for the next. fadeOutMenuAndStartMode
 * clears the screen and, half a second later, has the scene replaced through the installed
 * factory.
 */
#include "game/scenes/MainMenu.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/Platform.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/hud/ControlsHelpNode.h"
#include "game/profile/QuestHandler.h"
#include "game/ui/AnalyticsNode.h"
#include "game/ui/DailyRewardNode.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/SpecialRewards.h"
#include "game/ui/SpecialRewardsNode.h"
#include "game/scenes/CloudLinks.h"
#include "game/profile/FrameworkConstants.h"
#include "game/scenes/MainMenuButton.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/SceneHelpers.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/BackdropCache.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FoldingMenu.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/Popup.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/ScaleComponent.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/SmokeSpawner.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

// Configuration keys of the social pages; a missing or non-web address leaves the slot empty.
const char* const kFacebookKey = "social.facebook";
const char* const kYoutubeKey = "social.youtube";
const char* const kInstagramKey = "social.instagram";
const char* const kGoogleplusKey = "social.googleplus";

std::string socialAddress(const char* key)
{
    const std::string address = qvinternal::Platform::getConfigurationKey(key, "");
    if (address.empty()) {
        return address;
    }
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        kite::KTLog("Error: MainMenu: the address under %s is not a web address", key);
        return std::string();
    }
    return address;
}

} // namespace

constexpr float MainMenu::kFireIntervals[8];

// Names the menu that is on stage, not merely one that exists: onEnter sets it and onExit clears
// it, so it is null before the first entry. It holds no reference of its own.
MainMenu* MainMenu::currentInstance_ = nullptr;
MainMenu::ModeSceneFactory MainMenu::modeSceneFactory;

void MainMenu::setModeSceneFactory(ModeSceneFactory factory)
{
    modeSceneFactory = std::move(factory);
}

// Yields nullptr while no factory is installed, and passes on whatever the factory returns, so
// callers must be ready for null. onClickedStart replaces the scene only when it gets one.
kite::KTScene* MainMenu::createModeScene(GameMode mode)
{
    return modeSceneFactory ? modeSceneFactory(mode) : nullptr;
}

// Returns an autoreleased menu, so a caller that wants to keep it must retain it. When init fails,
// the half-built object is deleted directly and its destructor runs on whatever init had reached,
// which is why the destructor tests pointers for null before releasing them.
MainMenu* MainMenu::create(bool fromGame, bool skipIntro)
{
    MainMenu* menu = new MainMenu();
    if (!menu->init(fromGame, skipIntro)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

MainMenu::MainMenu() = default;

MainMenu::~MainMenu()
{
    unscheduleUpdate();
    // A menu that never came on stage still has its intro and backdrop actions queued; they hold
    // the children until stopped.
    if (kite::KTArray* children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            static_cast<kite::KTNode*>(children->objectAtIndex(i))->cleanup();
        }
    }
    // These pointers are released here, so code that fills one of them has to retain it first. The
    // same holds for the three objects in the later loop that starts with muzzleFlash.
    for (kite::KTNode* kept : {static_cast<kite::KTNode*>(onlineSubmenu), static_cast<kite::KTNode*>(openGamesBadge),
                               static_cast<kite::KTNode*>(openGamesLabel), static_cast<kite::KTNode*>(newsBadge),
                               static_cast<kite::KTNode*>(newsLabel)}) {
        if (kept != nullptr) {
            kept->release();
        }
    }
    // The sound is stopped before its reference is dropped; giving up the reference is no promise
    // that it falls silent.
    if (movementSound != nullptr) {
        movementSound->stop();
        movementSound->release();
    }
    for (MenuButtonSprite* button : leftColumn) {
        if (button != nullptr) {
            button->release();
        }
    }
    for (MenuButton* button : {static_cast<MenuButton*>(settingsButton), static_cast<MenuButton*>(infoButton),
                               static_cast<MenuButton*>(gamepadHelpButton), static_cast<MenuButton*>(modeButtons[0]),
                               static_cast<MenuButton*>(modeButtons[1]), static_cast<MenuButton*>(modeButtons[2])}) {
        if (button != nullptr) {
            button->release();
        }
    }
    if (foldingMenu != nullptr) {
        foldingMenu->release();
    }
    for (kite::KTObject* kept : {static_cast<kite::KTObject*>(muzzleFlash), static_cast<kite::KTObject*>(fireAnimation),
                                 static_cast<kite::KTObject*>(explosionAnimation)}) {
        if (kept != nullptr) {
            kept->release();
        }
    }
    if (controlHandler != nullptr) {
        controlHandler->onStop();
        controlHandler->release();
    }
    // The user data points at hooks, so it is cleared before the delete and never refers to freed
    // memory.
    setUserData(nullptr);
    delete hooks;
}

// The order matters. controlHandler must exist before linkFocusGraph registers buttons with it,
// and the edge and mode buttons must exist before either intro function, since both use them
// without creating anything. hooks comes last, and the popup functions read hooks->start and
// hooks->stop, so no popup may be opened from within init.
bool MainMenu::init(bool, bool skipIntro)
{
    if (!kite::KTScene::init()) {
        return false;
    }
    const kite::KTSize win = kite::KTDirector::sharedDirector()->getWinSize();
    setContentSize(win);
    // Its clouds, fog and tank are scenery: left alone, the menu rests at a low frame rate.
    setRestful(true);

    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    // On stage with the menu, so that its per-frame update runs.
    addChild(controlHandler);

    // The far layers never move: drawn once, they cost one opaque fill a frame.
    backdrop = BackdropCache::create(win);
    if (backdrop != nullptr) {
        addChild(backdrop, 0);
    }
    // Without a backdrop cache the far layers are attached to the menu itself, so the picture
    // still appears but is not drawn from the cache.
    addMenuBackground(backdrop != nullptr ? static_cast<kite::KTNode*>(backdrop) : this, this, win, false, 0, false,
                      false);
    addGradient();

    logo = kite::KTSprite::createWithSpriteFrameName("Logo");
    if (logo != nullptr) {
        logo->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        logo->setPosition(kite::KTPoint(0.5f * win.width, 0.73f * win.height));
        logo->setOpacity(0);
        logo->setScale(10.0f);
        addChild(logo, 10);
    }

    addSocialMenu();
    addOptionsMenu();

    smoke = SmokeSpawner::create(25, 0.4f);
    if (smoke != nullptr) {
        smoke->setPosition(kite::KTPoint(0.05f * win.width, 0.075f * win.height));
        addAboveForeground(smoke, 3);
    }

    addTank();
    addCloudAndFogRows();

    // The online button opens its submenu; the other two start their mode.
    const char* keys[3] = {"T_GAMEMODE_CAMPAIGN", "T_GAMEMODE_PASS_AND_PLAY", "T_GAMEMODE_ONLINE"};
    const char* icons[3] = {"IconSinglePlayer", "IconMultiPlayer", "IconGamecenter"};
    const float heights[3] = {0.40f, 0.12f, 0.26f};
    // Two methods share the name openTBMPMenu or showControllerPopup with different parameters, so
    // a cast to the exact member type has to pick the overload before the cast to the selector
    // type. Here the inner cast chooses the one that takes the pressed button.
    const SEL_MenuButton clicks[3] = {
        static_cast<SEL_MenuButton>(&MainMenu::fadeOutMenuAndStartMode),
        static_cast<SEL_MenuButton>(&MainMenu::fadeOutMenuAndStartMode),
        static_cast<SEL_MenuButton>(static_cast<void (MainMenu::*)(MenuButton*)>(&MainMenu::openTBMPMenu))};
    for (int i = 0; i < 3; ++i) {
        MainMenuButton* button =
            MainMenuButton::createMainMenuButton(qvutil::Language::getString(keys[i]), icons[i], this, clicks[i]);
        if (button == nullptr) {
            kite::KTLog("Error: MainMenu: the %s button could not be made", keys[i]);
            return false;
        }
        // The menu keeps a reference of its own beside the child list, and the destructor gives it
        // back. The pointers in modeButtons thus stay valid even if a button is taken off the
        // screen.
        button->retain();
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        button->setPosition(kite::KTPoint(0.5f * win.width, heights[i] * win.height));
        button->setOpacity(0);
        button->setScale(0.0f);
        addChild(button, 9);
        modeButtons[i] = button;
    }

    if (skipIntro) {
        introAnimationSkip();
    } else {
        introAnimationStart();
    }
    // No online submenu exists to take the first selection, so the campaign button takes it on
    // either path.
    linkFocusGraph(modeButtons[0]);

    hooks = new NavigationHooks{static_cast<kite::SEL_CallFunc>(&MainMenu::startControlHandler),
                                static_cast<kite::SEL_CallFunc>(&MainMenu::stopControlHandler)};
    setUserData(hooks);
    return true;
}

// Keeps at least 10 units free above the buttons even when the profile asks for less. With a
// height of 768, a border of 0 gives 758 and a border of 24 gives 744.
float MainMenu::topEdge() const
{
    return getContentSize().height - std::max(PlayerProfile::sharedInstance()->getButtonBorderUD(), 10.0f);
}

// Unlike topEdge this applies no minimum: with a border of 0 the right column sits flush with the
// screen edge, as its tabs are anchored by their right side.
float MainMenu::rightEdge() const
{
    return getContentSize().width - PlayerProfile::sharedInstance()->getButtonBorderLR();
}

// Resting x of the game-service row, whose anchor is its right end. The row is moved further left
// by the overhang of its end cap: a right edge of 1004 and an overhang of 6 give 998. foldingMenu
// is used unchecked, so callers test it for null first, as both intro functions do.
float MainMenu::gameServicesRowX() const
{
    return rightEdge() - foldingMenu->getEndCapOverhang();
}

bool MainMenu::controllerConnected() const
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    return manager != nullptr && manager->connected;
}

// Fills leftColumn only for links with a usable address. A skipped link leaves a null slot there
// and a gap on screen, because the height is worked out from the loop index and not from the
// number of buttons made. The destructor and getLeftButtons both step over null slots.
void MainMenu::addSocialMenu()
{
    const float top = topEdge();
    const float left = std::max(PlayerProfile::sharedInstance()->getButtonBorderLR(), 10.0f);
    struct Link {
        int slot;
        const char* key;
        const char* normal;
        const char* selected;
        const char* hint;
        SEL_MenuButton click;
    };
    const Link links[3] = {
        {0, kFacebookKey, "ButtonFacebook", "ButtonFacebookSelected", "T_HINT_FACEBOOK",
         static_cast<SEL_MenuButton>(&MainMenu::onClickedFacebook)},
        {1, kYoutubeKey, "ButtonYoutube", "ButtonYoutubeSelected", "T_HINT_YOUTUBE",
         static_cast<SEL_MenuButton>(&MainMenu::onClickedYoutube)},
        {3, kInstagramKey, "ButtonInstagram", "ButtonInstagramSelected", "T_HINT_INSTAGRAM",
         static_cast<SEL_MenuButton>(&MainMenu::onClickedInstagram)},
    };
    for (int k = 0; k < 3; ++k) {
        const Link& link = links[k];
        if (socialAddress(link.key).empty()) {
            continue;
        }
        MenuButtonSprite* button =
            MenuButtonSprite::createWithFrame(link.normal, link.selected, link.selected, this, link.click);
        button->setHintKey(link.hint);
        button->addButtonComponent(new ScaleComponent(button, 0));
        const kite::KTSize size = button->getContentSize();
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        // Successive buttons are one unit closer than their height, so their borders overlap by
        // one. With top at 700 and a height of 60, the centres lie at 671, 612 and 553.
        button->setPosition(kite::KTPoint(left + size.width / 2.0f,
                                          top - float(k + 1) * (size.height - 1.0f) + size.height / 2.0f));
        button->setOpacity(0);
        button->setScale(0.0f);
        addChild(button, 9);
        button->retain();
        leftColumn[link.slot] = button;
    }
}

// Builds the game-service row first, because the column's height on screen is taken from the row's
// position. The buttons are placed just outside the right screen edge, and the intro functions
// bring them in.
void MainMenu::addOptionsMenu()
{
    addGameCenterMenu();
    const float top = topEdge();
    const float width = getContentSize().width;
    struct Option {
        const char* icon;
        const char* pressed;
        const char* hint;
        SEL_MenuButton click;
        MenuButtonSprite** slot;
    };
    // The help picture names the keyboard's keys too: it is there with or without a pad.
    const Option options[3] = {
        {"IconSettings", "IconSettingsPressed", "T_HINT_MENU_SETTINGS",
         static_cast<SEL_MenuButton>(&MainMenu::onClickedMenu), &settingsButton},
        {"IconMissioninfo", "IconMissioninfoPressed", "T_HINT_CONTROLS",
         static_cast<SEL_MenuButton>(static_cast<void (MainMenu::*)(MenuButton*)>(&MainMenu::showControllerPopup)),
         &gamepadHelpButton},
        {"IconInfo", "IconInfoPressed", "T_INFO_HEADER", static_cast<SEL_MenuButton>(&MainMenu::onClickedInfo),
         &infoButton},
    };
    for (int i = 0; i < 3; ++i) {
        MenuButtonSprite* button = MenuButtonSprite::createWithFrame("ButtonRight1", "ButtonRightPressed1",
                                                                     "ButtonRight1Select", this, options[i].click);
        button->setHintKey(options[i].hint);
        SpriteFrameComponent* icon = SpriteFrameComponent::createFromSpriteFrameName(
            button, 0, options[i].icon, options[i].pressed, options[i].icon);
        if (kite::KTSprite* sprite = icon->getSprite()) {
            sprite->setPositionX(sprite->getPositionX() + kEdgeTabIconShift);
        }
        button->addButtonComponent(icon);
        const kite::KTSize size = button->getContentSize();
        button->setAnchorPoint(kite::KTPoint(1.0f, 0.0f));
        // The column hangs below the game-service row: a button reaching into the row's tabs
        // would take touches meant for them.
        float columnTop = top - (size.height - 1.0f);
        // Takes the lower of two limits: one button below the top edge, or the bottom edge of the
        // row. For example, with top at 758 and buttons 60 high the first limit is 699; a row
        // centred at 738 and 100 high ends at 688, so 688 wins. Without a row the first limit
        // stands.
        if (foldingMenu != nullptr) {
            columnTop = std::min(columnTop, foldingMenu->getPositionY() -
                                                foldingMenu->getAnchorPoint().y * foldingMenu->getContentSize().height);
        }
        // The anchor is the lower right corner, so x = width + size.width puts the left side
        // exactly on the screen edge and the button out of sight. With columnTop at 688 and a
        // height of 60, the lower edges lie at 628, 569 and 510, again with one unit of overlap.
        button->setPosition(kite::KTPoint(width + size.width, columnTop - size.height - (size.height - 1.0f) * float(i)));
        addChild(button, 9);
        button->retain();
        *options[i].slot = button;
    }
}

// May leave foldingMenu null when the row cannot be made; the rest of the menu then goes without
// it, and addOptionsMenu, the intro functions and linkFocusGraph each test for that.
void MainMenu::addGameCenterMenu()
{
    // Three frames belong to each place in the row, so 15 names go with 5 clicks. Adding a tab
    // means adding three frames, one click and one hint at the same position in each list,
    // otherwise the later tabs get their neighbour's picture, action or hint.
    const std::vector<std::string> frames = {"IconGamecenter",   "IconGamecenterPressed",   "IconGamecenterPressed",
                                             "IconAchievements", "IconAchievementsPressed", "IconAchievements",
                                             "IconLeaderboard",  "IconLeaderboardPressed",  "IconLeaderboard",
                                             "IconCloudSave",    "IconCloudSavePressed",    "IconCloudSave",
                                             // The row's fifth and last place: the quest list.
                                             "IconMenu",         "IconMenuPressed",         "IconMenu"};
    const std::vector<SEL_MenuButton> clicks = {static_cast<SEL_MenuButton>(&MainMenu::onClickedGameCenter),
                                                static_cast<SEL_MenuButton>(&MainMenu::onClickedAchievements),
                                                static_cast<SEL_MenuButton>(&MainMenu::onClickedLeaderboard),
                                                static_cast<SEL_MenuButton>(&MainMenu::onClickedCloudSave),
                                                static_cast<SEL_MenuButton>(&MainMenu::onClickedQuests)};
    foldingMenu = FoldingMenu::create(frames, clicks, this,
                                      static_cast<kite::SEL_CallFunc>(&MainMenu::onMovedAwayDownFromGC));
    if (foldingMenu == nullptr) {
        return;
    }
    foldingMenu->retain();
    const char* const hints[] = {"T_HINT_GAME_SERVICES", "T_HINT_ACHIEVEMENTS", "T_HINT_LEADERBOARDS", "T_HINT_CLOUD",
                                 "T_HINT_QUESTS"};
    const std::vector<MenuButton*>& tabs = foldingMenu->getButtons();
    // Bounded by both lengths, so a row with fewer or more tabs than there are hints is not read
    // past its end.
    for (size_t i = 0; i < tabs.size() && i < std::size(hints); ++i) {
        tabs[i]->setHintKey(hints[i]);
    }
    const kite::KTSize win = getContentSize();
    const float first = foldingMenu->getFirstButton()->getContentSize().width;
    foldingMenu->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    // With its anchor at the right end, the row waits partly beyond the screen: its right end lies
    // one tab width plus 10 units outside. The intro functions change only x, so the height chosen
    // here is final, and addOptionsMenu relies on it.
    foldingMenu->setPosition(kite::KTPoint(win.width + first + 10.0f, win.height - 30.0f));
    addChild(foldingMenu, 10);
}

// Waits for the delay and then slides for 0.3 seconds, so a delay of 1.25 ends the move at 1.55.
// The tag goes on the whole sequence, not on the move inside it, so finding or stopping it by tag
// covers the waiting time too.
void MainMenu::runMoveTo(MenuButton* button, float delay, const kite::KTPoint& to)
{
    kite::KTAction* move = kite::KTSequence::create(kite::KTDelayTime::create(delay),
                                                    kite::KTMoveTo::create(0.3f, to), nullptr);
    move->setTag(kMoveTag);
    button->runAction(move);
}

// Plays the opening as a set of overlapping actions started at once and spread out by their
// delays: the logo first, then the mode buttons, the row and the left column from 1.0 second on,
// then the right column from top to bottom. Its resting places must match those of
// introAnimationSkip, which sets the same x values directly.
void MainMenu::introAnimationStart()
{
    if (logo != nullptr) {
        logo->setOpacity(0);
        logo->setScale(10.0f);
    }
    // Left buttons follow each other by 0.15 seconds: with three links they start at 1.0, 1.15 and
    // 1.3. Missing links cost no time, since getLeftButtons returns only existing buttons.
    float delay = 1.0f;
    for (MenuButton* button : getLeftButtons()) {
        fadeInEaseSineOut(button, delay, 0.3f);
        delay += 0.15f;
    }
    const float right = rightEdge();
    if (foldingMenu != nullptr) {
        foldingMenu->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(1.0f),
            kite::KTMoveTo::create(0.3f, kite::KTPoint(gameServicesRowX(), foldingMenu->getPositionY())),
            nullptr));
    }
    runMoveTo(settingsButton, 1.25f, kite::KTPoint(right, settingsButton->getPositionY()));
    runMoveTo(gamepadHelpButton, 1.5f, kite::KTPoint(right, gamepadHelpButton->getPositionY()));
    runMoveTo(infoButton, 1.75f, kite::KTPoint(right, infoButton->getPositionY()));
    fadeInEaseSineIn(logo, 0.5f, 0.6f);
    SoundSystem::sharedInstance()->playSoundWithDelay("sfx_logo", 0.65f);
    for (MainMenuButton* button : modeButtons) {
        fadeInEaseSineOut(button, 1.0f, 0.3f);
    }
}

// Puts everything where introAnimationStart would leave it, without queueing an action. A change
// to the end state of one function has to be made in the other as well.
void MainMenu::introAnimationSkip()
{
    if (logo != nullptr) {
        logo->setOpacity(255);
        logo->setScale(1.0f);
    }
    const float right = rightEdge();
    if (foldingMenu != nullptr) {
        foldingMenu->setPositionX(gameServicesRowX());
    }
    gamepadHelpButton->setPositionX(right);
    settingsButton->setPositionX(right);
    infoButton->setPositionX(right);
    std::vector<MenuButton*> shown = getLeftButtons();
    shown.insert(shown.end(), std::begin(modeButtons), std::end(modeButtons));
    // Scale, opacity and the enabled state are all set here because the buttons were created
    // invisible, at scale 0 and opacity 0, and no fade-in will run for them.
    for (MenuButton* button : shown) {
        if (button != nullptr) {
            button->setScale(1.0f);
            button->setOpacity(255);
            button->setIsEnabled(true);
        }
    }
    // Started on enter: an action queued now would keep a menu that is never shown alive.
    enableOnEnter = true;
}

// Connects three columns for controller use. Up and down move within a column; left and right from
// the middle lead to the lowest button of a side column, and the side columns lead back to the
// given initial button. With all three links present, left from campaign goes to Instagram, and
// right or down from there returns to campaign. With no links, bottomLeft is null and the middle
// buttons have no left neighbour. It needs the finished buttons and controlHandler, so init calls
// it late.
void MainMenu::linkFocusGraph(MenuButton* initial)
{
    MenuButton* bottomLeft = getBottomLeftButton();
    MenuButton* bottomRight = getBottomRightButton();
    std::vector<MenuButton*> middle;
    // Top to bottom as they stand.
    for (MainMenuButton* button : {modeButtons[0], modeButtons[2], modeButtons[1]}) {
        if (button != nullptr) {
            middle.push_back(button);
        }
    }
    for (size_t i = 0; i < middle.size(); ++i) {
        middle[i]->setNextFocusLeft(bottomLeft);
        middle[i]->setNextFocusRight(bottomRight);
        middle[i]->setNextFocusUp(i > 0 ? middle[i - 1] : nullptr);
        middle[i]->setNextFocusDown(i + 1 < middle.size() ? middle[i + 1] : nullptr);
    }
    for (MenuButton* button : {static_cast<MenuButton*>(settingsButton), static_cast<MenuButton*>(gamepadHelpButton),
                               static_cast<MenuButton*>(infoButton)}) {
        addControllerGlyph(button);
        controlHandler->registerButton(button);
    }
    for (MenuButton* button : middle) {
        addControllerGlyph(button);
        controlHandler->registerButton(button);
    }

    const std::vector<MenuButton*> left = getLeftButtons();
    // The last button of a side column goes down to the initial button instead of ending there, so
    // the focus cannot get stuck at the foot of the column. The loop for the right column does the
    // same.
    for (size_t i = 0; i < left.size(); ++i) {
        left[i]->setNextFocusUp(i > 0 ? left[i - 1] : nullptr);
        left[i]->setNextFocusDown(i + 1 < left.size() ? left[i + 1] : initial);
        left[i]->setNextFocusRight(initial);
        addControllerGlyph(left[i]);
        controlHandler->registerButton(left[i]);
    }
    const std::vector<MenuButton*> right = getRightButtons();
    for (size_t i = 0; i < right.size(); ++i) {
        right[i]->setNextFocusUp(i > 0 ? right[i - 1] : nullptr);
        right[i]->setNextFocusDown(i + 1 < right.size() ? right[i + 1] : initial);
        right[i]->setNextFocusLeft(initial);
    }

    // The callback is tied to the key, not to a button, so it runs whatever is selected;
    // onMovedToGCfromBelow itself checks that the focus is on the top button of the right column.
    if (foldingMenu != nullptr) {
        controlHandler->addOnReleaseCallback(qvutil::InputTypes::KeyCodes(1), this,
                                             static_cast<kite::SEL_CallFunc>(&MainMenu::onMovedToGCfromBelow), false);
    }
    controlHandler->addOnReleaseCallback(qvutil::InputTypes::KeyCodes(8), this,
                                         static_cast<kite::SEL_CallFunc>(&MainMenu::onControllerBackClicked), false);
    controlHandler->setSelection(initial);
}

// Returns the existing links from top to bottom without nulls, so the caller may use each entry
// unchecked. If the YouTube address is missing, for example, the result is Facebook and Instagram,
// and the focus links join those two directly across the gap.
std::vector<MenuButton*> MainMenu::getLeftButtons() const
{
    std::vector<MenuButton*> buttons;
    for (MenuButtonSprite* button : leftColumn) {
        if (button != nullptr) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

// Top to bottom, matching the placement in addOptionsMenu. linkFocusGraph takes neighbours from
// this order, and getBottomRightButton must name its last entry.
std::vector<MenuButton*> MainMenu::getRightButtons() const
{
    return {settingsButton, gamepadHelpButton, infoButton};
}

MenuButton* MainMenu::getBottomLeftButton() const
{
    const std::vector<MenuButton*> left = getLeftButtons();
    return left.empty() ? nullptr : left.back();
}

MenuButton* MainMenu::getBottomRightButton() const
{
    return infoButton;
}

// While the online submenu shows, the answer is its child tagged kContinueTag, and null if that
// child is not a MenuButton. Callers therefore have to allow for null; otherwise it is the
// campaign button.
MenuButton* MainMenu::getTopMiddleButton() const
{
    if (onlineSubmenu != nullptr && onlineSubmenu->isVisible()) {
        return dynamic_cast<MenuButton*>(onlineSubmenu->getChildByTag(kContinueTag));
    }
    return modeButtons[0];
}

// Entries are used without a null test, so pass lists such as those from getLeftButtons, which
// leave empty slots out. A null target is handed on as it is, just as linkFocusGraph does where
// there is no neighbour.
void MainMenu::setNextFocusLeftToAll(const std::vector<MenuButton*>& buttons, MenuButton* target)
{
    for (MenuButton* button : buttons) {
        button->setNextFocusLeft(target);
    }
}

void MainMenu::setNextFocusRightToAll(const std::vector<MenuButton*>& buttons, MenuButton* target)
{
    for (MenuButton* button : buttons) {
        button->setNextFocusRight(target);
    }
}

// Each registration made here has its counterpart in onExit; a new one must be added in both
// places, or the service keeps calling a menu that has left the stage.
void MainMenu::onEnter()
{
    currentInstance_ = this;
    kite::KTScene::onEnter();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getKeypadDispatcher()->addDelegate(this);
    // Scheduled while on stage only: the scheduler keeps its target alive.
    director->getScheduler()->scheduleSelector(static_cast<kite::SEL_SCHEDULE>(&MainMenu::requestResumableMatches),
                                               this, 5.0f, false);
    // Three cases: with no loop running, the theme leads into the menu loop; with another loop
    // running, it is exchanged for the menu loop; with the menu loop already running nothing is
    // called, so the music goes on without a restart.
    SoundSystem* sound = SoundSystem::sharedInstance();
    if (!sound->isBackgroundLoopPlaying()) {
        sound->playMusicBeforeMusicLoop("main_theme", "menu_loop", 1.75f);
    } else if (!sound->isBackgroundLoopPlaying("menu_loop")) {
        sound->playBackgroundLoop("menu_loop", false, 1.75f);
    }
    qvutil::SocialGamingManager::sharedInstance()->addDelegate(this, "");
    // The answers to the poll below count the matches waiting for this player.
    qvutil::MultiplayerManager::sharedInstance()->addDelegate(static_cast<MyMultiplayerDelegate*>(this), "");
    // Asks once straight away, since the scheduled poll first comes round after its 5 second
    // interval. The delegate is added before this call so that the answer finds a listener.
    requestResumableMatches(0.0f);
    // Drops block units left by earlier scenes, then takes one for the entry, so input stays
    // blocked until enableButtons gives it back. The order cannot be swapped: a reset after the
    // increment would wipe out the new unit.
    Utility::resetBlockCount();
    Utility::incrementBlockCount();
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
    qvutil::DialogManager::sharedInstance()->addDelegate(this, "");
    updateNewsLabel();
    if (enableOnEnter) {
        // The flag is cleared before the action is queued, so entering the stage a second time
        // does not queue it again.
        enableOnEnter = false;
        runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.25f),
                                           kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                                                              &MainMenu::enableButtons)),
                                           nullptr));
    }
}

// The popup chain starts only now, when the transition is over. showNextPopup delays its popups by
// 1.0 second, less than the 1.5 seconds here, and takes its own block unit at once, so the unit
// given back by this action is not the popup's.
void MainMenu::onEnterTransitionDidFinish()
{
    kite::KTScene::onEnterTransitionDidFinish();
    scheduleUpdate();
    showNextPopup();
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(1.5f),
                                       kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                                                          &MainMenu::enableButtons)),
                                       nullptr));
}

void MainMenu::onExit()
{
    // Another menu may have entered before this one leaves; the test keeps the late leaver from
    // wiping out the pointer to its successor.
    if (currentInstance_ == this) {
        currentInstance_ = nullptr;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getScheduler()->unscheduleSelector(static_cast<kite::SEL_SCHEDULE>(&MainMenu::requestResumableMatches),
                                                 this);
    director->getKeypadDispatcher()->removeDelegate(this);
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    qvutil::DialogManager::sharedInstance()->removeDelegate(this, "");
    qvutil::SocialGamingManager::sharedInstance()->removeDelegate(this, "");
    qvutil::MultiplayerManager::sharedInstance()->removeDelegate(static_cast<MyMultiplayerDelegate*>(this), "");
    controlHandler->unregisterAllButtons();
    stopControlHandler();
    kite::KTScene::onExit();
}

void MainMenu::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
}

// Does nothing when the handler is already inactive, so callers may stop it freely and onStop is
// not repeated. startControlHandler has no such test.
void MainMenu::stopControlHandler()
{
    if (controlHandler->getIsActive()) {
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
}

// Gives back one block unit and starts the control handler only if the UI is then free. With two
// units held, say one for the entry and one for a waiting popup, the first call leaves the menu
// blocked and the second opens it. Each call should therefore answer one increment.
void MainMenu::enableButtons()
{
    Utility::decrementBlockCount();
    if (!Utility::isUIBlocked()) {
        startControlHandler();
    }
}

// Can run twice for one press. On the first app start it stores the button, opens the rename popup
// and returns before anything fades; popupClosed and startPendingMode later call it again with the
// stored button. On the normal path it queues the exit animations and leaves the scene change to
// onClickedStart.
void MainMenu::fadeOutMenuAndStartMode(MenuButton* pressed)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    stopControlHandler();
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const bool firstStart = profile->isFirstAppStart();
    const bool renamed = profile->syncSocialName();
    if (firstStart) {
        profile->save();
        pendingModeButton = pressed;
        showRenamePopup();
        return;
    }
    if (renamed) {
        profile->save();
    }

    for (MainMenuButton* button : modeButtons) {
        // Disabling the button stops a second press from starting the sequence again, and
        // stopAllActions ends an intro fade that might still be running and would work against the
        // fade-out.
        if (button != nullptr && button->getIsEnabled()) {
            button->setIsEnabled(false);
            button->stopAllActions();
            button->runAction(kite::KTFadeOut::create(0.5f));
        }
    }
    if (modeButtons[2] != nullptr && openGamesBadge != nullptr) {
        openGamesBadge->runAction(kite::KTFadeOut::create(0.5f));
    }
    if (onlineSubmenu != nullptr) {
        kite::KTArray* children = onlineSubmenu->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            // Removal is the last step of each child's own action, after half a second of
            // shrinking, so the array does not change while this loop walks through it by index.
            auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            child->runAction(kite::KTSequence::create(kite::KTScaleTo::create(0.5f, 0.0f), kite::KTRemoveSelf::create(),
                                                      nullptr));
        }
    }
    for (kite::KTSprite* cloud : clouds) {
        cloud->runAction(kite::KTFadeOut::create(0.5f));
    }
    for (kite::KTSprite* bank : fog) {
        bank->runAction(kite::KTFadeTo::create(0.5f, 0));
    }
    if (tankTurret != nullptr) {
        tankTurret->runAction(kite::KTEaseSineInOut::create(kite::KTRotateTo::create(0.5f, 0.0f)));
    }
    for (kite::KTSprite* tank : drivingTanks) {
        if (tank != nullptr) {
            tank->runAction(kite::KTFadeOut::create(0.5f));
        }
    }
    for (MenuButton* button : getLeftButtons()) {
        fadeOutEaseSineOut(button, 0.0f, 0.3f);
    }
    const float width = getContentSize().width;
    if (foldingMenu != nullptr) {
        foldingMenu->runAction(kite::KTMoveTo::create(
            foldingMenu->isActive() ? 0.3f : 0.9f,
            kite::KTPoint(width + foldingMenu->getContentSize().width, foldingMenu->getPositionY())));
    }
    for (MenuButton* button : getRightButtons()) {
        button->runAction(kite::KTMoveTo::create(
            0.3f, kite::KTPoint(width + button->getContentSize().width, button->getPositionY())));
    }
    if (logo != nullptr) {
        logo->runAction(kite::KTFadeOut::create(0.5f));
    }

    // The buttons stand in the order of the modes.
    for (GameMode mode : {GAME_MODE_CAMPAIGN, GAME_MODE_PASS_AND_PLAY, GAME_MODE_ONLINE}) {
        if (pressed != nullptr && pressed == modeButtons[mode]) {
            selectedGameMode = mode;
        }
    }
    if (smoke != nullptr) {
        smoke->fadeOut(0.5f);
    }
    // The delay equals the 0.5 second fades, so the scene changes when they end. The block unit
    // taken below keeps input out for that time, and onClickedStart gives it back.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(0.5f),
                                       kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                                                          &MainMenu::onClickedStart)),
                                       nullptr));
    Utility::incrementBlockCount();
    stopMovementSound();
    fireTimer = kFadeOutTimers;
    driveTimer = kFadeOutTimers;
    explosionTimer = kFadeOutTimers;
}

// The unit is given back before the tests, so each way out leaves the count balanced. The
// notification test is repeated because something may have come up during the half second since
// the press.
void MainMenu::onClickedStart()
{
    Utility::decrementBlockCount();
    if (NotificationManager::sharedInstance()->isActive() || !modeSceneFactory) {
        return;
    }
    if (kite::KTScene* scene = createModeScene(selectedGameMode)) {
        kite::KTDirector::sharedDirector()->replaceScene(scene);
    }
}

// An open notification gets the key first, and if it uses it the menu does nothing. Only then does
// the key close a visible online submenu, and only while the UI is not blocked. The controller's
// back button arrives here as well.
void MainMenu::keyBackClicked()
{
    if (NotificationManager::sharedInstance()->handleBackKey()) {
        return;
    }
    if (!Utility::isUIBlocked() && onlineSubmenu != nullptr && onlineSubmenu->isVisible()) {
        openTBMPMenu(nullptr);
    }
}

void MainMenu::onControllerBackClicked()
{
    keyBackClicked();
}

// Hands the controller from the right column to the game-service row, but only from the settings
// button, which is the top of the column. The menu's handler is stopped before the row's is
// started, so one press is not acted on by both.
void MainMenu::onMovedToGCfromBelow()
{
    if (foldingMenu != nullptr && controlHandler->getSelection() == settingsButton) {
        stopControlHandler();
        foldingMenu->startControlHandler();
    }
}

// The way back from the row: folds it if it stands open, stops its handler, and sets the selection
// before the menu's own handler starts, so that the handler begins on the right button. The row
// must exist, as it is used without a null test.
void MainMenu::leaveGameServicesMenu(MenuButton* selection)
{
    if (foldingMenu->isActive()) {
        onClickedGameCenter(nullptr);
    }
    foldingMenu->stopControlHandler();
    controlHandler->setSelection(selection);
    startControlHandler();
}

void MainMenu::onMovedAwayDownFromGC()
{
    leaveGameServicesMenu(settingsButton);
}

void MainMenu::onMovedAwayLeftFromGC()
{
    leaveGameServicesMenu(modeButtons[0]);
}

void MainMenu::onDeviceConnected(const std::string&, qvutil::InputDevice*)
{
    if (PlayerProfile::sharedInstance()->showControllerPopup()) {
        showControllerPopup(nullptr);
    }
}

void MainMenu::onDeviceDisconnected(const std::string&, qvutil::InputDevice*) {}

// Shared by the social buttons, which differ only in their key. The address is checked again at
// the click, so one that has become empty or invalid since the button was made opens nothing.
void MainMenu::openSocialPage(MenuButton*, const char* key)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    const std::string address = socialAddress(key);
    if (address.empty()) {
        return;
    }
    if (MenuButton* selected = controlHandler->getSelection()) {
        selected->highlightStart();
    }
    PauseOverlay::setIgnoreFlag(true);
    qvutil::Framework::openURL(address);
}

void MainMenu::onClickedFacebook(MenuButton* pressed)
{
    openSocialPage(pressed, kFacebookKey);
}

void MainMenu::onClickedYoutube(MenuButton* pressed)
{
    openSocialPage(pressed, kYoutubeKey);
}

void MainMenu::onClickedInstagram(MenuButton* pressed)
{
    openSocialPage(pressed, kInstagramKey);
}

void MainMenu::onClickedGoogleplus(MenuButton* pressed)
{
    openSocialPage(pressed, kGoogleplusKey);
}

void MainMenu::onClickedMenu(MenuButton*)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    SettingsPopup* popup = SettingsPopup::create();
    if (popup == nullptr) {
        return;
    }
    popup->setControlerCallbacks(this, hooks->start, hooks->stop);
    popup->show(true);
}

void MainMenu::onClickedInfo(MenuButton* pressed)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    // The controller is blocked only if the dialog was really accepted, because the unit is given
    // back in onDialogButtonClicked, which a refused request would not bring about.
    if (qvutil::DialogManager::sharedInstance()->requestDialog(qvutil::DIALOG_REQUEST_FORCED, "InfoDialog")) {
        Utility::incrementControllerBlockCount();
    }
    if (pressed != nullptr) {
        controlHandler->setSelection(pressed);
    }
}

// Toggles the row only when both the profile and the service report a signed-in player; if either
// does not, the press starts a login and the row stays as it is.
void MainMenu::onClickedGameCenter(MenuButton*)
{
    if (PlayerProfile::sharedInstance()->isLoggedInToGameServices() &&
        qvutil::SocialGamingManager::sharedInstance()->getActivePlayer("") != nullptr) {
        if (foldingMenu->isActive()) {
            foldingMenu->moveIn();
        } else {
            foldingMenu->moveOut();
        }
    } else {
        qvutil::SocialGamingManager::sharedInstance()->login("");
    }
}

// Common path of the achievements, leaderboard and quest buttons; the screen to open comes in as a
// member function pointer. With no active player the press only starts a login, and the wanted
// screen is not remembered, so it has to be pressed again afterwards.
void MainMenu::showGameServiceScreen(MenuButton* pressed, void (MainMenu::*show)(qvutil::SocialGamingManager*))
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    PauseOverlay::setIgnoreFlag(true);
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    if (social->getActivePlayer("") != nullptr) {
        // The service's screen hears the controller itself; the menu leaves it the pad while it shows.
        (this->*show)(social);
    } else {
        social->login("");
    }
    // A touch does not move the controller focus by itself, so the selection is set to the pressed
    // button, and controller use goes on from there.
    if (pressed != nullptr) {
        controlHandler->setSelection(pressed);
    }
}

void MainMenu::showAchievementsScreen(qvutil::SocialGamingManager* social)
{
    social->showAchievements("");
}

void MainMenu::showLeaderboardScreen(qvutil::SocialGamingManager* social)
{
    social->showLeaderboard(qvutil::FrameworkConstants::LEADERBOARD_XP,
                            qvutil::SocialGamingTypes::LeaderboardContext(1),
                            qvutil::SocialGamingTypes::LeaderboardTimescope(4), "");
}

void MainMenu::showQuestsScreen(qvutil::SocialGamingManager* social)
{
    // Marks which sheet is open. onSocialGamingGUIFinished is not told that, and only the quest
    // sheet may count the quests as seen.
    questSheetOpen = true;
    social->showQuests("");
}

void MainMenu::onClickedQuests(MenuButton* pressed)
{
    showGameServiceScreen(pressed, &MainMenu::showQuestsScreen);
}

void MainMenu::onClickedAchievements(MenuButton* pressed)
{
    showGameServiceScreen(pressed, &MainMenu::showAchievementsScreen);
}

void MainMenu::onClickedLeaderboard(MenuButton* pressed)
{
    showGameServiceScreen(pressed, &MainMenu::showLeaderboardScreen);
}

void MainMenu::onClickedCloudSave(MenuButton*)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    kite::KTLog("MainMenu::onClickedCloudSave");
    // The button sits in the row, but a touch can reach it while the menu's handler has the
    // controller, so both handlers are stopped.
    stopControlHandler();
    foldingMenu->stopControlHandler();
    if (PlayerProfile::sharedInstance()->getCloudSaveEnabled()) {
        // The CloudLinks entries are function pointers that may be unset, so each is tested before
        // use. offerSync gets no follow-up callback here because the player asked for it;
        // showCloudSavePopup passes one so that the popup chain goes on.
        if (CloudLinks::showSettings != nullptr) {
            CloudLinks::showSettings();
        }
    } else if (CloudLinks::offerSync != nullptr) {
        CloudLinks::offerSync(this, nullptr);
    }
}

void MainMenu::showControllerPopup(MenuButton*)
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    showControllerPopup();
}

// Also runs as the delayed action of showNextPopup, which has taken a block unit by then. That is
// why the ways out without a popup call enableButtons: otherwise the unit would stay taken and the
// menu would remain blocked.
void MainMenu::showControllerPopup()
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->disableControllerPopup();
    ControlsHelpNode* node = ControlsHelpNode::create();
    Popup* popup = node != nullptr ? Popup::createWithNodeLarge(node) : nullptr;
    if (popup == nullptr) {
        enableButtons();
        return;
    }
    MenuButtonSprite* cancel =
        popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onControllerPopupCancel));
    popup->setControlerCallbacks(this, hooks->start, hooks->stop);
    // The cancel button is the popup's only way on, so it takes the focus; the back key is set to
    // act like it, and both end in onControllerPopupCancel.
    popup->getControlHandler()->setSelection(cancel);
    popup->setHandleBackKeyLikeCancel(true);
    popup->show(true);
    profile->disableControllerPopup();
}

void MainMenu::onControllerPopupCancel()
{
    // Looks for the next popup first, so that its block unit is taken before this one's is given
    // back. The UI then stays blocked between two popups, and the menu's handler does not start
    // for a moment in between.
    showNextPopup();
    enableButtons();
}

bool MainMenu::onlySceneryMoves() const
{
    // showingPopup covers the second between the choice in showNextPopup and the popup's
    // appearance, when the notification layer is still idle.
    return !showingPopup && !Utility::isUIBlocked() && !NotificationManager::sharedInstance()->isActive();
}

// Picks by priority and returns after the first hit: the tracking question, then the controller
// help, then the daily reward. It is called again as popups close, so a lower one waits its turn.
// Controller detection is switched on only when the first two have nothing to ask. With nothing
// waiting, showingPopup stays false and no block unit is taken.
void MainMenu::showNextPopup()
{
    showingPopup = false;
    if (!qvutil::Framework::hasRequestedTrackingAuth()) {
        kite::KTLog("%s", "MainMenu::showNextPopup() - tracking auth dialog");
        qvutil::Framework::requestTrackingAuth();
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    if (profile->showControllerPopup() && controllerConnected()) {
        // Switched off before the one second delay, so that another pass in the meantime does not
        // choose the same popup again.
        profile->disableControllerPopup();
        Utility::incrementBlockCount();
        kite::KTLog("%s", "MainMenu::showNextPopup() - showControllerPopup");
        stopControlHandler();
        showingPopup = true;
        runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(1.0f),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(
                                               static_cast<void (MainMenu::*)()>(&MainMenu::showControllerPopup))),
            nullptr));
        return;
    }
    NotificationManager::sharedInstance()->setControllerDetectionEnabled(true);
    if (profile->getShowDailyRewardPopup()) {
        Utility::incrementBlockCount();
        stopControlHandler();
        showingPopup = true;
        runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(1.0f),
            kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::showDailyRewardPopup)),
            nullptr));
    }
}

// The popup gets the menu's start and stop functions before it is shown, so it already has them
// when it comes up and has to take over the controller.
void MainMenu::presentPopup(Popup* popup)
{
    popup->setControlerCallbacks(this, hooks->start, hooks->stop);
    popup->show(true);
}

void MainMenu::showDailyRewardPopup()
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    DailyRewardNode* node =
        DailyRewardNode::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onDailyRewardFinished));
    Popup* popup = node != nullptr ? Popup::createWithNodeLarge(node) : nullptr;
    if (popup == nullptr) {
        // Nothing to show: the scheduled popup's block unit goes back.
        enableButtons();
        return;
    }
    popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&DailyRewardNode::onBackKey), node);
    // The node's buttons go to the popup's own control handler; the menu's handler is stopped
    // while the popup is up and keeps its registrations.
    for (MenuButton* button : node->getButtons()) {
        popup->getControlHandler()->registerButton(button);
    }
    presentPopup(popup);
}

void MainMenu::onDailyRewardFinished()
{
    // Here the unit goes back first, so the menu's handler may start; if another popup follows,
    // showNextPopup stops it again and takes a new unit.
    enableButtons();
    showNextPopup();
}

// Expects the caller to hold a block unit: it is given back here when no popup can be shown, and
// otherwise by answerAnalyticsPopup.
void MainMenu::showAnalyticsPopup()
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    AnalyticsNode* node = AnalyticsNode::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onAnalyticsPopupAccept),
                                                static_cast<kite::SEL_CallFunc>(&MainMenu::onAnalyticsPopupCancel));
    Popup* popup = node != nullptr ? Popup::createWithNodeLarge(node) : nullptr;
    if (popup == nullptr) {
        enableButtons();
        return;
    }
    const std::vector<MenuButton*> buttons = node->getButtons();
    // front() on an empty vector is undefined, so the focus, and with it the back key, is set only
    // when the node has buttons.
    if (!buttons.empty()) {
        for (MenuButton* button : buttons) {
            popup->getControlHandler()->registerButton(button);
        }
        popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&AnalyticsNode::onBackKey), node);
        popup->getControlHandler()->setSelection(buttons.front());
    }
    presentPopup(popup);
}

void MainMenu::onAnalyticsPopupAccept()
{
    answerAnalyticsPopup(true);
}

void MainMenu::onAnalyticsPopupCancel()
{
    answerAnalyticsPopup(false);
}

// The answer is saved before the chain goes on, so it is stored even if the app is closed during
// the next popup. As in onControllerPopupCancel, the next popup is looked up before the unit is
// given back.
void MainMenu::answerAnalyticsPopup(bool accepted)
{
    PlayerProfile::sharedInstance()->setAnalyticsPopupState(accepted);
    PlayerProfile::sharedInstance()->save();
    showNextPopup();
    enableButtons();
}

void MainMenu::showSpecialRewardsPopup()
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    SpecialRewardsNode* node =
        SpecialRewardsNode::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onSpecialRewardsPopupAccept));
    Popup* popup = node != nullptr ? Popup::createWithNode(node) : nullptr;
    if (popup == nullptr) {
        enableButtons();
        return;
    }
    const std::vector<MenuButton*> buttons = node->getButtons();
    if (!buttons.empty()) {
        popup->getControlHandler()->registerButton(buttons.front());
        popup->getControlHandler()->setSelection(buttons.front());
    }
    popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&SpecialRewardsNode::onBackKey), node);
    presentPopup(popup);
}

void MainMenu::onSpecialRewardsPopupAccept()
{
    SpecialRewards::rewardPlayer();
    SoundSystem::sharedInstance()->playSoundWithDelay("win_gold", 0.4f);
    enableButtons();
}

void MainMenu::showCloudSavePopup()
{
    if (NotificationManager::sharedInstance()->hasActivePopups()) {
        enableButtons();
        return;
    }
    kite::KTLog("%s", "showCloudSavePopup");
    // The follow-up is showNextPopup, so the chain continues once the offer has been dealt with.
    // If offerSync is unset or returns false, nothing will call it, and the lines below do that
    // work at once.
    const auto then =
        static_cast<CloudLinks::MenuCallback>(static_cast<void (MainMenu::*)()>(&MainMenu::showNextPopup));
    if (CloudLinks::offerSync == nullptr || !CloudLinks::offerSync(this, then)) {
        // Nothing to show: the block unit goes back and the chain goes on.
        enableButtons();
        showNextPopup();
    }
}

void MainMenu::showGooglePopup()
{
    // The sign-in offer has no content of its own on this platform.
    NotificationManager::sharedInstance()->isActive();
}

// Accepting takes the same path as declining, so either answer keeps the offer from coming back
// and moves the chain on.
void MainMenu::onGooglePopupAccept()
{
    PauseOverlay::setIgnoreFlag(true);
    onGooglePopupCancel();
}

void MainMenu::onGooglePopupCancel()
{
    PlayerProfile::sharedInstance()->disableSocialGamingLoginPopup();
    showNextPopup();
    enableButtons();
}

void MainMenu::loadOpenQuests()
{
    qvutil::SocialGamingManager::sharedInstance()->loadQuests("");
}

void MainMenu::onClickedExit(kite::KTObject*)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    quit();
}

// Leaves without asking whether a notification is open; that test belongs to onClickedExit, so
// other callers have to make it themselves.
void MainMenu::quit()
{
    stopControlHandler();
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->popScene();
    // Ends the main loop; the application then leaves with exit code 0.
    director->end();
}

void MainMenu::showRenamePopup()
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    RenamePlayerPopup* popup =
        RenamePlayerPopup::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::popupClosed));
    if (popup == nullptr) {
        return;
    }
    popup->setControlerCallbacks(this, hooks->start, hooks->stop);
    popup->show(true);
}

void MainMenu::popupClosed()
{
    // The popup calls this while it is still leaving the notification layer, which would refuse
    // the mode button: wait until the layer is free.
    schedule(static_cast<kite::SEL_SCHEDULE>(&MainMenu::startPendingMode), std::numeric_limits<float>::min());
}

// Polls until the notification layer is idle. It then unschedules itself before starting the mode,
// since otherwise the next frame would start it again.
void MainMenu::startPendingMode(float)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    unschedule(static_cast<kite::SEL_SCHEDULE>(&MainMenu::startPendingMode));
    fadeOutMenuAndStartMode(pendingModeButton);
}

// Gives back the controller block taken in onClickedInfo, whichever button was clicked, and
// highlights the selection again so the player can see where the focus is.
void MainMenu::onDialogButtonClicked(const std::string&, int)
{
    Utility::decrementControllerBlockCount();
    if (MenuButton* selected = controlHandler->getSelection()) {
        selected->highlightStart();
    }
}

void MainMenu::onLoginFailed(const std::string&)
{
    if (foldingMenu != nullptr && foldingMenu->isActive()) {
        foldingMenu->moveIn();
    }
    loggedInToMultiplayer = false;
}

// The count is set to zero before the label is refreshed at the end, so the badge does not go on
// showing matches of the player who has left.
void MainMenu::onLogout(const std::string&)
{
    openGamesCount = 0;
    if (foldingMenu != nullptr && foldingMenu->isActive()) {
        foldingMenu->moveIn();
    }
    loggedInToMultiplayer = false;
    updateOpenGamesLabel();
}

// Called for any of the service's screens, so only the flag set by showQuestsScreen tells whether
// quests were seen; it is cleared at once, so the next sheet starts afresh. Quests are then loaded
// again, the controller is switched back on and the selected button is highlighted.
void MainMenu::onSocialGamingGUIFinished(const std::string&)
{
    // The quests the sheet showed need no notices over the menu afterwards.
    if (questSheetOpen) {
        questSheetOpen = false;
        QuestHandler::sharedInstance()->questsSeenOnSheet();
    }
    qvutil::SocialGamingManager::sharedInstance()->loadQuests("");
    if (ControllerManager* manager = ControllerManager::sharedInstance()) {
        manager->inputEnabled = true;
    }
    if (MenuButton* selected = controlHandler->getSelection()) {
        selected->highlightStart();
    }
    updateNewsLabel();
}

} // namespace ashvale
