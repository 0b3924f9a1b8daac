#ifndef ASHVALE_UNITS_UNIT_H
#define ASHVALE_UNITS_UNIT_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "game/core/GameObject.h"
#include "game/map/IAirplaneComponent.h"
#include "game/map/ITileUnit.h"
#include "game/units/Player.h"
#include "game/model/CombatRules.h"
#include "game/model/SerializableUnit.h"

namespace kite {
class KTArray;
}

namespace ashvale {

class Component;
class HexGrid;
class HexMap;
class IOrderMatch;
class Path;
class SerializableUnit;
class HexTile;
struct SupplyPackage;
struct UnitData;

// Unit categories by name, indexed by UnitCategory.
extern const char* const UnitCategoryString[UNIT_CATEGORY_COUNT];

// One unit on the hex map. Its static values come from its unit type in sUnitData; what it can
// do lives in the components the unit factory gives it. Task and message records hold units by
// reference count.
// What the alert ("!") on a unit's marker warns of, the first that applies.
enum UnitAlert : int {
    UNIT_ALERT_NONE = 0,
    UNIT_ALERT_AMMUNITION = 1,
    UNIT_ALERT_SUPPLIES = 2,
    UNIT_ALERT_FUEL = 3,
    UNIT_ALERT_FLIGHT_TURNS = 4,
};

class Unit : public GameObject, public ITileUnit {
public:
    Unit();
    ~Unit() override;

    static Unit* create();
    bool init() override;

    // The global unit list: ids restart at 1 for every match; a nulled id is never reused.
    static int getNextUnitID();
    static int getCountUnitIDs();
    static void setCountUnitIDs(int count);
    static void addUnitToUnitList(Unit* unit, int id);
    static void nullUnitInUnitList(int id);
    static Unit* getUnitByID(int id);
    static const std::map<int, Unit*>& getUnitList();
    // Every listed unit's record, by id; an id whose unit is gone has a placeholder of health -1.
    static std::vector<SerializableUnit> getRecords();
    static void resetUnitList();

    void enableEvents();
    void disableEvents();
    void handleEvent(const Message& message) override;

    int getID() const override { return unitId; }
    void setID(int id) { unitId = id; }
    int getTemplateID() const override { return templateId; }
    void setTemplateID(int id) { templateId = id; }
    int getMissionID() const { return missionId; }
    void setMissionID(int id) { missionId = id; }

    // Ownership and turn.
    Player* getPlayer() override { return player; }
    void setPlayer(Player* owner);
    Player* getPreviousPlayer() const { return previousPlayer; }
    void setPreviousPlayer(Player* owner) { previousPlayer = owner; }
    bool getIsMyTurn() override;
    bool getIsSelected();
    // Null while the unit is off the map.
    HexTile* getTile() const override;
    HexMap* getMap() const { return map; }
    // Whether the unit's match is replaying a recorded turn (its map says so): what the unit does
    // then repeats that turn.
    bool isInReplay() const;

    // Values of the unit type.
    const UnitData& getUnitData() const override;
    UnitCategory getCategory() override;
    std::string getName() const;
    int getMaxHealth() override;
    int getMaxFuel() const;
    int getFuelPerSupply() const;
    bool consumesFuel() override;
    float getHealthDamageRatio() override;
    int getAttackMode() override;
    int getSightRange();
    float getSpeed() const;
    int getMovementCost(int tileCategory) override;
    bool getIsTransportable() const;
    bool getCanCamouflage(bool) const;
    bool getAutoCamouflage() const;
    bool getCanFortify(bool) const;
    bool getCanOccupy() const;
    bool getCanCapture() const;
    bool getIsOccupiable() const;
    bool getIsCapturable() const;
    bool isATInfantry() const;
    int getFortifyOffsetX() const;
    int getFortifyOffsetY() const;
    int getFlagOffsetX() const;
    int getFlagOffsetY() const;
    float getImpactDuration() const;
    int getImpactSpotCount() const;
    int getHapticEffectShoot() const;
    int getHapticEffectMove() const;
    int getHapticEffectImpact() const;
    int getHapticEffectDeath() const;

