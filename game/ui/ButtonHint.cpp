/*
 * Keeps at most one hint plate on screen and decides which watched button it belongs to. Mouse
 * moves and focus changes both end in show, which builds the label and plate, and place then picks
 * a spot from the boxes of what else is visible. The follow call drops or moves the plate as its
 * button changes. Buttons are held as plain pointers, so each must be passed to forget before it
 * is destroyed.
 */
#include "game/ui/ButtonHint.h"

#include <algorithm>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/scene/KTScene.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/LanguageConfig.h"
#include "game/core/INotificationLayer.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"

namespace ashvale {

namespace {

const kite::ktColor4B kPlateColour = {20, 20, 20, 215};
const kite::ktColor3B kTextColour = {255, 250, 235};
constexpr int kTextSize = 1;
// A hint never grows wider than this; longer texts wrap.
constexpr float kWidestText = 220.0f;

// A node can be visible itself and still be hidden by a parent, so the whole chain up to the root
// is checked.
bool shownOnStage(kite::KTNode* node)
{
    for (kite::KTNode* up = node; up != nullptr; up = up->getParent()) {
        if (!up->isVisible()) {
            return false;
        }
    }
    return node->isRunning();
}

// Two opposite corners are converted and then sorted, so the box keeps a positive size even when a
// negative scale on the way up swaps them.
kite::KTRect windowBox(kite::KTNode* node)
{
    const kite::KTSize size = node->getContentSize();
    const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
    const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
    return kite::KTRect(std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                        std::abs(high.y - low.y));
}

// More than a sliver in common: adjoining boxes do not cover each other.
bool covers(const kite::KTRect& a, const kite::KTRect& b)
{
    // With a from x 0 to 100 and b from 99 to 150, wide is 1 and does not count. Boxes that lie
    // apart give a negative value, so no separate test is needed.
    const float wide = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float high = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return wide > 1.0f && high > 1.0f;
}

// A node without colour and opacity of its own counts as seen as long as it is visible.
bool seen(kite::KTNode* node)
{
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node);
    return node->isVisible() && (rgba == nullptr || rgba->getDisplayedOpacity() > 0);
}

// The boxes of the buttons and texts that show on the screen and the layer over it, but those of
// `own` and below it; what stands under a popup is out of the player's reach while it is up.
void collectShown(kite::KTNode* node, kite::KTNode* own, kite::KTNode* plate, std::vector<kite::KTRect>& buttons,
                  std::vector<kite::KTRect>& texts)
{
    // Returning here skips the whole subtree, so the button's own caption is no obstacle to its
    // hint. Skipping the plate keeps the hint's label from counting as a text to avoid.
    if (node == own || node == plate || !seen(node) || !Popup::letsThrough(node)) {
        return;
    }
    if (dynamic_cast<MenuButton*>(node) != nullptr) {
        buttons.push_back(windowBox(node));
    } else if (auto* text = dynamic_cast<kite::KTLabelTTF*>(node);
               text != nullptr && text->getString() != nullptr && text->getString()[0] != '\0') {
        texts.push_back(windowBox(node));
    }
    if (kite::KTArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i) {
            collectShown(static_cast<kite::KTNode*>(children->objectAtIndex(i)), own, plate, buttons, texts);
        }
    }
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
    // The dispatcher is remembered by address: repeated calls register once, and a different
    // dispatcher gets its own registration.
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
    // The plate must go with its button, since follow and place read the button through shownFor.
    if (button == shownFor) {
        dropPlate();
    }
}

void ButtonHint::dropPlate()
{
    shownFor = nullptr;
    shownByFocus = false;
    if (plate != nullptr) {
        // The release pairs with the retain in show. The label is a child of the plate, so its
        // pointer is cleared along with it.
        plate->removeFromParentAndCleanup(true);
        plate->release();
        plate = nullptr;
        label = nullptr;
    }
}

