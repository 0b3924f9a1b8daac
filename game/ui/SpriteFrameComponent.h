#ifndef ASHVALE_UI_SPRITEFRAMECOMPONENT_H
#define ASHVALE_UI_SPRITEFRAMECOMPONENT_H

#include "game/ui/SpriteFrameSwapComponent.h"

namespace ashvale {

class MenuButton;

// Shows a sprite centred on its button and swaps its frame: default, hover while pressed,
// selected while the controller highlight is on.
class SpriteFrameComponent : public SpriteFrameSwapComponent {
public:
    // A new component (reference count 1) for whoever adds it to a button; the hover and
    // selected names may be null.
    static SpriteFrameComponent* createFromSpriteFrameName(MenuButton* button, int priority, const char* defaultFrame,
                                                           const char* hooverFrame, const char* selectedFrame);

protected:
    explicit SpriteFrameComponent(int priority) : SpriteFrameSwapComponent(priority) {}

    void initFromSpriteFrameName(MenuButton* owner, const char* defaultName, const char* hooverName,
                                 const char* selectedName);

    MenuButton* button = nullptr;
};

} // namespace ashvale

#endif
