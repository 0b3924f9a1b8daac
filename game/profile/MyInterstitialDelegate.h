#ifndef ASHVALE_PROFILE_MYINTERSTITIALDELEGATE_H
#define ASHVALE_PROFILE_MYINTERSTITIALDELEGATE_H

#include <string>

#include "framework/services/interstitial/InterstitialDelegate.h"

namespace ashvale {

// An interstitial delegate that ignores everything but the rewarded-video answers, which the
// derived class supplies.
class MyInterstitialDelegate : public qvutil::InterstitialDelegate {
public:
    void onInterstitialReceived(const std::string&) override {}
    void onPresentInterstitial(const std::string&) override {}
    void onInterstitialDismissed(const std::string&) override {}
    void onLeaveApplication(const std::string&) override {}
};

} // namespace ashvale

#endif
