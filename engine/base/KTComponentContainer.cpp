#include "engine/base/KTComponentContainer.h"

#include <string>

#include "engine/base/KTArray.h"
#include "engine/base/KTComponent.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTString.h"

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
    // The dictionary takes no empty keys.
    if (component->getName()[0] == '\0') {
        KTLog("Error: %s", "a component needs a name to be added");
        return false;
    }
    if (!components) {
        alloc();
    }
    if (dynamic_cast<KTComponent*>(components->objectForKey(component->getName()))) {
        return false;
    }
    component->setOwner(owner);
    components->setObject(component, component->getName());
    component->onEnter();
    return true;
}

void KTComponentContainer::exitAndRemove(KTComponent* component, const std::string& key)
{
    component->onExit();
    component->setOwner(nullptr);
    components->removeObjectForKey(key);
}

bool KTComponentContainer::remove(const char* name)
{
    KTComponent* component = get(name);
    if (!component) {
        return false;
    }
    exitAndRemove(component, name);
    return true;
}

bool KTComponentContainer::remove(KTComponent* component)
{
    if (!components) {
        return false;
    }
    KTArray* keys = components->allKeysForObject(component);
    if (keys && keys->count() > 0) {
        exitAndRemove(component, static_cast<KTString*>(keys->objectAtIndex(0))->getCString());
    }
    return true;
}

void KTComponentContainer::removeAll()
{
    if (!components) {
        return;
    }
    if (KTArray* keys = components->allKeys()) {
        for (unsigned int i = 0; i < keys->count(); ++i) {
            const char* key = static_cast<KTString*>(keys->objectAtIndex(i))->getCString();
            if (auto* component = static_cast<KTComponent*>(components->objectForKey(key))) {
                // Taken out first, kept alive until it has been told.
                component->retain();
                components->removeObjectForKey(key);
                component->onExit();
                component->setOwner(nullptr);
                component->release();
            }
        }
    }
    owner->unscheduleUpdate();
}

void KTComponentContainer::visit(float delta)
{
    if (!components) {
        return;
    }
    if (KTArray* keys = components->allKeys()) {
        for (unsigned int i = 0; i < keys->count(); ++i) {
            const char* key = static_cast<KTString*>(keys->objectAtIndex(i))->getCString();
            if (KTObject* component = components->objectForKey(key)) {
                component->update(delta);
            }
        }
    }
}

bool KTComponentContainer::isEmpty() const
{
    return !components || components->count() == 0;
}

} // namespace kite
