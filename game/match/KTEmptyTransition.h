#ifndef ASHVALE_MATCH_KTEMPTYTRANSITION_H
#define ASHVALE_MATCH_KTEMPTYTRANSITION_H

#include "engine/scene/KTTransition.h"

// A transition without animation: the new scene shows at once and the old one leaves when the
// duration has passed.
class KTEmptyTransition : public kite::KTTransitionScene {
public:
    static KTEmptyTransition* transitionWithDuration(float duration, kite::KTScene* scene);

    bool initWithDuration(float duration, kite::KTScene* scene) override;
};

#endif
