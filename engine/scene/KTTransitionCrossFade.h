#ifndef KITE_SCENE_KTTRANSITIONCROSSFADE_H
#define KITE_SCENE_KTTRANSITIONCROSSFADE_H

#include "engine/scene/KTTransition.h"

namespace kite {

// Blends a still snapshot of the outgoing scene into one of the incoming scene; only the
// snapshots are drawn while it runs.
class KTTransitionCrossFade : public KTTransitionScene {
public:
    static KTTransitionCrossFade* create(float t, KTScene* scene);
    void onEnter() override;
    void onExit() override;
    void draw() override;
};

} // namespace kite

#endif
