#ifndef KITE_SCENE_KTLAYERRGBA_H
#define KITE_SCENE_KTLAYERRGBA_H

#include "engine/scene/KTLayer.h"
#include "engine/base/KTRGBAImpl.h"

namespace kite {

// A layer with colour and opacity that can cascade to its children, like KTNodeRGBA.
class KTLayerRGBA : public KTRGBAImpl<KTLayer> {
public:
    static KTLayerRGBA* create();
    bool init() override;
};

} // namespace kite

#endif
