/*
 * Turns raw touches into tasks for the owning object. A lone finger is claimed by one component
 * and becomes a tap, a drag or, once TouchTimer has counted a long enough hold, a long press. A
 * second finger drops every claim and starts a pan or pinch, which is measured from one move event
 * to the next. The finger count and the claims carry state from began to ended or cancelled, so
 * the end handlers do not check whether input is refused. Separately, paired game events adjust
 * the interface block count.
 */
#include "game/map/PlayerTouchInputComponent.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTPointExtension.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/GameObject.h"
#include "game/model/ICombatUnit.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/map/TouchTimer.h"
#include "game/core/ZoomTaskData.h"

namespace ashvale {

namespace {

// Travel, squared, after which a finger drags instead of tapping (10 points).
const float kDragDistanceSquared = 100.0f;
// Two finger movements closer than this many degrees pan; wider ones pinch.
const float kPanAngleDegrees = 30.0f;
const float kDegreesPerRadian = 57.29578f;

enum GestureMode { kGestureUndecided = 0, kGesturePan = 1, kGesturePinch = 2 };

// The begin events raise the interface block count, their end events lower it.
const int kBlockEvents[][2] = {{2, 3}, {10, 11}, {33, 34}, {36, 37}, {38, 40}, {41, 42}, {43, 44}, {45, 46}, {47, 48}};

// Every touch position and movement passes through here, so start points, drags and pans share one
// coordinate space.
kite::KTPoint glPoint(const kite::KTPoint& inView)
{
    return kite::KTDirector::sharedDirector()->convertToGL(inView);
}

// Gives null when the set holds too few touches, which callers rely on when an event carries just
// one of two fingers.
kite::KTTouch* touchAt(kite::KTSet* touches, unsigned int index)
{
    unsigned int i = 0;
    for (kite::KTObject* object : *touches) {
        if (i++ == index) {
            return static_cast<kite::KTTouch*>(object);
        }
    }
    return nullptr;
}

} // namespace

PlayerTouchInputComponent::PlayerTouchInputComponent()
    : owner(nullptr), dragging(false), gestureMode(kGestureUndecided), previousDistance(0.0)
{
    // With firstInit already set, the flags of fingers that are down are left alone.
    if (!firstInit) {
        firstInit = true;
        for (int id = 0; id < 5; ++id) {
            activeTouchesArray[id] = false;
        }
    }
}

PlayerTouchInputComponent::~PlayerTouchInputComponent()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

// When the base refuses, nothing has been registered yet. Event registration does not depend on
// enabling: block events are still counted while touches are switched off, until removal or
// destruction.
bool PlayerTouchInputComponent::initInputComponentforObject(GameObject* object, int priority, const char* identifier,
                                                            int touchPriorityValue, bool checkTouch, bool multiTouchValue)
{
    if (!BaseInputComponent::initInputComponentforObject(object, priority, identifier, touchPriorityValue, checkTouch,
                                                         multiTouchValue)) {
        return false;
    }
    owner = object;
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (const auto& pair : kBlockEvents) {
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(pair[0]), 0);
        dispatcher->registerEventReceiver(this, static_cast<GameEvent>(pair[1]), 0);
    }
    midpoint = kite::KTPoint(0.0f, 0.0f);
    // Touches reach the component only after a later enableComponent.
    disableComponent();
    return true;
}

void PlayerTouchInputComponent::enableComponent()
{
    // Without this check a second call would add the same delegate to the dispatcher again.
    if (isEnabled()) {
        return;
    }
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addStandardDelegate(this, touchPriority);
    Component::enableComponent();
}

void PlayerTouchInputComponent::disableComponent()
{
    if (!isEnabled()) {
        return;
    }
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    Component::disableComponent();
}

void PlayerTouchInputComponent::removeComponent()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    Component::removeComponent();
}

bool PlayerTouchInputComponent::isTouchForMe(const kite::KTPoint& point)
{
    if (owner == nullptr || !owner->isVisible()) {
        return false;
    }
    // Only a unit has a visibility of its own; any other owner passes.
    auto* unit = dynamic_cast<ICombatUnit*>(owner);
    if (unit != nullptr && !Utility::isUnitVisisble(unit)) {
        return false;
    }
    const kite::KTSize size = owner->getContentSize();
    // The point is converted into the owner's own space, so the rectangle starts at zero wherever
    // the owner stands on screen.
    return kite::KTRect(0.0f, 0.0f, size.width, size.height).containsPoint(owner->convertToNodeSpace(point));
}

