#ifndef ASHVALE_UNITS_UNITFACTORY_H
#define ASHVALE_UNITS_UNITFACTORY_H

#include <string>
#include <vector>

#include "engine/base/KTObject.h"

namespace ashvale {

class HexTile;
class Unit;
class UnitSpawnPool;
struct CombatUnitData;

// Assembles units from their unit type: every unit gets its drawable, sight, supply-receiving,
// health, death, selection and z-order components, the others join by the type's flags. It also
// ends units, taking them out of the global unit list and announcing their end.
class UnitFactory : public kite::KTObject {
public:
    UnitFactory();
    ~UnitFactory() override;

    static UnitFactory* sharedInstance();

    // A unit of the type with its base components, not in play; the caller owns one reference.
    Unit* createPoolUnitWithUnitTemplate(int typeId);
    // Puts a unit into play; autoreleased, or null. playerIndex -1 makes it ownerless.
    Unit* createPlayerUnitWithUnitTemplate(int unitId, int typeId, int playerIndex, int column, int row, int squadId,
                                           int aiState);
    // Up to count units on or near the tile, with fresh ids, in creation order. Stops early when
    // the map has no free tile left for the type.
    std::vector<Unit*> createPlayerUnitsWithUnitTemplate(int count, int typeId, int playerIndex, int column, int row,
                                                         int squadId, int aiState);
    void prepareNewUnits(int typeId, int count);

    // The end of a unit that died; it stays on its tile for its death.
    void destroyUnit(Unit* unit);
    // The end of a unit that leaves the map without dying.
    void removeUnit(Unit* unit);

    // The component set of one ability each.
    void addFeatureAttack(Unit* unit, const CombatUnitData& combatData);
    void addFeatureCamouflage(Unit* unit, const std::string& spriteName);
    void addFeatureSupply(Unit* unit);
    void addFeatureTransporter(Unit* unit);
    void addFeatureTransportable(Unit* unit);
    void addFeatureBuy(Unit* unit);
    void addFeatureAttackable(Unit* unit);
    void addFeatureCapture(Unit* unit);
    void addFeatureFortify(Unit* unit);

    UnitSpawnPool* getSpawnPool() const { return spawnPool; }

private:
    void addAbilityComponents(Unit* unit);
    // The tile a group spawn uses for the type; null when the map has none free.
    HexTile* findSpawnTile(int typeId, int column, int row) const;
    void endUnit(Unit* unit, int event);

    UnitSpawnPool* spawnPool;
};

} // namespace ashvale

#endif
