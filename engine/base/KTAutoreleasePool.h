#ifndef KITE_BASE_KTAUTORELEASEPOOL_H
#define KITE_BASE_KTAUTORELEASEPOOL_H

#include "engine/base/KTObject.h"

namespace kite {

class KTArray;

// Holds the references handed over by autorelease until the pool is cleared.
class KTAutoreleasePool : public KTObject {
public:
    KTAutoreleasePool();
    ~KTAutoreleasePool() override;

    void addObject(KTObject* object);
    void removeObject(KTObject* object);
    void clear();

    bool containsObject(KTObject* object) const;
    unsigned int count() const;

private:
    friend class KTPoolManager;

    KTArray* managedObjects;
};

// The process-wide stack of autorelease pools; the top pool is the current one.
class KTPoolManager {
public:
    static KTPoolManager* sharedPoolManager();
    static void purgePoolManager();

    void push();
    void pop();
    void addObject(KTObject* object);
    void removeObject(KTObject* object);
    KTAutoreleasePool* getCurReleasePool();
    void finalize();

    unsigned int poolCount() const;

private:
    KTPoolManager();
    ~KTPoolManager();

    KTArray* poolStack;
    KTAutoreleasePool* currentPool;
};

} // namespace kite

#endif
