#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/ad/AdConnector.h"
#include "framework/services/ad/AdDelegate.h"

namespace kite {
class KTScheduler;
}

namespace qvutil {

// The banner ad service. Until init, and for a module without a connector, requests do nothing
// and the banner measures 0 x 0.
class AdManager : public qvinternal::AbstractManager<AdManager, qvinternal::AdConnector, AdDelegate> {
public:
    AdManager();

    qvinternal::AdConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    // Decodes the banner callbacks 0 to 5 for the module's delegates; never keeps the data.
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    void requestAd(const std::string& moduleIdentifier);
    // The visibility is kept even when no module takes it.
    void setAdVisibility(bool visible, const std::string& moduleIdentifier);
    bool getAdVisibility(const std::string& moduleIdentifier) const;
    // The banner's size in design units.
    kite::KTSize getAdDimension(const std::string& moduleIdentifier);
    void startRemoveAdButtonAnimation(const std::string& moduleIdentifier);
    void stopRemoveAdButtonAnimation(bool reenable, const std::string& moduleIdentifier);

    // The engine view's horizontal scale factor.
    static float getScaleFactor();
    static kite::KTScheduler* getScheduler();

private:
    bool visibility = false;
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the banner ad service, with their backend data.
void readAdManagerConfiguration(qvutil::AdManager* manager);

}  // namespace qvinternal
