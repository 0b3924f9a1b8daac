/*
 * Lays campaign boxes out in a horizontal scroller that pages by swipe, by tap beside the box or
 * by shoulder key, and keeps one box centred. Paging goes through moveToCampaign, which only moves
 * contentNode; currentIndex is not set there but follows in update(), which looks each frame for
 * the box nearest the centre. A change of index then drives box visibility, the page dots, the
 * onCampaignIndexChanged hook and the focus callbacks of the two boxes. Touch handlers and
 * update() share velocity, dragging and pagedThisTouch, so that one touch does not page twice.
 * initSelector has to run first, as it fills the box list and the tap areas.
 */
#include "game/scenes/AbstractLevelSelectorNode.h"

#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/render/KTSprite.h"
#include "game/core/LambdaAction.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/CampaignBox.h"
#include "game/scenes/NotificationManager.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

namespace {

// Opacity at once without a duration, else a fade.
void fadeNode(kite::KTNode* node, uint8_t opacity, float duration)
{
    if (duration > 0.0f) {
        node->runAction(kite::KTFadeTo::create(duration, opacity));
        return;
    }
    // A node that does not implement KTRGBAProtocol is left as it is.
    auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        rgba->setOpacity(opacity);
    }
}

} // namespace

AbstractLevelSelectorNode::AbstractLevelSelectorNode() = default;

AbstractLevelSelectorNode::~AbstractLevelSelectorNode()
{
    // Balances the retain() in updatePageIndicator, which is made once, when the dot is created.
    if (activeDot != nullptr) {
        activeDot->release();
    }
}

bool AbstractLevelSelectorNode::initSelector(float height, AbstractLevelSelectionScene* owner,
                                             std::vector<CampaignBox*> boxes)
{
    scene = owner;
    campaignBoxes = std::move(boxes);
    const float width = kite::KTDirector::sharedDirector()->getWinSize().width;
    setContentSize(kite::KTSize(width, height));
    for (size_t i = 0; i < campaignBoxes.size(); ++i) {
        if (i == 0) {
            campaignBoxes[i]->onFocusGained(false);
        } else {
            campaignBoxes[i]->onFocusLost();
        }
    }
    updateCampaignVisibility();
    // An empty list must not reach front(), so a default size stands in for the box.
    const kite::KTSize box = campaignBoxes.empty() ? kite::KTSize() : campaignBoxes.front()->getContentSize();
    // The margin that centres a box also serves as tap area: with a width of 480 and a box of 300,
    // side is 90 and the areas span 0 to 90 and 390 to 480.
    const float side = (width - box.width) / 2.0f;
    leftTapArea = kite::KTRect(0.0f, 0.0f, side, height);
    rightTapArea = kite::KTRect(width - side, 0.0f, side, height);
    std::vector<kite::KTNode*> items(campaignBoxes.begin(), campaignBoxes.end());
    const bool made =
        initWithItems(kite::KTSize(width, height), KTScrollDirectionHorizontal, false, int(kBoxSpacing),
                      int(items.size()), items.data(), kite::KTPoint(side, (height - box.height) / 2.0f),
                      kite::KTSize(side, 0.0f));
    if (made && campaignBoxes.size() > 1) {
        buildPageIndicator();
        updatePageIndicator();
    }
    return made;
}

void AbstractLevelSelectorNode::buildPageIndicator()
{
    const float n = float(campaignBoxes.size());
    pageIndicator = kite::KTNode::create();
    // n dots have n - 1 gaps between them, so three boxes give three dot sizes and two gaps.
    pageIndicator->setContentSize(kite::KTSize(kDotSize * n + kDotGap * (n - 1.0f), kIndicatorHeight));
    pageIndicator->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    pageIndicator->setPosition(kite::KTPoint(getContentSize().width / 2.0f, kIndicatorY));
    addChild(pageIndicator);
    for (size_t i = 0; i < campaignBoxes.size(); ++i) {
        kite::KTSprite* dot = kite::KTSprite::createWithSpriteFrameName("LSmenuIndicatorOff");
        if (dot == nullptr) {
            continue;
        }
        dot->setPosition(
            kite::KTPoint(kDotSize / 2.0f + (kDotSize + kDotGap) * float(i), kIndicatorHeight / 2.0f));
        pageIndicator->addChild(dot);
        indicatorDots.push_back(dot);
    }
}

