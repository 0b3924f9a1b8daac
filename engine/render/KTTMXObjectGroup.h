#ifndef KITE_RENDER_KTTMXOBJECTGROUP_H
#define KITE_RENDER_KTTMXOBJECTGROUP_H

#include <string>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTArray;
class KTDictionary;
class KTString;

// The objects of one object group of a tile map; each object maps attribute names to strings.
class KTTMXObjectGroup : public KTObject {
public:
    KTTMXObjectGroup();
    ~KTTMXObjectGroup() override;

    virtual const KTPoint& getPositionOffset() { return positionOffset; }
    virtual void setPositionOffset(const KTPoint& offset) { positionOffset = offset; }
    virtual KTDictionary* getProperties() { return properties; }
    virtual void setProperties(KTDictionary* newProperties);
    virtual KTArray* getObjects() { return objects; }
    virtual void setObjects(KTArray* newObjects);

    const char* getGroupName() const { return groupName.c_str(); }
    void setGroupName(const char* name) { groupName = name; }

    KTString* propertyNamed(const char* name);
    // The first object whose "name" is `name`, or null.
    KTDictionary* objectNamed(const char* name);

private:
    KTPoint positionOffset;
    KTDictionary* properties;
    KTArray* objects;
    std::string groupName;
};

} // namespace kite

#endif
