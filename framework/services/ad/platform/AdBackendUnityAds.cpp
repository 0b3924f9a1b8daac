/*
 * Runs a banner by joining an AdBorder on screen, an AdsDelegate in a shared slot and the local ad
 * network. initWithModuleIdentifier() reads the settings and fixes the sizes, setup() builds the
 * border and the delegate from them, and requestAd() attaches the banner view and loads it. Load
 * answers return through adViewDidReceiveAd() and didFailToReceive(), which first switch the
 * border's picture and then report to AdManager if the border is visible. dispose() takes the
 * border and the delegate down again.
 */
#include "framework/services/ad/platform/AdBackendUnityAds.h"

#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/ad/platform/AdBorder.h"
#include "framework/services/ad/platform/AdManager.h"
#include "framework/services/ad/platform/AdsDelegate.h"
#include "framework/services/interstitial/platform/LocalAdNetwork.h"

#include <cstdio>

namespace qvplatform {

namespace {

const char* yesNo(bool value)
{
    return value ? "YES" : "NO";
}

// The pattern must take exactly two doubles; text beyond 95 characters is cut off.
std::string format(const char* pattern, double first, double second)
{
    char text[96];
    std::snprintf(text, sizeof(text), pattern, first, second);
    return text;
}

}  // namespace

// Covers a backend destroyed without dispose(). After dispose() the border pointer is null, so the
// border is not released twice. The slot is emptied only if its delegate belongs to this backend,
// because another backend may have filled it since.
AdBackendUnityAds::~AdBackendUnityAds()
{
    AdsDelegate* delegate = AdsDelegate::slot();
    if (delegate != nullptr && delegate->getBackend() == this) {
        AdsDelegate::setSlot(nullptr);
    }
    if (mAdBorder != nullptr) {
        mAdBorder->removeFromParentAndCleanup(true);
        mAdBorder->release();
    }
}

void AdBackendUnityAds::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new AdBackendUnityAds(); });
}

bool AdBackendUnityAds::initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData)
{
    mModuleIdentifier = moduleIdentifier;
    mEnableDebugLogs = FrameworkWrapper::getBooleanProperty("unityads.debug.logs", backendData, false);
    mUnityGameID = FrameworkWrapper::getStringProperty("unityads.game.id", backendData, "");
    mAdIdentifier = FrameworkWrapper::getStringProperty("unityads.ad.unit.id", backendData, "");
    mBorderEnabled = FrameworkWrapper::getBooleanProperty("unityads.border.enabled", backendData, false);
    mBorderSize = mBorderEnabled ? FrameworkWrapper::getIntegerProperty("unityads.border.size", backendData, 16) : 0;
    // Margins count only without a border. With one, the strip spans the whole screen width, so
    // both margins are 0.
    const int horizontalMargin =
        mBorderEnabled ? 0 : FrameworkWrapper::getIntegerProperty("unityads.border.x", backendData, 0);
    const int verticalMargin =
        mBorderEnabled ? 0 : FrameworkWrapper::getIntegerProperty("unityads.border.y", backendData, 0);
    mAdSize = getAdSize(horizontalMargin, verticalMargin);
    const double scale = FrameworkWrapper::getScreenScale();
    double heightInPoints = mAdSize.height;
    // The reported size is in pixels, while the banner and border sizes are in points. The screen
    // width is already in pixels and must not be scaled again. On a screen 1536 pixels wide at
    // scale 2, a 728 x 90 banner with a border of 16 gives 1536 x 212, and without a border 1456 x
    // 180. An enabled border of size 0 or less counts as none, as it does in AdBorder.
    if (mBorderEnabled && mBorderSize >= 1) {
        mScaledAdWidth = static_cast<int>(getScreenDimensions().width);
        heightInPoints += mBorderSize;
    } else {
        mScaledAdWidth = static_cast<int>(mAdSize.width * scale);
    }
    mScaledAdHeight = static_cast<int>(heightInPoints * scale);
    mAnchor = FrameworkWrapper::getStringProperty("unityads.anchor", backendData, "top|center");
    mBorderColor = FrameworkWrapper::getStringProperty("unityads.border.colorARGB", backendData, "0xFF000000");
    mOfflineBannerUrl = FrameworkWrapper::getStringProperty("unityads.offlinebanner.url", backendData, "");
    mInitializationSeconds = FrameworkWrapper::getFloatProperty("unityads.simulator.init.seconds", backendData, 1.0f);
    AdPlacementSettings placement;
    placement.loadAnswer = FrameworkWrapper::getStringProperty("unityads.simulator.load.answer", backendData, "fill");
    placement.loadSeconds = FrameworkWrapper::getFloatProperty("unityads.simulator.load.seconds", backendData, 2.0f);

    // An ad identifier and a size other than zero are required; the game id is not checked. The
    // placement is configured only on success, so a failed start leaves the network's settings
    // alone.
    if (!mAdIdentifier.empty() && mScaledAdWidth != 0 && mScaledAdHeight != 0) {
        LocalAdNetwork::sharedNetwork()->configurePlacement(mAdIdentifier, placement);
        return true;
    }
    std::string text = "AdBackendUnityAds(" + mModuleIdentifier + "): ctor()\n    ERROR initializing the plugin";
    if (mAdIdentifier.empty()) {
        text += "\n    Missing ad identifier that fits the current screen resolution, use either "
                "unityads.banner.id, unityads.tablet.id or unityads.leaderboard.id to set a valid identifier";
    }
    if (mScaledAdWidth == 0 || mScaledAdHeight == 0) {
        text += "\n    Failed to determine the correct ad size";
    }
    FrameworkWrapper::logError(text);
    return false;
}

