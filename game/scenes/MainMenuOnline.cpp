// The main menu's online side: the Continue / Start / Back submenu that takes the place of the
// mode buttons, the open-games and news badges, and the poll of resumable matches.

#include <string>
#include <vector>

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MainMenuButton.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/PauseOverlay.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

const char* const kBadgeFrame = "PausedGamesOnline";
// Buttons of the submenu follow one another this far apart.
constexpr float kStagger = 0.083f;
constexpr float kOpenDuration = 0.2905f;
constexpr float kCloseDuration = 0.415f;
// Equals the longest wait of a leaving button plus its travel, 3 * 0.083 + 0.415 = 0.664, so the
// submenu node is not removed before its buttons are done.
constexpr float kNodeFadeDuration = 0.664f;
// Must outlast both animations: closing takes 0.664 and opening 3 * 0.083 + 0.2905 = 0.5395. A
// shorter block would let input through while buttons still move.
constexpr float kBlockDuration = 0.715f;
constexpr float kBadgeFade = 0.2f;
// How far into the button the badge's middle stands from its top left corner, in badge sizes.
constexpr float kBadgeInset = 0.1f;

// Swells a badge by a tenth and settles it at scale 1.0, so it suits nodes whose resting scale is
// 1.
kite::KTAction* pop()
{
    return kite::KTSequence::create(kite::KTScaleTo::create(0.083f, 1.1f), kite::KTScaleTo::create(0.083f, 1.0f),
                                    nullptr);
}

kite::KTLabelTTF* badgeLabel(int count)
{
    return kite::KTLabelTTF::create(std::to_string(count).c_str(), LanguageConfig::getFontName(FONT_TYPE_BLACK),
                                    MainMenu::kBadgeFontSize);
}

} // namespace

void MainMenu::requestResumableMatches(float)
{
    qvutil::MultiplayerManager::sharedInstance()->requestResumableMatches("");
}

// The button handler adds the notification check; the overload without a parameter toggles the
// submenu unconditionally.
void MainMenu::openTBMPMenu(MenuButton*)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    openTBMPMenu();
}

// Toggles between mode buttons and submenu. A visible submenu is closed, otherwise a new one is
// built, and both ways share the same travel distance and the same input block.
void MainMenu::openTBMPMenu()
{
    MainMenuButton* campaign = modeButtons[0];
    // Far enough to take a button of the campaign button's height below the bottom edge.
    const float travel = campaign->getPositionY() + campaign->getContentSize().height;
    Utility::incrementBlockCount();
    requestResumableMatches(0.0f);
    if (onlineSubmenu != nullptr && onlineSubmenu->isVisible()) {
        closeOnlineSubmenu(travel);
    } else {
        openOnlineSubmenu(travel);
    }
    // Lowers the block count raised above once the animation time has passed; each increment here
    // is paired with one run of onOpenTBMPMenuFinished.
    runAction(kite::KTSequence::create(
        kite::KTDelayTime::create(kBlockDuration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&MainMenu::onOpenTBMPMenuFinished)), nullptr));
}

