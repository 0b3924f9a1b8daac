#include "framework/platform/AlertView.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/input/InputManager.h"

#include <algorithm>
#include <cmath>

namespace qvplatform {

namespace {

// Key codes of the platform's keyboard events.
constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyDown = 0x40000051;
constexpr int kKeyUp = 0x40000052;
constexpr int kKeyPadEnter = 0x40000058;

// Stick deflection that counts as one step of scrolling.
constexpr float kStickStep = 0.5f;
// Average glyph width of the message font as a share of its size, for wrapping.
constexpr float kGlyphWidth = 0.55f;
// Line height of the message font as a multiple of its size.
constexpr float kLineHeight = 1.25f;

kite::KTLabelTTF* addLabel(kite::KTNode* parent, const std::string& text, float size, float x, float y)
{
    kite::KTLabelTTF* label = kite::KTLabelTTF::create(text.c_str(), AlertView::kFontName, size);
    label->setPosition(kite::KTPoint(x, y));
    parent->addChild(label);
    return label;
}

}  // namespace

AlertView* AlertView::create(const std::string& title, const std::string& message, const std::string& cancelButton,
                             const std::string& otherButton)
{
    auto* alert = new AlertView();
    if (!alert->initWithTitle(title, message, cancelButton, otherButton)) {
        delete alert;
        return nullptr;
    }
    alert->autorelease();
    return alert;
}

bool AlertView::initWithTitle(const std::string& title, const std::string& message, const std::string& cancelButton,
                              const std::string& otherButton)
{
    std::vector<std::string> captions;
    for (const std::string& caption : {cancelButton, otherButton}) {
        if (!caption.empty()) {
            captions.push_back(caption);
        }
    }
    if (captions.empty() || !initWithColor(kite::ktColor4B{0, 0, 0, 160})) {
        return false;
    }
    const kite::KTSize& size = getContentSize();
    const float panelWidth = size.width * 0.7f;
    const float panelHeight = size.height * 0.75f;
    // Opaque, as the game's popups are: menu text showing through made the message hard to read.
    kite::KTLayerColor* panel = kite::KTLayerColor::create(kite::ktColor4B{40, 36, 30, 255}, panelWidth, panelHeight);
    panel->setPosition(kite::KTPoint((size.width - panelWidth) / 2, (size.height - panelHeight) / 2));
    addChild(panel);
    addLabel(panel, title, kTitleSize, panelWidth / 2, panelHeight - kTitleSize);

    // The message area lies between the title and the buttons.
    const float margin = 12.0f;
    const float top = panelHeight - 2.2f * kTitleSize;
    const float bottom = 2.4f * kButtonSize;
    // A message that a smaller size lets stand whole is shown whole: a cut-off text gives no sign
    // that it scrolls. Only what is too long even then scrolls.
    float messageSize = kMessageSize;
    for (;;) {
        // A window too low for the panel's title and buttons still leaves the message one line.
        visibleLines = static_cast<size_t>(std::max(1.0f, std::floor((top - bottom) / (messageSize * kLineHeight))));
        const size_t lineLength =
            std::max<size_t>(8, static_cast<size_t>((panelWidth - 2 * margin) / (messageSize * kGlyphWidth)));
        lines = wrapText(message, lineLength);
        if (lines.size() <= visibleLines || messageSize <= kMinMessageSize) {
            break;
        }
        messageSize -= 1.0f;
    }
    messageLabel = kite::KTLabelTTF::create("", kFontName, messageSize);
    messageLabel->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    messageLabel->setPosition(kite::KTPoint(panelWidth / 2, top));
    panel->addChild(messageLabel);
    showLines();

    const float step = panelWidth / static_cast<float>(captions.size() + 1);
    for (size_t index = 0; index < captions.size(); ++index) {
        buttons.push_back(
            addLabel(panel, captions[index], kButtonSize, step * static_cast<float>(index + 1), 1.2f * kButtonSize));
    }
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

AlertView::~AlertView()
{
    if (listening) {
        qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    }
}

std::vector<std::string> AlertView::wrapText(const std::string& text, size_t lineLength)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            const size_t wordEnd = std::min(paragraph.find(' ', at), paragraph.size());
            std::string word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            if (!line.empty() && line.size() + 1 + word.size() > lineLength) {
                result.push_back(line);
                line.clear();
            }
            // A word longer than a line is cut.
            while (word.size() > lineLength) {
                result.push_back(word.substr(0, lineLength));
                word.erase(0, lineLength);
            }
            line += line.empty() ? word : " " + word;
        }
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

void AlertView::showLines()
{
    visibleText.clear();
    const size_t last = std::min(lines.size(), firstLine + visibleLines);
    for (size_t index = firstLine; index < last; ++index) {
        visibleText += (index > firstLine ? "\n" : "") + lines[index];
    }
    messageLabel->setString(visibleText.c_str());
}

void AlertView::scrollBy(int count)
{
    const size_t lastFirst = lines.size() > visibleLines ? lines.size() - visibleLines : 0;
    const long target = static_cast<long>(firstLine) + count;
    const size_t clamped = static_cast<size_t>(std::clamp<long>(target, 0, static_cast<long>(lastFirst)));
    if (clamped != firstLine) {
        firstLine = clamped;
        showLines();
    }
}

void AlertView::show()
{
    if (isShown()) {
        return;
    }
    firstLine = 0;
    showLines();
    FrameworkWrapper::addSubView(this);
    if (!listening) {
        qvutil::InputManager::sharedInstance()->addDelegate(this, "");
        listening = true;
    }
}

void AlertView::dismiss()
{
    // Kept alive to the end of the call: the top layer may hold the last reference.
    retain();
    if (listening) {
        listening = false;
        qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    }
    if (isShown()) {
        removeFromParentAndCleanup(true);
    }
    release();
}

void AlertView::pressButton(int buttonIndex)
{
    if (buttonIndex < 0 || buttonIndex >= getButtonCount() || !isShown()) {
        return;
    }
    retain();
    dismiss();
    if (answer) {
        // A copy: the answer may replace or drop the alert's own.
        Answer call = answer;
        call(buttonIndex);
    }
    release();
}

kite::KTLabelTTF* AlertView::getButton(int buttonIndex) const
{
    return buttonIndex >= 0 && buttonIndex < getButtonCount() ? buttons[static_cast<size_t>(buttonIndex)] : nullptr;
}

bool AlertView::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    // Modal: the game hears no touch while the alert is up.
    dragStartY = touch->getLocation().y;
    dragStartLine = firstLine;
    return true;
}

