#ifndef ASHVALE_SHOP_SHOPDATA_H
#define ASHVALE_SHOP_SHOPDATA_H

#include <cstddef>
#include <string>

namespace ashvale {

// One thing the shop sells; for a store item the identifier is the store's product identifier.
class ShopItemData {
public:
    static constexpr const char* kLikeItem = "item.gold.like";
    static constexpr const char* kRestoreItem = "item.restore.transactions";
    static constexpr const char* kFreeGoldItem = "item.gold.free";

    ShopItemData(std::string identifier, std::string textKey, std::string iconFrame, bool free);

    bool isFacebookLikeItem() const;
    // The remove-ads product and the restore item are of one kind: both end the ads.
    bool isRemoveAdsItem() const;

    std::string identifier;
    std::string textKey;
    std::string iconFrame;
    bool free;
};

// The shop's item table in display order. It is built on first use, so the product identifiers it
// is made from always exist by then, whatever order the program's statics start in.
class ShopItemTable {
public:
    constexpr ShopItemTable() = default;
    const ShopItemData& operator[](size_t index) const;
    const ShopItemData* begin() const;
    const ShopItemData* end() const;
};

class ShopData {
public:
    static constexpr int ITEM_COUNT = 6;
    // The two packs the match's visit-shop popup offers.
    static constexpr int POPUP_ITEM_INDEX_1 = 1;
    static constexpr int POPUP_ITEM_INDEX_2 = 2;
    static constexpr ShopItemTable ITEMS{};

    // The first item of the table with the identifier, or null.
    static const ShopItemData* getData(const std::string& identifier);
};

} // namespace ashvale

#endif
