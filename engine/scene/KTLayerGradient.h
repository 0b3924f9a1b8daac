#ifndef KITE_SCENE_KTLAYERGRADIENT_H
#define KITE_SCENE_KTLAYERGRADIENT_H

#include "engine/scene/KTLayerColor.h"

namespace kite {

// A colour layer whose colour and opacity run linearly from the start values (the layer's own
// colour) to the end values along a direction; by default from the top edge to the bottom.
class KTLayerGradient : public KTLayerColor {
public:
    KTLayerGradient();

    static KTLayerGradient* create();
    static KTLayerGradient* create(const ktColor4B& start, const ktColor4B& end);
    static KTLayerGradient* create(const ktColor4B& start, const ktColor4B& end, const KTPoint& vector);

    bool init() override;
    virtual bool initWithColor(const ktColor4B& start, const ktColor4B& end);
    virtual bool initWithColor(const ktColor4B& start, const ktColor4B& end, const KTPoint& vector);

    virtual const ktColor3B& getStartColor();
    virtual void setStartColor(const ktColor3B& color);
    virtual const ktColor3B& getEndColor();
    virtual void setEndColor(const ktColor3B& color);
    virtual uint8_t getStartOpacity();
    virtual void setStartOpacity(uint8_t opacity);
    virtual uint8_t getEndOpacity();
    virtual void setEndOpacity(uint8_t opacity);
    virtual const KTPoint& getVector();
    virtual void setVector(const KTPoint& vector);
    // On: the direction is stretched so that a diagonal still reaches both full colours.
    virtual void setCompressedInterpolation(bool compressed);
    virtual bool isCompressedInterpolation();

protected:
    void updateColor() override;

private:
    using KTLayerColor::initWithColor;

    ktColor3B endColor;
    uint8_t startOpacity;
    uint8_t endOpacity;
    KTPoint alongVector;
    bool compressedInterpolation;
};

} // namespace kite

#endif
