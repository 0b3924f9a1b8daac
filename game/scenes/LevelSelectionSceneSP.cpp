/*
 * Runs the campaign selection as two pages that replace each other: the faction choice and the
 * pager of campaigns. A click stores selectedFaction and slideFrom, starts the exit animation and
 * calls changePage, which after a delay removes the choice, builds the pager from those two fields
 * and slides it in. Going back runs the same exchange the other way, with selectedFaction kept
 * until the new choice has read it. The first click on a side can be held up by the tutorial
 * question, whose answers lead back into the same click handlers. Continue skips the pager and
 * goes straight to a level.
 */
#include "game/scenes/LevelSelectionSceneSP.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/model/CampaignData.h"
#include "game/core/LambdaAction.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/model/StartSettings.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/AbstractLevelSelectorNode.h"
#include "game/scenes/CampaignBox.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/LevelSelectorSP.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/SharedData.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/Popup.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

LevelSelectionSceneSP* LevelSelectionSceneSP::create(int campaign, int level, SelectedFaction faction, bool)
{
    LevelSelectionSceneSP* scene = new LevelSelectionSceneSP();
    if (!scene->initScene(GAME_MODE_CAMPAIGN)) {
        delete scene;
        return nullptr;
    }
    // These fields must be set before the page is built, because setSelector hands levelToAnimate
    // to the pager. slideFrom keeps its -1 here, so a pager built at once does not slide.
    scene->campaignToShow = campaign;
    scene->levelToAnimate = level;
    if (faction != SELECTED_FACTION_NONE) {
        scene->selectedFaction = faction;
        scene->setSelector();
    } else {
        scene->setFactionSelection();
    }
    scene->autorelease();
    return scene;
}

// Builds the pager for selectedFaction. The faction stays -1 for the tutorials, which is the value
// LevelSelectorSP::takesCampaign reads as "tutorial campaigns only"; the extra play-more page is
// offered only with one of the two sides and only when it has entries.
void LevelSelectionSceneSP::setSelector()
{
    int faction = -1;
    bool withPlayMore = !valeshare::SharedData::sharedInstance()->getPlayMoreData().entries.empty();
    if (selectedFaction == SELECTED_FACTION_ALLIES) {
        faction = PLAYER_FRACTION_SOVIET;
    } else if (selectedFaction == SELECTED_FACTION_AXIS) {
        faction = PLAYER_FRACTION_GERMAN;
    } else {
        withPlayMore = false;
    }
    LevelSelectorSP* pager =
        LevelSelectorSP::create(getPreferredLevelSelectorHeight(), this, levelToAnimate, faction, withPlayMore);
    // The level is animated once: a pager built after a return to the faction choice gets -1.
    levelToAnimate = -1;
    if (pager == nullptr) {
        return;
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    pager->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    // A sliding pager starts one full window away from its place at (0, 0). In a window 480 wide
    // it starts at x = 480 from the right and at x = -480 from the left, and moveInSelector brings
    // it to 0.
    if (slideFrom == SLIDE_FROM_RIGHT) {
        pager->setPosition(kite::KTPoint(window.width, 0.0f));
    } else if (slideFrom == SLIDE_FROM_TOP) {
        pager->setPosition(kite::KTPoint(0.0f, window.height));
    } else if (slideFrom == SLIDE_FROM_LEFT) {
        pager->setPosition(kite::KTPoint(-window.width, 0.0f));
    } else {
        // Without a slide the pager is already in place but hidden, since moveInSelector does
        // nothing for a slideFrom of 0 or less.
        pager->setPosition(kite::KTPoint(0.0f, 0.0f));
        pager->hide(0.0f);
    }
    menuIcon->setVisible(false);
    backIcon->setVisible(true);
    menuButton->setHintKey("T_HINT_BACK_TO_SIDES");
    setLevelSelectorNode(pager);
    // Set when the player accepted the tutorial question: the first campaign's first popup opens
    // along with the new pager. Clearing the flag here keeps later pagers from opening one too.
    if (openFirstPopupPending) {
        openFirstPopupPending = false;
        if (CampaignBox* box = pager->getCampaignBoxByIndex(0)) {
            box->openFirstPopup();
        }
    }
}

void LevelSelectionSceneSP::setFactionSelection()
{
    FactionSelectionNode* node = FactionSelectionNode::createFactionSelection(
        kTopOffset, this, static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onTutorialClicked),
        static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onAxiesClicked),
        static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onAlliesClicked),
        static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onContinueClicked));
    if (node == nullptr) {
        kite::KTLog("LevelSelectionSceneSP: the faction choice cannot be built");
        return;
    }
    node->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    node->setPosition(kite::KTPoint(0.0f, 0.0f));
    menuIcon->setVisible(true);
    backIcon->setVisible(false);
    menuButton->setHintKey("T_HINT_MAIN_MENU");
    // After a return from the pager selectedFaction still names the page just left, so the
    // controller selection starts there and the node takes the controller over from the scene. On
    // the first build it is none and the scene keeps its own handler. The reset below must come
    // after this read.
    if (selectedFaction != SELECTED_FACTION_NONE) {
        node->setControlerSelection(selectedFaction);
        node->startControlHandler();
        stopControlHandler();
    }
    selectedFaction = SELECTED_FACTION_NONE;
    setFactionSelectionNode(node);
}

