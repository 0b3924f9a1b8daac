/*
 * Lays the items on offer out as a horizontal pager and turns touches, flings and controller keys
 * into moves between columns. Initialization pairs the items into columns, links their focus
 * neighbours and fixes the geometry that the tap areas and plates rely on. From then on update()
 * is the centre: it applies the drag velocity each frame, pages or snaps on release, tells the
 * scene about the arrows and recomputes the current column from where the columns really are.
 * Paging methods only start an action on the content node and leave currentColumn to that
 * recomputation. Controller input belongs either to this layer's handler or to the scene's, and
 * focusBackButton() passes it on.
 */
#include "game/shop/ShopScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "engine/base/KTLog.h"
#include "framework/core/Log.h"
#include "game/core/LambdaAction.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/profile/PlayerProfile.h"
#include "game/core/INotificationLayer.h"
#include "game/shop/ShopData.h"
#include "game/shop/ShopItem.h"
#include "game/shop/ShopScene.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"

namespace ashvale {

namespace {

// Gap between the two plates of a column and their distance from its top and bottom.
constexpr float kColumnGap = 12.0f;
// Both insets come out of kColumnGap: a column is two item heights plus 12 high, the upper item
// ends 5 below its top and the lower starts 4 above its bottom, so 3 remain between them.
constexpr float kUpperInset = 5.0f;
constexpr float kLowerInset = 4.0f;

// Evaluated while the layer is being built, so a later change in the profile does not take an item
// out of the pager by itself.
bool isShown(const ShopItemData& data, const PlayerProfile* profile)
{
    if (data.isRemoveAdsItem()) {
        return profile->hasAds();
    }
    if (data.isFacebookLikeItem()) {
        return !profile->hasReceivedFacebookLikeReward();
    }
    return true;
}

// Walks all descendants but leaves the node's own opacity alone. A child without the RGBA protocol
// is not faded itself, yet its children still are. A duration of zero or less sets the opacity at
// once instead of running an action.
void fadeTree(kite::KTNode* node, uint8_t opacity, float duration)
{
    kite::KTArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            if (duration > 0.0f) {
                child->runAction(kite::KTFadeTo::create(duration, opacity));
            } else {
                rgba->setOpacity(opacity);
            }
        }
        fadeTree(child, opacity, duration);
    }
}

} // namespace

