#ifndef ASHVALE_CORE_BASEVISUALCOMPONENT_H
#define ASHVALE_CORE_BASEVISUALCOMPONENT_H

#include "game/core/Component.h"

namespace kite {
class KTNode;
}

namespace ashvale {

// A component that owns a node drawn with its game object; the object's primary drawable takes
// its size from it.
class BaseVisualComponent : public Component {
public:
    virtual kite::KTNode* getDrawable() = 0;
};

} // namespace ashvale

#endif
