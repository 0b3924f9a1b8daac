#ifndef ASHVALE_SCENES_LIBRARYDELEGATE_H
#define ASHVALE_SCENES_LIBRARYDELEGATE_H

#include <map>
#include <string>

#include "engine/base/KTObject.h"
#include "engine/base/KTTime.h"
#include "framework/core/KTSingleton.h"
#include "framework/services/dialog/DialogDelegate.h"
#include "framework/services/interstitial/InterstitialDelegate.h"
#include "game/profile/IAdVideos.h"

namespace ashvale {

// The game's one answer to the framework's interstitial-ad and dialog services: it feeds their
// configuration from the player profile, asks for and shows the ads the match and the reward
// panels want, turns the answers into game events (80 gold changed, 89 end-of-turn ad step over,
// 90 rewarded ad received, 91 rewarded ad closed, 92 rewarded ad not received) and gold, and buys
// the ad removal that the "RemoveAds" dialog offers.
class LibraryDelegate : public kite::KTObject,
                        public qvutil::DialogDelegate,
                        public qvutil::InterstitialDelegate,
                        public IAdVideos,
                        public qvutil::KTSingleton<LibraryDelegate, true> {
public:
    // Seconds the end-of-turn step waits for the default interstitial.
    static constexpr float kDefaultInterstitialTimeout = 20.0f;
    // The most gold one rewarded video pays (the rewarded module's reward amount); larger amounts
    // from the ad network are refused.
    static constexpr int kLargestVideoReward = 200;

    ~LibraryDelegate() override;

    // Hands the profile's interstitial weights to the interstitial service, starts it with this
    // delegate for all modules, then builds the dialog pool.
    void init();

    // Builds the dialog service anew (its backend data can only be set before init): the info
    // dialog's font credits and the profile's rate-me time-outs, then this delegate for all modules.
    void updateDialogPool();

    // The end turn's ad step: the first of a run and those within the refresh time end at once
    // with event 89; otherwise an ad is requested and waited for at most 20 s.
    void requestDefaultInterstitial();
    // Shows the received end-turn ad in place of the banner; its dismissal sends event 89.
    void showDefaultInterstitial();
    void onInterstitialTimeout(float dt);

    // The rewarded video plate's offer: the declared module "UnityAdsRewardedInterstitial".
    void requestRewardedInterstitial();
    void showRewardedInterstitial();
    // The match HUD's video bar.
    bool isAdColonyRewardInterstitialReady();
    void requestAdColonyRewardInterstitial();
    void showAdColonyRewardedInterstitial();
    // The daily reward panel's video ("UnityAdsDailyRewardInterstitial"); the panel pays it.
    bool isAdColonyDailyRewardInterstitialReady();
    void requestAdColonyDailyRewardInterstitial();
    void showAdColonyDailyRewardInterstitial();
    // The reward panels' videos (IAdVideos): the daily reward's and the rewarded plate's.
    bool isDailyRewardVideoReady() override { return isAdColonyDailyRewardInterstitialReady(); }
    void requestDailyRewardVideo() override { requestAdColonyDailyRewardInterstitial(); }
    void showDailyRewardVideo() override { showAdColonyDailyRewardInterstitial(); }
    void showRewardedVideo() override { showRewardedInterstitial(); }

    void onInterstitialReceived(const std::string& moduleIdentifier) override;
    void onRewardedInterstitialReceived(const std::string& moduleIdentifier, int amount) override;
    void onRewardedInterstitialFinished(const std::string& moduleIdentifier, int amount) override;
    void onFailedToReceiveInterstitial(const std::string& moduleIdentifier, qvutil::InterstitialError error) override;
    void onPresentInterstitial(const std::string& moduleIdentifier) override;
    void onInterstitialDismissed(const std::string& moduleIdentifier) override;
    void onLeaveApplication(const std::string& moduleIdentifier) override;

    // Button 1 of "RemoveAds" buys the ad removal; other presses are ignored.
    void onDialogButtonClicked(const std::string& moduleIdentifier, int button) override;

    // Offer-wall answers; nothing in the game opens an offer wall.
    void onOfferwallClosed(const std::string& moduleIdentifier);
    void onCurrencyUpdate(const std::string& moduleIdentifier, int amount);
    void onItemUpdate(const std::string& moduleIdentifier, const std::string& item);

private:
    // Shows a module's ad without the pause overlay coming up for the pause it causes.
    static void show(const std::string& moduleIdentifier);
    // Adds gold (amounts below 1 add nothing), saves, and outside the tutorial sends event 80.
    static void grantGold(int amount);
    // A presented ad pauses the sound and blocks the controller until it ends; only what a
    // presentation raised is lowered again, so that an ad which never showed cannot undo the
    // pause overlay's own pause.
    void raisePause(const std::string& moduleIdentifier);
    void lowerPause(const std::string& moduleIdentifier);
    void endDefaultInterstitial();

    // When the default interstitial was last requested, first asked for, or a rewarded ad ended.
    kite::kt_timeval lastInterstitialTime{0, 0};
    bool firstRequestDone = false;
    bool showingDefault = false;
    // Presentations per module not yet ended.
    std::map<std::string, int> presentedAds;
};

} // namespace ashvale

#endif
