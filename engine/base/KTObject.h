#ifndef KITE_BASE_KTOBJECT_H
#define KITE_BASE_KTOBJECT_H

#include <cstdint>

namespace kite {

class KTObject;
class KTZone;
class KTDataVisitor;

// Copy protocol: classes that can be copied override copyWithZone.
class KTCopying {
public:
    virtual ~KTCopying() = default;
    virtual KTObject* copyWithZone(KTZone* zone);
};

// Carries the object to copy into; a null object asks for a fresh instance.
class KTZone {
public:
    explicit KTZone(KTObject* object = nullptr) : copyObject(object) {}

    KTObject* copyObject;
};

// Reference-counted root of engine objects: created with one reference, destroyed by the
// release that takes the count to 0; autorelease hands a reference to the current pool.
class KTObject : public KTCopying {
public:
    KTObject();
    ~KTObject() override;

    KTObject(const KTObject&) = delete;
    KTObject& operator=(const KTObject&) = delete;

    void retain();
    void release();
    KTObject* autorelease();
    KTObject* copy();

    bool isSingleReference() const;
    uint32_t retainCount() const;
    uint32_t getAutoreleaseCount() const;

    virtual bool isEqual(const KTObject* object);
    virtual void acceptVisitor(KTDataVisitor& visitor);
    virtual void update(float dt);

    // Unique per object, 1 for the first object made in the process.
    uint32_t objectId;
    // Set by the script bindings while a script refers to the object; 0 means none.
    int32_t scriptId;

private:
    friend class KTAutoreleasePool;

    uint32_t referenceCount;
    uint32_t autoreleaseCount;
};

} // namespace kite

#endif
