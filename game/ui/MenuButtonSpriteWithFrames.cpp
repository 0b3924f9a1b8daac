/*
 * Sets up a stretched button of a requested body width: the frames are loaded first, because the
 * layout measures them, and the sprites are added last, with neither label nor icon.
 */
#include "game/ui/MenuButtonSpriteWithFrames.h"

namespace ashvale {

bool MenuButtonSpriteWithFrames::initWithFrames(const char* edge, const char* bodyName, const char* edgeSelect,
                                                const char* bodySelect, const char* edgePressed,
                                                const char* bodyPressed, float bodyWidth,
                                                kite::KTObject* callbackTarget, SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    initFrames(edge, bodyName, edgeSelect, bodySelect, edgePressed, bodyPressed);
    const float selectWidth = frameWidth(edgeSelectFrame);
    const float edgeWidth = frameWidth(edgeFrame);
    // With body 100, select edge 20 and edge 16, the button is 140 wide and the body is stretched
    // to 100 - 2 = 98.
    layoutFrames(bodyWidth + 2 * selectWidth, frameHeight(bodyFrame), bodyWidth - (selectWidth - edgeWidth) / 2,
                 0.0f);
    addWithLabel(nullptr, 0.0f, nullptr);
    return true;
}

} // namespace ashvale
