/*
 * Builds a layer whose colour and opacity start from resetColors, with cascading to its children
 * off until a caller turns it on.
 */
#include "engine/scene/KTLayerRGBA.h"

namespace kite {

KTLayerRGBA* KTLayerRGBA::create()
{
    auto* layer = new KTLayerRGBA();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool KTLayerRGBA::init()
{
    if (!KTLayer::init()) {
        return false;
    }
    resetColors();
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

} // namespace kite
