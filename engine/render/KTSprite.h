#ifndef KITE_RENDER_KTSPRITE_H
#define KITE_RENDER_KTSPRITE_H

#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTSpriteProtocol.h"
#include "engine/render/KTTextureProtocol.h"

#include <cstdint>
#include <vector>

namespace kite {

class KTSpriteBatchNode;
class KTSpriteFrame;
class KTTexture2D;
class KTTextureAtlas;

// Atlas index of a sprite that has no quad in an atlas.
constexpr unsigned kKTSpriteIndexNotInitialized = 0xFFFFFFFF;

// A rectangle of a texture: a sprite frame of a sheet or a whole image. It draws itself from its
// own vertices (a quad, or the frame's triangle mesh in polygon mode), or hands its quad to a
// sprite batch node that draws all its sprites in one call. Quads of sprites drawn one after
// another with the same state share a draw call too (KTSpriteRun).
class KTSprite : public KTNodeRGBA, public KTTextureProtocol, public KTSpriteProtocol {
public:
    enum SpriteMode : int32_t {
        kQuadMode = 0,
        kPolygonMode = 1,
    };

    KTSprite();
    ~KTSprite() override;

    static KTSprite* create();
    static KTSprite* create(const char* file);
    static KTSprite* create(const char* file, const KTRect& rect);
    static KTSprite* createWithTexture(KTTexture2D* texture);
    static KTSprite* createWithTexture(KTTexture2D* texture, const KTRect& rect);
    static KTSprite* createWithSpriteFrame(KTSpriteFrame* frame);
    static KTSprite* createWithSpriteFrameName(const char* name);

    bool init() override;
    void setVertexZ(float vertexZ) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const KTPoint& position) override;
    using KTNode::setPosition;
    void setSkewX(float skew) override;
    void setSkewY(float skew) override;
    void setAnchorPoint(const KTPoint& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotation) override;
    void setRotationY(float rotation) override;
    void ignoreAnchorPointForPosition(bool ignore) override;
    void addChild(KTNode* child) override;
    void addChild(KTNode* child, int zOrder) override;
    void addChild(KTNode* child, int zOrder, int tag) override;
    void removeChild(KTNode* child, bool cleanup) override;
    using KTNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(KTNode* child, int zOrder) override;
    void sortAllChildren() override;
    void draw() override;
    void updateTransform() override;

    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const ktColor3B& color) override;
    void updateDisplayedColor(const ktColor3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    virtual bool initWithTexture(KTTexture2D* texture);
    virtual bool initWithTexture(KTTexture2D* texture, const KTRect& rect);
    virtual bool initWithTexture(KTTexture2D* texture, const KTRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(KTSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* name);
    virtual bool initWithFile(const char* file);
    virtual bool initWithFile(const char* file, const KTRect& rect);
    // A batched sprite keeps the batch texture; null means the white 2x2 texture.
    void setTexture(KTTexture2D* texture) override;
    KTTexture2D* getTexture() override;
    void setBlendFunc(ktBlendFunc blendFunc) override;
    ktBlendFunc getBlendFunc() override;
    virtual KTSpriteBatchNode* getBatchNode();
    virtual void setBatchNode(KTSpriteBatchNode* batchNode);
    virtual void setTextureRect(const KTRect& rect);
    virtual void setTextureRect(const KTRect& rect, bool rotated, const KTSize& untrimmedSize);
    virtual void setVertexRect(const KTRect& rect);
    void setDisplayFrame(KTSpriteFrame* frame) override;
    bool isFrameDisplayed(KTSpriteFrame* frame) override;
    KTSpriteFrame* displayFrame() override;
    // Shows frame `frameIndex` of the animation cached under `animationName`; an unknown name or
    // index is logged and changes nothing.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);
    virtual bool isDirty();
    virtual void setDirty(bool dirty);
    virtual void setSpriteMode(SpriteMode mode);
    virtual SpriteMode getSpriteMode();
    virtual void setTextureCoords(KTRect rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlipX(bool flipX);
    bool isFlipX() const { return flipX; }
    void setFlipY(bool flipY);
    bool isFlipY() const { return flipY; }

    const KTRect& getTextureRect() const { return rect; }
    bool isTextureRectRotated() const { return rectRotated; }
    const KTPoint& getOffsetPosition() const { return offsetPosition; }
    const ktV3F_C4B_T2F_Quad& getQuad() const { return quad; }
    const std::vector<ktV3F_C4B_T2F>& getPolygonVertices() const { return polygonVertices; }
    unsigned getAtlasIndex() const { return atlasIndex; }
    void setAtlasIndex(unsigned index) { atlasIndex = index; }
    KTTextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(KTTextureAtlas* atlas) { textureAtlas = atlas; }
    const KTAffineTransform& getTransformToBatch() const { return transformToBatch; }

protected:
    void updateColor();
    void updatePolygonVertices();
    // The self-rendered quad positions from the offset position and the rect size.
    void setQuadPositions();
    // Batch mode: marks this sprite (and its sprite children) for a new quad once per update.
    void markDirtyInBatch();

    KTTextureAtlas* textureAtlas;
    unsigned atlasIndex;
    KTSpriteBatchNode* batchNode;
    bool dirty;
    bool recursiveDirty;
    bool hasChildren;
    bool shouldBeHidden;
    KTAffineTransform transformToBatch;
    ktBlendFunc blendFunc;
    KTTexture2D* texture;
    KTRect rect;
    bool rectRotated;
    KTPoint offsetPosition;
    KTPoint unflippedOffsetPositionFromCenter;
    ktV3F_C4B_T2F_Quad quad;
    bool opacityModifyRGB;
    bool flipX;
    bool flipY;
    SpriteMode spriteMode;
    KTSpriteFrame* displayedFrame;
    std::vector<ktV3F_C4B_T2F> polygonVertices;
};

} // namespace kite

#endif
