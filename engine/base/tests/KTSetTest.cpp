/*
 * Checks how the set orders its members and counts references to them. Members come out sorted by
 * pointer value whatever the order of insertion, and the set holds one reference to each, which it
 * gives up on removal. The expected retain counts start from the one reference the test gets from
 * make() and releases itself.
 */
#include "engine/base/KTSet.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

using SetTest = PoolTest;

TEST_F(SetTest, IteratesInAscendingAddressOrder)
{
    std::vector<KTObject*> objects;
    for (int i = 0; i < 8; ++i) {
        objects.push_back(make("o"));
    }
    KTSet* set = KTSet::create();
    EXPECT_EQ(set->anyObject(), nullptr);
    // Inserted in an order unrelated to the addresses.
    for (int i : {5, 2, 7, 0, 3, 6, 1, 4}) {
        set->addObject(objects[i]);
    }
    std::vector<KTObject*> sorted = objects;
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise.
    std::sort(sorted.begin(), sorted.end(), std::less<KTObject*>());
    EXPECT_EQ(std::vector<KTObject*>(set->begin(), set->end()), sorted);
    EXPECT_EQ(set->anyObject(), sorted.front());
    for (KTObject* object : objects) {
        object->release();
    }
}

TEST_F(SetTest, MembersHoldOneReferenceEach)
{
    KTSet* set = KTSet::create();
    RecordingObject* member = make("member");
    RecordingObject* stranger = make("stranger");
    set->addObject(member);
    set->addObject(member);
    // Adding the same object again or adding null changes nothing, so the count stays 1 and the
    // member has 2 references: the test's and the set's.
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 1u);
    EXPECT_EQ(member->retainCount(), 2u);
    EXPECT_TRUE(set->containsObject(member));
    EXPECT_FALSE(set->containsObject(stranger));

    set->removeObject(stranger);
    EXPECT_EQ(stranger->retainCount(), 1u);
    EXPECT_EQ(member->retainCount(), 2u);

    KTSet* copied = set->copy();
    KTSet* mutableCopied = set->mutableCopy();
    EXPECT_TRUE(copied->containsObject(member));
    // The test, the set and the two copies hold one reference each, which makes 4.
    EXPECT_EQ(member->retainCount(), 4u);
    copied->release();
    mutableCopied->release();

    set->removeObject(member);
    EXPECT_EQ(set->count(), 0u);
    EXPECT_EQ(member->retainCount(), 1u);
    member->release();
    stranger->release();
}

TEST_F(SetTest, RemoveAllReleasesInAddressOrder)
{
    KTSet* set = new KTSet();
    std::vector<RecordingObject*> objects;
    for (const char* name : {"a", "b", "c"}) {
        objects.push_back(make(name));
        set->addObject(objects.back());
        // The set now holds the last reference, so removeAllObjects() destroys the objects and
        // their names land in destroyed in release order.
        objects.back()->release();
    }
    std::sort(objects.begin(), objects.end(), std::less<RecordingObject*>());
    std::vector<std::string> expected;
    for (RecordingObject* object : objects) {
        expected.push_back(object->name);
    }
    set->removeAllObjects();
    EXPECT_EQ(destroyed, expected);
    EXPECT_EQ(set->count(), 0u);
    set->release();
}

} // namespace
} // namespace test
} // namespace kite