// Moves the single lit dot onto the dot of the current box as its child. With no indicator, or no
// dot for currentIndex, nothing changes, so a selector with one box can call this freely.
void AbstractLevelSelectorNode::updatePageIndicator()
{
    if (pageIndicator == nullptr || currentIndex >= indicatorDots.size()) {
        return;
    }
    if (activeDot == nullptr) {
        activeDot = kite::KTSprite::createWithSpriteFrameName("LSmenuIndicatorOn");
        if (activeDot == nullptr) {
            return;
        }
        // Our own reference keeps the dot alive while it is taken off one parent and added to the
        // next.
        activeDot->retain();
        activeDot->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        activeDot->setPosition(kite::KTPoint(0.0f, 0.0f));
    } else {
        activeDot->removeFromParentAndCleanup(true);
    }
    indicatorDots[currentIndex]->addChild(activeDot);
}

float AbstractLevelSelectorNode::boxWorldX(unsigned index) const
{
    return getCampaignBoxWorldPosition(index).x;
}

// Converts through the box's parent, so the result includes the current scroll offset. A box
// without a parent gives its plain position. The index must be valid, since at() throws otherwise.
kite::KTPoint AbstractLevelSelectorNode::getCampaignBoxWorldPosition(unsigned index) const
{
    CampaignBox* box = campaignBoxes.at(index);
    kite::KTNode* parent = box->getParent();
    return parent != nullptr ? parent->convertToWorldSpace(box->getPosition()) : box->getPosition();
}

// Glides the content by the touch velocity, decides on release between paging and snapping back,
// then brings index and focus in line with where the content now stands. The index check also runs
// at zero velocity, because the actions started by moveToCampaign move the content without it.
void AbstractLevelSelectorNode::update(float dt)
{
    KTNode::update(dt);
    if (velocity.x != 0.0f) {
        const float viewWidth = getContentSize().width;
        // The step is scaled to the frame time, so the glide is the same at any frame rate.
        float x = contentNode->getPositionX() + velocity.x / 2.0f * dt * 60.0f;
        if (x > 0.0f) {
            x = 0.0f;
        }
        // Stops the right end of the content at the right edge of the view: with a content of 1200
        // and a view of 480, x goes no lower than -720.
        if (contentWidth + x - viewWidth < 0.0f) {
            x = viewWidth - contentWidth;
        }
        contentNode->setPosition(kite::KTPoint(x, contentNode->getPositionY()));
        kite::KTObject* parentObject = getParent();
        const kite::SEL_CallFuncO callback = movedCallback;
        if (movedTarget != nullptr && callback != nullptr && parentObject != nullptr) {
            (parentObject->*callback)(this);
        }
        // A resting finger bleeds the speed off, 16 becoming 8, 4 and 2 in three frames, so
        // lifting it after a pause snaps back rather than pages.
        if (touching) {
            velocity.x /= 2.0f;
        } else if (std::fabs(velocity.x) > kSwipeVelocity && !pagedThisTouch) {
            const int step = velocity.x > 0.0f ? -1 : 1;
            const int last = int(campaignBoxes.size()) - 1;
            // Content moving right uncovers the lower index, hence the step of -1. The clamp makes
            // a swipe past either end recentre the end box, and an empty list yields 0, which
            // moveToCampaign rejects.
            const int target = std::max(0, std::min(last, int(currentIndex) + step));
            moveToCampaign(unsigned(target), kSwipePageTime);
            // Clearing the velocity hands the content over to the action; otherwise the next frame
            // would glide against it and start it anew.
            velocity.x = 0.0f;
            pagedThisTouch = true;
        } else {
            moveToCampaign(currentIndex, -1.0f);
            velocity.x = 0.0f;
        }
    }
    const unsigned old = currentIndex;
    updateCampaignIndex();
    if (old != currentIndex) {
        campaignBoxes[old]->onFocusLost();
        // The argument is true when the selection came to this box from a higher index.
        campaignBoxes[currentIndex]->onFocusGained(currentIndex < old);
        // A drag that already carried the next box to the centre counts as the page of this touch,
        // so its release only snaps.
        pagedThisTouch = true;
    }
}

