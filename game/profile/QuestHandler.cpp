/*
 * Turns the answers of the social gaming service into quest popups, one chain at a time. Received
 * and claimed quests wait in two queues that the callbacks fill and update() empties; update()
 * builds a chain from one queue, sets popupsActive and passes the popups to showChain(), which
 * shows the first after a delay. No further chain starts while the flag is set;
 * resetActivePopups() or questsSeenOnSheet() clears it. The instance is made on first use and
 * lasts until purgeInstance().
 */
#include "game/profile/QuestHandler.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/profile/IQuestServices.h"

#include <algorithm>
#include <memory>

namespace ashvale {

namespace {

QuestHandler* sInstance = nullptr;
IQuestServices* sServices = nullptr;

} // namespace

QuestHandler* QuestHandler::sharedInstance()
{
    // The handler hangs under no scene, so the enter call and the update scheduling are made here
    // by hand.
    if (sInstance == nullptr) {
        sInstance = new QuestHandler();
        sInstance->init();
        sInstance->onEnter();
        sInstance->scheduleUpdate();
        qvutil::SocialGamingManager::sharedInstance()->addDelegate(sInstance, "");
    }
    return sInstance;
}

void QuestHandler::purgeInstance()
{
    if (sInstance == nullptr) {
        return;
    }
    // Undoes sharedInstance(): release() gives back the reference from new, and clearing the
    // pointer lets the next sharedInstance() build a fresh handler.
    qvutil::SocialGamingManager::sharedInstance()->removeDelegate(sInstance, "");
    sInstance->unscheduleUpdate();
    // A pending popup show or quest reload holds the handler through its action.
    sInstance->stopAllActions();
    sInstance->onExit();
    sInstance->release();
    sInstance = nullptr;
}

void QuestHandler::setServices(IQuestServices* services)
{
    sServices = services;
}

void QuestHandler::questsSeenOnSheet()
{
    // claimedQuests is left alone, so rewards waiting there still get their popups from a later
    // update().
    for (Quest* quest : newQuests) {
        qvutil::SocialGamingManager::sharedInstance()->acceptQuest(quest->questIdentifier, "");
    }
    newQuests.clear();
    // Makes the next onQuestsReceived() accept its open quests at once instead of queueing them.
    // That call uses the flag up, even when its list is empty.
    sheetSeen = true;
    // A chain still waiting for its first notice does not come either.
    stopAllActions();
    popupsActive = false;
    if (sServices != nullptr) {
        sServices->dismissShown();
    }
}

void QuestHandler::onQuestsReceived(const std::string& /*moduleIdentifier*/, const std::vector<Quest*>& quests)
{
    if (sheetSeen) {
        sheetSeen = false;
        for (Quest* quest : quests) {
            if (quest->state == qvutil::SocialGamingQuest::QUEST_OPEN) {
                qvutil::SocialGamingManager::sharedInstance()->acceptQuest(quest->questIdentifier, "");
            }
        }
        return;
    }
    for (Quest* quest : quests) {
        // Offered again before its popups were shown, a quest stays queued once.
        if (quest->state == qvutil::SocialGamingQuest::QUEST_OPEN &&
            std::find(newQuests.begin(), newQuests.end(), quest) == newQuests.end()) {
            newQuests.push_back(quest);
        }
    }
}

void QuestHandler::onQuestCompleted(const std::string& /*moduleIdentifier*/, Quest* quest)
{
    // This is only the request; the quest joins the reward queue when onQuestClaimed() is called.
    qvutil::SocialGamingManager::sharedInstance()->claimQuest(quest->questIdentifier, "");
}

void QuestHandler::onQuestClaimed(const std::string& /*moduleIdentifier*/, Quest* quest)
{
    claimedQuests.push_back(quest);
}

void QuestHandler::update(float /*dt*/)
{
    if (popupsActive || sServices == nullptr) {
        return;
    }
    std::vector<kite::KTNode*> chain;
    // Offers go first: with both queues filled, the claimed quests wait for an update after the
    // offer chain has ended.
    if (!newQuests.empty()) {
        if (kite::KTNode* announcement = sServices->createNewQuestRecievedPopup(newQuests.size() == 1)) {
            chain.push_back(announcement);
        }
        for (Quest* quest : newQuests) {
            // Accepted whether or not a popup can be made, because the queue is cleared below and
            // will not offer the quest again.
            qvutil::SocialGamingManager::sharedInstance()->acceptQuest(quest->questIdentifier, "");
            if (kite::KTNode* popup = sServices->createNewQuestPopup(quest)) {
                chain.push_back(popup);
            }
        }
        newQuests.clear();
    } else if (!claimedQuests.empty()) {
        for (Quest* quest : claimedQuests) {
            if (kite::KTNode* popup = sServices->createQuestRewardPopup(quest)) {
                chain.push_back(popup);
            }
        }
        claimedQuests.clear();
    } else {
        return;
    }
    // Set before showChain(), which takes it back when no popup was made. In the other order an
    // empty chain would leave the flag set with no popup to close.
    popupsActive = true;
    showChain(chain);
}

void QuestHandler::showChain(const std::vector<kite::KTNode*>& popups)
{
    if (popups.empty()) {
        // Nothing could be shown: nothing will close and reset the flag.
        popupsActive = false;
        return;
    }
    // Seven popups get six links, and the last has no successor. sServices is not null here, as
    // update() has checked it.
    for (size_t i = 1; i < popups.size(); ++i) {
        sServices->setNextPopup(popups[i - 1], popups[i]);
    }
    // Held until it is shown, or until the action goes with the handler.
    kite::KTNode* front = popups.front();
    front->retain();
    // Copies of the lambda share this pointer, so the one retain above is matched by one release
    // when the last copy goes.
    std::shared_ptr<kite::KTNode> first(front, [](kite::KTNode* popup) { popup->release(); });
    runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(kPopupDelay),
                                                     ostrevia::LambdaDelayedAction::create([first]() {
                                                         // Checked again, since setServices() may have
                                                         // cleared the pointer during the delay.
                                                         if (sServices != nullptr) {
                                                             sServices->show(first.get());
                                                         }
                                                     })));
}

void QuestHandler::loadQuestsMainMenu()
{
    if (sServices != nullptr && sServices->isMainMenuRunning()) {
        qvutil::SocialGamingManager::sharedInstance()->loadQuests("");
    }
}

} // namespace ashvale
