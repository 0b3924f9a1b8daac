/*
 * Runs the pause menu as one popup whose content and buttons are swapped between a main page, two
 * confirmation pages and a settings page. Each page goes through showPage first and then adds its
 * own buttons, focus links and initial selection. Cancel and the back key return to the main page,
 * or close the popup when it is already there. Confirming an exit closes the popup and ends in the
 * leave handler or a request to quit, while a confirmed surrender is given as a unit order
 * followed by the game-over event.
 */
#include "game/hud/PausePopup.h"

#include <utility>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/model/PlayerFraction.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/units/UnitOrders.h"
#include "game/match/TurnHandler.h"
#include "game/core/LanguageConfig.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/VolumeSlider.h"

namespace ashvale {

namespace {

const float kTitleFontSize = 20.0f;
const float kSurrenderTextWidth = 220.0f;

// A static inside the function is built on first use, so the handler can be set at any time, even
// before the first popup. All popups share it.
PausePopup::LeaveMatchHandler& leaveMatchHandler()
{
    static PausePopup::LeaveMatchHandler handler;
    return handler;
}

// Sets all four directions at once, so a later call on the same button overwrites its earlier
// links; null leaves a direction without a neighbour.
void link(MenuButton* button, MenuButton* left, MenuButton* right, MenuButton* up, MenuButton* down)
{
    button->setNextFocusLeft(left);
    button->setNextFocusRight(right);
    button->setNextFocusUp(up);
    button->setNextFocusDown(down);
}

} // namespace

PausePopup::~PausePopup()
{
    if (settingsNode != nullptr) {
        // Balances the retain in onOptionsClicked.
        settingsNode->release();
    }
}

PausePopup* PausePopup::create(bool showTitle)
{
    auto* popup = new PausePopup();
    if (!popup->initPausePopup(showTitle)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool PausePopup::initPausePopup(bool title)
{
    if (!initPopup(nullptr, POPUP_SIZE_LARGE)) {
        return false;
    }
    GameScene* scene = runningGameScene();
    // Surrender is played as a move: there is none while the opponent's turn is watched.
    surrenderAllowed = scene != nullptr && !scene->isTutorial() && scene->getGameMode() != GAME_MODE_PASS_AND_PLAY &&
                       !scene->isWatchingTBMPMatch();
    // Both flags must be set before onMainNodeClicked, which reads them to choose the content and
    // the buttons.
    showTitle = title;
    onMainNodeClicked(nullptr);
    setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&PausePopup::onBackKey), this);
    return true;
}

GameScene* PausePopup::runningGameScene()
{
    // Null when nothing runs or the running scene is of another type, so callers have to check.
    return dynamic_cast<GameScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
}

void PausePopup::showPage(kite::KTNode* content, bool mainPage)
{
    // The main page stands exit, settings and surrender on its left edge.
    replaceContentNode(content, mainPage ? (surrenderAllowed ? 3 : 2) : 1);
    onMainPage = mainPage;
    if (mainPage) {
        // The new content is retained before the old is released, so passing the same node again
        // cannot destroy it.
        content->retain();
        if (mainContentNode != nullptr) {
            mainContentNode->release();
        }
        mainContentNode = content;
    }
}

void PausePopup::onMainNodeClicked(MenuButton*)
{
    if (!canUpdate) {
        return;
    }
    kite::KTNode* content = nullptr;
    // With no started mission, the page shows the plain title if one was asked for, or the
    // destroy-all box outside the campaign. In the remaining cases, including a campaign without
    // missions or no game scene at all, it shows the mission log.
    const bool noObjectives = MissionManager::sharedInstance()->getCountStartedMissions() == 0;
    GameScene* scene = runningGameScene();
    if (showTitle && noObjectives) {
        content = kite::KTNodeRGBA::create();
        content->setContentSize(contentArea);
        kite::KTLabelTTF* title = kite::KTLabelTTF::create(qvutil::Language::getString("T_GAME_PAUSE_MENU").c_str(),
                                                           LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                           kTitleFontSize);
        title->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        title->setPosition(kite::KTPoint(contentArea.width * 0.5f, contentArea.height * 0.45f));
        content->addChild(title);
    } else if (noObjectives && scene != nullptr && scene->getGameMode() != GAME_MODE_CAMPAIGN) {
        // Pass-and-play and online matches run no mission script: the destroy-all rule decides
        // them, and the objectives box says so instead of standing empty.
        content = MissionLog::createSingleMissionBox(qvutil::Language::getString("T_PAUSE_GOAL_DESTROY_ALL"), true,
                                                     false, MissionManager::sharedInstance()->getMissions());
    } else {
        content = MissionLog::create(skinTop->getScaleX());
    }
    if (content == nullptr) {
        content = kite::KTNodeRGBA::create();
    }
    if (settingsNode != nullptr) {
        // Coming back from the settings page, the sliders are taken out of the control handler
        // while settingsNode still exists to list them; releasing it first could leave the handler
        // with dead pointers.
        for (VolumeSlider* slider : settingsNode->getSliders()) {
            controlHandler->unregisterButton(slider);
        }
        settingsNode->release();
        settingsNode = nullptr;
    }
    showPage(content, true);

    MenuButton* continueButton =
        addButtonRight(this, static_cast<SEL_MenuButton>(&Popup::onCancelClicked), "IconCancel");
    MenuButton* exitButton = addButtonLeft(this, static_cast<SEL_MenuButton>(&PausePopup::onMenuClicked), "IconMenu");
    MenuButton* settingsButton =
        addButtonLeft(this, static_cast<SEL_MenuButton>(&PausePopup::onOptionsClicked), "IconSettings");
    MenuButton* surrenderButton =
        surrenderAllowed
            ? addButtonLeft(this, static_cast<SEL_MenuButton>(&PausePopup::onSurrenderClicked), "IconSurrender")
            : nullptr;
    updateButtons();
    // Icons alone: each says what it does on hover and on focus.
    continueButton->setHintKey("T_HINT_CONTINUE");
    exitButton->setHintKey("T_HINT_LEAVE_MATCH");
    settingsButton->setHintKey("T_HINT_SETTINGS");
    if (surrenderButton != nullptr) {
        surrenderButton->setHintKey("T_HINT_SURRENDER");
    }

    // Up and down run in a ring through the left-hand buttons, while left and right lead across to
    // continue. Without surrender the ring is just exit and settings. With it, going down leads
    // from exit to surrender to settings and back to exit, so the two links made above are
    // redirected.
    link(continueButton, settingsButton, settingsButton, nullptr, nullptr);
    link(exitButton, continueButton, continueButton, settingsButton, settingsButton);
    link(settingsButton, continueButton, continueButton, exitButton, exitButton);
    if (surrenderButton != nullptr) {
        link(surrenderButton, continueButton, continueButton, exitButton, settingsButton);
        exitButton->setNextFocusDown(surrenderButton);
        settingsButton->setNextFocusUp(surrenderButton);
    }
    // Continue starts selected, so an immediate press resumes the game.
    controlHandler->setSelection(continueButton);
}

void PausePopup::showConfirmation(MenuButton* clicked, const char* textKey, float width, SEL_MenuButton confirm,
                                  const char* confirmHint, bool selectConfirm)
{
    if (clicked != nullptr) {
        // Stops the same button from being pressed again while its page is being replaced.
        clicked->setIsEnabled(false);
    }
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString(textKey).c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT), float(textSize),
        kite::KTSize(width, textDimensions.height), kite::kKTTextAlignmentCenter);
    label->setColor(TEXT_COLOR_DEFAULT);
    showPage(label, false);
    MenuButton* cancelButton =
        addButtonRight(this, static_cast<SEL_MenuButton>(&PausePopup::onExitCancel), "IconCancel");
    MenuButton* confirmButton = addButtonLeft(this, confirm, "IconConfirm");
    cancelButton->setHintKey("T_HINT_BACK");
    confirmButton->setHintKey(confirmHint);
    link(cancelButton, confirmButton, confirmButton, nullptr, nullptr);
    link(confirmButton, cancelButton, cancelButton, nullptr, nullptr);
    updateButtons();
    // The exit page starts on confirm, but the surrender page starts on cancel, so a hasty second
    // press cannot give up the match.
    controlHandler->setSelection(selectConfirm ? confirmButton : cancelButton);
}

