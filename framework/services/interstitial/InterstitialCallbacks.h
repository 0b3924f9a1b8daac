#pragma once

namespace qvinternal {

// The interstitial callback ids; each carries the listed arguments as decimal texts.
enum InterstitialCallbacks {
    INTERSTITIAL_CALLBACK_RECEIVED = 0,
    INTERSTITIAL_CALLBACK_REWARDED_RECEIVED = 1,  // amount
    INTERSTITIAL_CALLBACK_REWARDED_FINISHED = 2,  // amount
    INTERSTITIAL_CALLBACK_FAILED = 3,             // error
    INTERSTITIAL_CALLBACK_PRESENT = 4,
    INTERSTITIAL_CALLBACK_DISMISSED = 5,
    INTERSTITIAL_CALLBACK_LEAVE_APPLICATION = 6,
};

}  // namespace qvinternal
