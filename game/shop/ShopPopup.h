#ifndef ASHVALE_SHOP_SHOPPOPUP_H
#define ASHVALE_SHOP_SHOPPOPUP_H

#include <string>
#include <vector>

#include "engine/base/KTNodeRGBA.h"

namespace ashvale {

class MenuButton;

// The content of the match's small shop popup: a message, the first two gold packs and a long
// button that opens the full shop over the match.
class ShopPopup : public kite::KTNodeRGBA {
public:
    static constexpr float kVisitShopTextWidth = 0.85f;

    // The height of `size` is replaced by the one the content needs; null when building failed.
    static ShopPopup* create(std::string text, kite::KTSize size);

    MenuButton* getButtonRight() const { return buttonRight; }
    const std::vector<MenuButton*>& getButtons() const { return buttons; }
    void onShopClicked(MenuButton* button);

private:
    bool initShopPopup(const std::string& text, kite::KTSize size);

    MenuButton* buttonRight = nullptr;
    std::vector<MenuButton*> buttons;
};

} // namespace ashvale

#endif
