#ifndef KITE_BASE_KTARRAY_H
#define KITE_BASE_KTARRAY_H

#include "engine/base/KTObject.h"
#include "engine/base/ktCArray.h"

namespace kite {

// Reference-counted list of objects; it retains its elements and releases them on removal.
class KTArray : public KTObject {
public:
    KTArray();
    explicit KTArray(unsigned int capacity);
    ~KTArray() override;

    static KTArray* create();
    static KTArray* createWithCapacity(unsigned int capacity);
    static KTArray* createWithObject(KTObject* object);
    // A null-terminated list; null when the list is empty.
    static KTArray* create(KTObject* object, ...);
    static KTArray* createWithArray(KTArray* otherArray);
    // A property-list array from a file: autoreleased, and empty when the file holds none.
    static KTArray* createWithContentsOfFile(const char* fileName);
    // The same, not autoreleased: the caller owns the one reference (safe off the main thread).
    static KTArray* createWithContentsOfFileThreadSafe(const char* fileName);

    bool init();
    bool initWithCapacity(unsigned int capacity);
    bool initWithObject(KTObject* object);
    bool initWithObjects(KTObject* object, ...);
    bool initWithArray(KTArray* otherArray);

    unsigned int count() const;
    unsigned int capacity() const;
    unsigned int indexOfObject(KTObject* object) const;
    bool containsObject(KTObject* object) const;
    KTObject* objectAtIndex(unsigned int index) const;
    KTObject* lastObject() const;
    KTObject* randomObject() const;
    bool isEqualToArray(KTArray* otherArray) const;

    void addObject(KTObject* object);
    void addObjectsFromArray(KTArray* otherArray);
    void insertObject(KTObject* object, unsigned int index);

    void removeLastObject(bool releaseObject = true);
    void removeObject(KTObject* object, bool releaseObject = true);
    void removeObjectAtIndex(unsigned int index, bool releaseObject = true);
    void removeObjectsInArray(KTArray* otherArray);
    void removeAllObjects();
    void fastRemoveObject(KTObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(KTObject* object1, KTObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void replaceObjectAtIndex(unsigned int index, KTObject* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    KTObject* copyWithZone(KTZone* zone) override;
    void acceptVisitor(KTDataVisitor& visitor) override;

    ktArray* getData() const { return data; }
    KTObject** begin() const { return data->items; }
    KTObject** end() const { return data->items + data->count; }

private:
    void replaceStorage(unsigned int capacity);

    ktArray* data;
};

} // namespace kite

#endif
