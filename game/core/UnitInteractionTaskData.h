#ifndef ASHVALE_CORE_UNITINTERACTIONTASKDATA_H
#define ASHVALE_CORE_UNITINTERACTIONTASKDATA_H

#include "game/core/GameObjectPointer.h"
#include "game/core/TaskData.h"

namespace ashvale {

class Unit;

// A task between two units: the active one acts on the passive one. Either may be null; the
// record keeps the units it holds alive.
class UnitInteractionTaskData : public TaskData {
public:
    UnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit,
                            GameObjectPointer<Unit> passiveUnit);
    UnitInteractionTaskData(TaskIdentifier taskId, GameObjectPointer<Unit> activeUnit,
                            GameObjectPointer<Unit> passiveUnit, int arg1, int arg2);
    ~UnitInteractionTaskData() override;

    UnitInteractionTaskData(const UnitInteractionTaskData&) = delete;
    UnitInteractionTaskData& operator=(const UnitInteractionTaskData&) = delete;

    Unit* getActiveUnit() const { return activeUnit.get(); }
    Unit* getPassiveUnit() const { return passiveUnit.get(); }

private:
    GameObjectPointer<Unit> activeUnit;
    GameObjectPointer<Unit> passiveUnit;
};

} // namespace ashvale

#endif
