/*
 * Builds a menu button from a three-state plate, an optional icon and two copies of one text,
 * shrunk together when the text is too wide. The factory allocates the button, runs the init
 * method and hands back an autoreleased object, or null when init fails. Init keeps its own
 * reference to the icon and both labels, which the destructor gives back. Later calls for opacity,
 * clicks and focus go to the base class first and then adjust the labels, whose pointers may still
 * be null at that time.
 */
#include "game/scenes/MainMenuButton.h"

#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/LanguageConfig.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

MainMenuButton* MainMenuButton::createMainMenuButton(const std::string& text, const std::string& icon,
                                                     kite::KTObject* target, SEL_MenuButton click)
{
    return createMainMenuButton(text, icon, target, click, false);
}

MainMenuButton* MainMenuButton::createMainMenuButton(const std::string& text, const std::string& icon,
                                                     kite::KTObject* target, SEL_MenuButton click, bool backStyle)
{
    MainMenuButton* button = new MainMenuButton();
    if (!button->initMainMenuButton(text, icon, target, click, backStyle)) {
        // Not yet autoreleased, so a failed button is deleted directly; the destructor then
        // releases whatever init had retained by that point.
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

MainMenuButton::~MainMenuButton()
{
    if (label != nullptr) {
        label->release();
    }
    if (iconSprite != nullptr) {
        iconSprite->release();
    }
    if (shadowLabel != nullptr) {
        shadowLabel->release();
    }
}

bool MainMenuButton::initMainMenuButton(const std::string& text, const std::string& icon, kite::KTObject* target,
                                        SEL_MenuButton click, bool backStyle)
{
    // The style picks the stem of all three plate frames: with backStyle set they are
    // ButtonNewBack, ButtonNewBackPressed and ButtonNewBackSelect.
    const std::string base = backStyle ? "ButtonNewBack" : "ButtonNewPlay";
    if (!initWithFrame(base.c_str(), (base + "Pressed").c_str(), (base + "Select").c_str(), target, click)) {
        return false;
    }
    const kite::KTSize size = getContentSize();

    // An empty icon name leaves iconSprite null, so users of getIconSprite must check it.
    if (!icon.empty()) {
        const std::string pressed = icon + "Pressed";
        SpriteFrameComponent* component =
            SpriteFrameComponent::createFromSpriteFrameName(this, 0, icon.c_str(), pressed.c_str(), pressed.c_str());
        iconSprite = component->getSprite();
        if (iconSprite != nullptr) {
            iconSprite->retain();
            iconSprite->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
            iconSprite->setPosition(kite::KTPoint(15.0f, 0.52f * size.height));
        }
        addButtonComponent(component);
    }

    const char* font = LanguageConfig::getFontName(FONT_TYPE_BLACK);
    const float fontSize = static_cast<float>(LanguageConfig::getFontSize(2));
    shadowLabel = kite::KTLabelTTF::create(text.c_str(), font, fontSize, kite::KTSize(0.0f, 0.0f),
                                          kite::kKTTextAlignmentLeft);
    label = kite::KTLabelTTF::create(text.c_str(), font, fontSize, kite::KTSize(0.0f, 0.0f),
                                     kite::kKTTextAlignmentLeft);
    if (shadowLabel == nullptr || label == nullptr) {
        // Neither label is retained yet, so both pointers must be cleared or the destructor would
        // release references it does not own.
        shadowLabel = nullptr;
        label = nullptr;
        return false;
    }
    shadowLabel->retain();
    label->retain();

    const float maxWidth = kTextWidthShare * size.width;
    const float textWidth = shadowLabel->getContentSize().width;
    // Long texts shrink, short ones keep their size: on a plate 300 wide the limit is 192, so a
    // text 240 wide gets scale 0.8.
    const float scale = textWidth > maxWidth ? maxWidth / textWidth : 1.0f;

    shadowLabel->setColor(kite::ktColor3B{0, 0, 0});
    shadowLabel->setOpacity(kShadowOpacity);
    shadowLabel->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // The centre lies 22.5 right of the plate's middle, leaving room for the icon: 172.5 on a
    // plate 300 wide.
    shadowLabel->setPosition(kite::KTPoint((size.width + 45.0f) / 2.0f, 0.52f * size.height));
    shadowLabel->setScale(scale);
    addChild(shadowLabel);

    label->setColor(kite::ktColor3B{242, 233, 195});
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    label->setPosition(kite::KTPoint(shadowLabel->getPosition().x, shadowLabel->getPosition().y + 1.0f));
    label->setScale(scale);
    addChild(label);
    return true;
}

void MainMenuButton::setOpacity(uint8_t opacity)
{
    // The plate passes its opacity to every child; the shadow is capped afterwards.
    MenuButtonSprite::setOpacity(opacity);
    if (label != nullptr) {
        label->setOpacity(opacity);
    }
    if (shadowLabel != nullptr) {
        shadowLabel->setOpacity(opacity <= kShadowOpacity ? opacity : kShadowOpacity);
    }
}

// Takes the height from the shadow instead of subtracting a point, so focus followed by a click
// does not sink the text twice.
void MainMenuButton::sinkLabel()
{
    if (label != nullptr && shadowLabel != nullptr) {
        label->setPosition(kite::KTPoint(label->getPosition().x, shadowLabel->getPosition().y));
        shadowLabel->setVisible(false);
    }
}

void MainMenuButton::onClicked()
{
    MenuButtonSprite::onClicked();
    sinkLabel();
}

void MainMenuButton::onFocusGained()
{
    MenuButtonSprite::onFocusGained();
    sinkLabel();
}

void MainMenuButton::onFocusLost(bool clicked)
{
    MenuButtonSprite::onFocusLost(clicked);
    if (label != nullptr && shadowLabel != nullptr) {
        // Also measured from the shadow, so this is right even if the text never sank.
        label->setPosition(kite::KTPoint(label->getPosition().x, shadowLabel->getPosition().y + 1.0f));
        shadowLabel->setVisible(true);
    }
}

} // namespace ashvale
