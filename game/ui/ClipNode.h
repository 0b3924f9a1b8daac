#ifndef ASHVALE_UI_CLIPNODE_H
#define ASHVALE_UI_CLIPNODE_H

#include "engine/scene/KTLayer.h"

namespace ashvale {

// A container that draws its children only inside its own rectangle on screen, in whole points.
// Made without the layer's init: it takes no touches or keys.
class ClipNode : public kite::KTLayer
{
public:
    static ClipNode* createWithSize(kite::KTSize size);
    bool initWithSize(kite::KTSize size);

    void visit() override;
};

} // namespace ashvale

#endif
