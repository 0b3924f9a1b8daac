/*
 * Builds the labels and the button of a panel, stacks them in its node and closes the popup around
 * it. placeRewardButton creates its button first, because placeTexts needs the button's height to
 * size the node. closeEnclosingPopup and answer find the popup by climbing two parents, so they
 * work on a panel that sits directly in a popup's frame. The class keeps no state.
 */
#include "game/ui/PanelLayout.h"

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuButtonSpriteWithLabelAndIcon.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/Popup.h"

namespace ashvale {

namespace {

const kite::ktColor3B kTextColor = {80, 80, 80};

} // namespace

kite::KTLabelTTF* PanelLayout::createLabel(const std::string& text, int sizeClass, float width,
                                           kite::KTTextAlignment alignment)
{
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    const float size = float(LanguageConfig::getFontSize(sizeClass));
    kite::KTLabelTTF* label = width > 0.0f ? kite::KTLabelTTF::create(text.c_str(), font, size,
                                                                      kite::KTSize(width, 0.0f), alignment)
                                           : kite::KTLabelTTF::create(text.c_str(), font, size);
    if (label != nullptr) {
        label->setColor(kTextColor);
    }
    return label;
}

// Makes the text twice: once without a box to measure it, then at the final size inside the box. A
// text 300 wide at size 30 for a box of 200 gets 30 * 200 / 300 = 20. Narrower texts keep their
// size, and a width of 0 or less skips the scaling, which would otherwise shrink the font to
// nothing.
kite::KTLabelTTF* PanelLayout::createFittedLabel(const std::string& text, int sizeClass, float width)
{
    const char* font = LanguageConfig::getFontName(FONT_TYPE_DEFAULT);
    float size = float(LanguageConfig::getFontSize(sizeClass));
    kite::KTLabelTTF* measured = kite::KTLabelTTF::create(text.c_str(), font, size);
    if (measured == nullptr) {
        return nullptr;
    }
    const float textWidth = measured->getContentSize().width;
    if (textWidth > width && width > 0.0f) {
        size *= width / textWidth;
    }
    return kite::KTLabelTTF::create(text.c_str(), font, size, kite::KTSize(width, 0.0f), kite::kKTTextAlignmentCenter,
                                    kite::kKTVerticalTextAlignmentCenter);
}

kite::KTLabelTTF* PanelLayout::createGoldLabel(int gold, float width)
{
    // The amount goes in as grouped text; the null pointer ends the list of name and value pairs.
    const std::string text = qvutil::Language::getStringWithParams("T_XPERIA_REWARDS_POPUP_BUTTON", "GOLD",
                                                                   NumberLabel::groupedText(gold).c_str(), nullptr);
    return kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                    float(LanguageConfig::getFontSize(26)), kite::KTSize(width, 0.0f),
                                    kite::kKTTextAlignmentCenter, kite::kKTVerticalTextAlignmentCenter);
}

// With a header 40 high, a body 55 high and a button of 60, the node is 40 + 65 + 60 = 165 high.
// The header's top stands at 170, 5 above the node, and the body's top at 165 - (35 + 10) = 120,
// which leaves 10 between them. The body ends at 65, above the button. Both labels must exist, as
// their sizes are read at once.
kite::KTSize PanelLayout::placeTexts(kite::KTNode* node, kite::KTLabelTTF* header, kite::KTLabelTTF* body,
                                     float buttonHeight)
{
    const kite::KTSize headerSize = header->getContentSize();
    const kite::KTSize bodySize = body->getContentSize();
    const float width = headerSize.width + 20.0f;
    const float height = headerSize.height + float(int(bodySize.height + 10.0f)) + buttonHeight;
    node->setContentSize(kite::KTSize(width, height));

    header->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    header->setPosition(kite::KTPoint(width / 2.0f, height + 5.0f));
    node->addChild(header);
    body->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    body->setPosition(kite::KTPoint(width / 2.0f, height - (float(int(headerSize.height - 5.0f)) + 10.0f)));
    node->addChild(body);
    return kite::KTSize(width, height);
}

MenuButton* PanelLayout::placeRewardButton(kite::KTNode* node, kite::KTLabelTTF* header, kite::KTLabelTTF* body,
                                           const std::string& frames, kite::KTLabelTTF* label, const char* icon,
                                           SEL_MenuButton callback)
{
    MenuButtonSpriteWithLabelAndIcon* button = MenuButtonSpriteWithLabelAndIcon::createWithFrameAndLabelAndIcon(
        (frames + "Edge").c_str(), (frames + "Body").c_str(), (frames + "EdgeSelect").c_str(),
        (frames + "BodySelect").c_str(), (frames + "EdgePressed").c_str(), (frames + "BodyPressed").c_str(), label,
        icon, ICON_ALIGNMENT_LEFT, node, callback);
    const kite::KTSize size = placeTexts(node, header, body, button->getContentSize().height);
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    button->setPosition(kite::KTPoint(size.width / 2.0f, -3.0f));
    preparePanelButton(button);
    node->addChild(button);
    return button;
}

void PanelLayout::preparePanelButton(MenuButton* button)
{
    button->setIgnoresBlockedUI(true);
    button->setTouchPriority(kButtonTouchPriority);
    button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
}

// Popup adds its content to the frame node and the frame node to itself, hence two steps up.
// Content that scrolls sits deeper, in a scroll layer. The cast gives null when the grandparent is
// another kind of node.
Popup* PanelLayout::enclosingPopup(kite::KTNode* panel)
{
    kite::KTNode* frame = panel->getParent();
    return frame != nullptr ? dynamic_cast<Popup*>(frame->getParent()) : nullptr;
}

void PanelLayout::closeEnclosingPopup(kite::KTNode* panel)
{
    if (Popup* popup = enclosingPopup(panel)) {
        popup->dismiss();
    }
}

void PanelLayout::answer(kite::KTNode* panel, kite::KTObject* target, kite::SEL_CallFunc callback)
{
    // The popup is looked up after this call, so the callback must leave the panel alive and in
    // its frame for the popup to close.
    if (target != nullptr && callback != nullptr) {
        (target->*callback)();
    }
    closeEnclosingPopup(panel);
}

// Buttons that a panel left out come in as null and are dropped, so users of the list need no null
// checks.
std::vector<MenuButton*> PanelLayout::builtButtons(std::initializer_list<MenuButton*> buttons)
{
    std::vector<MenuButton*> built;
    for (MenuButton* button : buttons) {
        if (button != nullptr) {
            built.push_back(button);
        }
    }
    return built;
}

} // namespace ashvale
