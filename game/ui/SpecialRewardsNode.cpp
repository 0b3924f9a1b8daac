/*
 * Builds a reward panel from a header, a body text and a gold label, and reports the player's
 * answer. PanelLayout does the placing and answering; this class supplies the content and keeps
 * the target and selector until the button or the back key is used. No reward is paid out here.
 */
#include "game/ui/SpecialRewardsNode.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/ui/PanelLayout.h"
#include "game/profile/SpecialRewards.h"

namespace ashvale {

SpecialRewardsNode* SpecialRewardsNode::create(kite::KTObject* target, kite::SEL_CallFunc done)
{
    SpecialRewardsNode* node = new SpecialRewardsNode();
    if (!node->initNode(target, done)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpecialRewardsNode::~SpecialRewardsNode() = default;

bool SpecialRewardsNode::initNode(kite::KTObject* callbackTarget, kite::SEL_CallFunc done)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    // The target is stored without a retain, so it has to stay alive until the answer has been
    // given.
    target = callbackTarget;
    doneCallback = done;

    // Both texts share one key: a key K is looked up as K_01 for the header and K_02 for the body.
    const std::string key = SpecialRewards::getRewardTextKey();
    kite::KTLabelTTF* header = PanelLayout::createLabel(qvutil::Language::getString(key + "_01"), 11, 240.0f,
                                                        kite::kKTTextAlignmentCenter);
    kite::KTLabelTTF* body = PanelLayout::createLabel(qvutil::Language::getString(key + "_02"), 28, 230.0f,
                                                      kite::kKTTextAlignmentCenter);
    kite::KTLabelTTF* label = PanelLayout::createGoldLabel(SpecialRewards::getPlayerGoldReward(), 115.0f);
    // All three labels must exist before the layout call uses them; otherwise create() deletes the
    // node and returns null.
    if (header == nullptr || body == nullptr || label == nullptr) {
        return false;
    }
    rewardButton = PanelLayout::placeRewardButton(this, header, body, "ButtonLong", label, "GoldIcon",
                                                  static_cast<SEL_MenuButton>(&SpecialRewardsNode::onRewardClicked));
    return true;
}

void SpecialRewardsNode::onRewardClicked(MenuButton*)
{
    // The button argument is ignored, which is why onBackKey() can pass null.
    PanelLayout::answer(this, target, doneCallback);
}

void SpecialRewardsNode::closePopup()
{
    PanelLayout::closeEnclosingPopup(this);
}

std::vector<MenuButton*> SpecialRewardsNode::getButtons() const
{
    return PanelLayout::builtButtons({rewardButton});
}

} // namespace ashvale
