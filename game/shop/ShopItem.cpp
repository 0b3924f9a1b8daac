/*
 * Builds the plate of one shop item and takes it through a purchase. A click on the plate is
 * passed to the buy button, whose callback onBuyButtonClicked starts the request and puts waiting
 * dots in the button's place. The purchase-finished event removes the dots and shows the button
 * again, or hides it when the item can no longer be bought. The button's visibility doubles as
 * state: while it is hidden, the plate ignores clicks, focus and highlight.
 */
#include "game/shop/ShopItem.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/services/billing/BillingManager.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaAction.h"
#include "game/core/Message.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/ui/FacebookLikeNode.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SceneHelpers.h"
#include "game/shop/PurchaseDelegate.h"
#include "game/shop/ShopScene.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

namespace {

// The two colour getters return references, so they need an object that outlives the call.
const kite::ktColor3B kWhite = {255, 255, 255};

} // namespace

ShopItem* ShopItem::create(const ShopItemData& data, ShopScene* scene)
{
    // The result is autoreleased: the caller has to add it to a parent or retain it to keep it.
    ShopItem* item = new ShopItem(data);
    item->initItem(scene);
    item->autorelease();
    return item;
}

ShopItem::ShopItem(const ShopItemData& data) : itemData(data) {}

ShopItem::~ShopItem()
{
    // Gives back the references initItem took on the label and the button.
    if (priceLabel != nullptr) {
        priceLabel->release();
    }
    if (buyButton != nullptr) {
        buyButton->release();
    }
    // A plate may be destroyed when the dispatcher is already gone, so availability is tested
    // before the instance is asked for.
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
}

std::string ShopItem::priceText(const ShopItemData& data)
{
    // The store's price wins. An item the store does not list, or lists with an empty price, falls
    // through to the texts below.
    const std::map<std::string, qvutil::PurchaseItem> available =
        qvutil::BillingManager::sharedInstance()->getAvailableItems("");
    auto found = available.find(data.identifier);
    if (found != available.end() && !found->second.price.empty()) {
        return found->second.price;
    }
    if (data.isFacebookLikeItem()) {
        return qvutil::Language::getString("T_FACEBOOK_LIKE_SHORT");
    }
    if (data.identifier == ShopItemData::kRestoreItem) {
        return qvutil::Language::getString("T_SHOP_GETIT");
    }
    // Of the table's items just the like item is marked free, and it has returned above, so a gold
    // pack without a store price reads T_SHOP_GETIT.
    return qvutil::Language::getString(data.free ? "T_SHOP_FREE" : "T_SHOP_GETIT");
}

std::string ShopItem::nameText(const ShopItemData& data)
{
    // The like item's gold comes from FacebookLikeNode, since it is not a store purchase. A result
    // of zero or less means there is no amount to show, and the text is used without the GOLD
    // parameter.
    const int gold = data.isFacebookLikeItem() ? FacebookLikeNode::kGoldReward
                                               : PurchaseDelegate::getGoldForItem(data.identifier);
    if (gold <= 0) {
        return qvutil::Language::getString(data.textKey);
    }
    return qvutil::Language::getStringWithParams(data.textKey, {{"GOLD", NumberLabel::groupedText(gold)}});
}

