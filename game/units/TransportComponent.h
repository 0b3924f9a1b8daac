#ifndef ASHVALE_UNITS_TRANSPORTCOMPONENT_H
#define ASHVALE_UNITS_TRANSPORTCOMPONENT_H

#include <vector>

#include "game/core/Component.h"

namespace ashvale {

class Unit;

// What a transporter holds: its capacity from the unit type and the units it carries, in the
// order they boarded. The carried units are not retained: they stay in the global unit list.
class TransportComponent : public Component {
public:
    TransportComponent();
    ~TransportComponent() override;

    static TransportComponent* createTransportComponentForUnit(Unit* unit, int priority, const char* identifier);
    bool initForObject(GameObject* object, int priority, const char* identifier) override;

    int getMaxLoad() const;
    const std::vector<Unit*>& getLoadedUnits() const { return loadedUnits; }
    // Refuses a unit already aboard and a unit beyond the capacity.
    bool loadUnit(Unit* cargo);
    void unloadUnit(Unit* cargo);
    bool hasSpace() const;
    // Puts the cargo aboard the carrier as level placement, spawns, loads and replays do: into the
    // carrier's hold and with the carrier as its transporting unit. False, with the cargo left as
    // it was, when the carrier has no hold or no room.
    static bool placeAboard(Unit* cargo, Unit* carrier);
    // Empties the hold of every listed unit that has one; the cargo keeps its carrier until it is
    // placed again.
    static void emptyAllHolds();

private:
    Unit* unit;
    std::vector<Unit*> loadedUnits;
};

} // namespace ashvale

#endif
