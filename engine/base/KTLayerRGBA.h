#ifndef KITE_BASE_KTLAYERRGBA_H
#define KITE_BASE_KTLAYERRGBA_H

#include "engine/base/KTLayer.h"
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
