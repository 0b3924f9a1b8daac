/*
 * Keeps a game object's components and task handlers in priority order and runs the handlers of a
 * task synchronously. Components, engine-object handlers and the context are reference counted:
 * they are retained when taken in and released when removed, and dispose gives back whatever is
 * left. The destructor calls dispose too, so an object may be disposed while others still hold it.
 * Components sit both in an ordered list, which owns the references, and in a name map that only
 * points at them.
 */
#include "game/core/GameObject.h"

#include <algorithm>
#include <utility>

#include "game/core/BaseVisualComponent.h"
#include "game/core/Component.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"

namespace ashvale {

namespace {

// Sorts by ascending priority with a fixed merge rule: callers rely on the order it gives to
// entries of equal priority (most components are created with priority 0). lessOrEqual(a, b) is
// a's priority <= b's.
template <class T, class LessOrEqual>
void mergeSortByPriority(std::vector<T*>& entries, LessOrEqual lessOrEqual)
{
    // Each sort reverses entries of equal priority, and every add sorts again. Adding A, B and C,
    // all with priority 0, gives B A after the second add; then B A C splits into B and A C, and
    // merges to C A B. A stable library sort would give A B C instead.
    size_t count = entries.size();
    if (count < 2) {
        return;
    }
    if (count == 2) {
        if (lessOrEqual(entries[1], entries[0])) {
            std::swap(entries[0], entries[1]);
        }
        return;
    }
    std::vector<T*> first(entries.begin(), entries.begin() + count / 2);
    std::vector<T*> second(entries.begin() + count / 2, entries.end());
    mergeSortByPriority(first, lessOrEqual);
    mergeSortByPriority(second, lessOrEqual);
    size_t i = 0;
    size_t j = 0;
    size_t out = 0;
    while (i < first.size() && j < second.size()) {
        if (lessOrEqual(second[j], first[i])) {
            entries[out++] = second[j++];
        } else {
            entries[out++] = first[i++];
        }
    }
    while (i < first.size()) {
        entries[out++] = first[i++];
    }
    while (j < second.size()) {
        entries[out++] = second[j++];
    }
}

// Being `<=` and not `<`, this is no valid comparator for std::sort or std::stable_sort.
bool compareComponents(Component* a, Component* b)
{
    return a->getPriority() <= b->getPriority();
}

bool compareTasks(ITaskHandler* a, ITaskHandler* b)
{
    return a->getPriority() <= b->getPriority();
}

// The engine object behind a handler; handlers that are no engine objects are not counted.
kite::KTObject* engineObjectOf(ITaskHandler* handler)
{
    return dynamic_cast<kite::KTObject*>(handler);
}

// Handlers that are not engine objects stay as bare pointers, so whoever adds one must keep it
// alive until it is removed.
void retainHandler(ITaskHandler* handler)
{
    if (kite::KTObject* object = engineObjectOf(handler)) {
        object->retain();
    }
}

void releaseHandler(ITaskHandler* handler)
{
    if (kite::KTObject* object = engineObjectOf(handler)) {
        object->release();
    }
}

} // namespace

GameObject::GameObject()
    : context(nullptr), layer(0), mapPositionX(0), mapPositionY(0), primaryDrawable(nullptr)
{
}

GameObject::~GameObject()
{
    dispose();
}

bool GameObject::initWithContext(Context* parent)
{
    if (!KTNode::init()) {
        return false;
    }
    Context* own = Context::createWithParent(parent);
    own->retain();
    if (context != nullptr) {
        context->release();
    }
    context = own;
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    return true;
}

void GameObject::handleEvent(const Message&) {}

void GameObject::setPrimaryDrawable(BaseVisualComponent* drawable)
{
    primaryDrawable = drawable;
    kite::KTNode* node = drawable != nullptr ? drawable->getDrawable() : nullptr;
    if (node == nullptr) {
        return;
    }
    const kite::KTSize size = node->getContentSize();
    // The shift is relative to the drawable's current position: a 100 by 60 drawable at (0, 0)
    // moves to (50, 30), the middle of the object's new content size, and setting it again moves
    // it once more.
    node->setPositionX(node->getPositionX() + size.width / 2);
    node->setPositionY(node->getPositionY() + size.height / 2);
    setContentSize(size);
}

BaseVisualComponent* GameObject::getPrimaryDrawable()
{
    return primaryDrawable;
}

void GameObject::addComponent(Component* component)
{
    if (component == nullptr) {
        return;
    }
    components.push_back(component);
    mergeSortByPriority(components, compareComponents);
    component->retain();
    std::string identifier = component->getComponentIdentifier();
    if (!identifier.empty()) {
        // emplace keeps the first holder of a name; a later component with the same identifier is
        // in the list, but getComponent does not find it.
        componentsByIdentifier.emplace(identifier, component);
    }
}

Component* GameObject::getComponent(const std::string& identifier)
{
    auto found = componentsByIdentifier.find(identifier);
    return found != componentsByIdentifier.end() ? found->second : nullptr;
}

void GameObject::removeComponent(Component* component)
{
    auto found = std::find(components.begin(), components.end(), component);
    if (found == components.end()) {
        return;
    }
    components.erase(found);
    // A component removed by pointer must not stay reachable by its name.
    auto named = componentsByIdentifier.find(component->getComponentIdentifier());
    // Another component may hold this name, and its entry must stay. The lookup comes before the
    // release, which may destroy the component.
    if (named != componentsByIdentifier.end() && named->second == component) {
        componentsByIdentifier.erase(named);
    }
    component->release();
}

void GameObject::removeComponentByName(const std::string& identifier)
{
    auto found = componentsByIdentifier.find(identifier);
    if (found == componentsByIdentifier.end()) {
        return;
    }
    Component* component = found->second;
    componentsByIdentifier.erase(found);
    if (component != nullptr) {
        removeComponent(component);
    }
}

void GameObject::addTaskHandler(TaskIdentifier taskId, ITaskHandler* handler)
{
    if (handler == nullptr) {
        return;
    }
    std::vector<ITaskHandler*>& handlers = taskHandlers[taskId];
    handlers.push_back(handler);
    mergeSortByPriority(handlers, compareTasks);
    // One reference per registration: a handler added under two tasks is retained twice, and
    // removeTaskHandler releases once for each entry it erases.
    retainHandler(handler);
}

void GameObject::removeTaskHandler(ITaskHandler* handler, TaskIdentifier taskId)
{
    auto list = taskHandlers.find(taskId);
    if (list == taskHandlers.end()) {
        return;
    }
    std::vector<ITaskHandler*>& handlers = list->second;
    auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found != handlers.end()) {
        handlers.erase(found);
        releaseHandler(handler);
    }
}

