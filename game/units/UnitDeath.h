#ifndef ASHVALE_UNITS_UNITDEATH_H
#define ASHVALE_UNITS_UNITDEATH_H

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class Unit;

// Takes a destroyed unit off the map and out of the match at the end of combat, its cargo with
// it, and runs a unit's self-destroy on request.
class UnitDeath : public Component {
public:
    UnitDeath();
    ~UnitDeath() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

    void scheduleSelfDestroy();
    bool isSelfDestroying() const { return selfDestroying; }

private:
    void leaveMap();
    void selfDestroy();
    void finishSelfDestroy();

    Unit* owner;
    bool selfDestroying;
    HexMap* map;
};

} // namespace ashvale

#endif
