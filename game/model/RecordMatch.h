#ifndef ASHVALE_MODEL_RECORDMATCH_H
#define ASHVALE_MODEL_RECORDMATCH_H

#include <memory>
#include <string>
#include <vector>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/IMapUnit.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/IOrderMatch.h"
#include "game/model/MatchRecord.h"

namespace ashvale {

class LevelData;
class RecordMatch;
struct UnitData;

// A side of a match of values, as its record holds it.
class RecordSide : public IMatchPlayer {
public:
    RecordSide(const SideRecord& record, bool computer) : side(record), computer(computer) {}
    bool getIsAI() override { return computer; }
    std::string getTBMPParticipantId() override { return side.participantId; }
    PlayerFraction getFraction() override { return static_cast<PlayerFraction>(side.fraction); }
    int getPlayerIndex() const override { return side.playerIndex; }
    int getCombinedGold() const override { return side.gold + side.localGold; }
    bool hasSurrendered() const override { return surrendered; }
    void setSurrendered(bool value) { surrendered = value; }
    const SideRecord& getRecord() const { return side; }

private:
    SideRecord side;
    bool computer;
    bool surrendered = false;
};

// A unit of a match of values: its record, its type and its match's grid; what the scene keeps in
// components (the weapon, the aircraft's flight) it reads off the record and the type.
class RecordUnit : public IMapUnit, private IAttackStats, private IAirplaneState {
public:
    RecordUnit(RecordMatch& match, const SerializableUnit& record);
    const SerializableUnit& getRecord() const { return unit; }

    // ICombatUnit
    HexGrid* getRulesGrid() override;
    int getMapColumn() const override { return unit.column; }
    int getMapRow() const override { return unit.row; }
    UnitCategory getCategory() override;
    IAttackStats* getCombatComp() override;
    IAirplaneState* getAirplaneComp() override;
    IMatchPlayer* getPlayer() override;
    bool getIsFortified() override { return unit.isFortified; }
    bool getIsHidden() override;
    bool IsAttackableByAI() override { return unit.attackableByAI; }
    int getAttackMode() override;
    float getHealthDamageRatio() override;
    int getMaxHealth() override;
    int getCurrentHealth() override { return unit.health; }

    // IMapUnit
    int getID() const override { return unit.unitId; }
    int getTemplateID() const override { return unit.templateId; }
    const UnitData& getUnitData() const override;
    IMapUnit* getCarrier() override;
    std::vector<IMapUnit*> getCargo() override;
    int getSupplyLoad() override { return unit.supplyLoad; }
    bool hasSupplyStore() override;
    int getCurrentNumTransports() const override { return unit.numTransports; }
    // A script's untouchable unit is no part of a record: every unit may be attacked.
    bool getIsAttackable() const override { return true; }
    const std::vector<int>& getRemovedReinforcements() const override { return removed; }
    bool getCanSupplyAirplanes() override;
    std::vector<HexCell*> getLandingCells() override;
    bool isSeenBySideOnTurn() override;
    int getMovementCost(int tileCategory) override;
    bool isBase() override;
    bool getIsHiddenByCamouflage() override;
    bool getIsCamouflaged() override { return unit.isCamouflaged; }
    bool getIsMyTurn() override;
    bool wasAlreadySpottedByPlayer() override;
    int getCurrentActionPoints() override { return unit.actionPoints; }
    int getMaxActionPoints() override;
    bool consumesFuel() override;
    int getCurrentFuel() override { return unit.fuel; }

private:
    // IAttackStats: the type's weapon with the record's rounds and shots.
    float getStrongAgainst(UnitCategory category) override;
    int getDamage() override;
    int getFiringRange() override;
    int getMinFiringRange() override;
    bool getHasDirectFiring() const override;
    int getDamageRandomizationMin() override;
    int getDamageRandomizationMax() override;
    int getCurrentNumAttacks() override { return unit.numAttacks; }
    int getCurrentAmmunition() override { return unit.ammunition; }
    int getMaxAmmunition() const override;
    int getAmmoPerSupply() const override;
    // IAirplaneState: an aircraft stands on the ground on an airfield and flies elsewhere.
    bool isLanded() override;
    int getTurnsLeft() override { return unit.turnsLeft; }
    int getMaxTurns() override;

    RecordMatch& match;
    SerializableUnit unit;
    std::vector<int> removed;
};

// A match as values: a saved match's record on its level's grid, answering what the order rules
// read (IOrderMatch) as the running match does, without a scene, a node or a window. The side on
// turn sees what its units see (the fog of the others' units) and what it spotted of the hidden.
// Made of a record the reading has checked; `computerSides` makes every side the computer's, as
// autoplay plays.
class RecordMatch : public IOrderMatch {
public:
    // False, logged, when the record's level is unknown.
    bool init(const MatchRecord& record, bool computerSides = false);

    const MatchRecord& getRecord() const { return record; }
    // The side whose turn it is; -1 without sides.
    int getSideOnTurn() const;
    RecordUnit* unit(int id);
    RecordSide* side(int index);

    // IOrderMatch
    IMapUnit* unitWithId(int id) override;
    std::vector<IMapUnit*> everyMapUnit() override;
    IMatchPlayer* sideAt(int index) override;
    HexGrid* getOrderGrid() override { return &grid; }
    std::vector<int> purchaseList(int side) override;
    bool runsScript() override;
    bool pursesFollowOrders() override { return true; }

private:
    // A cell whose fog the match sets.
    class Cell : public HexCell {
    public:
        void setSeen(bool seen) { setVisibilityCount(seen ? 1 : 0); }
    };

    void placeUnits();
    void liftFogOfSideOnTurn();

    MatchRecord record;
    const LevelData* level = nullptr;
    HexGrid grid;
    std::vector<Cell> cells;
    std::vector<std::unique_ptr<RecordSide>> sides;
    // By id; null for an id whose unit is gone.
    std::vector<std::unique_ptr<RecordUnit>> units;
};

} // namespace ashvale

#endif
