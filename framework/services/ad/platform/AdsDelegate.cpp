/*
 * Links one banner view to its backend: the delegate creates the view, listens to it and passes
 * its events on for as long as a backend is set. A process-wide slot owns the current delegate,
 * and a separate static one without a backend serves the network's initialisation.
 */
#include "framework/services/ad/platform/AdsDelegate.h"

#include "framework/services/ad/platform/AdBackendUnityAds.h"

#include <memory>

namespace qvplatform {

namespace {
std::unique_ptr<AdsDelegate> sSlot;
}  // namespace

AdsDelegate::AdsDelegate(AdBackendUnityAds* backend) : backend(backend) {}

AdsDelegate::~AdsDelegate()
{
    // Detaching comes before the release: the view may outlive this reference, for instance in the
    // scene, and would otherwise call a deleted listener.
    detach();
    if (bannerView != nullptr) {
        bannerView->release();
    }
}

AdsDelegate* AdsDelegate::slot()
{
    return sSlot.get();
}

void AdsDelegate::setSlot(AdsDelegate* delegate)
{
    // The slot owns the delegate, so callers must pass one made with new and must not delete it
    // themselves.
    sSlot.reset(delegate);
}

AdsDelegate* AdsDelegate::initializationListener()
{
    static AdsDelegate listener(nullptr);
    return &listener;
}

void AdsDelegate::initAdBanner(const std::string& placementId, const kite::KTSize& size)
{
    if (bannerView != nullptr) {
        return;
    }
    bannerView = LocalBannerView::create(placementId, size);
    if (bannerView != nullptr) {
        // create() returns an autoreleased view, so this reference keeps it until the destructor.
        bannerView->retain();
        bannerView->setListener(this);
    }
}

void AdsDelegate::detach()
{
    // A listener that someone else has set in the meantime is left in place.
    if (bannerView != nullptr && bannerView->getListener() == this) {
        bannerView->setListener(nullptr);
    }
    backend = nullptr;
}

void AdsDelegate::onBannerLoaded()
{
    if (backend != nullptr) {
        backend->adViewDidReceiveAd();
    }
}

void AdsDelegate::onBannerShown()
{
    if (backend != nullptr) {
        backend->bannerViewWillPresentScreen();
    }
}

void AdsDelegate::onBannerFailedToLoad(int error, const std::string& message)
{
    if (backend != nullptr) {
        backend->didFailToReceive(error, message);
    }
}

}  // namespace qvplatform
