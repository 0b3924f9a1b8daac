/*
 * Assembles the settings panel, puts two extra buttons in a row below it, and wires sliders and
 * buttons together for the controller. The panel and both buttons are retained here as well as
 * being held by their parents, so the getters stay valid for the popup's lifetime. Each button
 * opens a further popup that is given this popup's control handler callbacks, so controller input
 * can pass between the two. Construction has to run in order: panel, buttons, base popup, then
 * focus links.
 */
#include "game/ui/SettingsPopup.h"

#include <vector>

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FolderPopup.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/VolumeSlider.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

SettingsPopup::~SettingsPopup()
{
    // Any of the three can be null here, because create() also deletes a popup whose setup stopped
    // halfway. Each release balances the retain in initSettingsPopup or createRowButton.
    if (settingsNode != nullptr) {
        settingsNode->release();
    }
    if (changeNameButton != nullptr) {
        changeNameButton->release();
    }
    if (matchFolderButton != nullptr) {
        matchFolderButton->release();
    }
}

SettingsPopup* SettingsPopup::create()
{
    SettingsPopup* popup = new SettingsPopup();
    if (!popup->initSettingsPopup()) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool SettingsPopup::initSettingsPopup()
{
    settingsNode = BasicSettingsNode::create(false);
    if (settingsNode == nullptr) {
        return false;
    }
    // This reference belongs to the popup itself and is given back in the destructor.
    settingsNode->retain();
    settingsNode->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    settingsNode->setPosition(kite::KTPoint(0.0f, 25.0f));

    changeNameButton = createRowButton("T_OPTIONS_CHANGENAME",
                                       static_cast<SEL_MenuButton>(&SettingsPopup::onChangeNameButtonClicked));
    matchFolderButton = createRowButton("T_OPTIONS_MATCH_FOLDER",
                                        static_cast<SEL_MenuButton>(&SettingsPopup::onMatchFolderButtonClicked));
    // Checked only after both attempts; if just one button was made, the destructor still releases
    // it.
    if (changeNameButton == nullptr || matchFolderButton == nullptr) {
        return false;
    }
    // The two buttons stand side by side under the panel: from its left edge beside the surround
    // switch, else around its middle.
    const float gap = 8.0f;
    // The row's width has to be known before its left edge can be computed. With a panel 300 wide
    // and buttons of 120 and 100, the row is 120 + 8 + 100 = 228.
    const float rowWidth = changeNameButton->getContentSize().width + gap + matchFolderButton->getContentSize().width;
    // Centring that example gives (300 - 228) / 2 = 36. The second button then starts at 36 + 120
    // + 8 = 164 and ends at 264, which leaves 36 on the right as well.
    const float left =
        settingsNode->getDolbyDigitalButton() != nullptr ? 0.0f : (settingsNode->getContentSize().width - rowWidth) / 2.0f;
    // With the anchor on the left edge, x is where the button begins, so the widths can be added
    // up without halving them.
    changeNameButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    changeNameButton->setPosition(kite::KTPoint(left, -28.0f));
    matchFolderButton->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    matchFolderButton->setPosition(
        kite::KTPoint(left + changeNameButton->getContentSize().width + gap, -28.0f));
    settingsNode->addChild(changeNameButton);
    settingsNode->addChild(matchFolderButton);

    // The inherited cancelButton and controlHandler are used below, so the focus wiring waits
    // until the base popup has been set up successfully.
    if (!initWithNode(settingsNode)) {
        return false;
    }

    // Focus links for the controller: down the sliders to the change-name button, across to cancel.
    const std::vector<VolumeSlider*> sliders = settingsNode->getSliders();
    // front() and back() need at least one slider in the panel's list.
    cancelButton->setNextFocusLeft(sliders.front());
    // With three sliders, down leads 0, 1, 2 and then to the change-name button, while up leads
    // back 2, 1, 0. Slider 0 gets no upward link here.
    for (size_t i = 0; i < sliders.size(); ++i) {
        if (i > 0) {
            sliders[i]->setNextFocusUp(sliders[i - 1]);
        }
        // The cast gives both branches of the conditional one common pointer type; the slider and
        // button classes would not convert to each other.
        sliders[i]->setNextFocusDown(i + 1 < sliders.size() ? static_cast<MenuButton*>(sliders[i + 1])
                                                            : changeNameButton);
    }
    changeNameButton->setNextFocusUp(sliders.back());
    changeNameButton->setNextFocusRight(matchFolderButton);
    // Both buttons lead up to the last slider, but that slider leads down only to the change-name
    // button.
    matchFolderButton->setNextFocusUp(sliders.back());
    matchFolderButton->setNextFocusLeft(changeNameButton);
    matchFolderButton->setNextFocusRight(cancelButton);
    for (VolumeSlider* slider : sliders) {
        controlHandler->registerButton(slider);
    }
    controlHandler->registerButton(changeNameButton);
    controlHandler->registerButton(matchFolderButton);
    // The controller starts on the change-name button, not on the first slider.
    controlHandler->setSelection(changeNameButton);
    return true;
}

void SettingsPopup::onChangeNameButtonClicked(MenuButton*)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // On a first app start the short circuit skips syncSocialName() and the profile is saved
    // anyway. Later the profile is saved only if syncSocialName() returns true. Either way this
    // happens before the rename popup is created.
    if (profile->isFirstAppStart() || profile->syncSocialName()) {
        profile->save();
    }
    renamePopup = RenamePlayerPopup::create(nullptr, nullptr);
    if (renamePopup != nullptr) {
        // The callbacks are set before show(), so they are in place by the time the new popup
        // appears.
        renamePopup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&Popup::startControlHandler),
                                           static_cast<kite::SEL_CallFunc>(&Popup::stopControlHandler));
        renamePopup->show(true);
    }
}

MenuButtonSpriteWithLabel* SettingsPopup::createRowButton(const char* key, SEL_MenuButton click)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(qvutil::Language::getString(key).c_str(),
                                                       LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                       float(LanguageConfig::getFontSize(1)));
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "ButtonLongEdgeSmall", "ButtonLongBodySmall", "ButtonLongEdgeSmallSelect", "ButtonLongBodySmallSelect",
        "ButtonLongEdgeSmallPressed", "ButtonLongBodySmallPressed", label, this, click, kite::KTSize());
    if (button == nullptr) {
        return nullptr;
    }
    // Keeps the button alive until it is added to the panel, and for the getters afterwards; the
    // destructor gives this reference back.
    button->retain();
    button->setTouchPriority(-2);
    button->setIgnoresBlockedUI(true);
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    return button;
}

void SettingsPopup::onMatchFolderButtonClicked(MenuButton*)
{
    // The folder is read anew at each click, so the popup opens with the current one.
    // MatchFolder::use is handed over as a function and is not called here.
    folderPopup = FolderPopup::create("T_MATCH_FOLDER_QUESTION", "T_MATCH_FOLDER_NOT_WRITABLE", MatchFolder::current(),
                                      &MatchFolder::use, nullptr, nullptr);
    if (folderPopup != nullptr) {
        folderPopup->setControlerCallbacks(this, static_cast<kite::SEL_CallFunc>(&Popup::startControlHandler),
                                           static_cast<kite::SEL_CallFunc>(&Popup::stopControlHandler));
        folderPopup->show(true);
    }
}

void SettingsPopup::fadeOutAndClose()
{
    // The widgets are switched off before the closing starts. This needs the panel, so it may only
    // be called after a successful initSettingsPopup().
    settingsNode->setWidgetsEnabled(false);
    dismiss();
}

} // namespace ashvale
