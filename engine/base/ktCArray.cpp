/*
 * Implements two growable pointer arrays on shared templates. ktArray retains the objects it is
 * given and normally releases them on removal, while ktCArray stores bare pointers and owns
 * nothing they point to. The live items are the first count slots, and indexes are not
 * range-checked. Inserts and the WithResize functions make room themselves, but the plain ktArray
 * appends expect the caller to have reserved it.
 */
#include "engine/base/ktCArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/KTObject.h"

namespace kite {

namespace {

// Both array kinds share their layout; these helpers serve either item type.

template <typename Array>
Array* newArray(unsigned int capacity, bool zeroFill)
{
    // Capacity must not be 0: growth works by doubling, and ensureExtraCapacity would loop forever
    // on 0.
    if (capacity == 0) {
        capacity = 1;
    }
    Array* arr = static_cast<Array*>(malloc(sizeof(Array)));
    arr->count = 0;
    arr->capacity = capacity;
    const size_t bytes = capacity * sizeof(*arr->items);
    // Zero filling covers only this first block; slots gained later through realloc start with
    // undefined contents.
    arr->items = static_cast<decltype(arr->items)>(zeroFill ? calloc(capacity, sizeof(*arr->items))
                                                            : malloc(bytes));
    return arr;
}

template <typename Array>
void freeArray(Array*& arr)
{
    free(arr->items);
    free(arr);
    // arr refers to the caller's own pointer, so a second free through that pointer meets the null
    // check in ktArrayFree or ktCArrayFree.
    arr = nullptr;
}

template <typename Array>
void setCapacity(Array* arr, unsigned int capacity)
{
    // The new capacity must be at least count and not 0, or live items would be cut off.
    arr->capacity = capacity;
    arr->items = static_cast<decltype(arr->items)>(
        realloc(arr->items, capacity * sizeof(*arr->items)));
}

template <typename Array>
void ensureExtraCapacity(Array* arr, unsigned int extra)
{
    // With count 3, capacity 4 and extra 6, nine slots are needed, so capacity goes to 8 and then
    // 16.
    while (arr->capacity < arr->count + extra) {
        setCapacity(arr, arr->capacity * 2);
    }
}

template <typename Array, typename Item>
unsigned int indexOf(const Array* arr, Item item)
{
    // Compares pointers, not contents, and finds the first of several equal entries.
    for (unsigned int i = 0; i < arr->count; ++i) {
        if (arr->items[i] == item) {
            return i;
        }
    }
    return KT_INVALID_INDEX;
}

// Takes the item out, keeping the order of the others, and returns it.
template <typename Array>
auto takeAtIndex(Array* arr, unsigned int index)
{
    auto item = arr->items[index];
    // Lowered first, so that count - index is the number of items behind the gap: with five items
    // and index 1, three move down.
    --arr->count;
    memmove(arr->items + index, arr->items + index + 1,
            (arr->count - index) * sizeof(*arr->items));
    return item;
}

// Takes the item out, moving the last one into its place, and returns it.
template <typename Array>
auto fastTakeAtIndex(Array* arr, unsigned int index)
{
    auto item = arr->items[index];
    // For the last item this is a harmless self-assignment. Otherwise the order changes, but
    // nothing has to be shifted.
    arr->items[index] = arr->items[--arr->count];
    return item;
}

template <typename Array>
void openSlot(Array* arr, unsigned int index)
{
    // The caller must have made room for one more item, and index may be at most count; at count
    // nothing moves and the slot opens at the end.
    memmove(arr->items + index + 1, arr->items + index, (arr->count - index) * sizeof(*arr->items));
    ++arr->count;
}

// Moves every item that occurs in minusArr behind the others (both keep their order) and
// returns how many stay.
template <typename Array>
unsigned int partitionOut(Array* arr, Array* minusArr)
{
    // Items are tested one by one, so duplicates all go: A B A C without A becomes B C A A, and 2
    // is returned. Each test scans minusArr, so the cost grows with the product of both counts.
    auto stays = [minusArr](auto item) { return indexOf(minusArr, item) == KT_INVALID_INDEX; };
    auto end = std::stable_partition(arr->items, arr->items + arr->count, stays);
    return static_cast<unsigned int>(end - arr->items);
}

void releaseIfSet(KTObject* object)
{
    if (object != nullptr) {
        object->release();
    }
}

} // namespace

ktArray* ktArrayNew(unsigned int capacity)
{
    return newArray<ktArray>(capacity, true);
}

void ktArrayFree(ktArray*& arr)
{
    if (arr == nullptr) {
        return;
    }
    // The objects have to be released while the item storage still exists.
    ktArrayRemoveAllObjects(arr);
    freeArray(arr);
}

void ktArrayDoubleCapacity(ktArray* arr)
{
    setCapacity(arr, arr->capacity * 2);
}

void ktArrayEnsureExtraCapacity(ktArray* arr, unsigned int extra)
{
    ensureExtraCapacity(arr, extra);
}

void ktArrayShrink(ktArray* arr)
{
    // An empty array of capacity 1 is already as small as it may get. The floor of 1 also keeps
    // realloc from being asked for zero bytes.
    if (arr->count < arr->capacity && !(arr->count == 0 && arr->capacity == 1)) {
        setCapacity(arr, arr->count > 0 ? arr->count : 1);
    }
}

unsigned int ktArrayGetIndexOfObject(ktArray* arr, KTObject* object)
{
    return indexOf(arr, object);
}

bool ktArrayContainsObject(ktArray* arr, KTObject* object)
{
    return indexOf(arr, object) != KT_INVALID_INDEX;
}

void ktArrayAppendObject(ktArray* arr, KTObject* object)
{
    // Writes without checking capacity, so a free slot must exist; object must not be null because
    // it is retained next.
    arr->items[arr->count++] = object;
    object->retain();
}

void ktArrayAppendObjectWithResize(ktArray* arr, KTObject* object)
{
    ensureExtraCapacity(arr, 1);
    ktArrayAppendObject(arr, object);
}

void ktArrayAppendArray(ktArray* arr, ktArray* plusArr)
{
    // Read once, so that appending an array to itself doubles it instead of chasing its own
    // growing end.
    const unsigned int count = plusArr->count;
    for (unsigned int i = 0; i < count; ++i) {
        ktArrayAppendObject(arr, plusArr->items[i]);
    }
}

void ktArrayAppendArrayWithResize(ktArray* arr, ktArray* plusArr)
{
    ensureExtraCapacity(arr, plusArr->count);
    ktArrayAppendArray(arr, plusArr);
}

void ktArrayInsertObjectAtIndex(ktArray* arr, KTObject* object, unsigned int index)
{
    ensureExtraCapacity(arr, 1);
    openSlot(arr, index);
    arr->items[index] = object;
    object->retain();
}

void ktArraySwapObjectsAtIndexes(ktArray* arr, unsigned int index1, unsigned int index2)
{
    // Both objects stay in the array, so no reference count changes.
    std::swap(arr->items[index1], arr->items[index2]);
}

// Each object leaves the array before it is released, so a destructor that reaches back into
// the array sees it consistent.
void ktArrayRemoveAllObjects(ktArray* arr)
{
    // count is read afresh on each pass, so an object added by a destructor during the loop is
    // removed as well. Objects go from last to first.
    while (arr->count > 0) {
        releaseIfSet(arr->items[--arr->count]);
    }
}

void ktArrayRemoveObjectAtIndex(ktArray* arr, unsigned int index, bool releaseObject)
{
    // The object is out of the array before it is released. With releaseObject false the array's
    // reference is not given up, and the caller takes over the duty to release it.
    KTObject* object = takeAtIndex(arr, index);
    if (releaseObject) {
        releaseIfSet(object);
    }
}

void ktArrayFastRemoveObjectAtIndex(ktArray* arr, unsigned int index)
{
    releaseIfSet(fastTakeAtIndex(arr, index));
}

void ktArrayFastRemoveObject(ktArray* arr, KTObject* object)
{
    const unsigned int index = indexOf(arr, object);
    // An object that is not in the array is silently ignored.
    if (index != KT_INVALID_INDEX) {
        ktArrayFastRemoveObjectAtIndex(arr, index);
    }
}

void ktArrayRemoveObject(ktArray* arr, KTObject* object, bool releaseObject)
{
    const unsigned int index = indexOf(arr, object);
    if (index != KT_INVALID_INDEX) {
        ktArrayRemoveObjectAtIndex(arr, index, releaseObject);
    }
}

void ktArrayRemoveArray(ktArray* arr, ktArray* minusArr)
{
    // Each entry of minusArr takes out at most one occurrence: A B A without A leaves B A.
    // ktArrayFullRemoveArray would leave only B.
    const unsigned int count = minusArr->count;
    for (unsigned int i = 0; i < count; ++i) {
        ktArrayRemoveObject(arr, minusArr->items[i]);
    }
}

void ktArrayFullRemoveArray(ktArray* arr, ktArray* minusArr)
{
    const unsigned int stays = partitionOut(arr, minusArr);
    // The removed pointers are copied and count is cut before the first release, because a
    // destructor may change arr and overwrite the slots behind the kept items.
    const std::vector<KTObject*> removed(arr->items + stays, arr->items + arr->count);
    arr->count = stays;
    for (KTObject* object : removed) {
        releaseIfSet(object);
    }
}

ktCArray* ktCArrayNew(unsigned int capacity)
{
    return newArray<ktCArray>(capacity, false);
}

void ktCArrayFree(ktCArray*& arr)
{
    if (arr == nullptr) {
        return;
    }
    arr->count = 0;
    freeArray(arr);
}

void ktCArrayRemoveAllValues(ktCArray* arr)
{
    arr->count = 0;
}

void ktCArrayDoubleCapacity(ktCArray* arr)
{
    setCapacity(arr, arr->capacity * 2);
}

void ktCArrayEnsureExtraCapacity(ktCArray* arr, unsigned int extra)
{
    ensureExtraCapacity(arr, extra);
}

unsigned int ktCArrayGetIndexOfValue(ktCArray* arr, void* value)
{
    return indexOf(arr, value);
}

bool ktCArrayContainsValue(ktCArray* arr, void* value)
{
    return indexOf(arr, value) != KT_INVALID_INDEX;
}

void ktCArrayInsertValueAtIndex(ktCArray* arr, void* value, unsigned int index)
{
    // Grows one slot early, so that a free slot remains after the insert: with count 3 and
    // capacity 4, capacity becomes 8.
    if (arr->count + 1 >= arr->capacity) {
        ktCArrayDoubleCapacity(arr);
    }
    openSlot(arr, index);
    arr->items[index] = value;
}

void ktCArrayAppendValue(ktCArray* arr, void* value)
{
    arr->items[arr->count++] = value;
    // Growing after the write keeps count below capacity, so the next append finds a free slot
    // without checking first. With capacity 2, the second value fills the array and doubles it to
    // 4.
    if (arr->count >= arr->capacity) {
        ktCArrayDoubleCapacity(arr);
    }
}

void ktCArrayAppendValueWithResize(ktCArray* arr, void* value)
{
    ensureExtraCapacity(arr, 1);
    ktCArrayAppendValue(arr, value);
}

void ktCArrayAppendArray(ktCArray* arr, ktCArray* plusArr)
{
    // Fixed before the loop for the same reason as in ktArrayAppendArray: plusArr may be arr
    // itself.
    const unsigned int count = plusArr->count;
    for (unsigned int i = 0; i < count; ++i) {
        ktCArrayAppendValue(arr, plusArr->items[i]);
    }
}

void ktCArrayAppendArrayWithResize(ktCArray* arr, ktCArray* plusArr)
{
    ensureExtraCapacity(arr, plusArr->count);
    ktCArrayAppendArray(arr, plusArr);
}

void ktCArrayRemoveValueAtIndex(ktCArray* arr, unsigned int index)
{
    takeAtIndex(arr, index);
}

void ktCArrayFastRemoveValueAtIndex(ktCArray* arr, unsigned int index)
{
    fastTakeAtIndex(arr, index);
}

void ktCArrayRemoveValue(ktCArray* arr, void* value)
{
    const unsigned int index = indexOf(arr, value);
    if (index != KT_INVALID_INDEX) {
        takeAtIndex(arr, index);
    }
}

void ktCArrayRemoveArray(ktCArray* arr, ktCArray* minusArr)
{
    // Removes one occurrence per entry of minusArr, the first one found, and keeps the order of
    // the rest.
    const unsigned int count = minusArr->count;
    for (unsigned int i = 0; i < count; ++i) {
        ktCArrayRemoveValue(arr, minusArr->items[i]);
    }
}

void ktCArrayFullRemoveArray(ktCArray* arr, ktCArray* minusArr)
{
    // Nothing is owned, so cutting count is enough; the removed pointers simply stay behind it
    // until overwritten.
    arr->count = partitionOut(arr, minusArr);
}

} // namespace kite
