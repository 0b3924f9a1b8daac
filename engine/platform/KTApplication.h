#pragma once

#include "engine/platform/KTApplicationProtocol.h"

namespace kite {

// Base of the game's application delegate; the one instance is the shared application.
class KTApplication : public KTApplicationProtocol {
public:
    KTApplication();
    ~KTApplication() override;

    static KTApplication* sharedApplication();

    // Starts the framework, runs the launch handler and, when it accepts, the main loop. Returns 0.
    int run();

    void setAnimationInterval(double interval) override;
    LanguageType getCurrentLanguage() override;
    TargetPlatform getTargetPlatform() override;
};

}  // namespace kite