// Sends the submenu's buttons back down, lets go of the submenu and brings the mode buttons back
// with their focus links. Needs a non-null onlineSubmenu, which openTBMPMenu has checked.
void MainMenu::closeOnlineSubmenu(float travel)
{
    // Gathered up front because the number of children is still needed for the delay below, after
    // onlineSubmenu has been set to null.
    std::vector<kite::KTNode*> children;
    if (kite::KTArray* list = onlineSubmenu->getChildren()) {
        for (unsigned int i = 0; i < list->count(); ++i) {
            children.push_back(static_cast<kite::KTNode*>(list->objectAtIndex(i)));
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        auto* button = dynamic_cast<MenuButton*>(children[i]);
        if (button == nullptr) {
            continue;
        }
        // Unregistered at once, though the button stays on screen until its animation ends, so
        // that the handler no longer deals with a button about to be removed.
        controlHandler->unregisterButton(button);
        // The last button added leaves first: with three of them the waits are 0.249, 0.166 and
        // 0.083.
        button->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(kStagger * float(3 - int(i))),
            kite::KTSpawn::create(kite::KTMoveBy::create(kCloseDuration, kite::KTPoint(0.0f, -travel)),
                                  kite::KTFadeOut::create(kCloseDuration), nullptr),
            kite::KTRemoveSelf::create(), nullptr));
    }
    onlineSubmenu->runAction(
        kite::KTSequence::create(kite::KTFadeOut::create(kNodeFadeDuration), kite::KTRemoveSelf::create(), nullptr));
    // Gives back the reference taken in openOnlineSubmenu; the parent still holds the node until
    // its fade removes it. Clearing the pointer now makes the next toggle open a new submenu and
    // keeps updateOpenGamesLabel away from the fading one.
    onlineSubmenu->release();
    onlineSubmenu = nullptr;

    MenuButton* bottomLeft = getBottomLeftButton();
    MenuButton* bottomRight = getBottomRightButton();
    MainMenuButton* campaign = modeButtons[0];
    const std::vector<MenuButton*> left = getLeftButtons();
    const std::vector<MenuButton*> right = getRightButtons();
    // While the submenu was open the side columns led to its Continue button, which is going away,
    // so their links must return to the campaign button.
    setNextFocusRightToAll(left, campaign);
    setNextFocusLeftToAll(right, campaign);
    if (!left.empty()) {
        left.back()->setNextFocusDown(campaign);
    }
    if (!right.empty()) {
        right.back()->setNextFocusDown(campaign);
    }
    // Buttons missing from the submenu delay the return: with all three present the wait is 0,
    // with two it is 0.083.
    const float delay = kStagger * float(3 - int(children.size()));
    for (MainMenuButton* button : {modeButtons[0], modeButtons[2], modeButtons[1]}) {
        if (button == nullptr) {
            continue;
        }
        if (button == modeButtons[2]) {
            button->stopAllActions();
        }
        // From here each mode button gets back what openOnlineSubmenu took: enabled state,
        // registration, full scale and opacity.
        button->setIsEnabled(true);
        button->setNextFocusLeft(bottomLeft);
        button->setNextFocusRight(bottomRight);
        controlHandler->registerButton(button);
        button->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(delay),
            kite::KTSpawn::create(kite::KTScaleTo::create(kCloseDuration, 1.0f), kite::KTFadeIn::create(kCloseDuration),
                                  nullptr),
            nullptr));
    }
    // Comes after the loop, so the campaign button is registered again before it is selected.
    controlHandler->setSelection(campaign);
}

