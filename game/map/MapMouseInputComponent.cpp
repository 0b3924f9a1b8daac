/*
 * Translates mouse and keyboard events into the tasks the map's other components already
 * understand, and moves nothing itself. The handlers share the pointer position, which serves as
 * the centre for wheel zooming and as the base of drag steps. A drag runs from a press through
 * moves to the release of the same button, and dragButton is 0 outside it. Events arrive only
 * between enableComponent and disableComponent, which add and remove the object at both
 * dispatchers.
 */
#include "game/map/MapMouseInputComponent.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTMouseDispatcher.h"
#include "game/core/Context.h"
#include "game/core/GameObject.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/core/ZoomTaskData.h"
#include "game/map/BaseInputComponent.h"

namespace ashvale {

namespace {

// Behind every interface element of the match, like the map's touches.
const int kMousePriority = 10;

// Mouse events pass through here before they are stored, so that the pointer is in the same
// coordinates as the window centre and the tasks.
kite::KTPoint glPoint(float x, float y)
{
    return kite::KTDirector::sharedDirector()->convertToGL(kite::KTPoint(x, y));
}

} // namespace

MapMouseInputComponent::MapMouseInputComponent() : owner(nullptr), dragButton(0), dragMoved(false) {}

MapMouseInputComponent::~MapMouseInputComponent() = default;

bool MapMouseInputComponent::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    owner = object;
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    // Until the first mouse event the wheel zooms about the middle of the window.
    pointer = kite::KTPoint(window.width / 2.0f, window.height / 2.0f);
    return true;
}

void MapMouseInputComponent::enableComponent()
{
    // Stops a second call from registering the object twice.
    if (isEnabled()) {
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getMouseDispatcher()->addStandardDelegate(this, kMousePriority);
    director->getKeypadDispatcher()->addDelegate(this);
    Component::enableComponent();
}

void MapMouseInputComponent::disableComponent()
{
    if (!isEnabled()) {
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->getMouseDispatcher()->removeDelegate(this);
    director->getKeypadDispatcher()->removeDelegate(this);
    // Drops a drag in progress without an end or a glide; the later release no longer matches and
    // is ignored.
    dragButton = 0;
    Component::disableComponent();
}

bool MapMouseInputComponent::ktMouseButtonPressed(int button, float x, float y)
{
    pointer = glPoint(x, y);
    // A second button pressed during a drag is ignored, so the drag stays with the button that
    // began it.
    if ((button == kite::kKTMouseButtonRight || button == kite::kKTMouseButtonMiddle) && dragButton == 0 &&
        !BaseInputComponent::isInputRefused()) {
        dragButton = button;
        dragMoved = false;
        lastDragPoint = pointer;
    }
    return false;
}

void MapMouseInputComponent::ktMouseMoved(float x, float y)
{
    pointer = glPoint(x, y);
    if (dragButton == 0 || BaseInputComponent::isInputRefused()) {
        return;
    }
    // Each task carries the step since the last one: x going from 100 to 106 to 110 pans by 6,
    // then 4. The drag task before it carries the position instead.
    const kite::KTPoint pan = pointer - lastDragPoint;
    lastDragPoint = pointer;
    dragMoved = true;
    owner->scheduleTask(TaskData(kTaskDrag, pointer.x, pointer.y));
    owner->scheduleTask(TaskData(kTaskPanMap, pan.x, pan.y));
}

void MapMouseInputComponent::ktMouseButtonReleased(int button, float x, float y)
{
    pointer = glPoint(x, y);
    if (button != dragButton) {
        return;
    }
    dragButton = 0;
    // A click without movement sends nothing; a glide would otherwise run on with the step of an
    // earlier pan.
    if (dragMoved) {
        owner->scheduleTask(TaskData(kTaskDragEnded, 0.0f, 0.0f));
        owner->scheduleTask(TaskData(kTaskGlideMap, 0.0f, 0.0f));
    }
}

void MapMouseInputComponent::ktMouseWheelMoved(int delta)
{
    if (BaseInputComponent::isInputRefused()) {
        return;
    }
    const float factor = delta > 0 ? kZoomStep : 1.0f / kZoomStep;
    // One task goes out per wheel step, so the map damps and limits each separately. A delta of -3
    // sends three steps out, and 0 sends none.
    for (int step = delta > 0 ? delta : -delta; step > 0; --step) {
        zoomAbout(factor, pointer);
    }
}

void MapMouseInputComponent::ktKeyDown(kite::ktKeypadCode key)
{
    if (BaseInputComponent::isInputRefused()) {
        return;
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTPoint centre(window.width / 2.0f, window.height / 2.0f);
    switch (key) {
    case kite::kKTKeyPlus:
    case kite::kKTKeyEquals:
    case kite::kKTKeyPadPlus:
        zoomAbout(kZoomStep, centre);
        break;
    case kite::kKTKeyMinus:
    case kite::kKTKeyPadMinus:
        zoomAbout(1.0f / kZoomStep, centre);
        break;
    default:
        break;
    }
}

void MapMouseInputComponent::zoomAbout(float factor, const kite::KTPoint& centre)
{
    // The map's handler casts the task back to ZoomTaskData to read the factor and centre, so a
    // plain TaskData would not do.
    owner->scheduleTask(ZoomTaskData(factor, centre));
}

} // namespace ashvale