void ShopItem::initItem(ShopScene* hostScene)
{
    KTNodeRGBA::init();
    scene = hostScene;
    removeSoundButtonComponents();

    // The plate's sprite gives the node its size, and the positions of name, icon and button below
    // are worked out from that size.
    kite::KTSprite* plate = kite::KTSprite::createWithSpriteFrameName("Purchase");
    if (plate != nullptr) {
        setContentSize(plate->getContentSize());
    }
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    if (plate != nullptr) {
        plate->setPosition(kite::KTPoint(0.5f * w, 0.5f * h));
        addChild(plate);
    }

    kite::KTLabelTTF* name = kite::KTLabelTTF::create(
        nameText(itemData).c_str(), LanguageConfig::getFontName(FONT_TYPE_BLACK),
        float(LanguageConfig::getFontSize(4)), kite::KTSize(0.8f * w, 0.0f), kite::kKTTextAlignmentCenter);
    name->setPosition(kite::KTPoint(0.5f * w, 0.83f * h));
    addChild(name);

    kite::KTSprite* icon = kite::KTSprite::createWithSpriteFrameName(itemData.iconFrame.c_str());
    if (icon != nullptr) {
        icon->setPosition(kite::KTPoint(0.5f * w, 0.5f * h));
        addChild(icon);
    }

    buyButton = MenuButtonSprite::createWithFrame("ButtonGreen", "ButtonGreenPressed", "ButtonGreenSelect", this,
                                                 static_cast<SEL_MenuButton>(&ShopItem::onBuyButtonClicked));
    buyButton->setPosition(kite::KTPoint(0.5f * w, 18.0f));
    buyButton->setIsEnabled(false);
    // The plate takes every touch first and forwards it; the button only draws.
    buyButton->setTouchPriority(getTouchPriority() + 1);
    // The extra reference keeps the member pointer valid until the destructor, independent of the
    // child list. The price label is held the same way.
    buyButton->retain();
    addChild(buyButton);

    priceLabel = kite::KTLabelTTF::create(priceText(itemData).c_str(), LanguageConfig::getFontName(FONT_TYPE_SYSTEM),
                                          float(LanguageConfig::getFontSize(5)));
    const kite::KTSize buttonSize = buyButton->getContentSize();
    priceLabel->setPosition(kite::KTPoint(0.5f * buttonSize.width, 0.6f * buttonSize.height));
    priceLabel->retain();
    buyButton->addChild(priceLabel);

    GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventPurchaseFinished, 0);
    // The purchase may already be running when the plate is built. Hiding the button blocks a
    // second request; the dots follow when setOpacity brings the plate from a lower value back to
    // 255.
    if (PurchaseDelegate::sharedInstance()->isPurchasePending(itemData.identifier)) {
        buyButton->setVisible(false);
    }
}

const kite::ktColor3B& ShopItem::getColor()
{
    return kWhite;
}

const kite::ktColor3B& ShopItem::getDisplayedColor()
{
    return kWhite;
}

bool ShopItem::buyButtonHidden() const
{
    return !buyButton->isVisible();
}

void ShopItem::onClicked()
{
    if (buyButtonHidden()) {
        return;
    }
    MenuButton::onClicked();
    buyButton->onClicked();
}

void ShopItem::onFocusGained()
{
    if (buyButtonHidden()) {
        return;
    }
    MenuButton::onFocusGained();
    buyButton->onFocusGained();
}

void ShopItem::onFocusLost(bool clicked)
{
    if (buyButtonHidden()) {
        return;
    }
    MenuButton::onFocusLost(clicked);
    buyButton->onFocusLost(clicked);
}

void ShopItem::highlightStart()
{
    if (buyButtonHidden()) {
        return;
    }
    MenuButton::highlightStart();
    buyButton->highlightStart();
    // Highlighting also gives the button focus, so highlightEnd has to take it back with
    // onFocusLost(false), which reports no click.
    buyButton->onFocusGained();
}

void ShopItem::highlightEnd()
{
    if (buyButtonHidden()) {
        return;
    }
    MenuButton::highlightEnd();
    buyButton->highlightEnd();
    buyButton->onFocusLost(false);
}

void ShopItem::onBuyButtonClicked(MenuButton*)
{
    const std::string& identifier = itemData.identifier;
    if (itemData.isFacebookLikeItem()) {
        if (ControllerManager::isConnected()) {
            highlightStart();
        }
        FacebookLikeNode::openPageAndGrantReward();
    } else if (identifier == ShopItemData::kRestoreItem) {
        // Restoring shows no dots on this plate: unlike a purchase, it is not tracked here as
        // pending for one identifier.
        qvutil::BillingManager::sharedInstance()->requestRestoreTransactions("");
        Utility::incrementControllerBlockCount();
    } else if (identifier == ShopItemData::kFreeGoldItem) {
        // Kept for a free-gold offer; no item of the table carries it.
        PauseOverlay::setIgnoreFlag(true);
        Utility::incrementSoundPauseCount();
        Utility::incrementControllerBlockCount();
        if (ControllerManager::isConnected()) {
            highlightStart();
        }
    } else {
        PurchaseDelegate::sharedInstance()->requestPurchase(identifier);
        // This hides the buy button, so further clicks on the plate do nothing until
        // disableProgressDots shows it again.
        enableProgessDots();
        Utility::incrementControllerBlockCount();
    }
}

