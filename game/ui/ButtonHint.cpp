#include "game/ui/ButtonHint.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

namespace {

const kite::ktColor4B kPlateColour = {20, 20, 20, 215};
const kite::ktColor3B kTextColour = {255, 250, 235};
constexpr int kTextSize = 1;
// A hint never grows wider than this; longer texts wrap.
constexpr float kWidestText = 220.0f;

bool shownOnStage(kite::KTNode* node)
{
    for (kite::KTNode* up = node; up != nullptr; up = up->getParent()) {
        if (!up->isVisible()) {
            return false;
        }
    }
    return node->isRunning();
}

kite::KTRect windowBox(kite::KTNode* node)
{
    const kite::KTSize size = node->getContentSize();
    const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
    const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
    return kite::KTRect(std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                        std::abs(high.y - low.y));
}

} // namespace

ButtonHint* ButtonHint::sharedInstance()
{
    static ButtonHint instance;
    return &instance;
}

void ButtonHint::listen()
{
    kite::KTMouseDispatcher* mouse = kite::KTDirector::sharedDirector()->getMouseDispatcher();
    if (mouse != nullptr && listenedTo != mouse) {
        mouse->addStandardDelegate(this, 0);
        listenedTo = mouse;
    }
}

void ButtonHint::watch(MenuButton* button)
{
    if (button == nullptr || std::find(watched.begin(), watched.end(), button) != watched.end()) {
        return;
    }
    watched.push_back(button);
    listen();
}

void ButtonHint::forget(MenuButton* button)
{
    watched.erase(std::remove(watched.begin(), watched.end(), button), watched.end());
    if (button == shownFor) {
        dropPlate();
    }
}

void ButtonHint::dropPlate()
{
    shownFor = nullptr;
    shownByFocus = false;
    if (plate != nullptr) {
        plate->removeFromParentAndCleanup(true);
        plate->release();
        plate = nullptr;
        label = nullptr;
    }
}

void ButtonHint::show(MenuButton* button, bool byFocus)
{
    if (button == nullptr || button->getHintKey().empty() || !shownOnStage(button)) {
        return;
    }
    if (button == shownFor) {
        shownByFocus = shownByFocus || byFocus;
        return;
    }
    dropPlate();
    label = kite::KTLabelTTF::create(qvutil::Language::getString(button->getHintKey()).c_str(),
                                     LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                     static_cast<float>(LanguageConfig::getFontSize(kTextSize)));
    if (label == nullptr) {
        return;
    }
    if (label->getContentSize().width > kWidestText) {
        label = kite::KTLabelTTF::create(qvutil::Language::getString(button->getHintKey()).c_str(),
                                         LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                         static_cast<float>(LanguageConfig::getFontSize(kTextSize)),
                                         kite::KTSize(kWidestText, 0.0f), kite::kKTTextAlignmentCenter);
    }
    label->setColor(kTextColour);
    const kite::KTSize text = label->getContentSize();
    const kite::KTSize size(text.width + 2.0f * kPadding, text.height + 2.0f * kPadding);
    plate = kite::KTLayerColor::create(kPlateColour, size.width, size.height);
    plate->retain();
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    label->setPosition(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
    plate->addChild(label);
    // Above the button, else below it; always whole inside the window.
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTRect box = windowBox(button);
    float y = box.getMaxY() + kGap;
    if (y + size.height > window.height) {
        y = box.getMinY() - kGap - size.height;
    }
    y = std::clamp(y, 0.0f, std::max(0.0f, window.height - size.height));
    const float x = std::clamp(box.getMidX() - size.width * 0.5f, 0.0f, std::max(0.0f, window.width - size.width));
    plate->setPosition(kite::KTPoint(x, y));
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->getLayerNode()->addChild(plate, kZOrder);
    }
    shownFor = button;
    shownByFocus = byFocus;
}

void ButtonHint::hide(MenuButton* button)
{
    if (button == shownFor) {
        dropPlate();
    }
}

void ButtonHint::ktMouseMoved(float x, float y)
{
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTPoint at(x, window.height - y);
    MenuButton* under = nullptr;
    for (MenuButton* button : watched) {
        if (shownOnStage(button) && windowBox(button).containsPoint(at)) {
            under = button;
        }
    }
    if (under != nullptr) {
        show(under, false);
    } else if (shownFor != nullptr && !shownByFocus) {
        dropPlate();
    }
}

} // namespace ashvale
