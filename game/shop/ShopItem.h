#ifndef ASHVALE_SHOP_SHOPITEM_H
#define ASHVALE_SHOP_SHOPITEM_H

#include <cstdint>

#include "game/core/IGameEventReceiver.h"
#include "game/shop/ShopData.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTLabelTTF;
} // namespace kite

namespace ashvale {

class ShopScene;

// The plate of one shop item: name, icon and a buy button with the store's price. It forwards
// taps, focus and highlight to its buy button and shows three waiting dots while its purchase is
// with the store. Game event 93 (a purchase answered) brings it back to idle, or retires it for
// good once what it sells can no longer be bought.
class ShopItem : public MenuButton, public IGameEventReceiver {
public:
    static constexpr int kProgressDotTag = 100;

    // Never fails; `scene` is null where the plate is shown outside the shop.
    static ShopItem* create(const ShopItemData& data, ShopScene* scene);
    ~ShopItem() override;

    uint8_t getOpacity() override { return opacity; }
    uint8_t getDisplayedOpacity() override { return opacity; }
    void setOpacity(uint8_t value) override;
    void updateDisplayedOpacity(uint8_t) override {}
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool) override {}
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override;
    void setColor(const kite::ktColor3B&) override {}
    void updateDisplayedColor(const kite::ktColor3B&) override {}
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    void onClicked() override;
    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void highlightStart() override;
    void highlightEnd() override;
    void handleEvent(const Message& message) override;

    const std::string& getItemIdentifier() const { return itemData.identifier; }
    bool isRemoveAdsItem() const { return itemData.isRemoveAdsItem(); }
    const ShopItemData& getItemData() const { return itemData; }
    void onBuyButtonClicked(MenuButton* button);

    void enableProgessDots();
    // Whether dots were shown.
    bool disableProgressDots();
    void startProgressAnimation(kite::KTNode* dot);
    bool areProgressDotsShown() const { return progressDotsShown; }

    MenuButton* getBuyButton() const { return buyButton; }
    kite::KTLabelTTF* getPriceLabel() const { return priceLabel; }
    // The price on the buy button: the store's, or a fallback text when the store has none.
    static std::string priceText(const ShopItemData& data);
    // The item's name; a gold pack's name gives its gold in the language's grouping.
    static std::string nameText(const ShopItemData& data);

private:
    explicit ShopItem(const ShopItemData& data);
    void initItem(ShopScene* hostScene);
    bool buyButtonHidden() const;

    ShopScene* scene = nullptr;
    kite::KTLabelTTF* priceLabel = nullptr;
    MenuButton* buyButton = nullptr;
    uint8_t opacity = 255;
    bool progressDotsShown = false;
    ShopItemData itemData;
};

} // namespace ashvale

#endif