// Called by TouchTimer::update when the hold is long enough. A drag that starts earlier
// unregisters the timer, so the start point is still where the finger was pressed, give or take
// less than 10 points.
void PlayerTouchInputComponent::scheduleLongPress()
{
    if (owner != nullptr) {
        owner->scheduleTask(TaskData(kTaskLongPress, startPoint.x, startPoint.y));
    }
}

void PlayerTouchInputComponent::ktTouchesBegan(kite::KTSet* touches, kite::KTEvent*)
{
    if (isInputRefused()) {
        return;
    }
    midpoint = kite::KTPoint(0.0f, 0.0f);
    for (kite::KTObject* object : *touches) {
        const int id = static_cast<kite::KTTouch*>(object)->getID();
        // The flag keeps a finger from being counted twice if its id arrives again before it has
        // ended.
        if (!activeTouchesArray[id]) {
            activeTouchesArray[id] = true;
            ++activeTouches;
        }
    }
    TouchTimer* timer = TouchTimer::sharedInstance();
    if (activeTouches == 0) {
        return;
    }
    if (activeTouches == 1) {
        kite::KTTouch* touch = touchAt(touches, 0);
        if (touch == nullptr) {
            return;
        }
        auto claim = claimedTouches.find(touch->getID());
        // The first component to claim a finger keeps it; the others leave it alone.
        if (claim != claimedTouches.end() && claim->second != nullptr) {
            return;
        }
        startPoint = glPoint(touch->getLocationInView());
        // Returning without a claim leaves the finger free for another component, though it stays
        // counted as down.
        if (checkTouchForMe && !isTouchForMe(startPoint)) {
            return;
        }
        lastPoint = startPoint;
        timer->registerTouchReceiver(this);
        dragging = false;
        claimedTouches[touch->getID()] = this;
        return;
    }
    // A second finger ends the one-finger gesture. Every claim goes, whatever its id; a fired
    // long press is released once.
    for (auto& claim : claimedTouches) {
        claim.second = nullptr;
    }
    // The release has to go out before unregisterTouchReceivers, which clears both the delegated
    // receiver and the handled flag.
    if (timer->isLongPressEventHandled()) {
        timer->scheduleLongReleased(lastPoint.x, lastPoint.y);
    }
    timer->unregisterTouchReceivers();
    // Zero means that no distance has been measured yet, so the first two-finger move only records
    // its values and sends no task.
    previousDistance = 0.0;
    gestureMode = kGestureUndecided;
}

void PlayerTouchInputComponent::ktTouchesMoved(kite::KTSet* touches, kite::KTEvent*)
{
    if (isInputRefused() || owner == nullptr) {
        return;
    }
    if (activeTouches == 2 && multiTouch) {
        kite::KTTouch* first = touchAt(touches, 0);
        kite::KTTouch* second = touchAt(touches, 1);
        // An event with just one of the two fingers is dropped. The last distance stays, so the
        // next full event covers the whole change.
        if (first == nullptr || second == nullptr) {
            return;
        }
        const kite::KTPoint a = glPoint(first->getLocationInView());
        const kite::KTPoint b = glPoint(second->getLocationInView());
        const kite::KTPoint da = a - glPoint(first->getPreviousLocationInView());
        const kite::KTPoint db = b - glPoint(second->getPreviousLocationInView());
        const kite::KTPoint zero(0.0f, 0.0f);
        // The mode is chosen anew whenever both fingers moved. If one rests, there is no angle to
        // compare: the earlier mode holds, or pinch if there was none.
        if (!da.equals(zero) && !db.equals(zero)) {
            gestureMode = kite::ktpAngle(da, db) * kDegreesPerRadian < kPanAngleDegrees ? kGesturePan : kGesturePinch;
        } else if (gestureMode == kGestureUndecided) {
            gestureMode = kGesturePinch;
        }
        const double distance = kite::ktpDistance(a, b);
        const kite::KTPoint oldMidpoint = midpoint;
        midpoint = b + (a - b) * 0.5f;
        if (previousDistance != 0.0) {
            if (gestureMode == kGesturePan) {
                const kite::KTPoint pan = (da + db) * 0.5f;
                owner->scheduleTask(TaskData(kTaskPanMap, pan.x, pan.y));
            } else {
                // The factor is relative to the previous event: fingers going from 100 to 120
                // points apart send 1.2. Tasks therefore have to be applied one after another.
                owner->scheduleTask(ZoomTaskData(static_cast<float>(distance / previousDistance), midpoint));
                // A zero midpoint stands for none yet. Otherwise the map also follows the
                // midpoint, so a pinch can zoom and shift at once.
                if (!oldMidpoint.equals(zero)) {
                    const kite::KTPoint pan = midpoint - oldMidpoint;
                    owner->scheduleTask(TaskData(kTaskPanMap, pan.x, pan.y));
                }
            }
        }
        previousDistance = distance;
        return;
    }
    // Three or more fingers send nothing, and neither do two when multiTouch is off.
    if (activeTouches != 1) {
        return;
    }
    kite::KTTouch* touch = touchAt(touches, 0);
    if (touch == nullptr) {
        return;
    }
    auto claim = claimedTouches.find(touch->getID());
    // A finger left over from a two-finger gesture has lost its claim, so it cannot turn into a
    // drag or tap when the other one lifts.
    if (claim == claimedTouches.end() || claim->second != this) {
        return;
    }
    const kite::KTPoint point = glPoint(touch->getLocationInView());
    if (dragging) {
        // The drag task carries the absolute point, the pan task only the step since the last
        // move.
        owner->scheduleTask(TaskData(kTaskDrag, point.x, point.y));
        const kite::KTPoint pan = point - lastPoint;
        owner->scheduleTask(TaskData(kTaskPanMap, pan.x, pan.y));
    } else {
        const kite::KTPoint travel = startPoint - point;
        // A travel of (6, 8) gives 36 + 64 = 100 and starts the drag; (6, 7) gives 85 and can
        // still end as a tap. The move that crosses the limit sends no task itself; panning begins
        // with the next one.
        if (travel.x * travel.x + travel.y * travel.y >= kDragDistanceSquared) {
            dragging = true;
            TouchTimer* timer = TouchTimer::sharedInstance();
            // Stopping the timer keeps a slow drag from firing a long press. One that has already
            // fired stays registered, because its release must still be sent when the finger
            // lifts.
            if (!timer->isLongPressEventHandled()) {
                timer->unregisterTouchReceivers();
            }
        }
    }
    lastPoint = point;
}

