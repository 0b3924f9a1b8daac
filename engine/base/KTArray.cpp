/*
 * Wraps a C-style array structure in a reference-counted object, and most methods hand straight on
 * to the ktArray functions. The storage exists from construction on, so the init methods replace
 * it rather than create it, and the rest use it without a null check. The static creators return
 * autoreleased arrays, except the thread-safe file loader, whose result the caller must release.
 * Indexes are passed on as given, without a check here.
 */
#include "engine/base/KTArray.h"

#include <cstdarg>
#include <cstdlib>

#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTFileSeam.h"

namespace kite {

KTArray::KTArray() : data(ktArrayNew(1))
{
}

KTArray::KTArray(unsigned int capacity) : data(ktArrayNew(capacity))
{
}

KTArray::~KTArray()
{
    ktArrayFree(data);
}

KTArray* KTArray::create()
{
    KTArray* array = new KTArray();
    array->autorelease();
    return array;
}

KTArray* KTArray::createWithCapacity(unsigned int capacity)
{
    KTArray* array = new KTArray(capacity);
    array->autorelease();
    return array;
}

KTArray* KTArray::createWithObject(KTObject* object)
{
    KTArray* array = new KTArray();
    array->initWithObject(object);
    array->autorelease();
    return array;
}

// Reads arguments until the first null, so a call must end with a null object pointer; without it
// va_arg would read past the arguments.
KTArray* KTArray::create(KTObject* object, ...)
{
    KTArray* array = new KTArray();
    if (object == nullptr) {
        // Nothing has been autoreleased yet, so the array is given up directly.
        array->release();
        return nullptr;
    }
    va_list args;
    va_start(args, object);
    for (KTObject* item = object; item != nullptr; item = va_arg(args, KTObject*)) {
        array->addObject(item);
    }
    va_end(args);
    array->autorelease();
    return array;
}

KTArray* KTArray::createWithArray(KTArray* otherArray)
{
    // Goes through copyWithZone, so the elements are copied too, whereas initWithArray shares the
    // same objects. The copy comes with a reference of its own, which autorelease hands to the
    // pool.
    KTObject* copied = otherArray->copy();
    copied->autorelease();
    return static_cast<KTArray*>(copied);
}

KTArray* KTArray::createWithContentsOfFile(const char* fileName)
{
    KTArray* array = createWithContentsOfFileThreadSafe(fileName);
    if (array) {
        array->autorelease();
    }
    return array;
}

KTArray* KTArray::createWithContentsOfFileThreadSafe(const char* fileName)
{
    // A null name is passed on as an empty one, so the loader gets a valid string.
    return KTFileSeam::shared()->createKTArrayWithContentsOfFile(fileName ? fileName : "");
}

void KTArray::replaceStorage(unsigned int capacity)
{
    // The old storage must be freed here, or calling an init method on a constructed array would
    // leak it.
    ktArrayFree(data);
    data = ktArrayNew(capacity);
}

bool KTArray::init()
{
    replaceStorage(1);
    return true;
}

bool KTArray::initWithCapacity(unsigned int capacity)
{
    replaceStorage(capacity);
    return true;
}

bool KTArray::initWithObject(KTObject* object)
{
    replaceStorage(1);
    addObject(object);
    return true;
}

bool KTArray::initWithObjects(KTObject* object, ...)
{
    replaceStorage(1);
    if (object == nullptr) {
        // Unlike the static creator, which gives null, this leaves a valid empty array behind.
        return false;
    }
    va_list args;
    va_start(args, object);
    for (KTObject* item = object; item != nullptr; item = va_arg(args, KTObject*)) {
        addObject(item);
    }
    va_end(args);
    return true;
}

bool KTArray::initWithArray(KTArray* otherArray)
{
    // Built aside first: other may be this very array.
    ktArray* fresh = ktArrayNew(otherArray->count());
    // The fresh storage was made with room for the whole source, so this append needs no resize.
    ktArrayAppendArray(fresh, otherArray->data);
    ktArrayFree(data);
    data = fresh;
    return true;
}

unsigned int KTArray::count() const
{
    return data->count;
}

unsigned int KTArray::capacity() const
{
    return data->capacity;
}

unsigned int KTArray::indexOfObject(KTObject* object) const
{
    return ktArrayGetIndexOfObject(data, object);
}

bool KTArray::containsObject(KTObject* object) const
{
    return ktArrayContainsObject(data, object);
}

KTObject* KTArray::objectAtIndex(unsigned int index) const
{
    // The index must be below count; it is not checked.
    return data->items[index];
}

KTObject* KTArray::lastObject() const
{
    return data->count > 0 ? data->items[data->count - 1] : nullptr;
}

KTObject* KTArray::randomObject() const
{
    if (data->count == 0) {
        return nullptr;
    }
    // Single precision on purpose: RAND_MAX rounds to 2^31, so r stays below 1 but for the
    // largest draws, which round to exactly 1.
    float r = static_cast<float>(rand()) / static_cast<float>(RAND_MAX);
    // A draw of exactly 1 would give the index count, one past the end, so it wraps to the first
    // element. With 4 elements a draw of 0.6 gives 2.4, cut down to index 2.
    if (r == 1.0f) {
        r = 0.0f;
    }
    return data->items[static_cast<int>(r * static_cast<float>(data->count))];
}

bool KTArray::isEqualToArray(KTArray* otherArray) const
{
    for (unsigned int i = 0; i < data->count; ++i) {
        if (i >= otherArray->count() || !data->items[i]->isEqual(otherArray->objectAtIndex(i))) {
            return false;
        }
    }
    return true;
}

void KTArray::addObject(KTObject* object)
{
    ktArrayAppendObjectWithResize(data, object);
}

void KTArray::addObjectsFromArray(KTArray* otherArray)
{
    ktArrayAppendArrayWithResize(data, otherArray->data);
}

void KTArray::insertObject(KTObject* object, unsigned int index)
{
    ktArrayInsertObjectAtIndex(data, object, index);
}

void KTArray::removeLastObject(bool releaseObject)
{
    ktArrayRemoveObjectAtIndex(data, data->count - 1, releaseObject);
}

void KTArray::removeObject(KTObject* object, bool releaseObject)
{
    // With releaseObject false the element leaves the list but the array's reference is not
    // dropped; the autorelease pool relies on this.
    ktArrayRemoveObject(data, object, releaseObject);
}

void KTArray::removeObjectAtIndex(unsigned int index, bool releaseObject)
{
    ktArrayRemoveObjectAtIndex(data, index, releaseObject);
}

void KTArray::removeObjectsInArray(KTArray* otherArray)
{
    ktArrayRemoveArray(data, otherArray->data);
}

void KTArray::removeAllObjects()
{
    ktArrayRemoveAllObjects(data);
}

void KTArray::fastRemoveObject(KTObject* object)
{
    ktArrayFastRemoveObject(data, object);
}

void KTArray::fastRemoveObjectAtIndex(unsigned int index)
{
    ktArrayFastRemoveObjectAtIndex(data, index);
}

void KTArray::exchangeObject(KTObject* object1, KTObject* object2)
{
    const unsigned int index1 = ktArrayGetIndexOfObject(data, object1);
    const unsigned int index2 = ktArrayGetIndexOfObject(data, object2);
    // Both objects must be in the array, or nothing is swapped.
    if (index1 != KT_INVALID_INDEX && index2 != KT_INVALID_INDEX) {
        ktArraySwapObjectsAtIndexes(data, index1, index2);
    }
}

void KTArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2)
{
    ktArraySwapObjectsAtIndexes(data, index1, index2);
}