void PausePopup::onMenuClicked(MenuButton* button)
{
    showConfirmation(button, "T_CONFIRM_EXIT", textDimensions.width,
                     static_cast<SEL_MenuButton>(&PausePopup::onExitConfirm), "T_HINT_LEAVE_MATCH", true);
}

void PausePopup::onSurrenderClicked(MenuButton* button)
{
    GameScene* scene = runningGameScene();
    // Without a game scene the ordinary surrender text is used.
    const bool online = scene != nullptr && scene->getGameMode() == GAME_MODE_ONLINE;
    showConfirmation(button, online ? "T_MULTIPLAYER_FORFEIT_WARNING" : "T_CONFIRM_SURRENDER", kSurrenderTextWidth,
                     static_cast<SEL_MenuButton>(&PausePopup::onSurrenderConfirm), "T_HINT_SURRENDER", false);
}

void PausePopup::onOptionsClicked(MenuButton* button)
{
    if (button != nullptr) {
        button->setIsEnabled(false);
    }
    BasicSettingsNode* node = BasicSettingsNode::create(true);
    if (node == nullptr) {
        return;
    }
    // The popup keeps its own reference, as onMainNodeClicked still needs the node's sliders when
    // the page is left.
    node->retain();
    if (settingsNode != nullptr) {
        settingsNode->release();
    }
    settingsNode = node;
    showPage(settingsNode, false);
    MenuButton* cancelButton =
        addButtonRight(this, static_cast<SEL_MenuButton>(&PausePopup::onExitCancel), "IconCancel");
    cancelButton->setHintKey("T_HINT_BACK");
    const std::vector<VolumeSlider*> sliders = settingsNode->getSliders();
    if (!sliders.empty()) {
        cancelButton->setNextFocusLeft(sliders.front());
        cancelButton->setNextFocusUp(sliders.front());
        cancelButton->setNextFocusDown(sliders.back());
    }
    // Chains the sliders from top to bottom, with cancel beyond both ends. With three sliders, the
    // first leads up to cancel, the second to its two neighbours and the third down to cancel.
    for (size_t i = 0; i < sliders.size(); ++i) {
        sliders[i]->setNextFocusUp(i == 0 ? cancelButton : static_cast<MenuButton*>(sliders[i - 1]));
        sliders[i]->setNextFocusDown(i + 1 == sliders.size() ? cancelButton : static_cast<MenuButton*>(sliders[i + 1]));
        // Undone in onMainNodeClicked.
        controlHandler->registerButton(sliders[i]);
    }
    updateButtons();
    controlHandler->setSelection(cancelButton);
}

