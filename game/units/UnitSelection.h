#ifndef ASHVALE_UNITS_UNITSELECTION_H
#define ASHVALE_UNITS_UNITSELECTION_H

#include "game/core/Component.h"

namespace ashvale {

class Unit;

// Makes a unit selectable. Taps on the unit select or unselect it; a tap on another unit or on a
// tile goes to the selected unit's components first, so that they may take it as a target
// before the selection moves on. The match shares the selection under "active.selection".
class UnitSelection : public Component {
public:
    UnitSelection();

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

    void select();
    void unselect();
    bool isSelected() const { return selected; }

private:
    void handleTap();
    void unmarkPath();
    bool isDestinationFor(GameObject* selection) const;

    Unit* unit;
    bool selected;
};

} // namespace ashvale

#endif