void KTArray::replaceObjectAtIndex(unsigned int index, KTObject* object, bool)
{
    // The insert moves the old element up by one, so it is then removed at index + 1. Inserting
    // first also means the new object is retained before the old one is released, which keeps it
    // alive when both are the same.
    ktArrayInsertObjectAtIndex(data, object, index);
    ktArrayRemoveObjectAtIndex(data, index + 1);
}

void KTArray::reverseObjects()
{
    if (data->count < 2) {
        return;
    }
    // With an odd count the middle element stays: for 5 elements, 0 swaps with 4 and 1 with 3.
    const unsigned int half = data->count / 2;
    for (unsigned int i = 0; i < half; ++i) {
        ktArraySwapObjectsAtIndexes(data, i, data->count - 1 - i);
    }
}

void KTArray::reduceMemoryFootprint()
{
    ktArrayShrink(data);
}

// Makes a deep copy: the elements are copied, not shared. The caller owns the returned array.
KTObject* KTArray::copyWithZone(KTZone*)
{
    KTArray* copied = new KTArray(data->count);
    for (unsigned int i = 0; i < data->count && data->items[i] != nullptr; ++i) {
        KTObject* element = data->items[i]->copy();
        // An element that cannot be copied is left out rather than stored as null.
        if (element == nullptr) {
            continue;
        }
        copied->addObject(element);
        // The array has retained the element, so the reference from copy is dropped and the array
        // is its only owner.
        element->release();
    }
    return copied;
}

void KTArray::acceptVisitor(KTDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace kite
