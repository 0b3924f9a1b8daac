#ifndef ASHVALE_UI_FACEBOOKLIKENODE_H
#define ASHVALE_UI_FACEBOOKLIKENODE_H

#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"

namespace ashvale {

class MenuButton;

// The popup content inviting the player to the maker's social-network page. The button opens the
// page and pays 1000 gold the first time; the target's done handler runs after either.
class FacebookLikeNode : public kite::KTNodeRGBA {
public:
    static constexpr int kGoldReward = 1000;

    static FacebookLikeNode* create(kite::KTObject* target, kite::SEL_CallFunc done);

    FacebookLikeNode() = default;
    ~FacebookLikeNode() override;

    bool initNode(kite::KTObject* target, kite::SEL_CallFunc done);

    void onRewardClicked(MenuButton* button);
    // Opens the page in the browser; the first time it grants the reward, saves it and (outside
    // the tutorial) announces the new gold.
    static void openPageAndGrantReward();
    void closePopup();
    std::vector<MenuButton*> getButtons() const;

private:
    MenuButton* likeButton = nullptr;
    kite::KTObject* target = nullptr;
    kite::SEL_CallFunc doneCallback = nullptr;
};

} // namespace ashvale

#endif
