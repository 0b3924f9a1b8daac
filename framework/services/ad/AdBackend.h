#pragma once

#include "framework/core/PlatformBackend.h"

namespace qvinternal {

// A platform backend of the banner ad service. Its operations run as main-queue tasks, except the
// size getters, which answer at once on the GL thread from a size fixed at creation; it answers
// through the fire operations of qvplatform::AdManager.
class AdBackend : public PlatformBackend {
public:
    virtual void requestAd() = 0;
    virtual void setAdVisibility(bool visible) = 0;
    virtual int getAdWidth() = 0;
    virtual int getAdHeight() = 0;
    virtual void startRemoveAdButtonAnimation() = 0;
    virtual void stopRemoveAdButtonAnimation(bool reenable) = 0;
};

}  // namespace qvinternal