void LevelSelectionSceneSP::removeSelector()
{
    setLevelSelectorNode(nullptr);
}

void LevelSelectionSceneSP::removeFactionSelection()
{
    setFactionSelectionNode(nullptr);
}

void LevelSelectionSceneSP::showFactionSelection()
{
    if (factionSelectionNode != nullptr) {
        factionSelectionNode->startEnterAnimation();
    }
}

// Slides in a pager that setSelector placed outside the window. The pages beside the active one
// are faded out at once, so that only the active one is seen moving;
// onSelectorShowAnimationFinished fades them in again.
void LevelSelectionSceneSP::moveInSelector()
{
    if (slideFrom <= 0 || levelSelectorNode == nullptr) {
        return;
    }
    levelSelectorNode->fadeOutAllNonActive(0.0f);
    levelSelectorNode->runAction(kite::KTSequence::create(
        kite::KTMoveTo::create(kMoveInTime, kite::KTPoint(0.0f, 0.0f)),
        ostrevia::LambdaAction::create([this] { onSelectorShowAnimationFinished(); }), nullptr));
}

void LevelSelectionSceneSP::onSelectorShowAnimationFinished()
{
    if (levelSelectorNode == nullptr) {
        AbstractLevelSelectionScene::onSelectorShowAnimationFinished();
        return;
    }
    levelSelectorNode->fadeInAll(0.3f);
    // A requested campaign makes this method run twice. With campaignToShow = 3 the first pass
    // starts the move to that page, sets the field to -1 and calls itself again after
    // kCampaignPageTime; the second pass finds -1 and reaches the base handling. Without the reset
    // it would repeat forever.
    if (campaignToShow >= 1) {
        levelSelectorNode->moveToCampaign(levelSelectorNode->getIndexByID(campaignToShow), kCampaignPageTime);
        campaignToShow = -1;
        runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(kCampaignPageTime),
            ostrevia::LambdaAction::create([this] { onSelectorShowAnimationFinished(); }), nullptr));
        return;
    }
    AbstractLevelSelectionScene::onSelectorShowAnimationFinished();
}

// Swaps the faction choice for the pager. The caller must have set selectedFaction and slideFrom
// and started the exit animation, which gets kPageChangeDelay to play before its node is removed.
void LevelSelectionSceneSP::changePage()
{
    PlayerProfile::sharedInstance()->setLastPlayedFraction(selectedFaction);
    // The sequence runs on the scene and not on the faction node, because its last step removes
    // that node and the actions of a removed node would end with it.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(kPageChangeDelay),
                                       ostrevia::LambdaAction::create([this] {
                                           removeFactionSelection();
                                           setSelector();
                                           moveInSelector();
                                       }),
                                       nullptr));
    hideMenuButton(0.0f);
    showMenuButton(kBackDelay);
    Utility::incrementBlockCount();
}

