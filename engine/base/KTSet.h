#ifndef KITE_BASE_KTSET_H
#define KITE_BASE_KTSET_H

#include <set>

#include "engine/base/KTObject.h"

namespace kite {

typedef std::set<KTObject*>::const_iterator KTSetIterator;

// Set of objects in ascending address order; each member holds one reference.
class KTSet : public KTObject {
public:
    KTSet();
    KTSet(const KTSet& other);
    ~KTSet() override;

    static KTSet* create();

    // New sets with one reference owned by the caller.
    KTSet* copy();
    KTSet* mutableCopy();

    void addObject(KTObject* object);
    void removeObject(KTObject* object);
    void removeAllObjects();

    bool containsObject(KTObject* object) const;
    unsigned int count() const;
    // The member with the lowest address, or null.
    KTObject* anyObject() const;

    KTSetIterator begin() const;
    KTSetIterator end() const;

    void acceptVisitor(KTDataVisitor& visitor) override;

private:
    std::set<KTObject*> members;
};

} // namespace kite

#endif
