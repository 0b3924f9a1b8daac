/*
 * Implements the reference counting, unique ids and default hooks that engine objects share.
 * Retain and release count on the object itself, autorelease passes it to the pool manager, and
 * the release that reaches zero deletes it. The destructor then detaches the object from the pool
 * and, where needed, from the script engine.
 */
#include "engine/base/KTObject.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDataVisitor.h"
#include "engine/base/KTScriptSupport.h"

#include <atomic>

namespace kite {

namespace {
// Reference counts belong to the main thread, but the texture loader thread creates images too.
std::atomic<uint32_t> lastObjectId{0};
}

KTObject* KTCopying::copyWithZone(KTZone*)
{
    return nullptr;
}

KTObject::KTObject()
    : objectId(++lastObjectId), scriptId(0), referenceCount(1), autoreleaseCount(0)
{
}

KTObject::~KTObject()
{
    // A pool entry left behind would later release an object that no longer exists.
    if (autoreleaseCount != 0) {
        KTPoolManager::sharedPoolManager()->removeObject(this);
    }
    KTScriptEngineProtocol* engine = KTScriptEngineManager::sharedManager()->getScriptEngine();
    if (engine == nullptr) {
        return;
    }
    // A tracking engine is told of each destroyed object, even one whose scriptId is 0.
    if (scriptId != 0 || engine->getScriptType() == kScriptTypeTracking) {
        engine->removeScriptObjectByKTObject(this);
    }
}

void KTObject::retain()
{
    ++referenceCount;
}

void KTObject::release()
{
    if (--referenceCount == 0) {
        delete this;
    }
}

KTObject* KTObject::autorelease()
{
    KTPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

KTObject* KTObject::copy()
{
    return copyWithZone(nullptr);
}

bool KTObject::isSingleReference() const
{
    return referenceCount == 1;
}

uint32_t KTObject::retainCount() const
{
    return referenceCount;
}

uint32_t KTObject::getAutoreleaseCount() const
{
    return autoreleaseCount;
}

bool KTObject::isEqual(const KTObject* object)
{
    return this == object;
}

void KTObject::acceptVisitor(KTDataVisitor& visitor)
{
    visitor.visitObject(this);
}

void KTObject::update(float)
{
}

} // namespace kite
