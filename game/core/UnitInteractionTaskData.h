#ifndef ASHVALE_CORE_UNITINTERACTIONTASKDATA_H
#define ASHVALE_CORE_UNITINTERACTIONTASKDATA_H

#include "game/core/TaskData.h"

namespace ashvale {

class Unit;

// A task between two units: the active one acts on the passive one. Either may be null; the
// record keeps the units it holds alive.
class UnitInteractionTaskData : public TaskData {
public:
    UnitInteractionTaskData(TaskIdentifier taskId, Unit* activeUnit, Unit* passiveUnit);
    UnitInteractionTaskData(TaskIdentifier taskId, Unit* activeUnit, Unit* passiveUnit, int arg1, int arg2);
    ~UnitInteractionTaskData() override;

    UnitInteractionTaskData(const UnitInteractionTaskData&) = delete;
    UnitInteractionTaskData& operator=(const UnitInteractionTaskData&) = delete;

    Unit* getActiveUnit() const { return activeUnit; }
    Unit* getPassiveUnit() const { return passiveUnit; }

private:
    Unit* activeUnit;
    Unit* passiveUnit;
};

} // namespace ashvale

#endif