void GameObject::removeTaskHandler(ITaskHandler* handler)
{
    for (auto& list : taskHandlers) {
        removeTaskHandler(handler, list.first);
    }
}

void GameObject::scheduleTask(const TaskData& task)
{
    auto list = taskHandlers.find(task.getTaskId());
    if (list == taskHandlers.end()) {
        return;
    }
    // A copy, so that handlers added or removed meanwhile do not change this delivery; each
    // handler of it is kept alive until the delivery ends, as is the object, which a handler
    // may take out of the scene.
    std::vector<ITaskHandler*> handlers = list->second;
    retain();
    for (ITaskHandler* handler : handlers) {
        retainHandler(handler);
    }
    // Unlike sendMessage, this also runs a handler that an earlier one removed. If a handler
    // disposes the object, the rest still run, with the context already null.
    for (ITaskHandler* handler : handlers) {
        handler->handleTask(task);
    }
    for (ITaskHandler* handler : handlers) {
        releaseHandler(handler);
    }
    release();
}

void GameObject::setMapPosition(int x, int y)
{
    mapPositionX = x;
    mapPositionY = y;
}

void GameObject::dispose()
{
    // Taken out of the fields first: a component's removal may call back into this object.
    std::vector<Component*> oldComponents;
    oldComponents.swap(components);
    for (Component* component : oldComponents) {
        // A callback to this object's own removeComponent finds the list empty and returns, so the
        // reference is released just once, below. The context is still set at this point.
        component->disableComponent();
        component->removeComponent();
        component->release();
    }
    componentsByIdentifier.clear();

    std::map<TaskIdentifier, std::vector<ITaskHandler*>> oldHandlers;
    oldHandlers.swap(taskHandlers);
    for (auto& list : oldHandlers) {
        for (ITaskHandler* handler : list.second) {
            releaseHandler(handler);
        }
    }

    // During a dispatch this only marks the entries inactive; the dispatcher later compares the
    // pointer without following it, so the object may be destroyed right away.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);

    if (context != nullptr) {
        Context* oldContext = context;
        context = nullptr;
        oldContext->release();
    }
}

} // namespace ashvale
