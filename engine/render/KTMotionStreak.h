#ifndef KITE_RENDER_KTMOTIONSTREAK_H
#define KITE_RENDER_KTMOTIONSTREAK_H

#include <cstdint>
#include <vector>

#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTTextureProtocol.h"

namespace kite {

class KTTexture2D;

// A fading ribbon along the path of a moving point. Setting the streak's position moves the
// ribbon's head, not the node (which stays at its parent's origin, so the points live in the
// parent's space). Each update ages every point, drops the dead ones and may append the head as
// a new point; the ribbon is drawn as a textured triangle strip of constant width.
class KTMotionStreak : public KTNodeRGBA, public KTTextureProtocol {
public:
    KTMotionStreak();
    ~KTMotionStreak() override;

    static KTMotionStreak* create(float fade, float minSeg, float stroke, const ktColor3B& color,
                                  const char* imagePath);
    static KTMotionStreak* create(float fade, float minSeg, float stroke, const ktColor3B& color,
                                  KTTexture2D* texture);
    bool initWithFade(float fade, float minSeg, float stroke, const ktColor3B& color, const char* imagePath);
    bool initWithFade(float fade, float minSeg, float stroke, const ktColor3B& color, KTTexture2D* texture);

    void update(float dt) override;
    using KTNode::setPosition;
    void setPosition(const KTPoint& position) override;
    void draw() override;
    uint8_t getOpacity() override { return 0; }
    void setOpacity(uint8_t) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    KTTexture2D* getTexture() override { return texture; }
    void setTexture(KTTexture2D* texture) override;
    void setBlendFunc(ktBlendFunc blendFunc) override { this->blendFunc = blendFunc; }
    ktBlendFunc getBlendFunc() override { return blendFunc; }

    void tintWithColor(const ktColor3B& color);
    void reset();

    bool isFastMode() const { return fastMode; }
    void setFastMode(bool value) { fastMode = value; }
    bool isStartingPositionInitialized() const { return startingPositionInitialized; }
    const KTPoint& getHeadPosition() const { return positionR; }
    float getStroke() const { return stroke; }
    float getFadeDelta() const { return fadeDelta; }
    float getMinSeg() const { return minSeg; }
    unsigned int getMaxPoints() const { return maxPoints; }
    unsigned int getPointCount() const { return nuPoints; }
    const KTPoint* getPointVertexes() const { return pointVertexes; }
    const float* getPointState() const { return pointState; }
    const ktVertex2F* getVertices() const { return vertices; }
    const uint8_t* getColorPointer() const { return colorPointer; }
    const ktTex2F* getTexCoords() const { return texCoords; }

protected:
    void freeArrays();
    // Picks the blend from the texture: (ONE, 1 - SRC_ALPHA) for premultiplied textures.
    void updateBlendFunc();
    const uint8_t* colorsForDrawing();

    bool fastMode;
    bool startingPositionInitialized;
    KTTexture2D* texture;
    ktBlendFunc blendFunc;
    KTPoint positionR;
    float stroke;
    float fadeDelta;
    float minSeg;
    unsigned int maxPoints;
    unsigned int nuPoints;
    unsigned int previousNuPoints;
    KTPoint* pointVertexes;
    float* pointState;
    ktVertex2F* vertices;
    uint8_t* colorPointer;
    ktTex2F* texCoords;
    std::vector<uint8_t> premultipliedColors;
};

} // namespace kite

#endif
