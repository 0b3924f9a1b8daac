/*
 * Builds a row of tab buttons in which the first is a child of the menu and the later ones are
 * children of the first, so one action on the first button moves the whole row. moveOut and moveIn
 * start that action, flip the folded state at once and hand the end cap's frame swapping to the
 * button that now ends the row. Their finish callbacks then add the later buttons to the control
 * handler or take them out, and clear the moving flag. Drawing clips the row to the menu and
 * repeats the cap without the clip.
 */
#include "game/ui/FoldingMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTGridBase.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Log.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/ScreenClip.h"
#include "game/ui/SpriteFrameBehaveComponent.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

constexpr int kMinButtons = 3;
// The first button and the end cap are siblings in the menu, so 10 against 20 puts the cap on top.
// The later buttons are children of the first, where 11 places them over its own icon (10) and
// edge (5).
constexpr int kFirstButtonZ = 10;
constexpr int kLaterButtonZ = 11;
constexpr int kEndCapZ = 20;

} // namespace

FoldingMenu* FoldingMenu::create(const std::vector<std::string>& iconFrames,
                                 const std::vector<SEL_MenuButton>& callbacks, kite::KTObject* target,
                                 kite::SEL_CallFunc movedAwayDown)
{
    FoldingMenu* menu = new FoldingMenu();
    if (!menu->init(iconFrames, callbacks, target, movedAwayDown)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

FoldingMenu::~FoldingMenu()
{
    // Both pointers are still null when init turned the arguments down, and create deletes such a
    // menu.
    if (rearComponent != nullptr) {
        rearComponent->release();
    }
    if (controlHandler != nullptr) {
        controlHandler->release();
    }
}

bool FoldingMenu::init(const std::vector<std::string>& iconFrames, const std::vector<SEL_MenuButton>& callbacks,
                       kite::KTObject* target, kite::SEL_CallFunc movedAwayDown)
{
    // Integer division drops an incomplete set: 11 frame names give 3 buttons and the last two
    // names go unused. Callbacks beyond the button count are ignored as well.
    const int count = static_cast<int>(iconFrames.size() / 3);
    if (count < kMinButtons || callbacks.size() < static_cast<size_t>(count)) {
        qvutil::logError("FoldingMenu: needs three icon frames and a callback for each of at least three buttons");
        return false;
    }
    if (!kite::KTNodeRGBA::init()) {
        return false;
    }
    controlHandler = ControlHandler::create(false);
    // The menu's own reference, beside the one the child list holds; the destructor gives it back.
    controlHandler->retain();
    addChild(controlHandler);

    float runningX = 0.0f;
    for (int i = 0; i < count; ++i) {
        MenuButton* button = MenuButtonSprite::createWithFrame(
            "ButtonRight1Front", "ButtonRightPressed1Front", "ButtonRight1SelectFront", target, callbacks[i]);
        // Overwritten on each pass, so after the loop it holds the last button's width; the edge
        // below and the layout after the loop use it.
        buttonWidth = button->getContentSize().width;

        SpriteFrameComponent* icon =
            SpriteFrameComponent::createFromSpriteFrameName(button, 0, iconFrames[3 * i].c_str(),
                                                            iconFrames[3 * i + 1].c_str(),
                                                            iconFrames[3 * i + 2].c_str());
        kite::KTSprite* iconSprite = icon->getSprite();
        iconSprite->setPosition(kite::KTPoint(iconSprite->getPosition().x + kIconOffset, iconSprite->getPosition().y));
        button->reorderChild(iconSprite, i * 100 + 10);
        button->addButtonComponent(icon);

        // The last button gets no edge, because the end cap closes the row there.
        if (i + 1 < count) {
            SpriteFrameComponent* edge = SpriteFrameComponent::createFromSpriteFrameName(
                button, 0, "ButtonRight1Edge", "ButtonRightPressed1Edge", "ButtonRight1SelectEdge");
            kite::KTSprite* edgeSprite = edge->getSprite();
            edgeSprite->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
            edgeSprite->setPosition(kite::KTPoint(buttonWidth, edgeSprite->getPosition().y));
            button->reorderChild(edgeSprite, i * 100 + 5);
            button->addButtonComponent(edge, kEdgeTag);
        }

        button->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        button->setPosition(kite::KTPoint(runningX, 0.0f));
        if (i == 0) {
            firstButton = button;
            addChild(button, kFirstButtonZ);
        } else {
            // The tag is the button's index from 1 up, by which registering and unregistering find
            // it again. Its position counts from the first button's corner, not from the menu's.
            firstButton->addChild(button, kLaterButtonZ, i);
        }
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));

        if (i > 0) {
            MenuButton* previous = buttons.back();
            // Neighbours overlap for their slanted edge; the strip belongs to the tab drawn over it.
            button->setTouchPriority(previous->getTouchPriority() - 1);
            // Focus is linked in both directions here, so the order of creation is also the
            // left-to-right order of navigation.
            button->setNextFocusLeft(previous);
            previous->setNextFocusRight(button);
        }
        buttons.push_back(button);
        // With buttons 100 points wide and an overlap of 3, the tabs start at 0, 97 and 194;
        // rounding down keeps them on whole points.
        runningX = std::floor(runningX + button->getContentSize().width - kOverlap);
    }

    // The row starts folded, so the first button alone can be selected; the others follow in
    // moveOutFinished.
    controlHandler->registerButton(firstButton);
    showFirstEdge(false);
    layoutCount = std::min(count, kMaxLayoutButtons);

    rearComponent = SpriteFrameBehaveComponent::createFromSpriteFrameName(0, "ButtonRight1Rear",
                                                                          "ButtonRightPressed1Rear",
                                                                          "ButtonRight1SelectRear");
    kite::KTSprite* endCap = rearComponent->getSprite();
    endCap->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    rearWidth = endCap->getContentSize().width;

    if (movedAwayDown != nullptr) {
        controlHandler->addOnReleaseCallback(qvutil::InputTypes::KEY_DPAD_DOWN, target, movedAwayDown, false);
    }

    // For three buttons of 100 points and a cap of 20 this gives 200 + 100 + 20 - 12 = 308. The
    // first button then stands folded at 208, and its neighbour, starting at 305, shows no more
    // than the 3 points of overlap inside the menu.
    const float width = buttonWidth * static_cast<float>(count - 1) + buttons.back()->getContentSize().width +
                        rearWidth - (kOverlap * static_cast<float>(layoutCount) + kOverlap);
    setContentSize(kite::KTSize(width, firstButton->getContentSize().height));
    firstButton->setPosition(kite::KTPoint(width - std::floor(buttonWidth), 0.0f));
    passRear(nullptr, firstButton);
    // The cap starts a tenth of a point before the tab's right edge, so the two overlap slightly
    // instead of merely touching.
    endCap->setPosition(kite::KTPoint(firstButton->getPosition().x + std::floor(buttonWidth) - 0.1f, 0.0f));
    addChild(endCap, kEndCapZ);
    return true;
}

