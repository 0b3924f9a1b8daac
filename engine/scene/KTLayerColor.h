#ifndef KITE_SCENE_KTLAYERCOLOR_H
#define KITE_SCENE_KTLAYERCOLOR_H

#include "engine/base/KTBlendProtocol.h"
#include "engine/scene/KTLayerRGBA.h"

namespace kite {

// A solid rectangle of the layer's size, one colour per corner, drawn as two triangles.
class KTLayerColor : public KTLayerRGBA, public KTBlendProtocol {
public:
    KTLayerColor();

    static KTLayerColor* create();
    static KTLayerColor* create(const ktColor4B& color);
    static KTLayerColor* create(const ktColor4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const ktColor4B& color, float width, float height);
    virtual bool initWithColor(const ktColor4B& color);

    ktBlendFunc getBlendFunc() override { return blendFunc; }
    void setBlendFunc(ktBlendFunc value) override { blendFunc = value; }

    void setContentSize(const KTSize& size) override;
    void changeWidthAndHeight(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    void setColor(const ktColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    // A cascading parent's colour and opacity reach the corners too.
    void updateDisplayedColor(const ktColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    void draw() override;

    const ktVertex2F* getSquareVertices() const { return squareVertices; }
    const ktColor4F* getSquareColors() const { return squareColors; }

protected:
    // Every corner the displayed colour and opacity.
    virtual void updateColor();

    // Corners in triangle-strip order: (0, 0), (w, 0), (0, h), (w, h).
    ktVertex2F squareVertices[4];
    ktColor4F squareColors[4];
    ktBlendFunc blendFunc;
};

} // namespace kite

#endif