// Centres a box by shifting contentNode. A positive duration eases it there, zero places it at
// once, and a negative one derives the time from the distance at kSnapSpeed. An index out of range
// or a box already centred does nothing.
void AbstractLevelSelectorNode::moveToCampaign(unsigned index, float duration)
{
    if (index >= campaignBoxes.size()) {
        return;
    }
    // With a width of 480, the selector at x 0 and the box at 640, delta is 240 - 640 = -400, so
    // the content moves 400 to the left.
    const float delta = getContentSize().width / 2.0f - boxWorldX(index) + getPositionX();
    if (delta == 0.0f) {
        return;
    }
    if (duration < 0.0f) {
        duration = std::fabs(delta) / kSnapSpeed;
    }
    // KTMoveBy is relative and delta is measured from the present position, so a move still
    // running would add its remainder and miss the centre.
    contentNode->stopAllActions();
    if (duration > 0.0f) {
        contentNode->runAction(kite::KTEaseSineOut::create(kite::KTMoveBy::create(duration, kite::KTPoint(delta, 0.0f))));
    } else {
        contentNode->setPosition(contentNode->getPosition() + kite::KTPoint(delta, 0.0f));
    }
    const char* sound = pageSound(duration);
    if (index != currentIndex && sound != nullptr) {
        SoundSystem::sharedInstance()->playSound(sound);
    }
}

// The duration doubles as the kind of move. Exact comparison works because callers pass these same
// constants; other durations are normally silent.
const char* AbstractLevelSelectorNode::pageSound(float duration)
{
    if (duration == kKeyPageTime) {
        return "sfx_menu_swipe_05";
    }
    if (duration == kSwipePageTime) {
        return "sfx_menu_swipe_03";
    }
    return nullptr;
}

void AbstractLevelSelectorNode::updateCampaignIndex()
{
    if (campaignBoxes.empty()) {
        return;
    }
    const float centre = getContentSize().width / 2.0f;
    unsigned nearest = 0;
    float best = std::fabs(boxWorldX(0) - centre);
    for (unsigned i = 1; i < campaignBoxes.size(); ++i) {
        const float distance = std::fabs(boxWorldX(i) - centre);
        // The strict comparison leaves a tie with the lower index: boxes at 140 and 340 around a
        // centre of 240 give index 0.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest == currentIndex) {
        return;
    }
    const unsigned old = currentIndex;
    // The index is stored before the calls below, since visibility and dots are worked out from
    // it.
    currentIndex = nearest;
    updateCampaignVisibility();
    updatePageIndicator();
    onCampaignIndexChanged(int(old), int(nearest));
}

void AbstractLevelSelectorNode::updateCampaignVisibility()
{
    for (size_t i = 0; i < campaignBoxes.size(); ++i) {
        // Signed arithmetic is needed here: box 0 seen from index 1 gives -1 instead of wrapping.
        // At index 2, boxes 1 to 3 are visible.
        const long distance = long(i) - long(currentIndex);
        campaignBoxes[i]->setVisible(distance >= -1 && distance <= 1);
    }
}

// True means the key started a page; a shoulder key at the end of the row returns false like an
// unrelated key.
bool AbstractLevelSelectorNode::forwardKey(qvutil::InputTypes::KeyCodes code)
{
    if (code == qvutil::InputTypes::KEY_SHOULDER_LEFT) {
        return moveLeft();
    }
    if (code == qvutil::InputTypes::KEY_SHOULDER_RIGHT) {
        return moveRight();
    }
    return false;
}

bool AbstractLevelSelectorNode::moveLeft()
{
    if (currentIndex == 0) {
        return false;
    }
    moveToCampaign(currentIndex - 1, kKeyPageTime);
    return true;
}

bool AbstractLevelSelectorNode::moveRight()
{
    // Adding to the index rather than subtracting from size() keeps an empty list from wrapping
    // around.
    if (currentIndex + 1 >= campaignBoxes.size()) {
        return false;
    }
    moveToCampaign(currentIndex + 1, kKeyPageTime);
    return true;
}

void AbstractLevelSelectorNode::show(float duration)
{
    fadeTo(255, duration);
    // shown turns true only after the fade time has passed, whereas hide() clears it at once.
    runAction(kite::KTSequence::create(kite::KTDelayTime::create(duration),
                                       ostrevia::LambdaAction::create([this] { shown = true; }), nullptr));
}

void AbstractLevelSelectorNode::hide(float duration)
{
    shown = false;
    fadeTo(0, duration);
}