kite::KTSprite* FoldingMenu::getEndCap() const
{
    return rearComponent->getSprite();
}

float FoldingMenu::getEndCapOverhang() const
{
    const kite::KTSprite* cap = getEndCap();
    return std::max(0.0f, cap->getPositionX() + cap->getContentSize().width - getContentSize().width);
}

void FoldingMenu::showFirstEdge(bool shown)
{
    // A button without a component under this tag gives null, and nothing happens.
    if (auto* edge = dynamic_cast<SpriteFrameSwapComponent*>(firstButton->getButtonComponentByTag(kEdgeTag))) {
        edge->getSprite()->setVisible(shown);
    }
}

void FoldingMenu::passRear(MenuButton* from, MenuButton* to)
{
    // The first handover during init has no previous holder, so there is nothing to take back.
    if (from != nullptr) {
        from->removeBehaveComponent(rearComponent);
        // The button let go of it without the release that destroying it would have made.
        rearComponent->release();
    }
    // The button releases what it holds when it goes; the menu keeps its own reference.
    rearComponent->retain();
    to->addButtonComponent(rearComponent);
}

void FoldingMenu::moveOut()
{
    // Negative, so the row goes left: three buttons of 100 points move by (3 - 100) * 2 = -194,
    // from 208 to 14, and the last tab ends at 308, the menu's right edge. The move is relative,
    // so it has to start from the folded position.
    const float distance = (kOverlap - firstButton->getContentSize().width) * static_cast<float>(layoutCount - 1);
    firstButton->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTMoveBy::create(kMoveTime, kite::KTPoint(distance, 0.0f)),
        kite::KTCallFunc::create(this, kite::SEL_CallFunc(&FoldingMenu::moveOutFinished))));
    showFirstEdge(true);
    // Set when the movement starts, so isActive tells where the row is heading while isMoving
    // tells whether it has arrived.
    unfolded = true;
    moving = true;
    passRear(firstButton, buttons.back());
}

