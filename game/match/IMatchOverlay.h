#ifndef ASHVALE_MATCH_IMATCHOVERLAY_H
#define ASHVALE_MATCH_IMATCHOVERLAY_H

#include <string>

#include "engine/actions/KTCallFunc.h"
#include "engine/menus/KTMenuItem.h"

namespace kite {
class KTLabelTTF;
class KTLayerColor;
class KTMenuItemSprite;
class KTObject;
} // namespace kite

namespace ashvale {

// The player-switch overlay of the turn handler, as the turn handler fills, shows and hides it:
// a layer over the whole window that takes every touch and reports taps and focus to its owner's
// callbacks. The screens make it (game/ui/MatchOverlay; game/scenes/MatchWiring installs the
// maker); a program without them has none.
class IMatchOverlay {
public:
    using Maker = IMatchOverlay* (*)(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                     kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost);
    static void setMaker(Maker made) { maker = made; }
    // Autoreleased; null when it cannot be made or nothing makes one.
    static IMatchOverlay* create(kite::KTObject* target, kite::SEL_CallFunc clicked, kite::SEL_CallFunc focusGained,
                                 kite::SEL_CallFunc focusLost)
    {
        return maker != nullptr ? maker(target, clicked, focusGained, focusLost) : nullptr;
    }

    virtual ~IMatchOverlay() = default;

    // The overlay as the layer the turn handler retains, fades and hangs over the match.
    virtual kite::KTLayerColor* getOverlayLayer() = 0;
    // A centred line of text at height y; wraps at `width` when it is above 0.
    virtual kite::KTLabelTTF* addLine(const std::string& text, float y, float fontSize, float width) = 0;
    // A button of three frames with an optional icon frame on it; null when the frames are not
    // loaded.
    virtual kite::KTMenuItemSprite* addButton(const std::string& normal, const std::string& pressed,
                                              const std::string& disabled, const std::string& icon,
                                              kite::KTObject* target, kite::SEL_MenuHandler selector,
                                              const kite::KTPoint& position) = 0;

private:
    static inline Maker maker = nullptr;
};

} // namespace ashvale

#endif
