#include "game/ui/EdgeShade.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/scene/KTLayerGradient.h"
#include "engine/base/KTNode.h"
#include "engine/render/KTSpriteRun.h"
#include "framework/core/Log.h"
#include "game/ui/BackdropCache.h"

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

// Turns the sprite run's shade on (in the space of the node's parent) or off where it is drawn.
class ShadeMark : public kite::KTNode {
public:
    static ShadeMark* create(float height, bool begins)
    {
        auto* mark = new ShadeMark();
        mark->height = height;
        mark->begins = begins;
        mark->autorelease();
        return mark;
    }

    void draw() override
    {
        if (!begins) {
            kite::KTSpriteRun::clearShade();
            return;
        }
        kite::KTVerticalShade shade;
        shade.middle = 0.5f * height;
        shade.reach = 0.5f * height;
        shade.edge = std::lround(255.0f * EdgeShade::kEdgeDarkening) / 255.0f;
        kite::KTSpriteRun::setShade(shade);
    }

private:
    float height = 0.0f;
    bool begins = true;
};

// Above every layer of a backdrop.
constexpr int kOverLayers = 1000;

} // namespace

EdgeShade EdgeShade::addUnderSprites(BackdropCache* backdrop, kite::KTNode* scene, const kite::KTSize& size,
                                     int fromZ, int toZ)
{
    if (backdrop == nullptr) {
        return add(scene, size, toZ);
    }
    if (scene == nullptr) {
        return EdgeShade();
    }
    EdgeShade shade = add(backdrop, size, kOverLayers);
    if (shade.top != nullptr) {
        scene->addChild(ShadeMark::create(size.height, true), fromZ);
        scene->addChild(ShadeMark::create(size.height, false), toZ);
    }
    return shade;
}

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