void ButtonHint::show(MenuButton* button, bool byFocus)
{
    if (button == nullptr || button->getHintKey().empty() || !usable(button)) {
        return;
    }
    // Focus can strengthen a hint first shown by the mouse, but a mouse move over the focused
    // button does not weaken it, so the hint outlasts the mouse leaving.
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
    // The text is first measured on one line. One 300 wide is made again in a box 220 wide and
    // wraps, while one 150 wide keeps its natural width.
    if (label->getContentSize().width > kWidestText) {
        label = kite::KTLabelTTF::create(qvutil::Language::getString(button->getHintKey()).c_str(),
                                         LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                         static_cast<float>(LanguageConfig::getFontSize(kTextSize)),
                                         kite::KTSize(kWidestText, 0.0f), kite::kKTTextAlignmentCenter);
    }
    label->setColor(kTextColour);
    const kite::KTSize text = label->getContentSize();
    // A text of 100 by 12 gets a plate of 108 by 20, with the padding of 4 on each side.
    const kite::KTSize size(text.width + 2.0f * kPadding, text.height + 2.0f * kPadding);
    plate = kite::KTLayerColor::create(kPlateColour, size.width, size.height);
    // This reference keeps the plate valid for the later calls whatever its parent does; dropPlate
    // gives it back.
    plate->retain();
    label->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    label->setPosition(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
    plate->addChild(label);
    if (INotificationLayer* layer = INotificationLayer::shared()) {
        layer->getLayerNode()->addChild(plate, kZOrder);
    }
    // Has to be set before place, which returns at once without a button.
    shownFor = button;
    place();
    shownByFocus = byFocus;
}

bool ButtonHint::usable(MenuButton* button)
{
    return shownOnStage(button) && Popup::letsThrough(button);
}

void ButtonHint::place()
{
    if (plate == nullptr || shownFor == nullptr) {
        return;
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTSize size = plate->getContentSize();
    const kite::KTRect box = windowBox(shownFor);
    // Remembered so that follow repeats the search through the scene just when the button's box
    // has changed.
    placedBeside = box;
    std::vector<kite::KTRect> buttons;
    std::vector<kite::KTRect> texts;
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    for (kite::KTNode* root : {static_cast<kite::KTNode*>(director->getRunningScene()), director->getNotificationNode()}) {
        if (root != nullptr) {
            collectShown(root, shownFor, plate, buttons, texts);
        }
    }
    // Above the button, below, right and left of it, each whole inside the window: the first
    // that covers nothing, else the first that covers no button, else above.
    const kite::KTPoint sides[] = {
        {box.getMidX() - size.width * 0.5f, box.getMaxY() + kGap},
        {box.getMidX() - size.width * 0.5f, box.getMinY() - kGap - size.height},
        {box.getMaxX() + kGap, box.getMidY() - size.height * 0.5f},
        {box.getMinX() - kGap - size.width, box.getMidY() - size.height * 0.5f},
    };
    std::vector<kite::KTRect> places;
    for (const kite::KTPoint& side : sides) {
        // The inner max keeps the upper bound from falling below 0, which std::clamp requires. In
        // a window 480 wide, a plate 108 wide wanted at x 400 moves to 372; one wider than the
        // window starts at 0.
        const float x = std::clamp(side.x, 0.0f, std::max(0.0f, window.width - size.width));
        const float y = std::clamp(side.y, 0.0f, std::max(0.0f, window.height - size.height));
        places.emplace_back(x, y, size.width, size.height);
    }
    const auto coversAny = [](const kite::KTRect& place, const std::vector<kite::KTRect>& boxes) {
        return std::any_of(boxes.begin(), boxes.end(), [&place](const kite::KTRect& other) { return covers(place, other); });
    };
    // The button's own box is tested too, because pushing a place back into the window can slide
    // it over the button. The order of places sets the preference, as the first match wins.
    const auto clear = [&](bool ofTexts) {
        return std::find_if(places.begin(), places.end(), [&](const kite::KTRect& place) {
            return !covers(place, box) && !coversAny(place, buttons) && (!ofTexts || !coversAny(place, texts));
        });
    };
    auto chosen = clear(true);
    if (chosen == places.end()) {
        chosen = clear(false);
    }
    if (chosen == places.end()) {
        chosen = places.begin();
    }
    plate->setPosition(chosen->origin);
}

void ButtonHint::follow()
{
    if (shownFor == nullptr) {
        return;
    }
    // Usability is tested first, so no place is searched for a button that has left the stage or
    // gone under a popup.
    if (!usable(shownFor)) {
        dropPlate();
    } else if (!windowBox(shownFor).equals(placedBeside)) {
        place();
    }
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
    // The mouse counts y from the top and the boxes from the bottom: in a window 320 high, a y of
    // 20 becomes 300.
    const kite::KTPoint at(x, window.height - y);
    MenuButton* under = nullptr;
    // The loop runs to the end, so where boxes overlap the button watched last wins.
    for (MenuButton* button : watched) {
        if (usable(button) && windowBox(button).containsPoint(at)) {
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
