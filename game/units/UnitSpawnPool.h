#ifndef ASHVALE_UNITS_UNITSPAWNPOOL_H
#define ASHVALE_UNITS_UNITSPAWNPOOL_H

#include <map>
#include <vector>

#include "engine/base/KTObject.h"

namespace ashvale {

class Unit;

// Pre-built units by unit type, so that the factory can hand out a ready unit. The pool holds
// one reference on every listed unit; a unit is free while that is its only one.
class UnitSpawnPool : public kite::KTObject {
public:
    UnitSpawnPool() = default;
    ~UnitSpawnPool() override;

    static UnitSpawnPool* create();
    bool initPool();

    void add(Unit* unit);
    // The first free unit of the type; it leaves the pool with the pool's reference, which the
    // caller takes over. Null when no unit of the type is free.
    Unit* getAndRemove(int unitType);

private:
    std::map<int, std::vector<Unit*>> unitsByType;
};

} // namespace ashvale

#endif