    // Health, fuel and action points.
    void setCurrentHealth(int health);
    void reduceHealth(int amount) { currentHealth -= amount; }
    void fillHealth();
    bool isDead() const { return currentHealth < 1; }
    int getCurrentHealth() override { return currentHealth; }
    void setCurrentFuel(int fuel);
    void reduceFuel(int amount) { setCurrentFuel(currentFuel - amount); }
    void fillFuel();
    int getCurrentFuel() override { return currentFuel; }
    void setMaxActionPoints(int points) { maxActionPoints = points; }
    int getMaxActionPoints() override { return maxActionPoints; }
    void setCurrentActionPoints(int points) { currentActionPoints = points; }
    int getCurrentActionPoints() override { return currentActionPoints; }
    void reduceActionPoints(int amount) { currentActionPoints -= amount; }
    void fillActionPoints();
    int getCurrentNumTransports() const override { return currentNumTransports; }
    void increaseNumTransports() { ++currentNumTransports; }
    void setCurrentNumTransports(int count) { currentNumTransports = count; }
    bool canTransport() const { return currentNumTransports == 0; }
    int getKilledUnits() const { return killedUnits; }
    void setKilledUnits(int count) { killedUnits = count; }
    bool canMove();
    bool isBase() override;
    void refillForNewTurn();

    // Gold dropped when destroyed, copied from the unit type.
    void setGoldDropRate();
    int getGoldDropChance() const { return goldDropChance; }
    int getGoldDropMin() const { return goldDropMin; }
    int getGoldDropMax() const { return goldDropMax; }

    // Hidden state: any of the four reasons hides the unit unless an action shows it.
    void setIsHiddenByFogOfWar(bool hidden, float duration) override;
    void setIsHiddenByCamouflage(bool hidden, float duration);
    void setIsHiddenByScript(bool hidden, float duration);
    void setIsHiddenInTransporter(bool hidden, float duration);
    void setIsVisibleForTask(bool visible, float duration);
    bool getIsHiddenByFogOfWar() const { return hiddenByFogOfWar; }
    bool getIsHiddenByCamouflage() override { return hiddenByCamouflage; }
    bool getIsHiddenByScript() const { return hiddenByScript; }
    bool getIsHiddenInTransporter() const { return hiddenInTransporter; }
    bool getIsVisibleForTask() const { return visibleForTask; }
    bool getIsHidden() override;
    // The side on turn (the watcher of a replay) sees the unit on the map: only then does the unit
    // show anything of itself beyond its sprite's own fades (its marker, a tap on it, its sounds).
    bool isSeenBySideOnTurn() override;
    void fadeOut(float duration);
    void fadeIn(float duration);
    // A carrier hides the unit at once; clearing the carrier leaves the flag to the caller.
    void setTransportingUnit(Unit* carrier);
    Unit* getTransportingUnit() const { return transportingUnit; }
    IMapUnit* getCarrier() override { return transportingUnit; }
    std::vector<IMapUnit*> getCargo() override;
    bool getUnCamouflageStarted();

    bool getIsFortified() override { return isFortified; }
    void setIsFortified(bool value) { isFortified = value; }
    bool getIsCamouflaged() override { return isCamouflaged; }
    void setIsCamouflaged(bool value) { isCamouflaged = value; }
    bool getIsAttackable() const override { return isAttackable; }
    void setIsAttackable(bool value) { isAttackable = value; }
    bool IsAttackableByAI() override { return attackableByAI; }
    void setIsAttackableByAI(bool value) { attackableByAI = value; }

