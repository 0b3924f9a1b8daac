#ifndef ASHVALE_MODEL_UNITCATEGORY_H
#define ASHVALE_MODEL_UNITCATEGORY_H

namespace ashvale {

// What a unit type is, as numbered in the unit file; strong-against factors are indexed by it.
enum UnitCategory : int {
    UNIT_CATEGORY_BUILDING = 0,
    UNIT_CATEGORY_AIRPLANES = 1,
    UNIT_CATEGORY_ANTI_AIRPLANES = 2,
    UNIT_CATEGORY_ARTILLERY = 3,
    UNIT_CATEGORY_TRUCK = 4,
    UNIT_CATEGORY_TANK = 5,
    UNIT_CATEGORY_INFANTRY = 6,
    UNIT_CATEGORY_ANTI_INFANTRY = 7,
};

const int UNIT_CATEGORY_COUNT = 8;

} // namespace ashvale

#endif