// Returns null when there is nothing to show or the base setup fails. On success the layer is
// autoreleased, so the caller has to add it to a parent or retain it to keep it.
ShopScrollLayer* ShopScrollLayer::createWithHeight(float height, ShopScene* scene)
{
    auto* layer = new ShopScrollLayer();
    if (!layer->initWithHeight(height, scene)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ShopScrollLayer::~ShopScrollLayer()
{
    // Balances the retain in initWithHeight(), which also covers a layer deleted because its
    // initialization failed after that point.
    if (controlHandler != nullptr) {
        controlHandler->release();
    }
}

bool ShopScrollLayer::initWithHeight(float height, ShopScene* host)
{
    scene = host;
    const float width = kite::KTDirector::sharedDirector()->getWinSize().width;
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();

    const PlayerProfile* profile = PlayerProfile::sharedInstance();
    for (const ShopItemData& data : ShopData::ITEMS) {
        if (isShown(data, profile)) {
            items.push_back(ShopItem::create(data, host));
        }
    }
    // The layout below takes its measures from items[0], so an empty list has to stop here.
    itemCount = int(items.size());
    if (itemCount == 0) {
        qvutil::logError("ShopScrollLayer: no item to show");
        return false;
    }
    const float w = items[0]->getContentSize().width;
    const float h = items[0]->getContentSize().height;
    const float columnHeight = 2.0f * h + kColumnGap;
    // Rounds up: 7 items give 4 columns, the last holding a single item.
    const int columnCount = (itemCount + 1) / 2;

    for (int c = 0; c < columnCount; ++c) {
        kite::KTNode* column = kite::KTNode::create();
        column->setContentSize(kite::KTSize(w, columnHeight));
        ShopItem* upper = items[size_t(2 * c)];
        upper->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
        upper->setPosition(kite::KTPoint(0.5f * w, columnHeight - kUpperInset));
        column->addChild(upper);
        ShopItem* lower = 2 * c + 1 < itemCount ? items[size_t(2 * c + 1)] : nullptr;
        if (lower != nullptr) {
            lower->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
            lower->setPosition(kite::KTPoint(0.5f * w, kLowerInset));
            column->addChild(lower);
            upper->setNextFocusDown(lower);
            lower->setNextFocusUp(upper);
        } else {
            // A lone item is its own neighbour above and below. unregisterSelectableButton()
            // filters these self links out, so keep the two in step.
            upper->setNextFocusDown(upper);
            upper->setNextFocusUp(upper);
        }
        // Only the last column can be short of an item, so the previous one is full and both of
        // its indices are valid.
        if (c > 0) {
            ShopItem* previousUpper = items[size_t(2 * c - 2)];
            ShopItem* previousLower = items[size_t(2 * c - 1)];
            if (lower != nullptr) {
                upper->setNextFocusLeft(previousUpper);
                previousUpper->setNextFocusRight(upper);
                lower->setNextFocusLeft(previousLower);
                previousLower->setNextFocusRight(lower);
            } else {
                // Both items of the previous column lead right to the lone one, but it can lead
                // back to only one of them, the lower.
                upper->setNextFocusLeft(previousLower);
                previousUpper->setNextFocusRight(upper);
                previousLower->setNextFocusRight(upper);
            }
        }
        columns.push_back(column);
    }
    for (ShopItem* item : items) {
        controlHandler->registerButton(item);
        item->addButtonComponent(new ControllerButtonComponent(item, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
    firstItem = items[0];
    controlHandler->setSelection(firstItem);

    kite::KTSprite* probe = kite::KTSprite::createWithSpriteFrameName("ShopPlateEdge");
    const float edge = probe != nullptr ? probe->getContentSize().width : 0.0f;
    // With a width of 1000 and items 240 wide, 1000 / 244 gives 4 columns. They take 4 * 240 + 3 *
    // 4 = 972, which leaves a margin of 14 on each side. The cap keeps a short shop from counting
    // columns it does not have, and then no arrows are needed.
    visibleColumns = std::min(int(std::floor(width / (w + kColumnSpacing))), columnCount);
    showArrows = visibleColumns < columnCount;
    const float visibleWidth = w * float(visibleColumns) + kColumnSpacing * float(visibleColumns - 1);
    const float margin = (width - visibleWidth) / 2.0f;

    if (!initWithItems(kite::KTSize(width, height), KTScrollDirectionHorizontal, false, int(kColumnSpacing),
                       columnCount, columns.data(), kite::KTPoint(margin, (height - columnHeight) / 2.0f),
                       kite::KTSize(margin, 0.0f))) {
        return false;
    }
    setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    addChild(controlHandler);
    layPlates(height, margin, w);

    wholeColumnsBand = kite::KTRect(margin - kColumnSpacing, 0.0f, visibleWidth + 2.0f * kColumnSpacing, height);
    // Half a plate edge is kept out of each margin: with a margin of 14 and an edge 8 wide the tap
    // area is (1000 - 972 - 8) / 2 = 10 wide. The lower bound of zero avoids a negative width when
    // the columns nearly fill the screen.
    const float tapWidth = std::max(0.0f, (width - visibleWidth - edge) / 2.0f);
    leftTapArea = kite::KTRect(0.0f, 0.0f, tapWidth, height);
    rightTapArea = kite::KTRect(width - tapWidth, 0.0f, tapWidth, height);

    namespace InputTypes = qvutil::InputTypes;
    const auto left = static_cast<kite::SEL_CallFunc>(&ShopScrollLayer::moveLeft);
    const auto right = static_cast<kite::SEL_CallFunc>(&ShopScrollLayer::moveRight);
    // Up leaves the pager for the back button, while the direction keys and the shoulder buttons
    // share the same paging methods.
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_UP, this,
                                       static_cast<kite::SEL_CallFunc>(&ShopScrollLayer::focusBackButton), false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_LEFT, this, left, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_DPAD_RIGHT, this, right, false);
    controlHandler->addOnPressCallback(InputTypes::KEY_SHOULDER_RIGHT, this, right, false);
    return true;
}

// Fills the space behind all columns with alternating plates between two edge sprites, the right
// one mirrored. The whole number of plates nearest to the band is chosen and each is stretched to
// fit. For 6 columns of 240 and an edge of 8 the band is 1460 - 8 - 4 = 1448; plates 300 wide give
// 4.83, so 5 plates of 289.6 each.
void ShopScrollLayer::layPlates(float height, float margin, float itemWidth)
{
    kite::KTSprite* leftEdge = kite::KTSprite::createWithSpriteFrameName("ShopPlateEdge");
    kite::KTSprite* probe = kite::KTSprite::createWithSpriteFrameName("ShopPlate1");
    // Without these frames the shop goes without a background and plateCount stays 0. The width is
    // checked because it divides the band below.
    if (leftEdge == nullptr || probe == nullptr || probe->getContentSize().width <= 0.0f) {
        return;
    }
    const int columnCount = int(columns.size());
    const float edge = leftEdge->getContentSize().width;
    const float band = itemWidth * float(columnCount) + kColumnSpacing * float(columnCount - 1) - edge - 4.0f;
    plateCount = std::max(1, int(std::floor(band / probe->getContentSize().width + 0.5f)));
    const float stretched = band / float(plateCount);

    leftEdge->setPosition(kite::KTPoint(margin + 2.0f, height / 2.0f));
    contentNode->addChild(leftEdge, -1);
    // Positions are sprite centres: the first plate starts where the left edge sprite ends.
    float x = margin + 2.0f + edge / 2.0f + stretched / 2.0f;
    for (int i = 0; i < plateCount; ++i, x += stretched) {
        kite::KTSprite* plate = kite::KTSprite::createWithSpriteFrameName(i % 2 == 1 ? "ShopPlate2" : "ShopPlate1");
        // The loop step still advances x, so a missing plate leaves a hole and the others keep
        // their places.
        if (plate == nullptr) {
            continue;
        }
        plate->setScaleX(stretched / plate->getContentSize().width);
        plate->setPosition(kite::KTPoint(x, height / 2.0f));
        contentNode->addChild(plate, -2);
    }
    kite::KTSprite* rightEdge = kite::KTSprite::createWithSpriteFrameName("ShopPlateEdge");
    rightEdge->setFlipX(true);
    // After the loop x is one plate too far, so it steps back to the last plate's centre, then
    // adds half a plate and half an edge. The right edge thus ends up centred 2 inside the end of
    // the last column, mirroring the left.
    rightEdge->setPosition(kite::KTPoint(x - stretched + stretched / 2.0f + edge / 2.0f, height / 2.0f));
    contentNode->addChild(rightEdge, -1);
}

float ShopScrollLayer::columnWorldX(int index) const
{
    return getColumnWorldPosition(index).x;
}

// The result moves with the content node, which is how scrolling is measured. The index is
// bounds-checked by at(), which throws when it is out of range.
kite::KTPoint ShopScrollLayer::getColumnWorldPosition(int index) const
{
    kite::KTNode* column = columns.at(size_t(index));
    return column->getParent()->convertToWorldSpace(column->getPosition());
}

void ShopScrollLayer::onEnter()
{
    KTScrollLayer::onEnter();
    // The resting place of column 0 is the point every snap aims for. It is taken on entering,
    // when the layer is in the node tree, and only once: on a later entry the content may be
    // scrolled and would give a shifted reference.
    if (firstEnter) {
        firstEnter = false;
        referencePosition = getColumnWorldPosition(0);
    }
    updateItemStates();
}

void ShopScrollLayer::onExit()
{
    stopControlHandler();
    KTScrollLayer::onExit();
}

// Enables just the items of the columns in view. With currentColumn 1 and 3 visible columns these
// are items 2 to 7.
void ShopScrollLayer::updateItemStates()
{
    for (size_t i = 0; i < items.size(); ++i) {
        const int column = int(i / 2);
        items[i]->setIsEnabled(column >= currentColumn && column < currentColumn + visibleColumns);
    }
}

// Picks the column closest to the reference point; on a tie the lower index stays. With columns
// 244 apart and the content moved 150 to the left, column 0 is 150 away and column 1 only 94, so 1
// becomes current.
void ShopScrollLayer::updateColumnIndex()
{
    int nearest = 0;
    float best = std::fabs(columnWorldX(0) - referencePosition.x);
    for (int i = 1; i < int(columns.size()); ++i) {
        const float distance = std::fabs(columnWorldX(i) - referencePosition.x);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest != currentColumn) {
        currentColumn = nearest;
        updateItemStates();
    }
}

// Moves the content so that the given column comes to rest at the reference point. A negative
// duration means snapping: the time follows from the distance at kSnapSpeed, so 150 units take
// half a second. An index past the end, or a column already in place, does nothing.
void ShopScrollLayer::moveToColumn(unsigned index, float duration)
{
    if (index >= columns.size()) {
        return;
    }
    const float distance = referencePosition.x - columnWorldX(int(index));
    if (distance == 0.0f) {
        return;
    }
    const float time = duration >= 0.0f ? duration : std::fabs(distance) / kSnapSpeed;
    // The move is relative, so one still running has to stop first or the two distances would add
    // up.
    contentNode->stopAllActions();
    contentNode->runAction(kite::KTEaseSineOut::create(kite::KTMoveBy::create(time, kite::KTPoint(distance, 0.0f))));
    // A snap is silent, as is a move to the current column. The sound follows the actual time: a
    // page of one column takes 0.25 and so gets the same sound as a fling.
    if (duration >= 0.0f && int(index) != currentColumn && time <= kPageDuration) {
        SoundSystem::sharedInstance()->playSound(time <= kFlingDuration ? "sfx_menu_swipe_03" : "sfx_menu_swipe_05");
    }
}

void ShopScrollLayer::moveLeft()
{
    if (currentColumn == 0) {
        return;
    }
    const int target = std::max(currentColumn - 2, 0);
    // From column 1 only one column is left to go, so half the time keeps the speed of a full
    // page.
    const float duration = currentColumn == 1 ? moveLeftDuration / 2.0f : moveLeftDuration;
    moveToColumn(unsigned(target), duration);
    // A fling's shorter time serves one page; the next starts from the normal duration again.
    moveLeftDuration = kPageDuration;
}

void ShopScrollLayer::moveRight()
{
    // The last column that can stand leftmost with the view still full. With 7 columns and 4
    // visible it is 3, so a page from column 2 goes one column, in half the time.
    const int last = int(columns.size()) - visibleColumns;
    if (currentColumn >= last) {
        return;
    }
    const int target = std::min(currentColumn + 2, last);
    const float duration = target - currentColumn == 1 ? moveRightDuration / 2.0f : moveRightDuration;
    moveToColumn(unsigned(target), duration);
    moveRightDuration = kPageDuration;
}

void ShopScrollLayer::update(float)
{
    const float v = velocity.x;
    if (v != 0.0f) {
        // The content's x runs from 0, at the first column, down to this negative value at the far
        // end; the clamp stops a drag at both ends.
        const float lowest = getContentSize().width - contentWidth;
        const float x = std::max(std::min(contentNode->getPositionX() + v / 2.0f, 0.0f), lowest);
        contentNode->setPositionX(x);
        // While the finger is down the velocity halves each frame, so holding still after a fast
        // drag lets it fall below the swipe threshold. After release it is used once, to snap or
        // to page, and then zeroed.
        if (touching) {
            velocity.x /= 2.0f;
        } else {
            if (std::fabs(v) <= kSwipeVelocity) {
                moveToColumn(unsigned(currentColumn), -1.0f);
            } else if (v > kSwipeVelocity) {
                moveLeftDuration = kFlingDuration;
                moveLeft();
            } else {
                moveRightDuration = kFlingDuration;
                moveRight();
            }
            velocity.x = 0.0f;
        }
    }
    if (arrowsActive && scene != nullptr) {
        const float position = getRelativeContentPosition();
        // Near either end a fast drag no longer counts as moving, since the content cannot follow
        // it there.
        const bool moving = touching || (std::fabs(v) > kSwipeVelocity && position > 0.01f && position < 0.99f) ||
                            contentNode->numberOfRunningActions() > 0;
        scene->updateArrows(moving);
    }
    updateColumnIndex();
}

bool ShopScrollLayer::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event)
{
    swiping = false;
    INotificationLayer* layer = INotificationLayer::shared();
    // Refuses the touch while a notification is up, so the pager does not scroll underneath it.
    if (layer != nullptr && layer->isActive()) {
        return false;
    }
    return KTScrollLayer::ktTouchBegan(touch, event);
}

void ShopScrollLayer::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event)
{
    KTScrollLayer::ktTouchMoved(touch, event);
    // Judged anew on each move, so a finger that slows down before lifting no longer counts as
    // swiping.
    swiping = std::fabs(velocity.x) > kSwipeVelocity;
}

void ShopScrollLayer::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event)
{
    KTScrollLayer::ktTouchEnded(touch, event);
    if (swiping) {
        return;
    }
    // The tap areas are in the layer's own space, hence the conversion. A swipe has already
    // returned above and is left to update(), which would otherwise page a second time.
    const kite::KTPoint at = convertToNodeSpace(lastTouchPoint);
    if (leftTapArea.containsPoint(at)) {
        cancelAndStoleTouch(touch, event);
        moveLeft();
    } else if (rightTapArea.containsPoint(at)) {
        cancelAndStoleTouch(touch, event);
        moveRight();
    }
}

void ShopScrollLayer::show(float duration)
{
    fadeTo(255.0f, duration);
    // The arrows wait until the fade has run its time; hide() switches them off at once.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(duration),
                                       ostrevia::LambdaAction::create([this] { arrowsActive = true; }), nullptr));
}

