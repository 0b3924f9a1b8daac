#ifndef ASHVALE_UI_SPINNER_H
#define ASHVALE_UI_SPINNER_H

#include "engine/base/KTNodeRGBA.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

// The busy indicator: an outer ring turning once a second and an inner part stepping a quarter
// turn back once a second. Its owner removes it when the work is done.
class Spinner : public kite::KTNodeRGBA
{
public:
    static Spinner* create();
    bool init() override;

    kite::KTSprite* getInner() const { return inner; }
    kite::KTSprite* getOuter() const { return outer; }

private:
    kite::KTSprite* inner = nullptr;
    kite::KTSprite* outer = nullptr;
};

} // namespace ashvale

#endif
