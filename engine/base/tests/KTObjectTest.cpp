/*
 * Checks reference counting together with the autorelease pools. Objects made by the fixture add
 * their name to a list when they are destroyed, so the tests read both the moment and the order of
 * destruction from it. An autorelease leaves the count alone and puts an entry into the current
 * pool; popping or purging pools later pays back one release per entry. The pools form a stack
 * held by a shared manager.
 */
#include "engine/base/KTObject.h"

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTThread.h"
#include "engine/base/kiteVersion.h"
#include "engine/base/tests/RecordingObject.h"

namespace kite {
namespace test {
namespace {

using ObjectTest = PoolTest;

TEST_F(ObjectTest, NewObjectHasOneReferenceAndTheNextId)
{
    KTObject* first = new KTObject();
    KTObject* second = new KTObject();
    // Ids are handed out one by one, so this holds only while no other object is created between
    // the two.
    EXPECT_EQ(second->objectId, first->objectId + 1);
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_TRUE(second->isSingleReference());
    EXPECT_EQ(second->getAutoreleaseCount(), 0u);
    EXPECT_EQ(second->scriptId, 0);
    first->release();
    second->release();
}

TEST_F(ObjectTest, ReleaseDestroysAtZero)
{
    RecordingObject* object = make("A");
    object->retain();
    EXPECT_EQ(object->retainCount(), 2u);
    EXPECT_FALSE(object->isSingleReference());
    object->release();
    EXPECT_TRUE(destroyed.empty());
    object->release();
    EXPECT_EQ(joined(destroyed), "A");
}

TEST_F(ObjectTest, PlainObjectCopiesToNullAndEqualsOnlyItself)
{
    KTObject* object = new KTObject();
    KTObject* other = new KTObject();
    EXPECT_EQ(object->copy(), nullptr);
    EXPECT_TRUE(object->isEqual(object));
    EXPECT_FALSE(object->isEqual(other));
    object->release();
    other->release();
}

TEST_F(ObjectTest, AutoreleaseHandsTheReferenceToThePool)
{
    RecordingObject* object = make("A");
    EXPECT_EQ(object->autorelease(), object);
    // The pool takes over the existing reference instead of adding one, so the count stays at 1
    // and only the number of pending releases grows.
    EXPECT_EQ(object->retainCount(), 1u);
    EXPECT_EQ(object->getAutoreleaseCount(), 1u);
    // The first autorelease pushed a pool of its own.
    EXPECT_EQ(KTPoolManager::sharedPoolManager()->poolCount(), 1u);
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(joined(destroyed), "A");
}

TEST_F(ObjectTest, RetainedObjectSurvivesTheDrain)
{
    RecordingObject* object = make("A");
    object->autorelease();
    object->retain();
    // The count is 2 here. The drain takes one reference for the single pool entry and leaves the
    // one from retain().
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(object->retainCount(), 1u);
    EXPECT_EQ(object->getAutoreleaseCount(), 0u);
    object->release();
}

TEST_F(ObjectTest, DrainReleasesInReverseOrderOfAutorelease)
{
    make("A")->autorelease();
    make("B")->autorelease();
    make("C")->autorelease();
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(joined(destroyed), "C B A");
}

TEST_F(ObjectTest, ObjectAutoreleasedTwiceIsReleasedTwice)
{
    RecordingObject* object = make("A");
    // Two pool entries need two references. Without this retain the drain would release the object
    // once more than it is owned.
    object->retain();
    object->autorelease();
    object->autorelease();
    EXPECT_EQ(object->getAutoreleaseCount(), 2u);
    EXPECT_EQ(KTPoolManager::sharedPoolManager()->getCurReleasePool()->count(), 2u);
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(joined(destroyed), "A");
}

TEST_F(ObjectTest, PopWithOnePoolDrainsItAndKeepsIt)
{
    KTPoolManager* manager = KTPoolManager::sharedPoolManager();
    manager->push();
    KTAutoreleasePool* pool = manager->getCurReleasePool();
    make("A")->autorelease();
    // The last pool is emptied but not removed, so pointers to it stay valid across the pop.
    manager->pop();
    EXPECT_EQ(joined(destroyed), "A");
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(manager->getCurReleasePool(), pool);
    EXPECT_EQ(pool->count(), 0u);
}

TEST_F(ObjectTest, PopWithTwoPoolsDrainsTheTopAndMakesTheBottomCurrent)
{
    KTPoolManager* manager = KTPoolManager::sharedPoolManager();
    manager->push();
    KTAutoreleasePool* bottom = manager->getCurReleasePool();
    make("A")->autorelease();
    manager->push();
    make("B")->autorelease();
    // With another pool below, the top one is drained and dropped. A waits in the bottom pool and
    // is untouched until the second pop.
    manager->pop();
    EXPECT_EQ(joined(destroyed), "B");
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(manager->getCurReleasePool(), bottom);
    manager->pop();
    EXPECT_EQ(joined(destroyed), "B A");
}

TEST_F(ObjectTest, PopWithoutPoolDoesNothing)
{
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(KTPoolManager::sharedPoolManager()->poolCount(), 0u);
}

// An object destroyed while pooled must leave every pool, or a later drain releases freed
// memory (the sanitizer would report it).
TEST_F(ObjectTest, ObjectDestroyedWhilePooledIsNeverReleasedAgain)
{
    KTPoolManager* manager = KTPoolManager::sharedPoolManager();
    manager->push();
    RecordingObject* inBottom = make("A");
    inBottom->autorelease();
    manager->push();
    RecordingObject* twice = make("B");
    twice->retain();
    twice->autorelease();
    twice->autorelease();
    RecordingObject* kept = make("C");
    kept->autorelease();

    // A sits in the bottom pool while the top one is current, so its destruction has to clean up
    // more than the current pool.
    inBottom->release();
    twice->release();
    // B had two references and two entries. This release destroys it and takes both entries out,
    // which leaves C alone in the top pool.
    twice->release();
    EXPECT_EQ(joined(destroyed), "A B");
    EXPECT_EQ(manager->getCurReleasePool()->count(), 1u);

    manager->pop();
    manager->pop();
    EXPECT_EQ(joined(destroyed), "A B C");
}

TEST_F(ObjectTest, PoolRemoveObjectTakesItOutWithoutReleasing)
{
    // No pool has been pushed yet; asking for the current one creates it, and the autoreleases
    // below go into the same pool.
    KTAutoreleasePool* pool = KTPoolManager::sharedPoolManager()->getCurReleasePool();
    RecordingObject* object = make("A");
    object->retain();
    object->autorelease();
    object->autorelease();
    // One call takes out both entries. Neither the references nor the autorelease count change, so
    // the test has to release twice itself.
    pool->removeObject(object);
    EXPECT_FALSE(pool->containsObject(object));
    EXPECT_EQ(object->retainCount(), 2u);
    EXPECT_EQ(object->getAutoreleaseCount(), 2u);
    EXPECT_TRUE(destroyed.empty());
    // What the pool no longer holds is the caller's again.
    object->release();
    object->release();
    EXPECT_EQ(joined(destroyed), "A");
}

// A destructor that autoreleases while the pool drains gets its object released in the same
// drain.
TEST_F(ObjectTest, ObjectsAutoreleasedDuringADrainAreReleasedByIt)
{
    struct Spawner : RecordingObject {
        using RecordingObject::RecordingObject;
        // This body runs before the base destructor, so the child is already in the pool when the
        // parent's name is logged. The child's name follows when the same drain reaches it.
        ~Spawner() override { (new RecordingObject("child", log))->autorelease(); }
    };
    (new Spawner("parent", &destroyed))->autorelease();
    KTPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(joined(destroyed), "parent child");
    EXPECT_EQ(KTPoolManager::sharedPoolManager()->getCurReleasePool()->count(), 0u);
}

TEST_F(ObjectTest, PurgeDrainsEveryPoolBottomFirst)
{
    KTPoolManager* manager = KTPoolManager::sharedPoolManager();
    manager->push();
    make("A")->autorelease();
    manager->push();
    make("B")->autorelease();
    // The order is the reverse of repeated pops, which would drain B's pool first.
    KTPoolManager::purgePoolManager();
    EXPECT_EQ(joined(destroyed), "A B");
}

TEST(KiteVersionTest, NamesTheEngine)
{
    EXPECT_STREQ(kiteVersion(), "kite 2.6.0");
    KTThread thread;
    thread.createAutoreleasePool();
}

} // namespace
} // namespace test
} // namespace kite