void ShopScrollLayer::hide(float duration)
{
    arrowsActive = false;
    fadeTo(0.0f, duration);
}

void ShopScrollLayer::fadeTo(float opacity, float duration)
{
    // Clamped before the cast, because converting a float outside the range of uint8_t is
    // undefined.
    fadeTree(contentNode, uint8_t(std::max(0.0f, std::min(opacity, 255.0f))), duration);
}

void ShopScrollLayer::startControlHandler()
{
    kite::KTLog("control handler START from ShopScrollLayer");
    controlHandler->setActive(true);
    controlHandler->onStart();
}

void ShopScrollLayer::stopControlHandler()
{
    kite::KTLog("control handler STOP from ShopScrollLayer");
    controlHandler->setActive(false);
    controlHandler->onStop();
}

// Stops this handler before the scene's starts, so that one key press is not handled by both.
void ShopScrollLayer::focusBackButton()
{
    stopControlHandler();
    if (scene != nullptr) {
        scene->startControlHandler();
    }
}

void ShopScrollLayer::updateSelectedButton()
{
    // Without a controller the handler only keeps the selection it will take on connection.
    MenuButton* selected = controlHandler->getSelection();
    controlHandler->setSelection(selected != nullptr ? selected : controlHandler->getPendingSelection());
}

