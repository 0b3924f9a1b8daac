#ifndef KITE_ACTIONS_KTANIMATIONFRAME_H
#define KITE_ACTIONS_KTANIMATIONFRAME_H

#include "engine/base/KTObject.h"

namespace kite {

class KTDictionary;
class KTSpriteFrame;

// One frame of a frame animation: the sprite frame, how many delay units it stays and data
// carried with it (showing the frame posts nothing).
class KTAnimationFrame : public KTObject {
public:
    KTAnimationFrame();
    ~KTAnimationFrame() override;

    bool initWithSpriteFrame(KTSpriteFrame* spriteFrame, float delayUnits, KTDictionary* userInfo);

    KTObject* copyWithZone(KTZone* zone) override;

    virtual KTSpriteFrame* getSpriteFrame() const { return spriteFrame; }
    virtual void setSpriteFrame(KTSpriteFrame* frame);
    virtual float getDelayUnits() const { return delayUnits; }
    virtual void setDelayUnits(float units) { delayUnits = units; }
    virtual KTDictionary* getUserInfo() const { return userInfo; }
    virtual void setUserInfo(KTDictionary* info);

private:
    KTSpriteFrame* spriteFrame;
    float delayUnits;
    KTDictionary* userInfo;
};

} // namespace kite

#endif