void ShopItem::enableProgessDots()
{
    // Without this test a second call would add three more dots with the same tag.
    if (progressDotsShown) {
        return;
    }
    progressDotsShown = true;
    buyButton->setVisible(false);
    const float w = getContentSize().width;
    for (int i = -1; i <= 1; ++i) {
        kite::KTSprite* dot = kite::KTSprite::createWithSpriteFrameName("Progress");
        if (dot == nullptr) {
            continue;
        }
        const float d = dot->getContentSize().width;
        // The dots are centred on the plate. With a plate 200 wide and a dot 10 wide the step is
        // 0.5 * 10 + 15 = 20, which puts them at x = 80, 100 and 120. Their animations start after
        // 0, 0.25 and 0.5 seconds.
        dot->setPosition(kite::KTPoint(float(i) * (0.5f * d + 15.0f) + 0.5f * w, 21.0f));
        dot->setOpacity(0);
        // The common tag is how disableProgressDots finds the dots again.
        addChild(dot, 0, kProgressDotTag);
        // The action runs on the dot it captures, so removing the dot with cleanup also stops the
        // action before the pointer goes stale.
        dot->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(float(i + 1) * 0.25f),
            ostrevia::LambdaAction::create([this, dot] { startProgressAnimation(dot); }), nullptr));
    }
}

void ShopItem::startProgressAnimation(kite::KTNode* dot)
{
    // One round takes 1.5 seconds: half a second each for fading in, fading out and waiting.
    dot->runAction(kite::KTRepeatForever::create(kite::KTSequence::create(
        kite::KTFadeIn::create(0.5f), kite::KTFadeOut::create(0.5f), kite::KTDelayTime::create(0.5f), nullptr)));
}

bool ShopItem::disableProgressDots()
{
    if (!progressDotsShown) {
        return false;
    }
    buyButton->setVisible(true);
    // getChildByTag gives one match at a time, so the loop runs until none is left. It also copes
    // with fewer than three dots.
    while (kite::KTNode* dot = getChildByTag(kProgressDotTag)) {
        dot->removeFromParentAndCleanup(true);
    }
    progressDotsShown = false;
    return true;
}

void ShopItem::setOpacity(uint8_t value)
{
    // The dots run their own fades, which would clash with a fade of the whole plate, so they are
    // shown at full opacity and dropped below it. With a pending purchase, going from 255 to 200
    // removes them, 200 to 100 changes nothing more, and 100 to 255 starts them again.
    if (value == 255 || !progressDotsShown) {
        const bool pending = PurchaseDelegate::sharedInstance()->isPurchasePending(itemData.identifier);
        if (value == 255 && opacity != 255 && pending) {
            enableProgessDots();
        }
    } else if (opacity == 255) {
        disableProgressDots();
        // disableProgressDots has just made the button visible, but the purchase is still open, so
        // it is hidden again.
        buyButton->setVisible(false);
    }
    kite::KTArray* children = getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        kite::KTObject* child = children->objectAtIndex(i);
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            rgba->setOpacity(value);
        }
    }
    // Stored last, because the tests above compare the new value with the previous one.
    opacity = value;
}

void ShopItem::handleEvent(const Message& message)
{
    if (message.getEventID() != kGameEventPurchaseFinished) {
        return;
    }
    resetConnectedDevices();
    // The event reaches plates whatever item it was about, so one whose own purchase is still open
    // keeps its dots.
    if (PurchaseDelegate::sharedInstance()->isPurchasePending(itemData.identifier)) {
        return;
    }
    // The dots are removed with or without a controller. The highlight returns just to a plate
    // that was showing dots, not to the others that got the event.
    if (disableProgressDots() && ControllerManager::isConnected()) {
        highlightStart();
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Must come after disableProgressDots, which shows the button again. An item that has ended
    // the ads or paid its like reward is then hidden for good and taken out of the selection.
    if ((!profile->hasAds() && itemData.isRemoveAdsItem()) ||
        (itemData.isFacebookLikeItem() && profile->hasReceivedFacebookLikeReward())) {
        buyButton->setVisible(false);
        if (scene != nullptr) {
            scene->unregisterSelectableButton(this);
        }
    }
    // Runs after the unregistering above, so a retired plate has left the list when the selection
    // is worked out.
    if (scene != nullptr) {
        scene->updateSelectedButton();
    }
}

} // namespace ashvale
