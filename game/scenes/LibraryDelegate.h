#ifndef ASHVALE_SCENES_LIBRARYDELEGATE_H
#define ASHVALE_SCENES_LIBRARYDELEGATE_H

#include <string>

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "framework/services/dialog/DialogDelegate.h"

namespace ashvale {

// The game's delegate of the framework's dialog service: it feeds the dialogs' configuration from
// the player profile and buys the ad removal that the "RemoveAds" dialog offers. It also asks the
// interstitial service for the reward panels' videos.
class LibraryDelegate : public kite::KTObject,
                        public qvutil::DialogDelegate,
                        public qvutil::KTSingleton<LibraryDelegate, true> {
public:
    void init();

    // Builds the dialog service anew (its backend data can only be set before init): the info
    // dialog's font credits and the profile's rate-me time-outs, then this delegate for all modules.
    void updateDialogPool();

    // Button 1 of "RemoveAds" buys the ad removal; other presses are ignored.
    virtual void onDialogButtonClicked(const std::string& moduleIdentifier, int button);

    // The daily reward panel's video ("UnityAdsDailyRewardInterstitial"); the panel pays it.
    bool isAdColonyDailyRewardInterstitialReady();
    void requestAdColonyDailyRewardInterstitial();
    void showAdColonyDailyRewardInterstitial();
    // The rewarded video plate's offer: the declared module "UnityAdsRewardedInterstitial".
    void showRewardedInterstitial();
};

} // namespace ashvale

#endif
