#ifndef ASHVALE_UI_DAILYREWARDNODE_H
#define ASHVALE_UI_DAILYREWARDNODE_H

#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTNodeRGBA.h"
#include "game/profile/MyInterstitialDelegate.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class MenuButton;

// The content of the daily reward popup: the seven days of the cycle with today's plate pulsing,
// a button that takes today's gold and, where the daily-reward video runs on the ad network, a
// button that plays a rewarded video for twice the gold. Taking the reward animates the coin,
// pays and saves, reschedules the reminder and closes the popup.
class DailyRewardNode : public kite::KTNodeRGBA, public MyInterstitialDelegate {
public:
    static constexpr const char* kVideoModule = "UnityAdsDailyRewardInterstitial";
    // The delayed video request.
    static constexpr int kRequestActionTag = 49;
    // The waiting dots on the double button.
    static constexpr int kFirstDotTag = 69;
    // The gold icon on a day plate.
    static constexpr int kPlateIconTag = 42;
    static constexpr float kRequestDelay = 3.0f;

    static DailyRewardNode* create(kite::KTObject* target, kite::SEL_CallFunc callback);
    // Schedules the local notifications of the next daily rewards once a reward is taken; the
    // shell's notification manager installs it (game/scenes/NotificationManager.cpp).
    using NotificationSender = void (*)();
    static void setNotificationSender(NotificationSender sender) { notificationSender = sender; }

    DailyRewardNode() = default;
    ~DailyRewardNode() override;

    bool initNode(kite::KTObject* target, kite::SEL_CallFunc callback);

    void onEnter() override;
    void onRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount) override;
    void onRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount) override;
    void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, qvutil::InterstitialError error) override;
    // A video closed without its reward (skipped, or it could not be shown).
    void onInterstitialDismissed(const std::string& moduleIdentifier) override;

    // The claim button, then the double button when it exists.
    std::vector<MenuButton*> getButtons() const;
    void onClaimRewardClicked(MenuButton* button);
    // The popup's back key takes the plain reward.
    void onBackKey() { onClaimRewardClicked(nullptr); }
    void onDoubleRewardClicked(MenuButton* button);
    void startRequestInterstitial();
    void createProgressDots();
    void startProgressAnimation(kite::KTNode* dot);
    void startGoldAnimation(bool doubled);
    void closePopup();

    MenuButton* getDoubleButton() const { return doubleButton; }
    MenuButton* getClaimButton() const { return claimButton; }
    const std::vector<kite::KTSprite*>& getDaySprites() const { return daySprites; }
    bool isRewardTaken() const { return rewardTaken; }
    int getRewardDay() const { return rewardDay; }

private:
    // A video request after the usual wait, as the action tagged kRequestActionTag.
    void scheduleRequest();
    void requestVideo();
    static inline NotificationSender notificationSender = nullptr;
    // The coin flies from `from` to the middle between two turning glows, showing the amount.
    void playCoinAnimation(const kite::KTPoint& from, int amount);
    // The double button greys out behind its dots while a new video is asked for.
    void waitForVideo();

    MenuButton* doubleButton = nullptr;
    MenuButton* claimButton = nullptr;
    std::vector<kite::KTSprite*> daySprites;
    kite::KTObject* doneTarget = nullptr;
    kite::SEL_CallFunc doneCallback = nullptr;
    bool rewardTaken = false;
    int rewardDay = 1;
};

} // namespace ashvale

#endif
