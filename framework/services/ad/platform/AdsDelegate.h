#pragma once

#include "framework/services/ad/platform/LocalBannerView.h"
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include <string>

namespace qvplatform {

class AdBackendUnityAds;

// The ad network's listener for one banner backend: it makes the backend's banner view and hands
// the view's events to the backend. One per set-up, kept in a process-wide slot (see slot()).
class AdsDelegate : public AdNetworkReceiver, public LocalBannerListener {
public:
    explicit AdsDelegate(AdBackendUnityAds* backend);
    ~AdsDelegate() override;

    // The delegate of the last set-up; setting a new one drops the old.
    static AdsDelegate* slot();
    static void setSlot(AdsDelegate* delegate);
    // The listener given to the network's initialisation: initialisation may answer after the
    // delegate of its set-up has gone, so this one lives as long as the process.
    static AdsDelegate* initializationListener();

    // Makes the banner view for the placement and size (points) once, with this delegate as its
    // listener.
    void initAdBanner(const std::string& placementId, const kite::KTSize& size);
    LocalBannerView* getBannerView() const { return bannerView; }
    AdBackendUnityAds* getBackend() const { return backend; }
    // Stops hearing the banner view and forgets the backend.
    void detach();

    void onInitializationComplete() override {}
    void onInitializationFailed(int, const std::string&) override {}
    void onAdLoaded(const std::string&) override {}
    void onAdFailedToLoad(const std::string&, int, const std::string&) override {}
    void onShowStart(const std::string&) override {}
    void onShowClick(const std::string&) override {}
    void onShowComplete(const std::string&, int) override {}
    void onShowFailed(const std::string&, int, const std::string&) override {}

    void onBannerLoaded() override;
    void onBannerShown() override;
    void onBannerFailedToLoad(int error, const std::string& message) override;

private:
    AdBackendUnityAds* backend;
    LocalBannerView* bannerView = nullptr;
};

}  // namespace qvplatform
