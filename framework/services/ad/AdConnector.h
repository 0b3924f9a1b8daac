#pragma once

#include "framework/core/AbstractBackendConnector.h"
#include "engine/base/KTGeometry.h"

#include <string>

namespace qvutil {
class AdManager;
}

namespace qvinternal {

// Base of the connectors of the banner ad service: the service operations one module performs.
class AdConnector : public AbstractBackendConnector<qvutil::AdManager> {
public:
    AdConnector(const std::string& moduleIdentifier, const std::string& backendType, const std::string& platformClass,
                PlatformData platformData)
        : AbstractBackendConnector<qvutil::AdManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    virtual void requestAd() = 0;
    virtual void setAdVisibility(bool visible) = 0;
    virtual kite::KTSize getAdDimension() = 0;
    virtual void startRemoveAdButtonAnimation() = 0;
    virtual void stopRemoveAdButtonAnimation(bool reenable) = 0;

    // Hands the engine's scale factor to the backend, then makes the platform backend.
    bool create() override;
};

// The backend data key under which the connector leaves the engine view's scale factor.
extern const char* const BACKEND_KEY_KITE_SCALE_FACTOR;

}  // namespace qvinternal