void FoldingMenu::moveOutFinished()
{
    registerButtonsAtControlHandler();
    // An idle handler gets no selection, so a player using touch sees no button highlighted by
    // this.
    if (controlHandler->getIsActive()) {
        controlHandler->setSelection(firstButton);
    }
    moving = false;
}

void FoldingMenu::moveIn()
{
    // An absolute target, unlike the relative move out, so the row returns to its folded place
    // wherever it stands now.
    const kite::KTPoint folded(getContentSize().width - firstButton->getContentSize().width,
                               firstButton->getPosition().y);
    firstButton->runAction(kite::KTSequence::createWithTwoActions(
        kite::KTMoveTo::create(kMoveTime, folded),
        kite::KTCallFunc::create(this, kite::SEL_CallFunc(&FoldingMenu::moveInFinished))));
    unfolded = false;
    moving = true;
    passRear(buttons.back(), firstButton);
}

void FoldingMenu::moveInFinished()
{
    // The selection goes back to the first button before the others are unregistered, so it does
    // not rest on a button that is leaving the handler.
    if (controlHandler->getIsActive()) {
        controlHandler->setSelection(firstButton);
    }
    unregisterButtonsAtControlHandler();
    showFirstEdge(false);
    moving = false;
}

void FoldingMenu::registerButtonsAtControlHandler()
{
    // The child count includes the first button's own sprites, so it exceeds the highest button
    // tag: with three buttons the tags are 1 and 2, and icon and edge bring the count to at least
    // 4. The cast skips tags that belong to no button.
    const int count = static_cast<int>(firstButton->getChildrenCount());
    for (int tag = 1; tag < count; ++tag) {
        if (auto* button = dynamic_cast<MenuButton*>(firstButton->getChildByTag(tag))) {
            controlHandler->registerButton(button);
        }
    }
}

void FoldingMenu::unregisterButtonsAtControlHandler()
{
    // The hidden buttons ride on the first one, so they are looked for there.
    const int count = static_cast<int>(firstButton->getChildrenCount());
    for (int tag = 1; tag < count; ++tag) {
        if (auto* button = dynamic_cast<MenuButton*>(firstButton->getChildByTag(tag))) {
            controlHandler->unregisterButton(button);
        }
    }
}

void FoldingMenu::startControlHandler()
{
    controlHandler->setActive(true);
    controlHandler->onStart();
    controlHandler->setSelection(firstButton);
}

void FoldingMenu::stopControlHandler()
{
    // Stopping a handler that is not active does nothing, so onStop is not called a second time.
    if (controlHandler->getIsActive()) {
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
}

void FoldingMenu::visit()
{
    kite::KTRect rect;
    // Without a clip rectangle nothing is drawn, the cap included, and no clip is left open.
    if (!screenClipRect(this, false, rect)) {
        return;
    }
    beginScreenClip(rect);
    kite::KTNodeRGBA::visit();
    endScreenClip();
    // The cap is visited directly below, past this node's own visit, so a hidden menu has to be
    // ruled out here.
    if (!isVisible()) {
        return;
    }
    // Drawn once more unclipped, so the cap beyond the menu's edge is never cut.
    kmGLPushMatrix();
    // A running grid effect on the menu has to wrap this second pass too, or the cap would be
    // drawn undistorted beside a distorted row.
    kite::KTGridBase* activeGrid = getGrid() != nullptr && getGrid()->isActive() ? getGrid() : nullptr;
    if (activeGrid != nullptr) {
        activeGrid->beforeDraw();
    }
    // The cap's position is relative to the menu, so the menu's transform must be on the matrix
    // stack before the cap is visited.
    transform();
    getEndCap()->visit();
    if (activeGrid != nullptr) {
        activeGrid->afterDraw(this);
    }
    kmGLPopMatrix();
}

} // namespace ashvale
