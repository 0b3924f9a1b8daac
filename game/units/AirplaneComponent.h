#ifndef ASHVALE_UNITS_AIRPLANECOMPONENT_H
#define ASHVALE_UNITS_AIRPLANECOMPONENT_H

#include <cstdint>

#include "game/core/Component.h"
#include "game/map/IAirplaneComponent.h"

namespace ashvale {

class HexMap;
class HexTile;
class SerializableUnit;
class Unit;

// An aircraft's fuel, counted in turns in the air: it lands on free landing tiles of its own
// bases, takes off when it moves away, is warned when it runs short or passes the point from
// which no own landing tile can be reached, and crashes in its side's self-destruction sequence
// when the turns run out. Computer aircraft never run short.
class AirplaneComponent : public Component, public IAirplaneComponent {
public:
    AirplaneComponent();
    ~AirplaneComponent() override;

    // Autoreleased, or null without a unit.
    static AirplaneComponent* createAirplaneComponentForUnit(Unit* unit, int priority, const char* name);
    bool initAirplaneComponentForUnit(Unit* unit, int priority, const char* name);

    void handleTask(const TaskData& task) override;

    bool isLanded() override { return landed; }
    void land();
    void takeOff();

    int getTurnsLeft() override { return turnsLeft; }
    void setTurnsLeft(int turns) { turnsLeft = turns; }
    int getMaxTurns() override;
    void fillTurnsLeft() override { turnsLeft = getMaxTurns(); }
    // One call per turn start of the owner: spends fuel in the air and warns or marks the
    // aircraft for its crash.
    void reduceTurnsLeft(int turns);

    HexTile* recalculateNearestFriendlyAirfield() override;
    HexTile* getNearestFriendlyAirfield() override { return nearestFriendlyAirfield; }
    // The hex distance to the nearest free own landing tile plus 1, or 501 without one; stored.
    int recalculateNearestFriendlyAirfieldDistance();
    bool isPointOfNoReturn();
    bool shouldWarn();
    void warn() override;
    bool alreadyWarned() override { return isAlreadyWarned; }
    void resetWarnings() override;

    void onSave(SerializableUnit* record);
    void onLoad(SerializableUnit* record);

private:
    // The least distance to a free own landing tile and that tile; null and 500 without one.
    HexTile* findNearestFreeLandingTile(int* distance) const;
    void checkWarning();
    void sendTask(int task);

    Unit* owner;
    HexTile* nearestFriendlyAirfield;
    int32_t turnsLeft;
    int32_t airfieldDistance;
    bool landed;
    bool isAlreadyWarned;
    HexMap* map;
};

} // namespace ashvale

#endif
