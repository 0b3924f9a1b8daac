/*
 * Holds a node's components by name in a dictionary that is made on the first add, so a node
 * without components costs little. Adding sets the owner and calls onEnter; removing calls onExit
 * and then clears the owner. The per-frame visit passes the time step to each component.
 */
#include "engine/base/KTComponentContainer.h"

#include "engine/base/KTComponent.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTNode.h"

namespace kite {

KTComponentContainer::KTComponentContainer(KTNode* node) : components(nullptr), owner(node)
{
}

KTComponentContainer::~KTComponentContainer()
{
    if (components) {
        components->release();
    }
}

void KTComponentContainer::alloc()
{
    components = KTDictionary::create();
    // The created dictionary is autoreleased, so it is retained here until the destructor.
    components->retain();
}

KTComponent* KTComponentContainer::get(const char* name) const
{
    if (!name || !components) {
        return nullptr;
    }
    return dynamic_cast<KTComponent*>(components->objectForKey(name));
}

bool KTComponentContainer::add(KTComponent* component)
{
    // The dictionary takes no empty key: a nameless component would get an owner and
    // onEnter without ever being held.
    if (component->getName()[0] == '\0') {
        return false;
    }
    if (!components) {
        alloc();
    }
    // A name already in use is refused, and the component held under it stays.
    if (dynamic_cast<KTComponent*>(components->objectForKey(component->getName()))) {
        return false;
    }
    // The owner is set first so that onEnter can use it.
    component->setOwner(owner);
    components->setObject(component, component->getName());
    component->onEnter();
    return true;
}

bool KTComponentContainer::remove(const char* name)
{
    KTComponent* component = get(name);
    if (!component) {
        return false;
    }
    // Called while the dictionary still holds the component, so it is alive for both calls;
    // removal may destroy it.
    component->onExit();
    component->setOwner(nullptr);
    components->removeObjectForKey(name);
    return true;
}

bool KTComponentContainer::remove(KTComponent* component)
{
    if (!components) {
        return false;
    }
    for (KTDictElement* element = components->firstElement(); element; element = element->next()) {
        if (element->getObject() == component) {
            component->onExit();
            component->setOwner(nullptr);
            components->removeObjectForElememt(element);
            // The element is gone after the removal, so the loop must not step on from it.
            break;
        }
    }
    return true;
}

void KTComponentContainer::removeAll()
{
    if (!components) {
        return;
    }
    KTDictElement* next = nullptr;
    for (KTDictElement* element = components->firstElement(); element; element = next) {
        // Read before the removal, which invalidates the current element.
        next = element->next();
        auto* component = static_cast<KTComponent*>(element->getObject());
        // Taken out first, kept alive until it has been told.
        component->retain();
        components->removeObjectForElememt(element);
        component->onExit();
        component->setOwner(nullptr);
        component->release();
    }
    // With no components left, the node needs no per-frame update for them.
    owner->unscheduleUpdate();
}

void KTComponentContainer::visit(float delta)
{
    if (!components) {
        return;
    }
    KTDictElement* next = nullptr;
    for (KTDictElement* element = components->firstElement(); element; element = next) {
        // Read first, so that a component may remove itself during its update.
        next = element->next();
        element->getObject()->update(delta);
    }
}

bool KTComponentContainer::isEmpty() const
{
    return !components || components->count() == 0;
}

} // namespace kite
