/*
 * Tests the plain C arrays and the KTArray class built on them: contents, capacity growth, and who
 * holds a reference when. Elements are recording objects named by letters, so contents can be
 * compared as text such as "A B C", and an object's name shows up in `destroyed` when its last
 * reference goes. Most tests therefore drop their own reference right after storing an object, so
 * that leaving the array destroys it at once. Retain counts are checked where an object sits in
 * several places.
 */
#include "engine/base/KTArray.h"

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "engine/base/KTString.h"
#include "engine/base/ktCArray.h"
#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

// Adds two helpers to PoolTest for filling an array and finding its elements again.
class ArrayTest : public PoolTest {
protected:
    // A new KTArray of recording objects named by the letters, held only by the array.
    KTArray* arrayOf(const std::string& letters)
    {
        KTArray* array = new KTArray();
        for (char letter : letters) {
            RecordingObject* object = make(std::string(1, letter));
            array->addObject(object);
            // Drops the reference from make(), leaving the array as sole owner.
            object->release();
        }
        return array;
    }

    // Returns the first match without retaining it, or null; the pointer lasts as long as
    // something else holds the object.
    RecordingObject* named(KTArray* array, const std::string& name)
    {
        for (KTObject* object : *array) {
            if (nameOf(object) == name) {
                return static_cast<RecordingObject*>(object);
            }
        }
        return nullptr;
    }
};

// A requested capacity of 0 becomes 1, and each append that finds the array full doubles it, so
// the fifth object takes it from 4 to 8.
TEST_F(ArrayTest, PlainArrayGrowsByDoubling)
{
    ktArray* arr = ktArrayNew(0);
    EXPECT_EQ(arr->capacity, 1u);
    const unsigned int expected[] = {1, 2, 4, 4, 8};
    for (unsigned int capacity : expected) {
        RecordingObject* object = make("x");
        ktArrayAppendObjectWithResize(arr, object);
        object->release();
        EXPECT_EQ(arr->capacity, capacity);
    }
    // 5 held plus 12 extra need 17 slots, so 8 doubles to 16 and then 32.
    ktArrayEnsureExtraCapacity(arr, 12);
    EXPECT_EQ(arr->capacity, 32u);
    ktArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    // The array held the last references, so freeing it destroys all five.
    EXPECT_EQ(destroyed.size(), 5u);
}

TEST_F(ArrayTest, ShrinkFitsCapacityToCount)
{
    struct Case {
        unsigned int count, capacity, shrunk;
    };
    // Covers spare room, an empty array that keeps one slot, and two arrays that already fit.
    const Case cases[] = {{3, 8, 3}, {0, 4, 1}, {0, 1, 1}, {2, 2, 2}};
    for (const Case& c : cases) {
        ktArray* arr = ktArrayNew(c.capacity);
        for (unsigned int i = 0; i < c.count; ++i) {
            ktArrayAppendObject(arr, make("x"));
        }
        ktArrayShrink(arr);
        EXPECT_EQ(arr->capacity, c.shrunk) << c.count << "/" << c.capacity;
        EXPECT_EQ(arr->count, c.count);
        for (unsigned int i = 0; i < c.count; ++i) {
            // These objects still carry the reference from make(). Giving it up here leaves the
            // array's own, which ktArrayFree then releases.
            arr->items[i]->release();
        }
        ktArrayFree(arr);
    }
}

TEST_F(ArrayTest, PlainArrayRemovals)
{
    KTArray* array = arrayOf("ABC");
    // This is the KTArray's own buffer, so edits through the C functions show up in
    // namesOf(array).
    ktArray* arr = array->getData();
    RecordingObject* a = named(array, "A");
    // Keeps A alive through the removals, so its count can still be read once the array has let go
    // of it.
    a->retain();
    ktArrayInsertObjectAtIndex(arr, a, 2);
    EXPECT_EQ(namesOf(array), "A B A C");

    ktArray* minus = ktArrayNew(1);
    ktArrayAppendObject(minus, a);
    ktArrayRemoveArray(arr, minus);
    EXPECT_EQ(namesOf(array), "B A C");
    // The three are this test's own, the remaining slot and `minus`; the removal took out just the
    // first A.
    EXPECT_EQ(a->retainCount(), 3u);

    ktArrayAppendObjectWithResize(arr, a);
    ktArrayFullRemoveArray(arr, minus);
    EXPECT_EQ(namesOf(array), "B C");
    // Both remaining slots were cleared, which leaves this test's reference and the one in
    // `minus`.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(ktArrayGetIndexOfObject(arr, a), 0xFFFFFFFFu);
    EXPECT_FALSE(ktArrayContainsObject(arr, a));
    ktArrayFree(minus);
    EXPECT_EQ(minus, nullptr);
    a->release();
    EXPECT_EQ(joined(destroyed), "A");

    ktArrayInsertObjectAtIndex(arr, make("D"), 1);
    // Drops the reference from make(), so that D is held by its slot alone.
    arr->items[1]->release();
    EXPECT_EQ(namesOf(array), "B D C");
    // The last object, C, moves into the hole left by B.
    ktArrayFastRemoveObjectAtIndex(arr, 0);
    EXPECT_EQ(namesOf(array), "C D");

    // A and B are already listed; clearing leaves just what the next call destroys.
    destroyed.clear();
    ktArrayRemoveAllObjects(arr);
    EXPECT_EQ(joined(destroyed), "D C");
    array->release();
}

