#ifndef ASHVALE_MATCH_MATCHOVERLAY_H
#define ASHVALE_MATCH_MATCHOVERLAY_H

#include <functional>
#include <string>

#include "engine/base/KTLayerColor.h"
#include "engine/menus/KTMenuItem.h"

namespace kite {
class KTLabelTTF;
class KTMenu;
class KTMenuItemSprite;
}

namespace ashvale {

// A dark full-window layer over the match with lines of text and sheet-frame buttons: the
// player-switch overlay of the turn handler and the end-of-match popup. It takes every touch that
// its buttons leave, so nothing below it is touched while it shows.
class MatchOverlay : public kite::KTLayerColor {
public:
    MatchOverlay();
    ~MatchOverlay() override;

    static MatchOverlay* create();
    bool init() override;

    // A centred line of text at height y; wraps at `width` when it is above 0.
    kite::KTLabelTTF* addLine(const std::string& text, float y, float fontSize, float width);
    // A button of three frames with an optional icon frame on it; null when the frames are not
    // loaded.
    kite::KTMenuItemSprite* addButton(const std::string& normal, const std::string& pressed,
                                      const std::string& disabled, const std::string& icon, kite::KTObject* target,
                                      kite::SEL_MenuHandler selector, const kite::KTPoint& position);
    // Called when a touch outside the buttons ends.
    void setClickHandler(std::function<void()> handler) { clickHandler = std::move(handler); }

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    kite::KTMenu* menu;
    std::function<void()> clickHandler;
};

} // namespace ashvale

#endif