    // Spotting of a camouflaged unit.
    void setIsSpottedByPlayer(Player* spotter);
    bool wasAlreadySpottedByPlayer() override;
    const std::vector<int>& getSpottedByPlayers() const { return spottedByPlayers; }

    // Components the unit talks to directly; owned by the component list, not retained.
    IAttackStats* getCombatComp() override { return combatComp; }
    void setCombatComp(IAttackStats* component) { combatComp = component; }
    Component* getSupplyComp() const { return supplyComp; }
    bool hasSupplyStore() override { return supplyComp != nullptr; }
    int getSupplyLoad() override;
    const std::vector<HexTile*>* getLandingTiles() override;
    void setSupplyComp(Component* component) { supplyComp = component; }
    Component* getTransportComp() const { return transportComp; }
    void setTransportComp(Component* component) { transportComp = component; }
    IAirplaneComponent* getAirplaneComp() override { return airplaneComp; }
    void setAirplaneComp(IAirplaneComponent* component) { airplaneComp = component; }
    Component* getSquadLeaderComp() const { return squadLeaderComp; }
    void setSquadLeaderComp(Component* component);
    Component* getAiStateComp() const { return aiStateComp; }
    void setAiStateComp(Component* component);
    GameObject* getGameObject() override { return this; }
    HexGrid* getRulesGrid() override;
    // The match the unit is played in, as the order rules read it (MapMatch::of its map).
    IOrderMatch* getOrderMatch() const;
    // The side of the unit as the order rules name it; -1 for none.
    int getSideIndex();
    // The order rules asked for this unit as one of its side, in its match (OrderRules): whether it
    // may attack the target now, and whether a unit is one to capture, to board (or occupy) or to
    // supply, wherever it stands.
    bool mayAttack(Unit* target);
    bool isCaptureTarget(Unit* building);
    bool isBoardTarget(Unit* transporter);
    bool isSupplyTarget(Unit* target);
    int getMapColumn() const override { return getMapPositionX(); }
    int getMapRow() const override { return getMapPositionY(); }

    // Squads and the computer's state.
    int getSquadId() const { return squadId; }
    void setSquadId(int id) { squadId = id; }
    void setAiState(int state) { aiState = state; }
    int getAiState() const;
    bool isSquadLeader() const { return squadLeaderComp != nullptr; }
    Component* getSquadLeaderCompFromLeader() const;
    Unit* getSquadLeader() const { return squadLeader; }
    void setSquadLeader(Unit* leader) { squadLeader = leader; }
    bool IsScriptMovement() const { return isScriptMovement; }
    void setIsScriptMovement(bool value) { isScriptMovement = value; }

    // Unit types the scripts took out of this base's purchase offer.
    void removeReinforcements(int typeId);
    void removeReinforcementsFromRemovedList(int typeId);
    const std::vector<int>& getRemovedReinforcements() const override { return removedReinforcements; }
    bool getCanSupplyAirplanes() override;
    std::vector<HexCell*> getLandingCells() override;

    // Impact spots of the type in node space, nearest to the origin first; built once.
    void sortImpactSpots();
    const std::vector<kite::KTPoint>* getImpactSpots() const { return impactSpots; }

    // Neighbourhood: the unit's own tile and the six around it.
    bool getIsSurrounded(bool sameOwner, bool skipFlying);
    bool hasSpaceAroundIt(int typeId);
    bool nextTo(Unit* unit);
    // The tiles this unit's weapon reaches from (column, row), narrowed to the lines of fire of a
    // direct-firing type; empty without weapon or map.
    std::vector<HexTile*> getFireTilesFrom(int column, int row, bool includeOrigin);
    // Whether the enemy stands in the fire range with at least 2 rounds left.
    bool canAttackEnemy(Unit* enemy);
    bool canAttackEnemyInRange();
    // The first unit loaded into an occupiable building that has no room left; null otherwise.
    Unit* getOccupiedBy();
    // The units this one carries, in id order.
    std::vector<Unit*> getLoadedUnits() const;

