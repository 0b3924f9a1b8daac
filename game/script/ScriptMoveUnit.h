#ifndef ASHVALE_SCRIPT_SCRIPTMOVEUNIT_H
#define ASHVALE_SCRIPT_SCRIPTMOVEUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

class Path;

// Moves a unit along a path to a tile, or to the nearest tile it can reach within 1 to 5 of it;
// the move costs the unit none of its turn.
class ScriptMoveUnit : public ScriptUnitTask {
public:
    // Null when the unit is missing or no tile within 5 of the target can be reached.
    static ScriptMoveUnit* createWithUnitTarget(int unitId, int x, int y, kite::KTObject* target,
                                                SingleIdCallback callback, const std::string& callbackName,
                                                int taskHandle);
    // The path to the tile itself, else the cheapest to a tile within 1, then 2, up to 5 of it;
    // null when none has a route.
    static Path* findPath(Unit* unit, int x, int y);

private:
    ScriptMoveUnit(kite::KTObject* target, SingleIdCallback callback, const std::string& callbackName,
                   int taskHandle);
    bool initWithUnitTarget(int unitId, int x, int y);

    bool isEndMessage(const Message& message) const override;
    void cleanUp() override;
};

} // namespace ashvale

#endif