// Takes a button out of the focus net. Its left and right neighbours are joined to each other,
// while an upper or lower neighbour just loses its link, as a column has no third item to join.
// With A, B and C in a row, removing B makes A lead right to C and C lead left to A.
void ShopScrollLayer::unregisterSelectableButton(MenuButton* button)
{
    // A lone item of a column links to itself; that is no neighbour.
    auto other = [button](MenuButton* neighbour) { return neighbour == button ? nullptr : neighbour; };
    MenuButton* left = other(button->getNextFocusLeft());
    MenuButton* right = other(button->getNextFocusRight());
    MenuButton* down = other(button->getNextFocusDown());
    MenuButton* up = other(button->getNextFocusUp());
    if (left != nullptr) {
        left->setNextFocusRight(right);
    }
    if (right != nullptr) {
        right->setNextFocusLeft(left);
    }
    if (down != nullptr) {
        down->setNextFocusUp(nullptr);
    }
    if (up != nullptr) {
        up->setNextFocusDown(nullptr);
    }
    // The selection moves before the button is unregistered, preferring left, then right, below
    // and above. With no neighbour at all, control goes to the back button.
    MenuButton* next = left != nullptr ? left : right != nullptr ? right : down != nullptr ? down : up;
    if (next != nullptr) {
        controlHandler->setSelection(next);
    } else {
        focusBackButton();
    }
    controlHandler->unregisterButton(button);
}

} // namespace ashvale
