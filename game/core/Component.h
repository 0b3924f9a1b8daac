#ifndef ASHVALE_CORE_COMPONENT_H
#define ASHVALE_CORE_COMPONENT_H

#include <cstdint>
#include <string>

#include "engine/base/KTObject.h"
#include "game/core/ITaskHandler.h"

namespace ashvale {

class GameObject;

// A piece of a game object's behaviour. Subclasses call initForObject of the base first and,
// when it succeeds, keep the object and register their task handlers on it; the base keeps no
// pointer to the object.
class Component : public kite::KTObject, public ITaskHandler {
public:
    Component();
    ~Component() override;

    // Creates and initialises a T; autoreleased, or null when initForObject fails. The caller
    // attaches it with GameObject::addComponent.
    template <class T>
    static T* createComponentForObject(GameObject* object, int priority, const char* identifier)
    {
        T* component = new T();
        if (!component->initForObject(object, priority, identifier)) {
            component->release();
            return nullptr;
        }
        component->autorelease();
        return component;
    }

    virtual bool initForObject(GameObject* object, int priority, const char* identifier);
    virtual void enableComponent();
    virtual void disableComponent();
    // Undoes what the component attached to its object; the base attached nothing.
    virtual void removeComponent();
    int getPriority() override;
    void handleTask(const TaskData& task) override;

    std::string getComponentIdentifier() const { return identifier; }
    bool isEnabled() const { return enabled; }

private:
    std::string identifier;
    int32_t priority;
    bool enabled;
};

} // namespace ashvale

#endif