// The slot's reference is not dropped but becomes the caller's, so A survives the removal and goes
// with the release below.
TEST_F(ArrayTest, RemoveAtIndexWithoutReleaseHandsTheReferenceBack)
{
    KTArray* array = arrayOf("AB");
    RecordingObject* a = named(array, "A");
    ktArrayRemoveObjectAtIndex(array->getData(), 0, false);
    EXPECT_EQ(namesOf(array), "B");
    EXPECT_TRUE(destroyed.empty());
    a->release();
    EXPECT_EQ(joined(destroyed), "A");
    array->release();
}

TEST_F(ArrayTest, ValueArrayKeepsAFreeSlotAfterAppends)
{
    // Only the addresses matter; they serve as four distinct values.
    int values[4] = {};
    ktCArray* arr = ktCArrayNew(2);
    ktCArrayAppendValue(arr, &values[0]);
    EXPECT_EQ(arr->capacity, 2u);
    // The second value would fill both slots, so the array doubles to keep one free.
    ktCArrayAppendValue(arr, &values[1]);
    EXPECT_EQ(arr->count, 2u);
    EXPECT_EQ(arr->capacity, 4u);

    // The third value leaves one slot of 4 free and needs no growth; the fourth would use it up,
    // so capacity goes to 8.
    ktCArrayInsertValueAtIndex(arr, &values[2], 0);
    EXPECT_EQ(arr->capacity, 4u);
    ktCArrayInsertValueAtIndex(arr, &values[3], 1);
    EXPECT_EQ(arr->capacity, 8u);
    EXPECT_EQ(arr->count, 4u);
    const void* order[] = {&values[2], &values[3], &values[0], &values[1]};
    for (unsigned int i = 0; i < 4; ++i) {
        EXPECT_EQ(arr->items[i], order[i]) << i;
    }

    ktCArray* minus = ktCArrayNew(1);
    ktCArrayAppendValueWithResize(minus, &values[3]);
    // Puts a second copy of the value at the end. Removing by array takes out the one at index 1,
    // and the copy shifts from index 4 to 3.
    ktCArrayAppendValueWithResize(arr, &values[3]);
    ktCArrayRemoveArray(arr, minus);
    EXPECT_EQ(arr->count, 4u);
    EXPECT_EQ(ktCArrayGetIndexOfValue(arr, &values[3]), 3u);
    ktCArrayFullRemoveArray(arr, minus);
    EXPECT_FALSE(ktCArrayContainsValue(arr, &values[3]));
    EXPECT_EQ(ktCArrayGetIndexOfValue(arr, &values[3]), 0xFFFFFFFFu);

    // The order is now values 2, 0, 1, so the last, value 1, lands in slot 0.
    ktCArrayFastRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(arr->items[0], &values[1]);
    ktCArrayRemoveValue(arr, &values[1]);
    EXPECT_EQ(arr->count, 1u);
    EXPECT_EQ(arr->items[0], &values[0]);

    // Appends the array to itself. The count has to be fixed before copying, or the loop would
    // chase its own growing end.
    ktCArrayAppendArrayWithResize(arr, arr);
    EXPECT_EQ(arr->count, 2u);
    ktCArrayRemoveValueAtIndex(arr, 0);
    ktCArrayRemoveAllValues(arr);
    EXPECT_EQ(arr->count, 0u);
    ktCArrayFree(minus);
    ktCArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
}