// Shrinks the mode buttons away without removing them, then raises three new buttons from below
// into their places. The mode buttons keep their positions, which is what the new places are read
// from.
void MainMenu::openOnlineSubmenu(float travel)
{
    // A match started from here is open to anyone: an invitation chosen earlier and left is dropped.
    if (std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service()) {
        service->setInvitee({});
    }
    for (MainMenuButton* button : modeButtons) {
        if (button == nullptr) {
            continue;
        }
        button->setIsEnabled(false);
        // An unfinished return from closeOnlineSubmenu would otherwise go on growing and fading in
        // the button against the actions started next.
        button->stopAllActions();
        button->runAction(kite::KTSpawn::create(kite::KTScaleTo::create(kCloseDuration, 0.0f),
                                                kite::KTFadeOut::create(kCloseDuration), nullptr));
        controlHandler->unregisterButton(button);
    }

    onlineSubmenu = kite::KTNodeRGBA::create();
    onlineSubmenu->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    addChild(onlineSubmenu, 99);
    // A reference of the menu's own besides the parent's, given back in closeOnlineSubmenu.
    onlineSubmenu->retain();

    MainMenuButton* campaign = modeButtons[0];
    MainMenuButton* passAndPlay = modeButtons[1];
    const kite::KTPoint startPlace = modeButtons[2]->getPosition();
    struct Entry {
        const char* key;
        const char* icon;
        SEL_MenuButton click;
        kite::KTPoint place;
        bool backStyle;
    };
    // The order matters: it sets the up and down focus chain and the stagger, and the first entry
    // is the one treated as Continue. The inner cast on the Back entry picks the openTBMPMenu
    // overload that takes a button.
    const Entry entries[3] = {
        {"T_GAME_ONLINE_CONTINUE", "IconContinue", static_cast<SEL_MenuButton>(&MainMenu::onClickedMPLobby),
         campaign->getPosition(), false},
        {"T_GAME_ONLINE_START", "IconPlay", static_cast<SEL_MenuButton>(&MainMenu::fadeOutMenuAndStartMode),
         startPlace, false},
        {"T_GAME_ONLINE_BACK", "IconBack",
         static_cast<SEL_MenuButton>(static_cast<void (MainMenu::*)(MenuButton*)>(&MainMenu::openTBMPMenu)),
         passAndPlay->getPosition(), true},
    };
    MenuButton* bottomLeft = getBottomLeftButton();
    MenuButton* bottomRight = getBottomRightButton();
    std::vector<MainMenuButton*> buttons;
    MainMenuButton* resume = nullptr;
    for (const Entry& entry : entries) {
        MainMenuButton* button = MainMenuButton::createMainMenuButton(qvutil::Language::getString(entry.key),
                                                                      entry.icon, this, entry.click, entry.backStyle);
        if (button == nullptr) {
            kite::KTLog("Error: MainMenu: the %s button could not be made", entry.key);
            // A button that fails is left out, and the focus chain closes over the gap because
            // links go to the last button actually made.
            continue;
        }
        button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
        // Starts lower by exactly the distance the opening move adds. With the campaign button at
        // height 200 and 80 tall, travel is 280, so Continue starts at -80 and ends at 200.
        button->setPosition(kite::KTPoint(entry.place.x, entry.place.y - travel));
        // Invisible until its turn in the stagger; the fade-in below brings it up.
        button->setOpacity(0);
        button->setNextFocusLeft(bottomLeft);
        button->setNextFocusRight(bottomRight);
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
        if (!buttons.empty()) {
            buttons.back()->setNextFocusDown(button);
            button->setNextFocusUp(buttons.back());
        }
        onlineSubmenu->addChild(button);
        controlHandler->registerButton(button);
        // Compares the entry and not the position in the list, so if Continue could not be made,
        // no other button takes over its role and resume stays null.
        if (&entry == &entries[0]) {
            resume = button;
        }
        buttons.push_back(button);
    }
    if (resume != nullptr) {
        // updateOpenGamesLabel finds the Continue button by this tag, as no member points to it.
        resume->setTag(kContinueTag);
        if (kite::KTSprite* icon = resume->getIconSprite()) {
            // The button's init puts an icon at 15, so this one ends up at 5.
            icon->setPositionX(icon->getPositionX() - 10.0f);
        }
        addBadgeCopy(resume);
        const std::vector<MenuButton*> left = getLeftButtons();
        const std::vector<MenuButton*> right = getRightButtons();
        // The mode buttons are out of use now, so the side columns must lead into the submenu
        // instead.
        setNextFocusRightToAll(left, resume);
        setNextFocusLeftToAll(right, resume);
        if (!left.empty()) {
            left.back()->setNextFocusDown(resume);
        }
        if (!right.empty()) {
            right.back()->setNextFocusDown(resume);
        }
        controlHandler->setSelection(resume);
    }
    for (size_t j = 0; j < buttons.size(); ++j) {
        // The buttons rise in the order they were made, after 0.083, 0.166 and 0.249.
        buttons[j]->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(kStagger * float(j + 1)),
            kite::KTSpawn::create(kite::KTMoveBy::create(kOpenDuration, kite::KTPoint(0.0f, travel)),
                                  kite::KTFadeIn::create(kOpenDuration), nullptr),
            nullptr));
    }
}

void MainMenu::onOpenTBMPMenuFinished()
{
    Utility::decrementBlockCount();
}

void MainMenu::onClickedMPLobby(MenuButton*)
{
    // The lobby resumes the match waiting for this player, or shows the result of one that ended.
    if (NotificationManager::sharedInstance()->isActive() || !SceneLinks::loadingTBMPLobby) {
        return;
    }
    // The menu stays in place when no lobby scene could be made.
    if (kite::KTScene* lobby = SceneLinks::loadingTBMPLobby()) {
        kite::KTDirector::sharedDirector()->replaceScene(lobby);
    }
}