void AbstractLevelSelectorNode::fadeTo(uint8_t opacity, float duration)
{
    for (CampaignBox* box : campaignBoxes) {
        fadeNode(box, opacity, duration);
    }
    if (pageIndicator != nullptr) {
        for (kite::KTSprite* dot : indicatorDots) {
            fadeNode(dot, opacity, duration);
        }
    }
    // The lit dot hangs under one of the dots but gets its own fade.
    if (activeDot != nullptr) {
        fadeNode(activeDot, opacity, duration);
    }
}

void AbstractLevelSelectorNode::fadeOutAllNonActive(float duration)
{
    for (size_t i = 0; i < campaignBoxes.size(); ++i) {
        if (i != currentIndex) {
            fadeNode(campaignBoxes[i], 0, duration);
        }
    }
}

// Leaves out the current box, as fadeOutAllNonActive does, so it does not undo a hide(); show()
// does that.
void AbstractLevelSelectorNode::fadeInAll(float duration)
{
    for (size_t i = 0; i < campaignBoxes.size(); ++i) {
        if (i != currentIndex) {
            fadeNode(campaignBoxes[i], 255, duration);
        }
    }
}

CampaignBox* AbstractLevelSelectorNode::getCurrentCampaignBox() const
{
    return currentIndex < campaignBoxes.size() ? campaignBoxes[currentIndex] : nullptr;
}

CampaignBox* AbstractLevelSelectorNode::getCampaignBoxByIndex(unsigned index) const
{
    return index < campaignBoxes.size() ? campaignBoxes[index] : nullptr;
}

CampaignBox* AbstractLevelSelectorNode::getCampaignBoxByID(int id) const
{
    for (CampaignBox* box : campaignBoxes) {
        if (box->getCampaignId() == id) {
            return box;
        }
    }
    return nullptr;
}

// An unknown id also gives 0, the index of the first box, so callers that must tell the two apart
// check getCampaignBoxByID first.
unsigned AbstractLevelSelectorNode::getIndexByID(int id) const
{
    for (unsigned i = 0; i < campaignBoxes.size(); ++i) {
        if (campaignBoxes[i]->getCampaignId() == id) {
            return i;
        }
    }
    return 0;
}

bool AbstractLevelSelectorNode::jumpToCampaign(int campaignId)
{
    if (campaignId < 0 || getCampaignBoxByID(campaignId) == nullptr) {
        return false;
    }
    // With zero duration the content jumps, and currentIndex catches up at the next update().
    moveToCampaign(getIndexByID(campaignId), 0.0f);
    return true;
}

void AbstractLevelSelectorNode::stopAllButtonsActions()
{
    for (CampaignBox* box : campaignBoxes) {
        box->stopButtonActions();
    }
}

void AbstractLevelSelectorNode::startAllButtonsActions()
{
    for (CampaignBox* box : campaignBoxes) {
        box->startButtonActions();
    }
}

void AbstractLevelSelectorNode::onEnter()
{
    KTNode::onEnter();
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
}

void AbstractLevelSelectorNode::onExit()
{
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    KTNode::onExit();
}

bool AbstractLevelSelectorNode::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event)
{
    // Both flags are reset before the notification check, so no touch inherits them from the one
    // before.
    pagedThisTouch = false;
    dragging = false;
    if (NotificationManager::sharedInstance()->isActive()) {
        return false;
    }
    return KTScrollLayer::ktTouchBegan(touch, event);
}

void AbstractLevelSelectorNode::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event)
{
    KTScrollLayer::ktTouchMoved(touch, event);
    // Set anew on every move, so the last move before the release decides between drag and tap.
    dragging = std::fabs(velocity.x) > kSwipeVelocity;
}

void AbstractLevelSelectorNode::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event)
{
    KTScrollLayer::ktTouchEnded(touch, event);
    // After a drag, update() does the paging from the velocity, and a tap page on top would move
    // twice.
    if (dragging) {
        return;
    }
    // The tap areas were built in this node's coordinates, so the touch point is converted before
    // the test.
    const kite::KTPoint at = convertToNodeSpace(lastTouchPoint);
    if (leftTapArea.containsPoint(at)) {
        if (currentIndex > 0) {
            moveToCampaign(currentIndex - 1, kKeyPageTime);
        }
    } else if (rightTapArea.containsPoint(at)) {
        moveRight();
    }
}

} // namespace ashvale