void PlayerTouchInputComponent::ktTouchesEnded(kite::KTSet* touches, kite::KTEvent*)
{
    touchesFinished(touches, false);
}

void PlayerTouchInputComponent::ktTouchesCancelled(kite::KTSet* touches, kite::KTEvent*)
{
    touchesFinished(touches, true);
}

// First settles the gesture of a lone claimed finger, then takes the ended fingers off the count.
// A cancelled touch sends no tap, drag end or glide, but a long press that has fired is released
// either way.
void PlayerTouchInputComponent::touchesFinished(kite::KTSet* touches, bool cancelled)
{
    TouchTimer* timer = TouchTimer::sharedInstance();
    kite::KTTouch* touch = touchAt(touches, 0);
    if (activeTouches == 1 && touch != nullptr) {
        auto claim = claimedTouches.find(touch->getID());
        if (claim != claimedTouches.end() && claim->second == this) {
            // A fired long press replaces the tap and the drag end, even if the finger was dragged
            // afterwards.
            if (timer->isLongPressEventHandled()) {
                timer->scheduleLongReleased(lastPoint.x, lastPoint.y);
            } else if (!cancelled && owner != nullptr) {
                if (dragging) {
                    owner->scheduleTask(TaskData(kTaskDragEnded, 0.0f, 0.0f));
                    owner->scheduleTask(TaskData(kTaskGlideMap, 0.0f, 0.0f));
                } else {
                    owner->scheduleTask(TaskData(kTaskTap, startPoint.x, startPoint.y));
                }
            }
            // The claim must go before the loop below, which keeps claimed fingers in the count.
            claim->second = nullptr;
        }
    }
    for (kite::KTObject* object : *touches) {
        const int id = static_cast<kite::KTTouch*>(object)->getID();
        auto active = activeTouchesArray.find(id);
        auto claim = claimedTouches.find(id);
        const bool claimed = claim != claimedTouches.end() && claim->second != nullptr;
        // A finger claimed by another component stays counted, so that component still finds a
        // count of 1 and can finish its gesture. Clearing the flag stops a repeated end from
        // lowering the count twice.
        if (active != activeTouchesArray.end() && active->second && !claimed) {
            active->second = false;
            --activeTouches;
        }
    }
    timer->unregisterTouchReceivers();
}

// The ids in the table are all different, so an event matches at most one entry; one outside the
// table changes nothing.
void PlayerTouchInputComponent::handleEvent(const Message& message)
{
    const int event = message.getEventID();
    for (const auto& pair : kBlockEvents) {
        if (event == pair[0]) {
            Utility::incrementBlockCount();
        } else if (event == pair[1]) {
            Utility::decrementBlockCount();
        }
    }
}

} // namespace ashvale
