/*
 * Runs a modal layer whose text buttons are worked by touch, keyboard and controller. Each input
 * ends in press() or moveFocus(), and press() hands the button to the subclass through
 * buttonPressed(). The focus is an index into the list of added buttons, resolved anew on each use
 * because buttons can be hidden meanwhile. Entering and leaving the scene tree drive both the
 * count of shown overlays and the registration with the input manager, so the two stay in step.
 */
#include "framework/platform/ServiceOverlay.h"

#include "engine/base/KTTouch.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/input/InputManager.h"

#include <algorithm>

namespace qvplatform {

const kite::ktColor3B ServiceOverlay::kFocusColor{255, 214, 90};
const kite::ktColor3B ServiceOverlay::kButtonColor{255, 255, 255};

namespace {

// Key codes of the platform's keyboard events.
constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyRight = 0x4000004F;
constexpr int kKeyLeft = 0x40000050;
constexpr int kKeyPadEnter = 0x40000058;

// A count and not a flag, because overlays can overlap in time: with two up, closing one leaves 1
// and isAnyShown() stays true.
int s_shownCount = 0;

}  // namespace

ServiceOverlay::~ServiceOverlay()
{
    // onExit() has normally cleared the flag already; this covers an overlay destroyed while still
    // registered, which would leave the manager a dangling delegate.
    if (listening) {
        qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    }
}

bool ServiceOverlay::isAnyShown()
{
    return s_shownCount > 0;
}

bool ServiceOverlay::initOverlay(const kite::ktColor4B& color)
{
    if (!initWithColor(color)) {
        return false;
    }
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

kite::KTLabelTTF* ServiceOverlay::addLabel(kite::KTNode* parent, const std::string& text, float size,
                                           const kite::KTPoint& position)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), kFontName, size);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

kite::KTLabelTTF* ServiceOverlay::addButton(kite::KTNode* parent, const std::string& text, float size,
                                            const kite::KTPoint& position)
{
    kite::KTLabelTTF* button = addLabel(parent, text, size, position);
    // The list holds plain pointers without a retain, and nothing here takes one out. A button
    // must therefore live as long as the overlay uses the list; hide it rather than delete it.
    buttons.push_back(button);
    refreshFocus();
    return button;
}

void ServiceOverlay::present()
{
    FrameworkWrapper::addSubView(this);
}

void ServiceOverlay::onEnter()
{
    KTLayerColor::onEnter();
    ++s_shownCount;
    // The flag keeps registration and removal paired, one removal for one addDelegate().
    if (!listening) {
        qvutil::InputManager::sharedInstance()->addDelegate(this, "");
        listening = true;
    }
}

void ServiceOverlay::onExit()
{
    --s_shownCount;
    if (listening) {
        listening = false;
        qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    }
    KTLayerColor::onExit();
}

bool ServiceOverlay::isUsable(kite::KTLabelTTF* button) const
{
    // The search in the list makes press() ignore a label that addButton() did not create for this
    // overlay.
    return button != nullptr && button->isVisible() && std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

kite::KTLabelTTF* ServiceOverlay::getFocusedButton() const
{
    // When the button at `focus` is hidden, the first visible one stands in, but the index is not
    // changed. With `focus` at 2 and button 2 hidden, button 0 is returned; once button 2 shows
    // again it has the focus back.
    if (focus < buttons.size() && isUsable(buttons[focus])) {
        return buttons[focus];
    }
    for (kite::KTLabelTTF* button : buttons) {
        if (isUsable(button)) {
            return button;
        }
    }
    return nullptr;
}

void ServiceOverlay::setFocusedButton(kite::KTLabelTTF* button)
{
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found != buttons.end()) {
        focus = static_cast<size_t>(found - buttons.begin());
        refreshFocus();
    }
}

void ServiceOverlay::moveFocus(int steps)
{
    kite::KTLabelTTF* current = getFocusedButton();
    if (current == nullptr || steps == 0) {
        return;
    }
    std::vector<kite::KTLabelTTF*> visible;
    for (kite::KTLabelTTF* button : buttons) {
        if (isUsable(button)) {
            visible.push_back(button);
        }
    }
    const long at = std::find(visible.begin(), visible.end(), current) - visible.begin();
    // Steps count visible buttons only, and the ends do not wrap. With the middle one of three
    // hidden, +1 from the first gives target 1, which is the third button; another +1 stays there.
    // `current` is itself visible, so the list is not empty and the bounds are valid.
    const long target = std::clamp<long>(at + steps, 0, static_cast<long>(visible.size()) - 1);
    setFocusedButton(visible[static_cast<size_t>(target)]);
}

void ServiceOverlay::refreshFocus()
{
    kite::KTLabelTTF* focused = getFocusedButton();
    for (kite::KTLabelTTF* button : buttons) {
        button->setColor(button == focused ? kFocusColor : kButtonColor);
    }
}

void ServiceOverlay::press(kite::KTLabelTTF* button)
{
    if (!isUsable(button) || !isShown()) {
        return;
    }
    // Kept alive through the press: a button may close the overlay, which drops the last reference.
    retain();
    buttonPressed(button);
    // The press may have shown or hidden buttons, so the colours are worked out again, unless it
    // closed the overlay.
    if (isShown()) {
        refreshFocus();
    }
    release();
}

void ServiceOverlay::pressBack()
{
    press(backButton());
}

bool ServiceOverlay::ktTouchBegan(kite::KTTouch* /*touch*/, kite::KTEvent* /*event*/)
{
    // Modal: the game hears nothing while the overlay is up.
    return true;
}

void ServiceOverlay::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    for (kite::KTLabelTTF* button : buttons) {
        // The box is in the coordinates of the button's parent, which may be a nested panel, so
        // the touch is converted through that parent and not through the overlay.
        if (isUsable(button) && button->boundingBox().containsPoint(button->getParent()->convertTouchToNodeSpace(touch))) {
            press(button);
            // Leave at once: press() may have released the last reference, and the loop would then
            // read a destroyed list.
            return;
        }
    }
}

void ServiceOverlay::keyBackClicked()
{
    pressBack();
}

void ServiceOverlay::ktKeyDown(int keyCode)
{
    if (keyCode == kKeyReturn || keyCode == kKeySpace || keyCode == kKeyPadEnter) {
        press(getFocusedButton());
    } else if (keyCode == kKeyLeft) {
        moveFocus(-1);
    } else if (keyCode == kKeyRight) {
        moveFocus(1);
    }
}

void ServiceOverlay::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    switch (key) {
    case qvutil::InputTypes::KEY_BUTTON_A:
        press(getFocusedButton());
        break;
    case qvutil::InputTypes::KEY_BUTTON_B:
        pressBack();
        break;
    case qvutil::InputTypes::KEY_DPAD_LEFT:
        moveFocus(-1);
        break;
    case qvutil::InputTypes::KEY_DPAD_RIGHT:
        moveFocus(1);
        break;
    default:
        break;
    }
}

}  // namespace qvplatform
