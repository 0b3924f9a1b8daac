/*
 * Holds a component's priority, identifier and enabled flag, with removeComponent() and
 * handleTask() left empty for subclasses to override.
 */
#include "game/core/Component.h"

namespace ashvale {

Component::Component() : priority(0), enabled(false) {}

Component::~Component() = default;

bool Component::initForObject(GameObject* object, int newPriority, const char* newIdentifier)
{
    if (object == nullptr) {
        return false;
    }
    priority = newPriority;
    // A null identifier leaves the string empty, because building a std::string from null is
    // undefined.
    if (newIdentifier != nullptr) {
        identifier = newIdentifier;
    }
    return true;
}

void Component::enableComponent()
{
    enabled = true;
}

void Component::disableComponent()
{
    enabled = false;
}

void Component::removeComponent() {}

int Component::getPriority()
{
    return priority;
}

void Component::handleTask(const TaskData&) {}

} // namespace ashvale
