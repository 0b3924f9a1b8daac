#ifndef ASHVALE_SCENES_ENDSCENEBACKGROUNDLAYER_H
#define ASHVALE_SCENES_ENDSCENEBACKGROUNDLAYER_H

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNode.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

// The frame of a result screen: two middle panels closing on a split line, a side panel on either
// side and a header strip. It starts outside the window, shuts with a short shake, opens again on
// exit and shakes on request.
class EndSceneBackgroundLayer : public kite::KTNode {
public:
    EndSceneBackgroundLayer();
    ~EndSceneBackgroundLayer() override;

    static EndSceneBackgroundLayer* create(float splitHeight);
    bool initBackgroundLayer(float splitHeight);

    // The completion call runs only with a target and a selector.
    void startIntroAnimation(kite::KTObject* target, kite::SEL_CallFunc selector);
    void startExitAnimation(kite::KTObject* target, kite::SEL_CallFunc selector);

    kite::KTSprite* getTopBackground() const { return topBackground; }
    kite::KTSprite* getLeftBackground() const { return leftBackground; }
    kite::KTSprite* getRightBackground() const { return rightBackground; }
    kite::KTSprite* getBottomBackground() const { return bottomBackground; }
    kite::KTSprite* getHeader() const { return header; }

    void startShaking();
    void shake(float);
    void stopShake();
    void shakeVertical();
    void shakeHorizontal();
    void onShutAnimationFinished();

    bool isShaking() const { return shaking; }
    bool isShakingVertically() const { return verticalShake; }
    bool isShakingHorizontally() const { return horizontalShake; }
    float getSplitHeight() const { return splitHeight; }

private:
    // Where every piece stands once the frame is shut.
    void placeShut();
    kite::KTFiniteTimeAction* completion(kite::KTObject* target, kite::SEL_CallFunc selector);

    kite::KTSprite* topBackground;
    kite::KTSprite* leftBackground;
    kite::KTSprite* rightBackground;
    kite::KTSprite* bottomBackground;
    kite::KTSprite* header;
    kite::KTPoint shakeOffset;
    float splitHeight;
    bool shaking;
    bool verticalShake;
    bool horizontalShake;
};

} // namespace ashvale

#endif