void AdBackendUnityAds::setup()
{
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    // This size is in points, like mAdSize, because AdBorder lays itself out in points and scales
    // the result.
    FrameworkWrapper::getScreenSize(&screenWidth, &screenHeight);
    mAdBorder = AdBorder::createWithSize(mAdSize, mAnchor, mBorderColor, mBorderEnabled ? mBorderSize : 0,
                                         mOfflineBannerUrl, mModuleIdentifier,
                                         kite::KTSize(screenWidth, screenHeight));
    // createWithSize() returns an autoreleased border, so it is retained here and released in
    // dispose() or the destructor. If it is null, the later requests on the border do nothing.
    if (mAdBorder != nullptr) {
        mAdBorder->retain();
    }
    AdsDelegate* delegate = new AdsDelegate(this);
    // bannerView() finds the view only through the slot, so the delegate must be stored here
    // before requestAd() can attach a view.
    AdsDelegate::setSlot(delegate);
    LocalAdNetwork::sharedNetwork()->initialize(mUnityGameID, false, AdsDelegate::initializationListener(),
                                                mInitializationSeconds);
    delegate->initAdBanner(mAdIdentifier, mAdSize);
    if (mEnableDebugLogs) {
        std::string text = "AdBackendUnityAds(" + mModuleIdentifier + "): init()\n";
        text += "    Ad Identifier: " + mAdIdentifier + "\n";
        text += format("    Ad Size: %fx%f\n", mAdSize.width, mAdSize.height);
        text += "    Ad Size (Device): " + std::to_string(mScaledAdWidth) + "x" + std::to_string(mScaledAdHeight);
        text += "    Ad alignment: " + mAnchor + "\n";
        text += std::string("    Border enabled: ") + yesNo(mBorderEnabled) + "\n";
        text += "    Border size: " + std::to_string(mBorderSize) + "\n";
        text += "    Border color: " + mBorderColor + "\n";
        text += "    Offline Banner " + mOfflineBannerUrl + "\n";
        text += std::string("    SDK Version: ") + LocalAdNetwork::kVersion + "\n";
        text += "    Thread: " + FrameworkWrapper::getThreadInfo();
        FrameworkWrapper::logDebug(text);
    }
}

