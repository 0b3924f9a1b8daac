#ifndef ASHVALE_UNITS_CALCULATEFIRERANGE_H
#define ASHVALE_UNITS_CALCULATEFIRERANGE_H

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class Unit;

// Works out the tiles a unit can fire at, flags them as its interaction range and publishes
// them under "fire.range" for the components that look for targets.
class CalculateFireRange : public Component {
public:
    CalculateFireRange();
    ~CalculateFireRange() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

private:
    void calculate();

    Unit* unit;
    HexMap* map;
};

} // namespace ashvale

#endif
