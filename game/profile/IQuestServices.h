#ifndef ASHVALE_PROFILE_IQUESTSERVICES_H
#define ASHVALE_PROFILE_IQUESTSERVICES_H

namespace kite {
class KTNode;
}

namespace qvutil {
class SocialGamingQuest;
}

namespace ashvale {

// What the quest handler asks of the quest popups and the menus. The application installs one at
// start-up; popups are autoreleased nodes, null when they cannot be made. When the last popup of a
// chain has closed, it has the handler load quests and reset its popups (0.6 s later).
class IQuestServices {
public:
    virtual ~IQuestServices() = default;
    virtual kite::KTNode* createNewQuestRecievedPopup(bool single) = 0;
    virtual kite::KTNode* createNewQuestPopup(qvutil::SocialGamingQuest* quest) = 0;
    // Grants the quest's gold while it is made.
    virtual kite::KTNode* createQuestRewardPopup(qvutil::SocialGamingQuest* quest) = 0;
    virtual void setNextPopup(kite::KTNode* popup, kite::KTNode* next) = 0;
    virtual void show(kite::KTNode* popup) = 0;
    virtual bool isMainMenuRunning() = 0;
    // Takes the notices on screen away, with those they would have brought up after them.
    virtual void dismissShown() {}
};

} // namespace ashvale

#endif
