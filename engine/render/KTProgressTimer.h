#ifndef KITE_RENDER_KTPROGRESSTIMER_H
#define KITE_RENDER_KTPROGRESSTIMER_H

#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/base/KTTypes.h"

namespace kite {

class KTSprite;

enum KTProgressTimerType : int32_t {
    kKTProgressTimerTypeRadial = 0,
    kKTProgressTimerTypeBar = 1,
};

// The shapes of a progress timer in alpha space, the unit square over the sprite's image
// ((0, 0) bottom left, (1, 1) top right).

// Corner `index` (0 to 3) of alpha space in sweep order, starting top right when clockwise and
// top left when counter-clockwise; (0, 0) past 3.
KTPoint ktProgressBoundaryCorner(int index, bool counterClockwise);
// The triangle fan of a radial timer at `alpha` (0 to 1): the midpoint, the start point above it
// on the top edge, the corners passed, and the point where the hand leaves the square. Three
// points at 0, seven at 1.
std::vector<KTPoint> ktProgressRadialPoints(float alpha, const KTPoint& midpoint, bool counterClockwise);
// The rectangle of a bar timer at `alpha`, grown from the midpoint by the change rate and
// shifted back into the unit square.
void ktProgressBarRect(float alpha, const KTPoint& midpoint, const KTPoint& changeRate, KTPoint* min,
                       KTPoint* max);

// Shows part of a sprite's image by a percentage (0 to 100): a radial wedge swept round the
// midpoint from the top, or a bar grown from the midpoint. The sprite lends its texture, quad,
// colour and blend function; it is neither a child nor visited, the timer draws in its own space.
// A bar is queued as a quad (two when reversed) with the sprites drawn around it (see KTSpriteRun),
// so bars and sprites of one texture share a draw call; a radial timer draws on its own.
class KTProgressTimer : public KTNodeRGBA {
public:
    KTProgressTimer();
    ~KTProgressTimer() override;

    static KTProgressTimer* create(KTSprite* sprite);
    bool initWithSprite(KTSprite* sprite);

    void draw() override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const ktColor3B& color) override;
    using KTNodeRGBA::getColor;
    using KTNodeRGBA::getOpacity;
    // The sprite's colour and opacity.
    virtual const ktColor3B& getColor() const;
    virtual uint8_t getOpacity() const;
    virtual KTPoint getMidpoint() const { return midpoint; }
    // Clamped into the unit square; nothing is rebuilt.
    virtual void setMidpoint(const KTPoint& point);
    virtual KTPoint getBarChangeRate() const { return barChangeRate; }
    virtual void setBarChangeRate(const KTPoint& rate) { barChangeRate = rate; }

    float getPercentage() const { return percentage; }
    // Clamped into [0, 100]; rebuilds only when the given value differs from the stored one.
    void setPercentage(float value);
    KTProgressTimerType getType() const { return type; }
    void setType(KTProgressTimerType value);
    KTSprite* getSprite() const { return sprite; }
    void setSprite(KTSprite* value);
    bool isReverseDirection() const { return reverseDirection; }
    void setReverseDirection(bool reverse) { reverseDirection = reverse; }
    void setReverseProgress(bool reverse);
    void setAnchorPoint(const KTPoint& point) override;

    int getVertexDataCount() const { return vertexDataCount; }
    const ktV2F_C4B_T2F* getVertexData() const { return vertexData; }

protected:
    ktTex2F textureCoordFromAlphaPoint(KTPoint alpha);
    ktVertex2F vertexFromAlphaPoint(KTPoint alpha);
    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();

private:
    // Queues the bar's strips with the sprites (see KTSpriteRun), in order; how many it queued.
    int queueBarStrips();
    void freeVertexData();
    void allocateVertexData(int count);
    void writeVertex(int index, const KTPoint& alpha);

    KTProgressTimerType type;
    float percentage;
    KTSprite* sprite;
    int vertexDataCount;
    ktV2F_C4B_T2F* vertexData;
    KTPoint midpoint;
    KTPoint barChangeRate;
    bool reverseDirection;
};

} // namespace kite

#endif
