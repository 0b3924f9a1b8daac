/*
 * Declares two growable arrays as plain structs with free functions, one for reference-counted
 * objects and one for raw pointers. Both keep their `count` used slots at the front of an `items`
 * buffer that has `capacity` slots. An array begins with its New function and ends with its Free
 * function, which takes the pointer by reference and nulls it. A copy of `items` must not be kept
 * across a call that can resize the buffer.
 */
#ifndef KITE_BASE_KTCARRAY_H
#define KITE_BASE_KTCARRAY_H

namespace kite {

class KTObject;

// Index returned when a value is not in an array.
constexpr unsigned int KT_INVALID_INDEX = 0xFFFFFFFFu;

// Growable buffer of objects that retains what it holds. Indices are not checked: callers
// keep them valid and never store null.
typedef struct _ktArray {
    unsigned int count;
    unsigned int capacity;
    KTObject** items;
} ktArray;

ktArray* ktArrayNew(unsigned int capacity);
void ktArrayFree(ktArray*& arr);
void ktArrayDoubleCapacity(ktArray* arr);
// Doubles until count + extra fits: 5 objects in 8 slots with 12 extra need 17, so capacity
// becomes 32.
void ktArrayEnsureExtraCapacity(ktArray* arr, unsigned int extra);
// An empty array keeps one slot, so that later doubling still has something to double.
void ktArrayShrink(ktArray* arr);
unsigned int ktArrayGetIndexOfObject(ktArray* arr, KTObject* object);
bool ktArrayContainsObject(ktArray* arr, KTObject* object);
void ktArrayAppendObject(ktArray* arr, KTObject* object);
void ktArrayAppendObjectWithResize(ktArray* arr, KTObject* object);
void ktArrayAppendArray(ktArray* arr, ktArray* plusArr);
void ktArrayAppendArrayWithResize(ktArray* arr, ktArray* plusArr);
void ktArrayInsertObjectAtIndex(ktArray* arr, KTObject* object, unsigned int index);
void ktArraySwapObjectsAtIndexes(ktArray* arr, unsigned int index1, unsigned int index2);
void ktArrayRemoveAllObjects(ktArray* arr);
// With `releaseObject` false the array's reference passes to the caller, who must release it.
void ktArrayRemoveObjectAtIndex(ktArray* arr, unsigned int index, bool releaseObject = true);
// Fills the hole with the last object, so order is lost: A B C D becomes D B C.
void ktArrayFastRemoveObjectAtIndex(ktArray* arr, unsigned int index);
void ktArrayFastRemoveObject(ktArray* arr, KTObject* object);
void ktArrayRemoveObject(ktArray* arr, KTObject* object, bool releaseObject = true);
// Takes out one occurrence per entry of `minusArr`, where the Full form takes out all of them.
void ktArrayRemoveArray(ktArray* arr, ktArray* minusArr);
void ktArrayFullRemoveArray(ktArray* arr, ktArray* minusArr);

// The same buffer for untyped values, without reference counting. Appends keep at least
// one free slot after them.
typedef struct _ktCArray {
    unsigned int count;
    unsigned int capacity;
    void** items;
} ktCArray;

ktCArray* ktCArrayNew(unsigned int capacity);
void ktCArrayFree(ktCArray*& arr);
void ktCArrayRemoveAllValues(ktCArray* arr);
void ktCArrayDoubleCapacity(ktCArray* arr);
void ktCArrayEnsureExtraCapacity(ktCArray* arr, unsigned int extra);
unsigned int ktCArrayGetIndexOfValue(ktCArray* arr, void* value);
bool ktCArrayContainsValue(ktCArray* arr, void* value);
void ktCArrayInsertValueAtIndex(ktCArray* arr, void* value, unsigned int index);
void ktCArrayAppendValue(ktCArray* arr, void* value);
void ktCArrayAppendValueWithResize(ktCArray* arr, void* value);
void ktCArrayAppendArray(ktCArray* arr, ktCArray* plusArr);
void ktCArrayAppendArrayWithResize(ktCArray* arr, ktCArray* plusArr);
void ktCArrayRemoveValueAtIndex(ktCArray* arr, unsigned int index);
void ktCArrayFastRemoveValueAtIndex(ktCArray* arr, unsigned int index);
void ktCArrayRemoveValue(ktCArray* arr, void* value);
void ktCArrayRemoveArray(ktCArray* arr, ktCArray* minusArr);
void ktCArrayFullRemoveArray(ktCArray* arr, ktCArray* minusArr);

} // namespace kite

#endif
