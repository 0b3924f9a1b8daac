/*
 * Delays releases: an autoreleased object's reference moves into the current pool and is dropped
 * when that pool is cleared. The manager keeps a stack of pools, makes the first one on demand,
 * and sends new objects to the top one. Each object counts its own pool entries, and that count
 * lets it be taken out of the pools again without searching further than needed.
 */
#include "engine/base/KTAutoreleasePool.h"

#include "engine/base/KTArray.h"

namespace kite {

KTAutoreleasePool::KTAutoreleasePool() : managedObjects(new KTArray(1))
{
}

KTAutoreleasePool::~KTAutoreleasePool()
{
    managedObjects->release();
}

void KTAutoreleasePool::addObject(KTObject* object)
{
    // The array retains the object before the caller's reference is released; the other way round,
    // an object with one reference would be destroyed here. The reference count ends up unchanged.
    managedObjects->addObject(object);
    ++object->autoreleaseCount;
    object->release();
}

void KTAutoreleasePool::removeObject(KTObject* object)
{
    for (uint32_t i = 0; i < object->autoreleaseCount; ++i) {
        // Taken out without a release, once for each entry the object has counted.
        managedObjects->removeObject(object, false);
    }
}

void KTAutoreleasePool::clear()
{
    const unsigned int count = managedObjects->count();
    if (count == 0) {
        return;
    }
    // The counts go down before the array lets go of its objects, since the release may destroy
    // them. An object entered twice is counted down twice.
    for (unsigned int i = count; i-- > 0;) {
        KTObject* object = managedObjects->objectAtIndex(i);
        if (object == nullptr) {
            break;
        }
        --object->autoreleaseCount;
    }
    managedObjects->removeAllObjects();
}

bool KTAutoreleasePool::containsObject(KTObject* object) const
{
    return managedObjects->containsObject(object);
}

unsigned int KTAutoreleasePool::count() const
{
    return managedObjects->count();
}

namespace {
KTPoolManager* sharedInstance = nullptr;
}

KTPoolManager* KTPoolManager::sharedPoolManager()
{
    if (sharedInstance == nullptr) {
        sharedInstance = new KTPoolManager();
    }
    return sharedInstance;
}

void KTPoolManager::purgePoolManager()
{
    delete sharedInstance;
    // Reset so that the next sharedPoolManager call builds a new manager.
    sharedInstance = nullptr;
}

KTPoolManager::KTPoolManager() : poolStack(new KTArray(1)), currentPool(nullptr)
{
}

KTPoolManager::~KTPoolManager()
{
    // Cleared while the stack and current pool still stand, as destroying objects can run code
    // that uses them.
    finalize();
    currentPool = nullptr;
    if (poolStack->count() > 0) {
        poolStack->removeObjectAtIndex(0);
    }
    poolStack->release();
}

void KTPoolManager::push()
{
    KTAutoreleasePool* pool = new KTAutoreleasePool();
    currentPool = pool;
    poolStack->addObject(pool);
    // The stack now holds the only reference; currentPool merely points at the pool.
    pool->release();
}

void KTPoolManager::pop()
{
    if (currentPool == nullptr) {
        return;
    }
    currentPool->clear();
    const unsigned int count = poolStack->count();
    // The bottom pool is cleared but stays. With three pools, index 2 is removed and index 1
    // becomes current.
    if (count > 1) {
        poolStack->removeObjectAtIndex(count - 1);
        currentPool = static_cast<KTAutoreleasePool*>(poolStack->lastObject());
    }
}

void KTPoolManager::addObject(KTObject* object)
{
    getCurReleasePool()->addObject(object);
}

// An object may sit in pools below the current one (autoreleased before a push), so every
// pool is searched from the top down; otherwise a lower pool would later release a
// destroyed object.
void KTPoolManager::removeObject(KTObject* object)
{
    // The count covers entries in all pools, so the search can stop as soon as it reaches zero.
    uint32_t remaining = object->getAutoreleaseCount();
    for (unsigned int i = poolStack->count(); remaining > 0 && i-- > 0;) {
        KTAutoreleasePool* pool = static_cast<KTAutoreleasePool*>(poolStack->objectAtIndex(i));
        KTArray* objects = pool->managedObjects;
        while (remaining > 0 && objects->containsObject(object)) {
            objects->removeObject(object, false);
            --remaining;
        }
    }
}

KTAutoreleasePool* KTPoolManager::getCurReleasePool()
{
    // Lets objects be autoreleased before the first push, and makes sure the result is not null.
    if (currentPool == nullptr) {
        push();
    }
    return currentPool;
}

void KTPoolManager::finalize()
{
    // Empties the pools but leaves them on the stack.
    const unsigned int count = poolStack->count();
    for (unsigned int i = 0; i < count; ++i) {
        static_cast<KTAutoreleasePool*>(poolStack->objectAtIndex(i))->clear();
    }
}

unsigned int KTPoolManager::poolCount() const
{
    return poolStack->count();
}

} // namespace kite