void AlertView::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    // Dragging up brings later lines into view.
    const float lineHeight = kMessageSize * kLineHeight;
    const long moved = std::lround((touch->getLocation().y - dragStartY) / lineHeight);
    scrollBy(static_cast<int>(static_cast<long>(dragStartLine) + moved - static_cast<long>(firstLine)));
}

void AlertView::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* /*event*/)
{
    for (int index = 0; index < getButtonCount(); ++index) {
        kite::KTLabelTTF* button = buttons[static_cast<size_t>(index)];
        const kite::KTPoint point = button->getParent()->convertTouchToNodeSpace(touch);
        if (button->boundingBox().containsPoint(point)) {
            pressButton(index);
            return;
        }
    }
}

void AlertView::keyBackClicked()
{
    pressButton(backIndex());
}

void AlertView::ktKeyDown(int keyCode)
{
    if (keyCode == kKeyReturn || keyCode == kKeySpace || keyCode == kKeyPadEnter) {
        pressButton(actionIndex());
    } else if (keyCode == kKeyUp) {
        scrollBy(-1);
    } else if (keyCode == kKeyDown) {
        scrollBy(1);
    }
}

void AlertView::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::KeyCodes key)
{
    switch (key) {
    case qvutil::InputTypes::KEY_BUTTON_A:
        pressButton(actionIndex());
        break;
    case qvutil::InputTypes::KEY_BUTTON_B:
        pressButton(backIndex());
        break;
    case qvutil::InputTypes::KEY_DPAD_UP:
        scrollBy(-1);
        break;
    case qvutil::InputTypes::KEY_DPAD_DOWN:
        scrollBy(1);
        break;
    default:
        break;
    }
}

void AlertView::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes axis,
                                     float value, float previousValue)
{
    // One line per push of the right stick past the step; up is positive.
    if (axis != qvutil::InputTypes::AXIS_RIGHT_Y) {
        return;
    }
    if (value >= kStickStep && previousValue < kStickStep) {
        scrollBy(-1);
    } else if (value <= -kStickStep && previousValue > -kStickStep) {
        scrollBy(1);
    }
}

}  // namespace qvplatform
