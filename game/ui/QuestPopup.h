#ifndef ASHVALE_UI_QUESTPOPUP_H
#define ASHVALE_UI_QUESTPOPUP_H

#include <string>

#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTouchDelegate.h"
#include "game/profile/QuestRewardData.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
}

namespace qvutil {
class SocialGamingQuest;
}

namespace ashvale {

enum QuestPopupType : int {
    QUEST_POPUP_NEW_RECEIVED = 1,
    QUEST_POPUP_NEW_QUEST = 2,
    QUEST_POPUP_COMPLETED = 3,
};

// A notice that slides up from the bottom edge about the online quests: new quests arrived, one
// new quest's details, or a completed quest with its gold (credited when the notice is built). It
// rises as far as its content needs (the move scale), whole, its plate closed below the content.
// A touch on it dismisses it (a touch beside it goes on to what lies there); it may name the next
// notice, which slides up when this one has gone.
class QuestPopup : public kite::KTNodeRGBA, public kite::KTTouchDelegate {
public:
    static constexpr int kZOrder = 9999;
    static constexpr int kTouchPriority = -2;
    static constexpr int kShowActionTag = 30000;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kDefaultDisplayTime = 7.0f;
    static constexpr float kMinMoveScale = 0.6f;
    static constexpr float kMaxMoveScale = 0.9f;
    // A reward outside what a quest may pay is replaced.
    static constexpr int kDefaultReward = 1250;
    static constexpr int kMaxReward = 1500;

    static QuestPopup* createNewQuestRecievedPopup(bool single);
    static QuestPopup* createNewQuestPopup(qvutil::SocialGamingQuest* quest);
    static QuestPopup* createQuestRewardPopup(qvutil::SocialGamingQuest* quest);
    // The gold a quest's reward data pays: 1250 for none, at most 1500.
    static int rewardFor(int goldReward);

    ~QuestPopup() override;

    bool initQuestPopup(QuestPopupType type, qvutil::SocialGamingQuest* quest, const std::string& text);

    void show();
    void dismiss();
    // Dismisses this notice and drops the ones it would have brought up after it.
    void dismissChain();
    void dismissFinished();
    int getId() const { return id; }
    QuestPopupType getPopupType() const { return popupType; }
    float getMoveScale() const { return moveScale; }
    float getDisplayTime() const { return displayTime; }
    QuestPopup* getNextPopup() const { return nextPopup; }
    void setNextPopup(QuestPopup* popup);
    void setMoveScale(float scale);

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void onExit() override;

private:
    static QuestPopup* createWith(QuestPopupType type, qvutil::SocialGamingQuest* quest, const std::string& text);
    static int nextId_;

    // The quest's picture (the placeholder until it has arrived), placed at the left.
    kite::KTNode* questIcon();
    // A black text of the notice's text width, its top left beside the icon at `top`.
    kite::KTLabelTTF* addTextBelow(const std::string& text, float size, kite::KTNode* icon, float top);
    void buildAnnouncement(const std::string& text);
    void buildQuestDetails();
    void buildReward(const std::string& text);
    // Clamps the move scale and sizes and places the icon to the part that shows.
    void fitIcon(kite::KTNode* icon);
    QuestRewardData readRewardData() const;
    void creditReward();
    void stopListening();
    // Closes the plate under the part that shows (the move scale), with its bottom edge.
    void layoutPlate();

    kite::KTSprite* plateUpper = nullptr;
    kite::KTSprite* plateLower = nullptr;
    kite::KTSprite* plateBottom = nullptr;
    qvutil::SocialGamingQuest* quest = nullptr;
    QuestPopupType popupType = QUEST_POPUP_NEW_RECEIVED;
    QuestPopup* nextPopup = nullptr;
    float displayTime = kDefaultDisplayTime;
    float moveScale = kMaxMoveScale;
    int id = -1;
    bool listening = false;
};

} // namespace ashvale

#endif
