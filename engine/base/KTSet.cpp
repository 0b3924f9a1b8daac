/*
 * Implements an object set in which membership and ownership move together: an object is retained
 * when it enters and released when it leaves. Members are compared by pointer, so two equal but
 * separate objects can both be present.
 */
#include "engine/base/KTSet.h"

#include "engine/base/KTDataVisitor.h"

namespace kite {

KTSet::KTSet() = default;

KTSet::KTSet(const KTSet& other) : KTObject(), members(other.members)
{
    // The copied pointers need references of their own, because both sets will release them
    // independently.
    for (KTObject* member : members) {
        member->retain();
    }
}

KTSet::~KTSet()
{
    removeAllObjects();
}

KTSet* KTSet::create()
{
    KTSet* set = new KTSet();
    set->autorelease();
    return set;
}

KTSet* KTSet::copy()
{
    return new KTSet(*this);
}

KTSet* KTSet::mutableCopy()
{
    return new KTSet(*this);
}

void KTSet::addObject(KTObject* object)
{
    // The second part of the insert result is false for a duplicate, so adding an object twice
    // still takes one reference.
    if (object != nullptr && members.insert(object).second) {
        object->retain();
    }
}

void KTSet::removeObject(KTObject* object)
{
    // Erasing first means the release happens only for a real member; an absent or null pointer is
    // never dereferenced.
    if (members.erase(object) > 0) {
        object->release();
    }
}

// The members leave the set before any is released, so destructors see it empty.
void KTSet::removeAllObjects()
{
    std::set<KTObject*> released;
    released.swap(members);
    for (KTObject* member : released) {
        member->release();
    }
}

bool KTSet::containsObject(KTObject* object) const
{
    return members.count(object) > 0;
}

unsigned int KTSet::count() const
{
    return static_cast<unsigned int>(members.size());
}

KTObject* KTSet::anyObject() const
{
    return members.empty() ? nullptr : *members.begin();
}

KTSetIterator KTSet::begin() const
{
    return members.begin();
}

KTSetIterator KTSet::end() const
{
    return members.end();
}

void KTSet::acceptVisitor(KTDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace kite
