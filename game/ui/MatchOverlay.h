#ifndef ASHVALE_UI_MATCHOVERLAY_H
#define ASHVALE_UI_MATCHOVERLAY_H

#include <string>

#include "engine/menus/KTMenuItem.h"
#include "game/match/IMatchOverlay.h"
#include "game/ui/FullsceenOverlay.h"

namespace kite {
class KTLabelTTF;
class KTMenu;
class KTMenuItemSprite;
}

namespace ashvale {

// The player-switch overlay of the turn handler: the menu's battlefield over the whole window
// with lines of text and sheet-frame buttons. It takes every touch and reports taps and focus to
// its owner's callbacks, so nothing below it is touched while it shows. The turn handler holds it
// as its IMatchOverlay.
class MatchOverlay : public FullsceenOverlay, public IMatchOverlay {
public:
    MatchOverlay();
    ~MatchOverlay() override;

    static MatchOverlay* createWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                                  kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost);

    kite::KTLayerColor* getOverlayLayer() override { return this; }
    // A centred line of text at height y; wraps at `width` when it is above 0.
    kite::KTLabelTTF* addLine(const std::string& text, float y, float fontSize, float width) override;
    // A button of three frames with an optional icon frame on it; null when the frames are not
    // loaded.
    kite::KTMenuItemSprite* addButton(const std::string& normal, const std::string& pressed,
                                      const std::string& disabled, const std::string& icon, kite::KTObject* target,
                                      kite::SEL_MenuHandler selector, const kite::KTPoint& position) override;

private:
    kite::KTMenu* menu;
};

} // namespace ashvale

#endif