    // Supply need, the alert on the owner's turn, and a full refill of everything but the
    // action points.
    bool checkForSupplyAvailability(bool withSupplyLoad);
    bool checkForAlert();
    UnitAlert getAlert();
    void refillEverything();
    // Instant supply bought with gold: the packages a full refill takes, the price of one
    // package (150; 100 for a supplier, 90 for a base) and of the full refill, and the refills.
    int getSupplyPackagesNeededToRestore();
    int getInstantSupplySinglePackageCosts();
    int getInstantSupplyFillPackageCosts();
    void performInstantSupplySingle();
    void performInstantSupplyFill();
    // Gives the unit what a supply package leaves it (`UnitRules::supplyPackage` or
    // `boughtSupply`): health, fuel, rounds, its own store and an aircraft's flying time.
    void applySupply(const SupplyPackage& after);
    // What the unit's destruction may drop, as the combat rules draw it (`CombatRules::drawGoldDrop`).
    GoldDrop getGoldDrop() const { return GoldDrop{goldDropChance, goldDropMin, goldDropMax}; }

    // Controller navigation: the neighbouring column and row in a controller direction (0 up,
    // clockwise to 7).
    static int getNextTileX(int column, int direction);
    static int getNextTileY(int row, int direction);
    void selectNextMovementTile(int direction);
    // Taps the next enemy of the second side that this unit can attack, with the camera on it.
    void selectNextUnitToAttack(Unit* unit, int);
    // The snapshot record of the unit, and the unit set from one; components add their fields on
    // tasks 4 and 5. The unit's side views the record last (Player::viewRecord).
    SerializableUnit toSerializable();
    void fromSerializable(const SerializableUnit& record);

    // The tiles the unit sees, as the sight range component keeps them; null when none.
    kite::KTArray* getSightRangeTiles();
    // Units of other owners on the tiles of the unit's sight range, tile by tile.
    std::vector<Unit*> calculateEnemyUnitsInSightRange();

private:
    // Supply bought with gold: what the rules say it leaves, an aircraft's warnings forgotten.
    void buySupply(bool fill);
    void setHiddenFlag(bool& flag, bool hidden, float duration);
    kite::KTNode* getDrawableNode();
    void forgetSightTiles();
    void disposeUnit();
    void counterFire(Unit* target);
    void antiAirCounterPlane(float dt);
    // Fires at the held target through the orders' door, finished at once against a computer's unit.
    void attackCounterFireTarget(bool atOnce);
    void releaseCounterFireTarget();

    int32_t unitId;
    int32_t templateId;
    int32_t missionId;
    Player* player;
    Player* previousPlayer;
    int32_t currentActionPoints;
    int32_t maxActionPoints;
    int32_t currentFuel;
    int32_t currentHealth;
    int32_t currentNumTransports;
    int32_t goldDropChance;
    int32_t goldDropMin;
    int32_t goldDropMax;
    int32_t killedUnits;
    Unit* transportingUnit;
    Unit* counterFireTarget;
    bool isFortified;
    bool isCamouflaged;
    bool hiddenByCamouflage;
    bool hiddenByFogOfWar;
    bool hiddenByScript;
    bool hiddenInTransporter;
    bool visibleForTask;
    bool isAttackable;
    bool attackableByAI;
    IAttackStats* combatComp;
    Component* supplyComp;
    Component* transportComp;
    IAirplaneComponent* airplaneComp;
    Component* squadLeaderComp;
    Component* aiStateComp;
    std::vector<kite::KTPoint>* impactSpots;
    int32_t squadId;
    int32_t aiState;
    bool isScriptMovement;
    Unit* squadLeader;
    std::vector<int> spottedByPlayers;
    HexMap* map;
    std::vector<int> removedReinforcements;

    static int32_t unitIdCounter;
    static std::map<int, Unit*> unitList;
};

} // namespace ashvale

#endif
