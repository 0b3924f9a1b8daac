/*
 * Gives the quest handler its popups without the profile code having to know the popup class.
 * Creation is passed on to QuestPopup; popups come back as plain nodes, so each operation casts to
 * QuestPopup first and does nothing for null or another type of node.
 */
#include "game/scenes/QuestPopupServices.h"

#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/MainMenu.h"
#include "game/ui/QuestPopup.h"

namespace ashvale {

QuestPopupServices* QuestPopupServices::sharedInstance()
{
    static QuestPopupServices instance;
    return &instance;
}

kite::KTNode* QuestPopupServices::createNewQuestRecievedPopup(bool single)
{
    return QuestPopup::createNewQuestRecievedPopup(single);
}

kite::KTNode* QuestPopupServices::createNewQuestPopup(qvutil::SocialGamingQuest* quest)
{
    return QuestPopup::createNewQuestPopup(quest);
}

kite::KTNode* QuestPopupServices::createQuestRewardPopup(qvutil::SocialGamingQuest* quest)
{
    return QuestPopup::createQuestRewardPopup(quest);
}

void QuestPopupServices::setNextPopup(kite::KTNode* popup, kite::KTNode* next)
{
    if (auto* notice = dynamic_cast<QuestPopup*>(popup)) {
        // A null or foreign next node casts to null, and that null is still passed on as the next
        // popup.
        notice->setNextPopup(dynamic_cast<QuestPopup*>(next));
    }
}

void QuestPopupServices::show(kite::KTNode* popup)
{
    if (auto* notice = dynamic_cast<QuestPopup*>(popup)) {
        notice->show();
    }
}

void QuestPopupServices::dismissShown()
{
    kite::KTArray* children = NotificationManager::sharedInstance()->getChildren();
    std::vector<QuestPopup*> shown;
    // The notices are gathered before one is dismissed, because a dismissal that takes children
    // off the layer would shift the indices under this loop. A layer without a child array yields
    // no notices.
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* notice = dynamic_cast<QuestPopup*>(children->objectAtIndex(i))) {
            shown.push_back(notice);
        }
    }
    for (QuestPopup* notice : shown) {
        notice->dismissChain();
    }
}

bool QuestPopupServices::isMainMenuRunning()
{
    return dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) != nullptr;
}

} // namespace ashvale
