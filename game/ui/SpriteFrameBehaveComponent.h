#ifndef ASHVALE_UI_SPRITEFRAMEBEHAVECOMPONENT_H
#define ASHVALE_UI_SPRITEFRAMEBEHAVECOMPONENT_H

#include "game/ui/SpriteFrameSwapComponent.h"

namespace ashvale {

// Frame swapping on a sprite that the component does not attach: its user places and draws
// getSprite() and may move the component from button to button.
class SpriteFrameBehaveComponent : public SpriteFrameSwapComponent {
public:
    static SpriteFrameBehaveComponent* createFromSpriteFrameName(int priority, const char* defaultFrame,
                                                                 const char* hooverFrame, const char* selectedFrame);

    void onRemoved() override;

private:
    explicit SpriteFrameBehaveComponent(int priority) : SpriteFrameSwapComponent(priority) {}
};

} // namespace ashvale

#endif
