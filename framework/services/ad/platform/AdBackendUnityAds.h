#pragma once

#include "engine/base/KTGeometry.h"
#include "framework/services/ad/AdBackend.h"

#include <string>

namespace qvplatform {

class AdBorder;
class LocalBannerView;

// The banner backend of type "unityads": a banner of the local ad network in a border at an
// anchored edge of the screen, with the offline picture until an advert arrives and the remove-ad
// button on the border. Backend data: "unityads.game.id", "unityads.ad.unit.id" (required),
// "unityads.debug.logs", "unityads.border.enabled", "unityads.border.size" (16), "unityads.border.x"
// and "unityads.border.y" (margins in pixels without a border), "unityads.anchor" ("top|center"),
// "unityads.border.colorARGB" ("0xFF000000"), "unityads.offlinebanner.url"; the simulator reads
// "unityads.simulator.init.seconds" (1), "unityads.simulator.load.answer" ("fill", "error:<code>",
// "none") and "unityads.simulator.load.seconds" (2).
class AdBackendUnityAds : public qvinternal::AdBackend {
public:
    static constexpr const char* kClassName = "AdBackendUnityAds";

    ~AdBackendUnityAds() override;

    static void registerBackendClass();

    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;
    void requestAd() override;
    void setAdVisibility(bool visible) override;
    int getAdWidth() override;
    int getAdHeight() override;
    void startRemoveAdButtonAnimation() override;
    void stopRemoveAdButtonAnimation(bool reenable) override;

    void startAdLoading();
    void stopAdLoading() {}
    // The ad network's load error as the ad service's: 3 -> 2, 4 -> 1, 5 -> 3, others -> 4.
    static int mapErrorCode(int code);
    kite::KTSize getAdSize(int horizontalMargin, int verticalMargin) const;
    // 728 x 90 when the screen (pixels) less the margins is at least 728 points wide and a fifth of
    // its height in points holds 90, else 320 x 50.
    static kite::KTSize bannerSizeFor(const kite::KTSize& screenPixels, double scale, int horizontalMargin,
                                      int verticalMargin);
    // The window in device pixels.
    static kite::KTSize getScreenDimensions();

    // The banner view's events.
    void adViewDidReceiveAd();
    void didFailToReceive(int error, const std::string& description);
    void bannerViewWillPresentScreen();

    AdBorder* getAdBorder() const { return mAdBorder; }
    const kite::KTSize& getBannerSize() const { return mAdSize; }

private:
    LocalBannerView* bannerView() const;
    void logDebug(const std::string& header, const std::string& details = std::string()) const;

    std::string mModuleIdentifier;
    bool mEnableDebugLogs = false;
    std::string mUnityGameID;
    std::string mAdIdentifier;
    bool mBorderEnabled = false;
    int mBorderSize = 0;
    kite::KTSize mAdSize;
    int mScaledAdWidth = 0;
    int mScaledAdHeight = 0;
    std::string mAnchor;
    std::string mBorderColor;
    std::string mOfflineBannerUrl;
    AdBorder* mAdBorder = nullptr;
    double mInitializationSeconds = 1.0;
};

}  // namespace qvplatform
