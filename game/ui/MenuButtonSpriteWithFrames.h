#ifndef ASHVALE_UI_MENUBUTTONSPRITEWITHFRAMES_H
#define ASHVALE_UI_MENUBUTTONSPRITEWITHFRAMES_H

#include "game/ui/MenuButtonStretched.h"

namespace ashvale {

// A stretched frame of a given body width without a label.
class MenuButtonSpriteWithFrames : public MenuButtonStretched {
public:
    MenuButtonSpriteWithFrames() = default;

    bool initWithFrames(const char* edge, const char* body, const char* edgeSelect, const char* bodySelect,
                        const char* edgePressed, const char* bodyPressed, float bodyWidth, kite::KTObject* target,
                        SEL_MenuButton callback);
};

} // namespace ashvale

#endif
