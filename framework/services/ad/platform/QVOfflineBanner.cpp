#include "framework/services/ad/platform/QVOfflineBanner.h"

#include "framework/core/Framework.h"

namespace qvplatform {

QVOfflineBanner* QVOfflineBanner::createWithImage(const std::string& imageName, const kite::KTSize& bannerSize,
                                                  const std::string& url)
{
    auto* banner = new QVOfflineBanner();
    if (!banner->initWithImage(imageName, bannerSize, url)) {
        delete banner;
        return nullptr;
    }
    banner->autorelease();
    return banner;
}

bool QVOfflineBanner::initWithImage(const std::string& imageName, const kite::KTSize& bannerSize,
                                    const std::string& url)
{
    if (!initWithColorAndPriority(kite::ktColor4B{230, 190, 60, 255}, bannerSize, kControlTouchPriority)) {
        return false;
    }
    showPicture(imageName, bannerSize);
    // An empty address means the module named none, so a touch still has a page to open.
    mOfflineBannerUrl = url.empty() ? kDefaultUrl : url;
    return true;
}

bool QVOfflineBanner::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    if (!containsTouch(touch)) {
        return false;
    }
    // Opens as soon as the finger goes down, without waiting for the release; returning true then
    // claims the touch, so it goes no further.
    qvutil::Framework::openURL(mOfflineBannerUrl);
    return true;
}

}  // namespace qvplatform