// Common path of both sides. The buttons are disabled first, so a second click cannot start
// another change while this one runs.
void LevelSelectionSceneSP::chooseSide(SelectedFaction faction, SlideFrom side)
{
    if (factionSelectionNode == nullptr) {
        return;
    }
    factionSelectionNode->disableButtons();
    // Stored before the tutorial question, because onTutorialPopupCancel reads it to go on with
    // the side the player had picked.
    selectedFaction = faction;
    if (PlayerProfile::sharedInstance()->showTutorialHint()) {
        displayTutorialPopup();
        return;
    }
    factionSelectionNode->startExitAnimation();
    slideFrom = side;
    changePage();
}

void LevelSelectionSceneSP::onAlliesClicked()
{
    chooseSide(SELECTED_FACTION_ALLIES, SLIDE_FROM_LEFT);
}

void LevelSelectionSceneSP::onAxiesClicked()
{
    chooseSide(SELECTED_FACTION_AXIS, SLIDE_FROM_RIGHT);
}

void LevelSelectionSceneSP::onTutorialClicked()
{
    if (factionSelectionNode == nullptr) {
        return;
    }
    // A player who picks the tutorial directly needs no question about it later, so the next
    // choice of a side goes straight through.
    PlayerProfile::sharedInstance()->disableTutorialHint();
    factionSelectionNode->startExitAnimation();
    selectedFaction = SELECTED_FACTION_TUTORIAL;
    slideFrom = SLIDE_FROM_TOP;
    changePage();
}

void LevelSelectionSceneSP::displayTutorialPopup()
{
    // Turned off as soon as the question is asked, not when it is answered: cancel runs chooseSide
    // again, which would otherwise open the popup a second time.
    PlayerProfile::sharedInstance()->disableTutorialHint();
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(
        qvutil::Language::getString("T_QUESTION_TUTORIAL").c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
        float(LanguageConfig::getFontSize(2)), kite::KTSize(220.0f, 0.0f), kite::kKTTextAlignmentCenter);
    Popup* popup = Popup::createWithNode(label);
    if (popup == nullptr) {
        return;
    }
    MenuButton* ok =
        popup->addOkButton(this, static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onTutorialPopupAccept));
    MenuButton* cancel =
        popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::onTutorialPopupCancel));
    ok->setHintKey("T_HINT_PLAY_TUTORIAL");
    cancel->setHintKey("T_HINT_SKIP_TUTORIAL");
    popup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::startControlHandler),
                                 static_cast<kite::SEL_CallFunc>(&LevelSelectionSceneSP::stopControlHandler));
    // The back key therefore also leads on to the chosen side instead of returning to the faction
    // choice.
    popup->setHandleBackKeyLikeCancel(true);
    popup->linkOkAndCancel(ok, cancel);
    popup->show(true);
}

void LevelSelectionSceneSP::onTutorialPopupAccept()
{
    // Must be set before the click handler, whose delayed page change ends in setSelector, where
    // the flag is read.
    openFirstPopupPending = true;
    onTutorialClicked();
}

// Repeats the click that raised the question. After a click on the allies, for example,
// onAlliesClicked runs again, finds the hint turned off and this time starts the page change.
void LevelSelectionSceneSP::onTutorialPopupCancel()
{
    if (selectedFaction == SELECTED_FACTION_AXIS) {
        onAxiesClicked();
    } else if (selectedFaction == SELECTED_FACTION_ALLIES) {
        onAlliesClicked();
    }
}

