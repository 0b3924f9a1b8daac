#ifndef ASHVALE_PROFILE_QUESTHANDLER_H
#define ASHVALE_PROFILE_QUESTHANDLER_H

#include "engine/base/KTNode.h"
#include "game/profile/MySocialgamingDelegate.h"

#include <vector>

namespace ashvale {

class IQuestServices;

// Hears the quest answers of the default social gaming module: accepts every newly offered quest,
// claims every completed one, and shows their popups one chain at a time. It belongs to no scene
// and runs its own update.
class QuestHandler : public kite::KTNode, public MySocialgamingDelegate {
public:
    static constexpr float kPopupDelay = 1.5f;

    static QuestHandler* sharedInstance();
    static void purgeInstance();
    // Not owned; without one no popup is shown.
    static void setServices(IQuestServices* services);

    void update(float dt) override;

    void onQuestsReceived(const std::string& moduleIdentifier, const std::vector<Quest*>& quests) override;
    void onQuestCompleted(const std::string& moduleIdentifier, Quest* quest) override;
    void onQuestClaimed(const std::string& moduleIdentifier, Quest* quest) override;

    void loadQuestsMainMenu();
    // The player has just seen every quest on the quest sheet and closed it: the notices on
    // screen leave, and the quests it showed are taken on without a notice of their own.
    void questsSeenOnSheet();
    void resetActivePopups() { popupsActive = false; }

    bool arePopupsActive() const { return popupsActive; }
    const std::vector<Quest*>& getNewQuests() const { return newQuests; }
    const std::vector<Quest*>& getClaimedQuests() const { return claimedQuests; }

private:
    QuestHandler() = default;
    // Links the popups one after another and shows the first after the delay.
    void showChain(const std::vector<kite::KTNode*>& popups);

    std::vector<Quest*> newQuests;
    std::vector<Quest*> claimedQuests;
    bool popupsActive = false;
    // The next quests received are the ones the sheet showed.
    bool sheetSeen = false;
};

} // namespace ashvale

#endif