// Details must end with their own newline, since the thread line is appended directly after them.
void AdBackendUnityAds::logDebug(const std::string& header, const std::string& details) const
{
    if (mEnableDebugLogs) {
        FrameworkWrapper::logDebug("AdBackendUnityAds(" + mModuleIdentifier + "): " + header + "\n" + details +
                                   "    Thread: " + FrameworkWrapper::getThreadInfo());
    }
}

// Null when the slot is empty or its delegate has no view; startAdLoading() turns that into a
// failed request.
LocalBannerView* AdBackendUnityAds::bannerView() const
{
    AdsDelegate* delegate = AdsDelegate::slot();
    return delegate != nullptr ? delegate->getBannerView() : nullptr;
}

void AdBackendUnityAds::dispose()
{
    logDebug("dispose()");
    AdsDelegate* delegate = AdsDelegate::slot();
    // Another backend's delegate is left in place. For its own, the backend detaches first and
    // then takes the view off the screen, before the slot is emptied.
    if (delegate != nullptr && delegate->getBackend() == this) {
        delegate->detach();
        if (delegate->getBannerView() != nullptr) {
            delegate->getBannerView()->removeFromParentAndCleanup(true);
        }
        AdsDelegate::setSlot(nullptr);
    }
    if (mAdBorder != nullptr) {
        // The border gives up the banner view before it is removed itself. The null pointer
        // afterwards makes late events and requests return early.
        mAdBorder->setAdView(nullptr);
        mAdBorder->removeFromParentAndCleanup(true);
        mAdBorder->release();
        mAdBorder = nullptr;
    }
    mModuleIdentifier.clear();
}

void AdBackendUnityAds::requestAd()
{
    logDebug("requestAd()");
    if (mAdBorder == nullptr) {
        return;
    }
    mAdBorder->setAdView(bannerView());
    // The border is shown before loading starts, because the answer handlers report to AdManager
    // only while it is visible.
    mAdBorder->setVisible(true);
    startAdLoading();
}

void AdBackendUnityAds::setAdVisibility(bool visible)
{
    logDebug("setAdVisibility()", std::string("    Visibility: ") + yesNo(visible) + "\n");
    // Asking for the current state again does nothing, so a repeated call with true starts no
    // second load.
    if (mAdBorder == nullptr || visible == mAdBorder->isVisible()) {
        return;
    }
    // Showing without a banner view skips the load and reports no failure, unlike requestAd(),
    // which goes through startAdLoading() in that case.
    if (visible && bannerView() != nullptr) {
        startAdLoading();
    } else if (!visible) {
        stopAdLoading();
    }
    mAdBorder->setVisible(visible);
}

int AdBackendUnityAds::getAdWidth()
{
    logDebug("getAdWidth()");
    // Fixed in initWithModuleIdentifier() and including the border, so the value is known before
    // an advert has loaded.
    return mScaledAdWidth;
}

int AdBackendUnityAds::getAdHeight()
{
    logDebug("getAdHeight()");
    return mScaledAdHeight;
}

void AdBackendUnityAds::startRemoveAdButtonAnimation()
{
    logDebug("startRemoveAdButtonAnimation()");
    if (mAdBorder != nullptr) {
        mAdBorder->startRemoveAdButtonAnimation();
    }
}

void AdBackendUnityAds::stopRemoveAdButtonAnimation(bool reenable)
{
    logDebug("stopRemoveAdButtonAnimation()", std::string("    Reenable Button: ") + yesNo(reenable) + "\n");
    if (mAdBorder != nullptr) {
        mAdBorder->stopRemoveAdButtonAnimation(reenable);
    }
}

