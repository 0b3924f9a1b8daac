/*
 * Holds the fixed list of six shop items and answers lookups in it. Indexing, iteration and
 * getData all go through table(), whose function-local static is built once, so they work on the
 * same objects. The references and pointers handed out point into that static and stay valid until
 * the program ends.
 */
#include "game/shop/ShopData.h"

#include <array>
#include <utility>

#include "game/profile/FrameworkConstants.h"

namespace ashvale {

namespace {

using Table = std::array<ShopItemData, ShopData::ITEM_COUNT>;

const Table& table()
{
    using qvutil::FrameworkConstants;
    static const Table items = {{
        {ShopItemData::kLikeItem, "T_SHOP_FACEBOOK_PACKAGE", "IconBuyLike", true},
        {FrameworkConstants::PURCHASE_ID_GOLD_PACK_01, "T_SHOP_SMALL_PACKAGE", "IconBuyGoldSmall", false},
        {FrameworkConstants::PURCHASE_ID_GOLD_PACK_02, "T_SHOP_MEDIUM_PACKAGE", "IconBuyGoldMedium", false},
        {FrameworkConstants::PURCHASE_ID_GOLD_PACK_03, "T_SHOP_LARGE_PACKAGE", "IconBuyGoldLarge", false},
        {FrameworkConstants::PURCHASE_ID_GOLD_PACK_04, "T_SHOP_EXTRALARGE_PACKAGE", "IconBuyGoldLarger", false},
        {FrameworkConstants::PURCHASE_ID_GOLD_PACK_05, "T_SHOP_HUGE_PACKAGE", "IconBuyGoldLargest", false},
    }};
    return items;
}

} // namespace

ShopItemData::ShopItemData(std::string identifier, std::string textKey, std::string iconFrame, bool free)
    : identifier(std::move(identifier)), textKey(std::move(textKey)), iconFrame(std::move(iconFrame)), free(free)
{
}

bool ShopItemData::isFacebookLikeItem() const
{
    return identifier == kLikeItem;
}

bool ShopItemData::isRemoveAdsItem() const
{
    return identifier == kRestoreItem || identifier == qvutil::FrameworkConstants::PURCHASE_ID_REMOVE_ADS;
}

const ShopItemData& ShopItemTable::operator[](size_t index) const
{
    // at() checks the range, so an index of 6 or more throws std::out_of_range instead of reading
    // past the table.
    return table().at(index);
}

const ShopItemData* ShopItemTable::begin() const
{
    return table().data();
}

const ShopItemData* ShopItemTable::end() const
{
    return table().data() + table().size();
}

const ShopItemData* ShopData::getData(const std::string& identifier)
{
    // The loop runs over begin() and end() of the static table, not over a copy, which is why the
    // address of an item may be returned.
    for (const ShopItemData& item : ITEMS) {
        if (item.identifier == identifier) {
            return &item;
        }
    }
    return nullptr;
}

} // namespace ashvale