// Take 5 as the last played level and 6 as its next one. A save of 5 gives 5 from the save;
// without it an unlocked 6 gives a new match of 6. If 6 is locked, a saved mission 3 gives 3 from
// its save, and with no save at all 5 starts anew.
LevelSelectionSceneSP::ContinueChoice LevelSelectionSceneSP::chooseContinueLevel()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    const int last = profile->getLastPlayedLevel();
    ContinueChoice choice;
    if (last >= 1 && Utility::isSavegameAvailable(last, 0)) {
        choice.level = last;
        choice.fromSave = true;
        return choice;
    }
    const int next = Utility::getNextLevel(last);
    // With no level played yet (last below 1) the next level is taken without asking whether it is
    // unlocked. A next level below 1 becomes 0, which onContinueClicked treats as nowhere to go.
    if (last < 1 || profile->hasUnlockedLevel(next)) {
        choice.level = next >= 1 ? next : 0;
        return choice;
    }
    // The last mission was lost: a mission left in the middle goes on before the lost one starts
    // again.
    if (const int saved = Utility::getLatestSavedMission(); saved >= 1) {
        choice.level = saved;
        choice.fromSave = true;
        return choice;
    }
    choice.level = last;
    return choice;
}

void LevelSelectionSceneSP::onContinueClicked()
{
    kite::KTLog("LevelSelectionSceneSP::onContinueClicked()");
    const ContinueChoice choice = chooseContinueLevel();
    // With nowhere to go the faction choice stays, instead of leaving an empty page.
    if (choice.level < 1 || factionSelectionNode == nullptr) {
        return;
    }
    factionSelectionNode->startExitAnimation();
    if (choice.fromSave) {
        continueLevel(choice.level);
        return;
    }
    StartSettings settings;
    settings.gameMode = GAME_MODE_CAMPAIGN;
    // A new match takes its faction from the campaign the level belongs to. If the level or its
    // campaign is not found, the settings keep their default faction.
    if (const LevelData* level = LevelData::getLevelDataById(choice.level)) {
        if (const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId())) {
            settings.faction = campaign->getPlayerFraction();
        }
    }
    if (SceneLinks::loadingGame) {
        replaceWithFade(SceneLinks::loadingGame(choice.level, settings, false));
    }
}

// Needs a pager: both callers check levelSelectorNode first. An open popup is closed and the box's
// button actions and controller handling are stopped before the pager is hidden and, kBackDelay
// later, removed. selectedFaction is left alone on purpose, as setFactionSelection preselects it.
void LevelSelectionSceneSP::backToFactionChoice()
{
    Utility::incrementBlockCount();
    if (CampaignBox* box = levelSelectorNode->getCurrentCampaignBox()) {
        if (box->isPopupOpen()) {
            box->closePopup();
        }
        box->stopButtonActions();
        box->stopControlHandlerForPopup(false);
    }
    hideSelector();
    fadeOutLeftArrow();
    fadeOutRightArrow();
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(kBackDelay),
                                       ostrevia::LambdaAction::create([this] {
                                           removeSelector();
                                           setFactionSelection();
                                           showFactionSelection();
                                       }),
                                       nullptr));
    hideMenuButton(0.0f);
    showMenuButton(kBackDelay);
}

void LevelSelectionSceneSP::onBackButtonClicked(MenuButton* button)
{
    if (!menuButton->getIsEnabled()) {
        return;
    }
    if (levelSelectorNode == nullptr) {
        AbstractLevelSelectionScene::onBackButtonClicked(button);
        return;
    }
    backToFactionChoice();
}

void LevelSelectionSceneSP::keyBackClicked()
{
    // The order matters, since handleBackKey may use up the key press: while the UI is blocked the
    // notifications are not even asked, and a key they handled goes no further.
    if (Utility::isUIBlocked() || NotificationManager::sharedInstance()->handleBackKey() ||
        !menuButton->getIsEnabled()) {
        return;
    }
    // One press goes back one step: an open popup closes first, then the pager gives way to the
    // faction choice, and only from there does the key lead to the main menu.
    if (levelSelectorNode != nullptr) {
        CampaignBox* box = levelSelectorNode->getCurrentCampaignBox();
        if (box != nullptr && box->isPopupOpen()) {
            box->closePopup();
            return;
        }
        backToFactionChoice();
        return;
    }
    // The flag is not reset here, so further presses during the exit animation do not start a
    // second exit.
    if (!exitStarted) {
        exitStarted = true;
        exitAnimated(TARGET_MAIN_MENU);
    }
}

} // namespace ashvale
