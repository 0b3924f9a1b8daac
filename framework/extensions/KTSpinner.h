#ifndef QVUTIL_KTSPINNER_H
#define QVUTIL_KTSPINNER_H

#include "engine/render/KTSprite.h"

namespace kite {
class KTAction;
}

namespace qvutil {

// A sprite that turns endlessly, one full turn per given period: a loading indicator.
class KTSpinner : public kite::KTSprite
{
public:
    KTSpinner();
    ~KTSpinner() override;

    static KTSpinner* create(const char* frameName, float secondsPerTurn);
    // The named frame of the shared frame cache.
    bool initWithImageAndSpeed(const char* frameName, float secondsPerTurn);

private:
    kite::KTAction* rotation;
};

} // namespace qvutil

#endif
