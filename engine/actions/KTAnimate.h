#ifndef KITE_ACTIONS_KTANIMATE_H
#define KITE_ACTIONS_KTANIMATE_H

#include <vector>

#include "engine/actions/KTActionInterval.h"

namespace kite {

class KTAnimation;
class KTSpriteFrame;

// Plays a frame animation on a node that shows sprite frames (KTSpriteProtocol), once per loop
// of the animation. Frames added to the animation after the action was made are not played.
class KTAnimate : public KTActionInterval {
public:
    KTAnimate();
    ~KTAnimate() override;

    static KTAnimate* create(KTAnimation* animation);
    bool initWithAnimation(KTAnimation* animation);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float t) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    KTActionInterval* reverse() override;

    virtual KTAnimation* getAnimation() const { return animation; }
    virtual void setAnimation(KTAnimation* value);

    // Start of each frame within one loop, from 0 to 1.
    const std::vector<float>& getSplitTimes() const { return splitTimes; }

private:
    KTAnimation* animation;
    std::vector<float> splitTimes;
    int nextFrame;
    KTSpriteFrame* originalFrame;
    unsigned int executedLoops;
};

} // namespace kite

#endif
