#pragma once

#include "framework/services/ad/platform/TouchableView.h"

#include <string>

namespace qvplatform {

// The picture the banner border shows while no advert is loaded; a touch opens its address.
class QVOfflineBanner : public TouchableView {
public:
    // The game's about page in the bundle, opened when the module names no address of its own.
    static constexpr const char* kDefaultUrl = "bundle:about.html";

    // `bannerSize` (points) is the size the view keeps when the picture is missing.
    static QVOfflineBanner* createWithImage(const std::string& imageName, const kite::KTSize& bannerSize,
                                            const std::string& url);
    bool initWithImage(const std::string& imageName, const kite::KTSize& bannerSize, const std::string& url);

    const std::string& getUrl() const { return mOfflineBannerUrl; }

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    std::string mOfflineBannerUrl;
};

}  // namespace qvplatform
