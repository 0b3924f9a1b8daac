#ifndef ASHVALE_SCENES_QUESTPOPUPSERVICES_H
#define ASHVALE_SCENES_QUESTPOPUPSERVICES_H

#include "game/profile/IQuestServices.h"

namespace ashvale {

// The quest handler's popups are quest notices; the main menu runs when it is the director's
// running scene.
class QuestPopupServices : public IQuestServices {
public:
    static QuestPopupServices* sharedInstance();

    kite::KTNode* createNewQuestRecievedPopup(bool single) override;
    kite::KTNode* createNewQuestPopup(qvutil::SocialGamingQuest* quest) override;
    kite::KTNode* createQuestRewardPopup(qvutil::SocialGamingQuest* quest) override;
    void setNextPopup(kite::KTNode* popup, kite::KTNode* next) override;
    void show(kite::KTNode* popup) override;
    bool isMainMenuRunning() override;
    void dismissShown() override;
};

} // namespace ashvale

#endif
