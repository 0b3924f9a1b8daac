#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/ad/AdConnector.h"
#include "framework/services/ad/AdDelegate.h"

namespace qvutil {

// The banner ad service.
class AdManager : public qvinternal::AbstractManager<AdManager, qvinternal::AdConnector, AdDelegate> {
public:
    AdManager();

    qvinternal::AdConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;

    // The engine view's horizontal scale factor.
    static float getScaleFactor();
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the banner ad service, with their backend data.
void readAdManagerConfiguration(qvutil::AdManager* manager);

}  // namespace qvinternal