// Makes a badge with its count and stores both through the references, so the open-games and news
// badges share this code. Afterwards either both pointers are set and retained or both are null,
// which lets callers test the badge alone before using the label.
void MainMenu::placeBadge(kite::KTSprite*& badge, kite::KTLabelTTF*& label, MenuButton* holder, int count)
{
    badge = kite::KTSprite::createWithSpriteFrameName(kBadgeFrame);
    label = badgeLabel(count);
    if (badge == nullptr || label == nullptr) {
        // Nothing is retained yet, so clearing the pointers is enough, and a later update can try
        // again.
        badge = nullptr;
        label = nullptr;
        return;
    }
    badge->retain();
    label->retain();
    const kite::KTSize size = badge->getContentSize();
    // Every mode button has the same plate, so the place is known without the button itself. The
    // badge sits on the corner of the button's icon, clear of its word.
    const kite::KTSize plate = (holder != nullptr ? holder : modeButtons[0])->getContentSize();
    badge->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // With a badge 40 by 40 on a plate 80 high, the middle lands at (4, 76), so most of the badge
    // hangs over the corner.
    badge->setPosition(kite::KTPoint(size.width * kBadgeInset, plate.height - size.height * kBadgeInset));
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    label->setPosition(kite::KTPoint(0.5f * size.width, 0.59f * size.height));
    badge->addChild(label);
    // Without its button the badge only carries the count and place for the Continue button's copy.
    if (holder != nullptr) {
        badge->setOpacity(0);
        holder->addChild(badge, 1);
        badge->runAction(kite::KTFadeIn::create(kBadgeFade));
    }
}

// Needs a non-null badge. Both members are cleared at once, so a new count arriving during the
// fade makes a fresh badge instead of reviving the one on its way out.
void MainMenu::dropBadge(kite::KTSprite*& badge, kite::KTLabelTTF*& label)
{
    // Ends a running pop or fade-in, which would work against the fade-out.
    badge->stopAllActions();
    if (badge->getParent() != nullptr) {
        badge->runAction(
            kite::KTSequence::create(kite::KTFadeOut::create(kBadgeFade), kite::KTRemoveSelf::create(), nullptr));
    }
    // A badge on a button lives on through its parent until the fade removes it; a detached one
    // has no such holder. The label has its own reference, so it is still valid for the next line.
    badge->release();
    label->release();
    badge = nullptr;
    label = nullptr;
}

// Gives Continue its own badge, since the one on the mode button shrinks out of sight with that
// button. The copy is not kept in a member: Continue owns it, and updateOpenGamesLabel reaches it
// through tags.
void MainMenu::addBadgeCopy(kite::KTNode* resume)
{
    if (openGamesBadge == nullptr) {
        return;
    }
    kite::KTSprite* copy = kite::KTSprite::createWithSpriteFrameName(kBadgeFrame);
    kite::KTLabelTTF* label = badgeLabel(openGamesCount);
    if (copy == nullptr || label == nullptr) {
        return;
    }
    copy->setAnchorPoint(openGamesBadge->getAnchorPoint());
    copy->setTag(kBadgeCopyTag);
    copy->setPosition(openGamesBadge->getPosition());
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // Badge and label can share one tag because they are looked up on different parents, the badge
    // on the button and the label on the badge.
    label->setTag(kBadgeCopyTag);
    label->setPosition(openGamesLabel->getPosition());
    copy->addChild(label);
    resume->addChild(copy, 1);
}

// Brings the badge in line with openGamesCount: a count of 1 or more updates or creates it,
// anything lower drops it. An existing badge gets the new text and a pop, and the copy on Continue
// follows.
void MainMenu::updateOpenGamesLabel()
{
    kite::KTNode* resume = onlineSubmenu != nullptr ? onlineSubmenu->getChildByTag(kContinueTag) : nullptr;
    if (openGamesCount >= 1) {
        const std::string text = std::to_string(openGamesCount);
        if (openGamesBadge != nullptr) {
            openGamesLabel->setString(text.c_str());
            // A badge made without its button has no parent and is not on screen, so it takes the
            // new text without a pop.
            if (openGamesBadge->getParent() != nullptr) {
                openGamesBadge->runAction(pop());
            }
            kite::KTNode* copy = resume != nullptr ? resume->getChildByTag(kBadgeCopyTag) : nullptr;
            if (copy != nullptr) {
                if (auto* label = dynamic_cast<kite::KTLabelTTF*>(copy->getChildByTag(kBadgeCopyTag))) {
                    label->setString(text.c_str());
                }
                copy->runAction(pop());
            }
            return;
        }
        // If this fails the badge stays null, addBadgeCopy returns early and the next change of
        // the count tries again.
        placeBadge(openGamesBadge, openGamesLabel, modeButtons[2], openGamesCount);
        if (resume != nullptr) {
            addBadgeCopy(resume);
        }
    } else if (openGamesBadge != nullptr) {
        dropBadge(openGamesBadge, openGamesLabel);
    }
}

