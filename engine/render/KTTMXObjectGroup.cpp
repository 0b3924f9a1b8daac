/*
 * Holds one object group of a tile map, with keyed lookup of its properties and a linear search of
 * its objects by name. The group owns one reference to its property dictionary and one to its
 * object list, and drops both when it goes.
 */
#include "engine/render/KTTMXObjectGroup.h"

#include <cstring>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"

namespace kite {

KTTMXObjectGroup::KTTMXObjectGroup()
    : positionOffset(0.0f, 0.0f), properties(new KTDictionary()), objects(new KTArray())
{
}

KTTMXObjectGroup::~KTTMXObjectGroup()
{
    objects->release();
    properties->release();
}

void KTTMXObjectGroup::setProperties(KTDictionary* newProperties)
{
    // Retained before the old dictionary is released, so setting the same one again cannot destroy
    // it in between.
    if (newProperties) {
        newProperties->retain();
    }
    if (properties) {
        properties->release();
    }
    properties = newProperties;
}

void KTTMXObjectGroup::setObjects(KTArray* newObjects)
{
    if (newObjects) {
        newObjects->retain();
    }
    if (objects) {
        objects->release();
    }
    objects = newObjects;
}

KTString* KTTMXObjectGroup::propertyNamed(const char* name)
{
    return dynamic_cast<KTString*>(properties->objectForKey(std::string(name)));
}

KTDictionary* KTTMXObjectGroup::objectNamed(const char* name)
{
    if (!objects) {
        return nullptr;
    }
    for (KTObject* entry : *objects) {
        auto* object = dynamic_cast<KTDictionary*>(entry);
        // An entry that is no dictionary ends the search instead of being skipped.
        if (!object) {
            return nullptr;
        }
        auto* objectName = dynamic_cast<KTString*>(object->objectForKey(std::string("name")));
        if (objectName && std::strcmp(objectName->getCString(), name) == 0) {
            return object;
        }
    }
    return nullptr;
}

} // namespace kite
