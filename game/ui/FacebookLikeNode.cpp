/*
 * Builds the content of a popup with a header, a text and a reward button, and handles the click.
 * A click opens the page, pays the gold if the profile has not yet received it, and then passes
 * the node, the target and its callback on to close the exchange. Whether the reward was paid is
 * kept in the player profile, not in the node, so a new node does not pay again.
 */
#include "game/ui/FacebookLikeNode.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/services/dialog/DialogManager.h"
#include "framework/services/dialog/FacebookLikeDialog.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/units/Player.h"
#include "game/ui/PanelLayout.h"
#include "game/profile/PlayerProfile.h"
#include "game/ui/PauseOverlay.h"

namespace ashvale {

// A node whose setup fails is deleted at once and null is returned; a good one is autoreleased, so
// the caller does not own it.
FacebookLikeNode* FacebookLikeNode::create(kite::KTObject* target, kite::SEL_CallFunc done)
{
    FacebookLikeNode* node = new FacebookLikeNode();
    if (!node->initNode(target, done)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

FacebookLikeNode::~FacebookLikeNode() = default;

bool FacebookLikeNode::initNode(kite::KTObject* callbackTarget, kite::SEL_CallFunc done)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    // Kept as a plain pointer without a retain, so the target must still exist when the button is
    // clicked.
    target = callbackTarget;
    doneCallback = done;

    kite::KTLabelTTF* header = PanelLayout::createLabel(qvutil::Language::getString("T_FACEBOOK_LIKE_HEADER"), 27,
                                                        0.0f, kite::kKTTextAlignmentCenter);
    kite::KTLabelTTF* body = PanelLayout::createLabel(qvutil::Language::getString("T_FACEBOOK_LIKE_TEXT"), 28, 0.0f,
                                                      kite::kKTTextAlignmentCenter);
    if (header == nullptr || body == nullptr) {
        return false;
    }
    // Made after the null check because it reads the header's width. The second argument is 40 %
    // of that width cut to a whole number: 333 gives 133.2, so 133.
    kite::KTLabelTTF* label =
        PanelLayout::createGoldLabel(kGoldReward, float(int(header->getContentSize().width * 0.4f)));
    if (label == nullptr) {
        return false;
    }
    likeButton = PanelLayout::placeRewardButton(this, header, body, "ButtonGreenLong", label, "iconLike",
                                                static_cast<SEL_MenuButton>(&FacebookLikeNode::onRewardClicked));
    return true;
}

void FacebookLikeNode::onRewardClicked(MenuButton*)
{
    // The reward is granted and saved before the answer goes out, so the done handler already
    // finds the new gold in the profile.
    openPageAndGrantReward();
    PanelLayout::answer(this, target, doneCallback);
}

void FacebookLikeNode::openPageAndGrantReward()
{
    // The browser takes the app to the background; no pause screen on return.
    PauseOverlay::setIgnoreFlag(true);
    qvutil::Framework::openURL(qvinternal::FacebookLikeDialog::kLikeUrl);

    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // The flag limits the payment to one time, while the page opens on every click. Gold and flag
    // are both set before the single save, so they are stored together.
    if (!profile->hasReceivedFacebookLikeReward()) {
        profile->addGold(kGoldReward);
        const int total = profile->getGold();
        profile->setReceivedFacebookLikeReward();
        profile->save();
        // Only the two messages depend on this value; the gold is paid and saved either way.
        if (Utility::getApplicationContext()->getInt("game.tutorial") == 0) {
            GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
            dispatcher->sendMessage(PlayerMessage(kGameEventGoldChanged, total, total, Utility::getProfilePlayer()));
            dispatcher->sendMessage(Message(kGameEventPurchaseFinished, 0, 0));
        }
    }
}

void FacebookLikeNode::closePopup()
{
    PanelLayout::closeEnclosingPopup(this);
}

std::vector<MenuButton*> FacebookLikeNode::getButtons() const
{
    return PanelLayout::builtButtons({likeButton});
}

} // namespace ashvale