TEST_F(ArrayTest, EditingOperations)
{
    // One row of the table: the letters to start from, the edit, the letters left, and the names
    // destroyed during the edit in the order they went. `x` is an object named X that is not in
    // the array at first.
    struct Case {
        const char* what;
        const char* start;
        std::function<void(KTArray*, RecordingObject* x)> edit;
        const char* result;
        const char* released;
    };
    // Fetches elements by position; lambdas that need it capture it by value.
    auto at = [](KTArray* array, unsigned int i) { return array->objectAtIndex(i); };
    const Case cases[] = {
        {"replace", "ABC", [](KTArray* a, RecordingObject* x) { a->replaceObjectAtIndex(1, x, false); },
         "A X C", "B"},
        {"insert", "ABC", [](KTArray* a, RecordingObject* x) { a->insertObject(x, 0); }, "X A B C", ""},
        {"insert at end", "AB", [](KTArray* a, RecordingObject* x) { a->insertObject(x, 2); }, "A B X", ""},
        {"reverse five", "ABCDE", [](KTArray* a, RecordingObject*) { a->reverseObjects(); }, "E D C B A", ""},
        {"reverse four", "ABCD", [](KTArray* a, RecordingObject*) { a->reverseObjects(); }, "D C B A", ""},
        {"reverse one", "A", [](KTArray* a, RecordingObject*) { a->reverseObjects(); }, "A", ""},
        {"exchange objects", "ABC",
         [at](KTArray* a, RecordingObject*) { a->exchangeObject(at(a, 0), at(a, 2)); }, "C B A", ""},
        {"exchange with absent", "ABC",
         [at](KTArray* a, RecordingObject* x) { a->exchangeObject(at(a, 0), x); }, "A B C", ""},
        {"exchange indexes", "ABC", [](KTArray* a, RecordingObject*) { a->exchangeObjectAtIndex(0, 1); },
         "B A C", ""},
        {"remove object", "ABC", [at](KTArray* a, RecordingObject*) { a->removeObject(at(a, 1)); }, "A C",
         "B"},
        {"remove absent", "ABC", [](KTArray* a, RecordingObject* x) { a->removeObject(x); }, "A B C", ""},
        {"remove at index", "ABC", [](KTArray* a, RecordingObject*) { a->removeObjectAtIndex(0); }, "B C",
         "A"},
        {"remove last", "ABC", [](KTArray* a, RecordingObject*) { a->removeLastObject(); }, "A B", "C"},
        {"fast remove at index", "ABCD", [](KTArray* a, RecordingObject*) { a->fastRemoveObjectAtIndex(0); },
         "D B C", "A"},
        {"fast remove object", "ABCD", [at](KTArray* a, RecordingObject*) { a->fastRemoveObject(at(a, 1)); },
         "A D C", "B"},
        {"remove all", "ABC", [](KTArray* a, RecordingObject*) { a->removeAllObjects(); }, "", "C B A"},
        {"remove objects in array", "ABC",
         [at](KTArray* a, RecordingObject*) {
             // `minus` is autoreleased and retains C and A, so they leave the array but outlive
             // the edit. That is why this row expects nothing destroyed.
             KTArray* minus = KTArray::create(at(a, 2), at(a, 0), nullptr);
             a->removeObjectsInArray(minus);
         },
         "B", ""},
        {"append array", "AB", [](KTArray* a, RecordingObject*) { a->addObjectsFromArray(a); }, "A B A B",
         ""},
    };
    // Each row gets a new array and X. The checks come before X is released and the pool drained,
    // because both can destroy objects and add names that the edit did not cause.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destroyed.clear();
        KTArray* array = arrayOf(c.start);
        RecordingObject* x = make("X");
        c.edit(array, x);
        EXPECT_EQ(namesOf(array), c.result);
        EXPECT_EQ(joined(destroyed), c.released);
        x->release();
        KTPoolManager::sharedPoolManager()->pop();
        array->release();
    }
}

// Destruction order is visible to objects that refer to each other, so a change to it would be a
// change in behaviour.
TEST_F(ArrayTest, DestructorReleasesLastFirst)
{
    arrayOf("ABC")->release();
    EXPECT_EQ(joined(destroyed), "C B A");
}

