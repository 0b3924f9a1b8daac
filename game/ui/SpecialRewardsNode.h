#ifndef ASHVALE_UI_SPECIALREWARDSNODE_H
#define ASHVALE_UI_SPECIALREWARDSNODE_H

#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"

namespace ashvale {

class MenuButton;

// The popup content announcing the special device gift (texts of SpecialRewards' text key) with
// one button to collect it; the target's done handler pays.
class SpecialRewardsNode : public kite::KTNodeRGBA {
public:
    static SpecialRewardsNode* create(kite::KTObject* target, kite::SEL_CallFunc done);

    SpecialRewardsNode() = default;
    ~SpecialRewardsNode() override;

    bool initNode(kite::KTObject* target, kite::SEL_CallFunc done);

    void onRewardClicked(MenuButton* button);
    // The back key of the popup around the panel collects like the button.
    void onBackKey() { onRewardClicked(nullptr); }
    void closePopup();
    std::vector<MenuButton*> getButtons() const;

private:
    MenuButton* rewardButton = nullptr;
    kite::KTObject* target = nullptr;
    kite::SEL_CallFunc doneCallback = nullptr;
};

} // namespace ashvale

#endif
