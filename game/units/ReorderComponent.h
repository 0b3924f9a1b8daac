#ifndef ASHVALE_UNITS_REORDERCOMPONENT_H
#define ASHVALE_UNITS_REORDERCOMPONENT_H

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class Unit;

// Keeps a unit's z order among the map's children right for its tile and drawing layer, so
// that lower rows draw over higher ones and higher layers over lower ones.
class ReorderComponent : public Component {
public:
    ReorderComponent();
    ~ReorderComponent() override;

    static ReorderComponent* createComponentForUnit(Unit* unit, int priority, const char* identifier);
    bool initComponentForUnit(Unit* unit, int priority, const char* identifier);

    // Task 22: first value 1 takes the second value as the z order, otherwise the unit's tile
    // and layer decide.
    void handleTask(const TaskData& task) override;

private:
    Unit* unit;
    HexMap* map;
};

} // namespace ashvale

#endif