// Creation with no capacity or 0 gives one slot, while an object list that starts with null gives
// no array at all.
TEST_F(ArrayTest, CapacityAndCreation)
{
    EXPECT_EQ(KTArray::create()->capacity(), 1u);
    EXPECT_EQ(KTArray::createWithCapacity(0)->capacity(), 1u);
    EXPECT_EQ(KTArray::createWithCapacity(7)->capacity(), 7u);
    EXPECT_EQ(KTArray::create(nullptr), nullptr);

    // The list goes through varargs, so it is passed as base pointers.
    KTObject* a = make("A");
    KTObject* b = make("B");
    KTArray* listed = KTArray::create(a, b, nullptr);
    EXPECT_EQ(namesOf(listed), "A B");
    // One reference from make() and one from `listed`.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(namesOf(KTArray::createWithObject(b)), "B");

    // The same object is initialized several times below, so each init must let go of the earlier
    // contents and buffer.
    KTArray* array = new KTArray(5);
    EXPECT_FALSE(array->initWithObjects(nullptr));
    EXPECT_TRUE(array->initWithObjects(b, a, nullptr));
    EXPECT_EQ(namesOf(array), "B A");
    // The old capacity of 5 is not carried over: the buffer starts again and holds just the two
    // listed objects.
    EXPECT_EQ(array->capacity(), 2u);
    // Source and target are the same array, so its elements must survive the dropping of the old
    // buffer.
    EXPECT_TRUE(array->initWithArray(array));
    EXPECT_EQ(namesOf(array), "B A");
    array->addObject(a);
    array->reduceMemoryFootprint();
    // The contents are now B A A, and the capacity is cut to those three.
    EXPECT_EQ(array->capacity(), 3u);
    EXPECT_EQ(array->lastObject(), a);
    // The search returns the first match, although A is also at index 2.
    EXPECT_EQ(array->indexOfObject(a), 1u);
    EXPECT_TRUE(array->init());
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->lastObject(), nullptr);
    // The decimal form of KT_INVALID_INDEX.
    EXPECT_EQ(array->indexOfObject(a), 4294967295u);
    EXPECT_EQ(array->randomObject(), nullptr);
    array->release();
    a->release();
    b->release();
}

// initWithArray stores the same objects again, while createWithArray and copy() hold new ones; a
// copied recording object adds a mark to its name, so A becomes A'.
TEST_F(ArrayTest, InitWithArraySharesButCreateWithArrayCopies)
{
    KTArray* source = arrayOf("AB");
    KTArray* shared = new KTArray();
    shared->initWithArray(source);
    EXPECT_EQ(shared->objectAtIndex(0), source->objectAtIndex(0));
    EXPECT_EQ(shared->capacity(), 2u);

    KTArray* copied = KTArray::createWithArray(source);
    EXPECT_EQ(namesOf(copied), "A' B'");
    EXPECT_NE(copied->objectAtIndex(0), source->objectAtIndex(0));
    // The new array is the copy's sole owner; a count of 2 would mean the reference from copying
    // was not given up.
    EXPECT_EQ(copied->objectAtIndex(0)->retainCount(), 1u);
    EXPECT_EQ(copied->capacity(), 2u);

    // Elements that cannot be copied are left out of the copy.
    KTObject* plain = new KTObject();
    source->addObject(plain);
    plain->release();
    KTObject* copy = source->copy();
    EXPECT_EQ(namesOf(static_cast<KTArray*>(copy)), "A' B'");
    // copy() hands over a reference, unlike createWithArray, whose result is autoreleased.
    copy->release();
    shared->release();
    source->release();
}

TEST_F(ArrayTest, EqualityComparesElementByElement)
{
    // Everything made here is autoreleased, so the test has nothing to release itself.
    auto texts = [](std::initializer_list<const char*> values) {
        KTArray* array = KTArray::create();
        for (const char* value : values) {
            array->addObject(KTString::create(value));
        }
        return array;
    };
    KTArray* left = texts({"a", "b"});
    EXPECT_TRUE(left->isEqualToArray(texts({"a", "b"})));
    EXPECT_FALSE(left->isEqualToArray(texts({"a", "c"})));
    // The comparison runs over the left array's elements, so extra ones on the right do not
    // matter. A right side that is too short does fail, which makes the result depend on which
    // array is asked.
    EXPECT_TRUE(left->isEqualToArray(texts({"a", "b", "c"})));
    EXPECT_FALSE(left->isEqualToArray(texts({"a"})));
}

TEST_F(ArrayTest, RandomObjectIsAMember)
{
    KTArray* array = arrayOf("ABCDE");
    // A fixed seed makes the picks the same on each run with a given C library.
    srand(7);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(array->containsObject(array->randomObject()));
    }
    // With one element there is just one possible pick, which catches an index that runs past the
    // end.
    KTArray* single = arrayOf("Q");
    EXPECT_EQ(nameOf(single->randomObject()), "Q");
    single->release();
    array->release();
}

} // namespace
} // namespace test
} // namespace kite
