#ifndef QVUTIL_SOUNDRESOURCE_H
#define QVUTIL_SOUNDRESOURCE_H

#include <string>

#include "engine/base/KTObject.h"

namespace qvutil {

class SoundPool;

// The data of one named sound prepared for one pool. The base holds only the name.
class SoundResource : public kite::KTObject {
public:
    virtual bool initWithFile(SoundPool* pool, const std::string& name);

    const std::string& getName() const { return name; }

    template <class T>
    static T* createFromFile(SoundPool* pool, const std::string& name)
    {
        T* resource = new T();
        if (!resource->initWithFile(pool, name)) {
            delete resource;
            return nullptr;
        }
        resource->autorelease();
        return resource;
    }

private:
    std::string name;
};

} // namespace qvutil

#endif