void PausePopup::onBackKey()
{
    onExitCancel(nullptr);
}

void PausePopup::onExitCancel(MenuButton*)
{
    if (onMainPage) {
        dismiss();
    } else {
        onMainNodeClicked(nullptr);
    }
}

void PausePopup::onExitConfirm(MenuButton*)
{
    // Closing sends the end of the interface block once; a second one would unblock the map
    // under another open popup.
    dismiss();
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventLeaveMatch, 1, 0));
    handleExitConfirm();
}

// Gives the number passed to the leave handler: 0 outside the campaign, 1 for the tutorial, 2 or 3
// by the first player's faction, and 0 for any other faction. The tutorial is tested first, so a
// campaign tutorial with a Soviet first player gives 1, not 2.
int PausePopup::getSelectedFaction(GameMode gameMode, bool tutorial, int firstPlayerFaction)
{
    if (gameMode != GAME_MODE_CAMPAIGN) {
        return 0;
    }
    if (tutorial) {
        return 1;
    }
    switch (firstPlayerFaction) {
    case PLAYER_FRACTION_SOVIET:
        return 2;
    case PLAYER_FRACTION_GERMAN:
        return 3;
    default:
        return 0;
    }
}

void PausePopup::setLeaveMatchHandler(LeaveMatchHandler handler)
{
    leaveMatchHandler() = std::move(handler);
}

// Does nothing without a game scene or with a mode outside the range from campaign to online; in
// those cases neither the handler nor the quit request is reached.
void PausePopup::handleExitConfirm()
{
    GameScene* scene = runningGameScene();
    if (scene == nullptr) {
        return;
    }
    const GameMode mode = scene->getGameMode();
    if (mode < GAME_MODE_CAMPAIGN || mode > GAME_MODE_ONLINE) {
        return;
    }
    if (mode == GAME_MODE_ONLINE && !scene->isCompletedTBMPMatch()) {
        scene->savePlayerStats(false);
        // The turn stays with this player: the stored match goes to the service so that the
        // turn resumes where it was left, on this copy or another.
        qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
        // Turn data is sent only while it is the local player's turn, naming the still active
        // participant so that the turn does not pass on.
        if (match != nullptr && scene->getTurnHandler() != nullptr &&
            match->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN) {
            scene->getTurnHandler()->sendTurnData(false, match->getActiveParticipantID());
        }
    }
    // Stays neutral when the level is unknown or lists no players, which getSelectedFaction turns
    // into 0.
    int firstFaction = PLAYER_FRACTION_NEUTRAL;
    if (const LevelData* level = LevelData::getLevelDataById(scene->getLevelId())) {
        if (!level->getPlayerData().empty()) {
            firstFaction = level->getPlayerData().front().fraction;
        }
    }
    const int faction = getSelectedFaction(mode, scene->isTutorial(), firstFaction);
    // An empty handler means nobody has taken over leaving, so the application is asked to quit
    // instead.
    if (leaveMatchHandler()) {
        leaveMatchHandler()(mode, faction);
    } else {
        kite::KTDirectorCaller::sharedDirectorCaller()->requestQuit();
    }
}

void PausePopup::onSurrenderConfirm(MenuButton* button)
{
    GameScene* scene = runningGameScene();
    // An online match without a profile player has nobody to surrender for, so this becomes a
    // plain exit. It returns before the dismiss below because onExitConfirm closes the popup
    // itself.
    if (scene != nullptr && scene->getGameMode() == GAME_MODE_ONLINE && scene->getProfilePlayer() == nullptr) {
        onExitConfirm(button);
        return;
    }
    dismiss();
    SoundSystem::sharedInstance()->playMusicBeforeMusicLoop("music_game_lost", "menu_loop", 0.0f);
    // The map's own context is preferred; without a scene or map the application's context is
    // searched for the active player.
    Context* context = scene != nullptr && scene->getMap() != nullptr ? scene->getMap()->getContext()
                                                                      : Utility::getApplicationContext();
    auto* active = dynamic_cast<ashvale::Player*>(context->get("active.player"));
    // The order goes out before the game-over event, so the surrender is already given when
    // listeners hear that the game has ended. With no active player the index is -1.
    UnitOrders::give(UnitOrders::surrender(active != nullptr ? active->getPlayerIndex() : -1));
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 0, 0));
}

} // namespace ashvale
