#include "game/ui/EdgeShade.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/scene/KTLayerGradient.h"
#include "engine/base/KTNode.h"
#include "framework/core/Log.h"

namespace ashvale {

namespace {

// A band of half the height whose shade runs from the edge at `y` (its full strength) towards the
// middle, where it ends at nothing.
kite::KTLayerGradient* band(const kite::KTSize& size, float y, const kite::KTPoint& towardsMiddle)
{
    const auto edge = static_cast<GLubyte>(std::lround(255.0f * EdgeShade::kEdgeDarkening));
    kite::KTLayerGradient* layer =
        kite::KTLayerGradient::create(kite::ktColor4B{0, 0, 0, edge}, kite::ktColor4B{0, 0, 0, 0}, towardsMiddle);
    if (layer == nullptr) {
        return nullptr;
    }
    layer->setContentSize(kite::KTSize(size.width, 0.5f * size.height));
    layer->setPosition(kite::KTPoint(0.0f, y));
    layer->setBlendFunc(kite::ktBlendFunc{GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA});
    return layer;
}

} // namespace

EdgeShade EdgeShade::add(kite::KTNode* parent, const kite::KTSize& size, int z)
{
    EdgeShade shade;
    if (parent == nullptr) {
        return shade;
    }
    // A gradient's vector points from its start colour to its end colour.
    kite::KTLayerGradient* top = band(size, 0.5f * size.height, kite::KTPoint(0.0f, -1.0f));
    kite::KTLayerGradient* bottom = band(size, 0.0f, kite::KTPoint(0.0f, 1.0f));
    if (top == nullptr || bottom == nullptr) {
        qvutil::logError("EdgeShade: the shading bands cannot be made");
        return shade;
    }
    parent->addChild(top, z);
    parent->addChild(bottom, z);
    shade.top = top;
    shade.bottom = bottom;
    return shade;
}

} // namespace ashvale
