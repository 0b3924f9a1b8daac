#pragma once

#include "framework/services/ad/AdConnector.h"

namespace qvinternal {

// The banner ad connector whose module runs a platform backend of the given class.
class AdConnectorObjC : public AdConnector {
public:
    AdConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                    const std::string& platformClass);

    void requestAd() override;
    void setAdVisibility(bool visible) override;
    // The backend's size in device pixels.
    kite::KTSize getAdDimension() override;
    void startRemoveAdButtonAnimation() override;
    void stopRemoveAdButtonAnimation(bool reenable) override;
};

}  // namespace qvinternal
