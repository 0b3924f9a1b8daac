#ifndef ASHVALE_UI_ANALYTICSNODE_H
#define ASHVALE_UI_ANALYTICSNODE_H

#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"

namespace ashvale {

class MenuButton;

// The popup content that asks for consent to usage analytics: a title, a text, an accept and a
// decline button. It only reports the choice to its target, which records it.
class AnalyticsNode : public kite::KTNodeRGBA {
public:
    static AnalyticsNode* create(kite::KTObject* target, kite::SEL_CallFunc accept, kite::SEL_CallFunc decline);

    AnalyticsNode() = default;
    ~AnalyticsNode() override;

    using KTNodeRGBA::init;
    bool init(kite::KTObject* target, kite::SEL_CallFunc accept, kite::SEL_CallFunc decline);

    void onAnalyticsAccept(MenuButton* button);
    void onAnalyticsCancel(MenuButton* button);
    // The back key of the popup around the panel declines.
    void onBackKey() { onAnalyticsCancel(nullptr); }
    void closePopup();
    std::vector<MenuButton*> getButtons() const;
    // Opens the maker's privacy policy in the browser; the panel shows no button for it.
    void onPrivacyPolicyClicked(MenuButton* button);

private:
    // A middle-sized button of the frame family ("<frame>", "<frame>Pressed", "<frame>Select")
    // with its icon at `iconX`, scaled up.
    MenuButton* createButton(const std::string& frame, const std::string& icon, float iconX,
                             void (AnalyticsNode::*callback)(MenuButton*));

    MenuButton* firstButton = nullptr;
    MenuButton* secondButton = nullptr;
    kite::KTObject* target = nullptr;
    kite::SEL_CallFunc acceptCallback = nullptr;
    kite::SEL_CallFunc declineCallback = nullptr;
};

} // namespace ashvale

#endif
