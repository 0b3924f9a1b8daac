/*
 * Builds the content of the small shop popup from the bottom up: the long shop button, two gold
 * pack plates above it and the message on top. The height is summed while the pieces are made, and
 * positions are set once the total is known. The two plates handle their purchases themselves; the
 * long button calls onShopClicked, which opens the full shop over the running match.
 */
#include "game/shop/ShopPopup.h"

#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/core/Log.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/match/GameScene.h"
#include "game/core/LanguageConfig.h"
#include "game/shop/ShopData.h"
#include "game/shop/ShopItem.h"
#include "game/shop/ShopScene.h"
#include "game/ui/AutoScrollNode.h"
#include "game/ui/MenuButtonSpriteWithLabelAndIcon.h"

namespace ashvale {

ShopPopup* ShopPopup::create(std::string text, kite::KTSize size)
{
    auto* popup = new ShopPopup();
    // The popup is not yet autoreleased when building fails, so it can be deleted directly.
    if (!popup->initShopPopup(text, size)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool ShopPopup::initShopPopup(const std::string& text, kite::KTSize size)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    const float w = size.width;
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    kite::KTLabelTTF* message = kite::KTLabelTTF::create(text.c_str(), font, float(LanguageConfig::getFontSize(16)),
                                                         kite::KTSize(w, size.height), kite::kKTTextAlignmentCenter);
    message->setColor(kite::ktColor3B{79, 79, 79});
    // Anchored at its top centre, the message hangs down from the y it is given, which is the full
    // height of the content.
    message->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    addChild(message);
    // The extra tenth is the gap below the message: a message 100 high takes up 110.
    float height = 1.1f * message->getContentSize().height;

    // With no shop scene, the plates skip the selection updates in ShopItem::handleEvent.
    ShopItem* left = ShopItem::create(ShopData::ITEMS[ShopData::POPUP_ITEM_INDEX_1], nullptr);
    ShopItem* right = ShopItem::create(ShopData::ITEMS[ShopData::POPUP_ITEM_INDEX_2], nullptr);
    // At x = 0 this anchor lets the plate stand out by a twentieth of its width: one 200 wide
    // spans -10 to 190. The right plate mirrors this at the other edge.
    left->setAnchorPoint(kite::KTPoint(0.05f, 0.0f));
    right->setAnchorPoint(kite::KTPoint(0.95f, 0.0f));
    for (ShopItem* item : {left, right}) {
        item->setIgnoresBlockedUI(true);
        addChild(item);
    }
    height += left->getContentSize().height;

    const float textSize = float(LanguageConfig::getFontSize(5));
    kite::KTLabelTTF* visitText =
        kite::KTLabelTTF::create(qvutil::Language::getString("T_POPUP_VISIT_SHOP").c_str(), font, textSize);
    const float textHeight = visitText->getContentSize().height;
    // The button is built round this label, 0.95 of the width and as high as the visit text. The
    // visit text itself goes into the scroller below.
    kite::KTLabelTTF* sizing =
        kite::KTLabelTTF::create("", font, textSize, kite::KTSize(0.95f * w, textHeight), kite::kKTTextAlignmentCenter);
    MenuButtonSpriteWithLabelAndIcon* shop = MenuButtonSpriteWithLabelAndIcon::createWithFrameAndLabelAndIcon(
        "ButtonLongEdge", "ButtonLongBody", "ButtonLongEdgeSelect", "ButtonLongBodySelect", "ButtonLongEdgePressed",
        "ButtonLongBodyPressed", sizing, "IconShop", ICON_ALIGNMENT_RIGHT, this,
        static_cast<SEL_MenuButton>(&ShopPopup::onShopClicked));
    if (kite::KTSprite* icon = shop->getIconSprite()) {
        icon->setPositionX(0.985f * w);
    }
    shop->setIgnoresBlockedUI(true);
    shop->setAnchorPoint(kite::KTPoint(0.5f, 0.1f));
    const float buttonHeight = shop->getContentSize().height;
    visitText->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    // The window for the text starts at 0.05 w and is 0.85 w wide, so it ends before the icon.
    // With w = 400 it spans 20 to 360, and the icon sits at 394.
    AutoScrollNode* scroller = AutoScrollNode::createWithItem(kite::KTSize(kVisitShopTextWidth * w, textHeight), true,
                                                              visitText, kite::KTPoint(0.0f, 0.0f),
                                                              kite::KTSize(0.0f, 0.0f));
    if (scroller != nullptr) {
        scroller->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
        scroller->setPosition(kite::KTPoint(0.05f * w, buttonHeight / 2.0f));
        shop->addChild(scroller);
    }
    addChild(shop);
    height += buttonHeight;

    // With a button 60 high, plates 150 and a message 100, the height is 110 + 150 + 60 = 320. The
    // plates span 60 to 210 and the message 220 to 320.
    message->setPosition(kite::KTPoint(w / 2.0f, height));
    left->setPosition(kite::KTPoint(0.0f, buttonHeight));
    right->setPosition(kite::KTPoint(w, buttonHeight));
    shop->setPosition(kite::KTPoint(w / 2.0f, 0.0f));

    for (MenuButton* button : std::initializer_list<MenuButton*>{left, right, shop}) {
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
    // Down from either pack leads to the shop button; up from there leads to the left pack.
    left->setNextFocusRight(right);
    right->setNextFocusLeft(left);
    shop->setNextFocusUp(left);
    left->setNextFocusDown(shop);
    right->setNextFocusDown(shop);

    buttonRight = right;
    // These are plain pointers without a reference of their own; they are valid as long as the
    // buttons remain children of the popup.
    buttons = {left, right, shop};
    setContentSize(kite::KTSize(w, height));
    return true;
}

void ShopPopup::onShopClicked(MenuButton*)
{
    // The cast gives null when the running scene is of another type; the click is then logged and
    // otherwise ignored.
    auto* match = dynamic_cast<GameScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
    if (match == nullptr) {
        qvutil::logError("ShopPopup: no match is running");
        return;
    }
    ShopScene::pushOverMatch(match->getGameMode());
}

} // namespace ashvale