void MainMenu::onResumableMatchesLoaded(const std::string&, int count)
{
    // An answer with the same number is ignored, so repeated polls do not make the badge pop each
    // time.
    if (count != openGamesCount) {
        openGamesCount = count;
        updateOpenGamesLabel();
    }
}

// Events shift the count between polls, and the next loaded total replaces it. The count may fall
// below zero here; updateOpenGamesLabel treats that like zero.
void MainMenu::changeOpenGamesCount(int delta)
{
    openGamesCount += delta;
    updateOpenGamesLabel();
}

void MainMenu::onTurnbasedMatchReceived(const std::string&, qvutil::TurnbasedMatch*)
{
    changeOpenGamesCount(1);
}

void MainMenu::onTurnbasedMatchRemoved(const std::string&, const std::string&)
{
    changeOpenGamesCount(-1);
}

// Invitations go into the same count as matches, so two matches and one invitation show as 3.
void MainMenu::onInvitationReceived(const std::string&, qvutil::MultiplayerParticipant*)
{
    changeOpenGamesCount(1);
}

void MainMenu::onInvitationRemoved(const std::string&, const std::string&)
{
    changeOpenGamesCount(-1);
}

void MainMenu::onLoginSuccess(const std::string&, qvutil::MultiplayerParticipant*)
{
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    // Without an active social player the login goes first and no popup is shown from here;
    // otherwise the next popup appears unless one is already up.
    if (social->getActivePlayer("") == nullptr) {
        PauseOverlay::setIgnoreFlag(true);
        social->login("");
    } else if (!showingPopup) {
        showNextPopup();
    }
    loggedInToMultiplayer = true;
    requestResumableMatches(0.0f);
}

void MainMenu::updateNewsLabel()
{
    // The news badge hangs on this button, so without it there is no point in asking.
    if (leftColumn[4] == nullptr) {
        return;
    }
    qvutil::Framework::checkNewsItems(&MainMenu::onNewsItems, "", "");
}

// Static, as it is handed over as a plain callback, so it finds the menu through currentInstance_.
// The two numbers are added into one count: 2 and 1 show as 3, and a sum of zero drops the badge.
void MainMenu::onNewsItems(int first, int second)
{
    // The answer may come after the menu left the stage.
    MainMenu* menu = currentInstance_;
    if (menu == nullptr) {
        return;
    }
    const int count = first + second;
    if (count > 0) {
        if (menu->newsBadge != nullptr) {
            menu->newsLabel->setString(std::to_string(count).c_str());
            menu->newsBadge->runAction(pop());
        } else if (menu->leftColumn[4] != nullptr) {
            // The button is checked first because placeBadge, given none, would make a badge that
            // is attached to nothing.
            menu->placeBadge(menu->newsBadge, menu->newsLabel, menu->leftColumn[4], count);
        }
    } else if (menu->newsBadge != nullptr) {
        menu->dropBadge(menu->newsBadge, menu->newsLabel);
    }
}

void MainMenu::onClickedNews(MenuButton*)
{
    if (NotificationManager::sharedInstance()->isActive()) {
        return;
    }
    if (MenuButton* selected = controlHandler->getSelection()) {
        selected->highlightStart();
    }
    PauseOverlay::setIgnoreFlag(true);
    qvutil::Framework::showNewsPage(&MainMenu::onNewsPageClosed, "", "");
}

void MainMenu::onNewsPageClosed()
{
    // The page may be closed after the menu is gone, so the instance is looked up anew here.
    MainMenu* menu = currentInstance_;
    if (menu == nullptr) {
        return;
    }
    if (ControllerManager* manager = ControllerManager::sharedInstance()) {
        manager->inputEnabled = true;
    }
    if (MenuButton* selected = menu->controlHandler->getSelection()) {
        selected->highlightStart();
    }
    // The count may have changed while the page was open; the answer reaches onNewsItems, which
    // updates or drops the badge.
    menu->updateNewsLabel();
}

} // namespace ashvale
