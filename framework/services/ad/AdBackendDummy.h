#pragma once

#include "framework/services/ad/AdConnector.h"

namespace qvinternal {

// The no-op backend of the banner ad service, run by every module without a working connector.
class AdBackendDummy : public AdConnector {
public:
    explicit AdBackendDummy(const std::string& moduleIdentifier);

    void requestAd() override;
    void setAdVisibility(bool visible) override;
    kite::KTSize getAdDimension() override;
    void startRemoveAdButtonAnimation() override;
    void stopRemoveAdButtonAnimation(bool reenable) override;
};

}  // namespace qvinternal