void AdBackendUnityAds::startAdLoading()
{
    LocalBannerView* view = bannerView();
    if (view != nullptr) {
        view->load();
        return;
    }
    if (mAdBorder != nullptr) {
        mAdBorder->adFailed();
    }
    // The 3 is already in the ad service's numbering and must not go through mapErrorCode(), which
    // would turn it into 2.
    AdManager::fireOnRequestAdFailure(mModuleIdentifier, 3);
}

// Only 3, 4 and 5 are told apart. Every other code, known or not, becomes 4, so the result stays
// within 1 to 4.
int AdBackendUnityAds::mapErrorCode(int code)
{
    switch (code) {
    case 3:
        return 2;
    case 4:
        return 1;
    case 5:
        return 3;
    default:
        return 4;
    }
}

kite::KTSize AdBackendUnityAds::bannerSizeFor(const kite::KTSize& screenPixels, double scale, int horizontalMargin,
                                              int verticalMargin)
{
    const kite::KTSize small(320.0f, 50.0f);
    // A scale of zero or less cannot be divided by, so the small banner is used.
    if (scale <= 0.0) {
        return small;
    }
    // Margins are taken off in pixels before the change to points, and fractions are cut. At scale
    // 2, 1536 pixels give 768 points and pass; with a margin of 100 they give 718 and fall back to
    // 320 x 50.
    const int availableWidth = static_cast<int>((screenPixels.width - horizontalMargin) / scale);
    if (availableWidth < 728) {
        return small;
    }
    const int availableHeight = static_cast<int>((screenPixels.height - verticalMargin) / scale);
    // A height of 1024 points gives 204.8 and allows 728 x 90; 400 points give 80, which is under
    // 90, so the small banner is used.
    return static_cast<float>(availableHeight) * 0.2f >= 90.0f ? kite::KTSize(728.0f, 90.0f) : small;
}

kite::KTSize AdBackendUnityAds::getAdSize(int horizontalMargin, int verticalMargin) const
{
    return bannerSizeFor(getScreenDimensions(), FrameworkWrapper::getScreenScale(), horizontalMargin, verticalMargin);
}

kite::KTSize AdBackendUnityAds::getScreenDimensions()
{
    float width = 0.0f;
    float height = 0.0f;
    FrameworkWrapper::getScreenSize(&width, &height);
    // getScreenSize() answers in points, so the scale is applied here; bannerSizeFor() divides it
    // out again.
    const float scale = static_cast<float>(FrameworkWrapper::getScreenScale());
    return kite::KTSize(width * scale, height * scale);
}

void AdBackendUnityAds::adViewDidReceiveAd()
{
    logDebug("adViewDidReceiveAd()");
    if (mAdBorder == nullptr) {
        return;
    }
    // The picture is switched even while the border is hidden, so it is right when the border is
    // shown again. Only the report depends on visibility.
    mAdBorder->adReceived();
    if (mAdBorder->isVisible()) {
        AdManager::fireOnRequestAdSuccess(mModuleIdentifier);
    }
}

void AdBackendUnityAds::didFailToReceive(int error, const std::string& description)
{
    logDebug("adView:didFailToReceiveAdWithError()",
             "    Error Code: " + std::to_string(error) + "\n    Error: " + description + "\n");
    if (mAdBorder == nullptr) {
        return;
    }
    mAdBorder->adFailed();
    if (mAdBorder->isVisible()) {
        // The network's code is logged as it came, but delegates get the mapped one: 5 is reported
        // as 3.
        AdManager::fireOnRequestAdFailure(mModuleIdentifier, mapErrorCode(error));
    }
}

void AdBackendUnityAds::bannerViewWillPresentScreen()
{
    logDebug("adViewWillPresentScreen()");
    // A missing border, as after dispose(), or a hidden one drops the event.
    if (mAdBorder != nullptr && mAdBorder->isVisible()) {
        AdManager::fireOnPresentAd(mModuleIdentifier);
    }
}

}  // namespace qvplatform
