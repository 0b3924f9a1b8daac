#ifndef ASHVALE_UI_QUESTPOPUPSERVICES_H
#define ASHVALE_UI_QUESTPOPUPSERVICES_H

#include <functional>

#include "game/profile/IQuestServices.h"

namespace ashvale {

// The quest handler's popups are quest notices. Whether the main menu runs is asked of a check
// the menus install; without one the main menu is taken as not running.
class QuestPopupServices : public IQuestServices {
public:
    static QuestPopupServices* sharedInstance();

    void setMainMenuCheck(std::function<bool()> check) { mainMenuCheck = std::move(check); }

    kite::KTNode* createNewQuestRecievedPopup(bool single) override;
    kite::KTNode* createNewQuestPopup(qvutil::SocialGamingQuest* quest) override;
    kite::KTNode* createQuestRewardPopup(qvutil::SocialGamingQuest* quest) override;
    void setNextPopup(kite::KTNode* popup, kite::KTNode* next) override;
    void show(kite::KTNode* popup) override;
    bool isMainMenuRunning() override;

private:
    std::function<bool()> mainMenuCheck;
};

} // namespace ashvale

#endif
