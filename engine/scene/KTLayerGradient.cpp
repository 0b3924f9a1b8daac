/*
 * Turns the solid rectangle of KTLayerColor into a linear gradient by giving its corners different
 * colours, which GL interpolates across the two triangles. The start colour is the layer's own
 * colour, while the end colour, both opacities and the direction are kept here. Setters store
 * their value and lead to updateColor, which recomputes the corners for the next draw.
 */
#include "engine/scene/KTLayerGradient.h"

#include <cmath>

namespace kite {

KTLayerGradient::KTLayerGradient()
    : endColor(), startOpacity(0), endOpacity(0), alongVector(), compressedInterpolation(false)
{
}

KTLayerGradient* KTLayerGradient::create()
{
    auto* layer = new KTLayerGradient();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

KTLayerGradient* KTLayerGradient::create(const ktColor4B& start, const ktColor4B& end)
{
    auto* layer = new KTLayerGradient();
    if (layer->initWithColor(start, end)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

KTLayerGradient* KTLayerGradient::create(const ktColor4B& start, const ktColor4B& end, const KTPoint& vector)
{
    auto* layer = new KTLayerGradient();
    if (layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool KTLayerGradient::init()
{
    return initWithColor(ktColor4B{0, 0, 0, 255}, ktColor4B{0, 0, 0, 255});
}

bool KTLayerGradient::initWithColor(const ktColor4B& start, const ktColor4B& end)
{
    return initWithColor(start, end, KTPoint(0.0f, -1.0f));
}

bool KTLayerGradient::initWithColor(const ktColor4B& start, const ktColor4B& end, const KTPoint& vector)
{
    endColor = ktColor3B{end.r, end.g, end.b};
    endOpacity = end.a;
    startOpacity = start.a;
    alongVector = vector;
    compressedInterpolation = true;
    // The start alpha lives in startOpacity, so the base gets 255 and the layer's opacity acts as
    // a factor over both ends. The fields above are set first because this call reaches
    // updateColor.
    return KTLayerColor::initWithColor(ktColor4B{start.r, start.g, start.b, 255});
}

void KTLayerGradient::updateColor()
{
    KTLayerColor::updateColor();

    float length = std::sqrt(alongVector.x * alongVector.x + alongVector.y * alongVector.y);
    // A zero vector has no direction and would divide by zero; the corners keep the solid colour
    // the base has just written.
    if (length == 0.0f) {
        return;
    }
    const float c = 1.4142135f;
    KTPoint u(alongVector.x / length, alongVector.y / length);
    if (compressedInterpolation) {
        // Scales u so that |u.x| + |u.y| equals the square root of 2, which lets t below reach 0
        // and 1. The direction (0, -1) becomes (0, -1.414).
        float stretch = 1.0f / (std::fabs(u.x) + std::fabs(u.y));
        u = u * (stretch * c);
    }

    const float opacityFactor = displayedOpacity / 255.0f;
    // With a start opacity of 200 and a layer opacity of 51 (factor 0.2), the start alpha is 40 /
    // 255.
    const ktColor4F s{displayedColor.r / 255.0f, displayedColor.g / 255.0f, displayedColor.b / 255.0f,
                      startOpacity * opacityFactor / 255.0f};
    const ktColor4F e{endColor.r / 255.0f, endColor.g / 255.0f, endColor.b / 255.0f,
                      endOpacity * opacityFactor / 255.0f};
    // The share of the start colour at each corner, in strip order; 2.828427 is 2c. For (0, -1)
    // compressed, the bottom corners get 0 and the top ones 1; uncompressed they get about 0.15
    // and 0.85.
    const float t[4] = {(c + u.x + u.y) / 2.828427f, (c - u.x + u.y) / 2.828427f, (c + u.x - u.y) / 2.828427f,
                        (c - u.x - u.y) / 2.828427f};
    for (int i = 0; i < 4; ++i) {
        squareColors[i] = ktColor4F{e.r + (s.r - e.r) * t[i], e.g + (s.g - e.g) * t[i], e.b + (s.b - e.b) * t[i],
                                    e.a + (s.a - e.a) * t[i]};
    }
}

const ktColor3B& KTLayerGradient::getStartColor()
{
    // This is the colour set on the layer itself, without what a parent cascades into
    // displayedColor.
    return realColor;
}

void KTLayerGradient::setStartColor(const ktColor3B& color)
{
    setColor(color);
}

const ktColor3B& KTLayerGradient::getEndColor()
{
    return endColor;
}

void KTLayerGradient::setEndColor(const ktColor3B& color)
{
    endColor = color;
    updateColor();
}

uint8_t KTLayerGradient::getStartOpacity()
{
    return startOpacity;
}

void KTLayerGradient::setStartOpacity(uint8_t opacity)
{
    startOpacity = opacity;
    updateColor();
}

uint8_t KTLayerGradient::getEndOpacity()
{
    return endOpacity;
}

void KTLayerGradient::setEndOpacity(uint8_t opacity)
{
    endOpacity = opacity;
    updateColor();
}

const KTPoint& KTLayerGradient::getVector()
{
    return alongVector;
}

void KTLayerGradient::setVector(const KTPoint& vector)
{
    alongVector = vector;
    updateColor();
}

void KTLayerGradient::setCompressedInterpolation(bool compressed)
{
    compressedInterpolation = compressed;
    updateColor();
}

bool KTLayerGradient::isCompressedInterpolation()
{
    return compressedInterpolation;
}

} // namespace kite
