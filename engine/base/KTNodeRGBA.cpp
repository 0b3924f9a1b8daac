/*
 * Builds autoreleased colour nodes whose init resets the colours and switches both cascade flags
 * off.
 */
#include "engine/base/KTNodeRGBA.h"

namespace kite {

KTNodeRGBA* KTNodeRGBA::create()
{
    KTNodeRGBA* node = new KTNodeRGBA();
    node->init();
    node->autorelease();
    return node;
}

bool KTNodeRGBA::init()
{
    resetColors();
    cascadeOpacityEnabled = cascadeColorEnabled = false;
    return true;
}

} // namespace kite
