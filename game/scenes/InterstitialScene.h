#ifndef ASHVALE_SCENES_INTERSTITIALSCENE_H
#define ASHVALE_SCENES_INTERSTITIALSCENE_H

#include "engine/scene/KTScene.h"

namespace ashvale {

// An empty scene that stands on screen while a full-screen advertisement shows; leaving it brings
// the ad banner back.
class InterstitialScene : public kite::KTScene {
public:
    static InterstitialScene* create();

    void onEnterTransitionDidFinish() override;
    void onExit() override;
};

} // namespace ashvale

#endif
