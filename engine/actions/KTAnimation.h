#ifndef KITE_ACTIONS_KTANIMATION_H
#define KITE_ACTIONS_KTANIMATION_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTArray;
class KTSpriteFrame;
class KTTexture2D;

// A frame animation: animation frames in display order, each shown for its delay units, the
// length of one unit in seconds, how many times one play repeats the frames and whether the
// sprite gets its original frame back at the end.
class KTAnimation : public KTObject {
public:
    KTAnimation();
    ~KTAnimation() override;

    static KTAnimation* create();
    // Every sprite frame of the array (up to the first null) for one delay unit.
    static KTAnimation* createWithSpriteFrames(KTArray* spriteFrames, float delay = 0.0f);
    // Shares the animation frame objects of the array.
    static KTAnimation* create(KTArray* animationFrames, float delayPerUnit, unsigned int loops);

    bool init();
    bool initWithSpriteFrames(KTArray* spriteFrames, float delay);
    bool initWithAnimationFrames(KTArray* animationFrames, float delayPerUnit, unsigned int loops);

    void addSpriteFrame(KTSpriteFrame* spriteFrame);
    void addSpriteFrameWithFileName(const char* fileName);
    void addSpriteFrameWithTexture(KTTexture2D* texture, const KTRect& rect);

    KTObject* copyWithZone(KTZone* zone) override;

    virtual float getTotalDelayUnits() const { return totalDelayUnits; }
    virtual float getDelayPerUnit() const { return delayPerUnit; }
    virtual void setDelayPerUnit(float seconds) { delayPerUnit = seconds; }
    // Seconds of one loop.
    virtual float getDuration() const { return totalDelayUnits * delayPerUnit; }
    virtual KTArray* getFrames() const { return frames; }
    virtual void setFrames(KTArray* animationFrames);
    virtual bool getRestoreOriginalFrame() const { return restoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame = restore; }
    virtual unsigned int getLoops() const { return loops; }
    virtual void setLoops(unsigned int count) { loops = count; }

private:
    float totalDelayUnits;
    float delayPerUnit;
    KTArray* frames;
    bool restoreOriginalFrame;
    unsigned int loops;
};

} // namespace kite

#endif
