#ifndef ASHVALE_MODEL_RECORDMATCH_H
#define ASHVALE_MODEL_RECORDMATCH_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/model/CombatRules.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/IMapUnit.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/IOrderMatch.h"
#include "game/model/MatchRecord.h"
#include "game/model/MatchState.h"
#include "game/model/Order.h"
#include "game/model/OrderOutcome.h"

namespace ashvale {

class LevelData;
class RecordMatch;
struct SupplyPackage;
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
    SideRecord& record() { return side; }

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
    SerializableUnit& record() { return unit; }
    bool isGone() const { return unit.health == -1; }
    void setLanded(bool value) { landed = value; }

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

    // IAttackStats and IAirplaneState, through getCombatComp and getAirplaneComp.
    int getCurrentAmmunition() override { return unit.ammunition; }
    int getMaxAmmunition() const override;
    int getAmmoPerSupply() const override;
    bool isLanded() override { return landed; }
    int getTurnsLeft() override { return unit.turnsLeft; }
    int getMaxTurns() override;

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

    RecordMatch& match;
    SerializableUnit unit;
    std::vector<int> removed;
    // Whether an aircraft stands on the ground: not in its record, derived where the match is made
    // and changed as it takes off and lands.
    bool landed = false;
};

// An order being applied to a match of values: the side that gives it, the units it names (null
// for none), the generator it draws from, whether the side pays, and what happened.
struct OrderApplying {
    int side;
    RecordUnit* actor;
    RecordUnit* target;
    MatchGenerator& generator;
    bool settling;
    OrderOutcome& outcome;
};

// A match as values: a saved match's record on its level's grid, answering what the order rules
// read (IOrderMatch) as the running match does, and playing orders on itself (apply) without a
// scene, a node or a window: the same function for a turn given, replayed or checked. A side sees
// what its units see (the fog of the others' units) and what it spotted of the hidden; the rules
// read the match as the side giving the order sees it. `computerSides` makes every side the
// computer's, as autoplay plays.
class RecordMatch : public IOrderMatch {
public:
    // False, logged, when the record's level is unknown.
    bool init(const MatchRecord& record, bool computerSides = false);
    // The purse each side of a match at its start holds, but in pass-and-play, where the sides
    // start with the settings' gold.
    static constexpr int kStartPurse = 1000;
    // A match at its level's start with these settings, the generator at `random`, its first
    // side's turn begun. False, logged, when the level is unknown or does not fit together.
    bool initAtStart(int levelId, const StartSettings& settings, uint64_t random, bool computerSides = false);

    // The record of the match as it stands now: the units, the sides' accounts, the pot, the
    // counters and the generator the orders left.
    MatchRecord toRecord() const;
    MatchState state() const { return MatchState::of(toRecord()); }
    float getPrizePool() const { return record.prizePool; }
    void setPrizePool(float pot) { record.prizePool = pot; }
    uint64_t getRandomState() const { return static_cast<uint64_t>(record.randomSeed); }
    void setRandomState(uint64_t state) { record.randomSeed = static_cast<int64_t>(state); }

    // The side whose turn it is; -1 without sides.
    int getSideOnTurn() const;
    RecordUnit* unit(int id);
    RecordSide* side(int index);
    // The side whose view the rules read: the one giving orders.
    void seeAs(int side);
    int getViewer() const { return viewer; }

    // The order given by the side: the rules' verdict and, when allowed, its effect on the match
    // and what happened. `settling` has the side pay for what it buys, as the turn did; without
    // it the turn is shown again, and the rules price nothing against the purse it left.
    OrderOutcome apply(int side, const Order& order, MatchGenerator& generator, bool settling = true);
    // The units as they stood when the recorded turn began, with the rest of the match as it is:
    // the start a replay of the turn plays from. Units made in the turn go.
    void restoreStartOf(const RecordedTurn& turn);
    // The recorded turn's records played in order by its side: orders through apply, what a
    // script or a computer squad did as it was. Answers the records that could not be played
    // (the refused order and the rest); `refusal` receives the first refused order's place and why.
    // `progress` hears how far the replay has come: the records played of all the turn holds, at
    // its start, every kProgressStride records and at its end.
    using Progress = std::function<void(size_t done, size_t all)>;
    static constexpr size_t kProgressStride = 512;
    size_t replay(const RecordedTurn& turn, MatchGenerator& generator, bool settling, std::string* refusal = nullptr,
                  const Progress& progress = {});
    // The turn handed to the next side: the counters move on and the side's turn starts (its
    // units' moves, shots and transports filled, its aircraft in the air a turn shorter).
    void handOver();
    // The side on turn begins its turn: every unit's moves, shots and transports come back, the
    // side's aircraft in the air spend a turn of flight.
    void startTurn();
    // The first living aircraft of the side whose flying time ran out (UnitRules::outOfFlyingTime),
    // or -1: a side's turn ends with none, for such an aircraft comes down before the side acts.
    int aircraftOutOfFlyingTime(int side);
    // Whether the side on turn sees anything the recorded turn did (a unit of its own, a cell it
    // sees, a surrender): its copy shows such a turn again before its own turn starts.
    bool seesAnyOf(const RecordedTurn& turn);
    // The side's units next to camouflaged enemies spot them, as a turn's start does in play.
    void spotAs(int side);

    // IOrderMatch
    IMapUnit* unitWithId(int id) override;
    std::vector<IMapUnit*> everyMapUnit() override;
    IMatchPlayer* sideAt(int index) override;
    HexGrid* getOrderGrid() override { return &grid; }
    std::vector<int> purchaseList(int side) override;
    bool runsScript() override;
    bool pursesFollowOrders() override { return !showingAgain; }

private:
    // The table of order kinds applies each kind through the effects below.
    friend class OrderKinds;

    // A cell whose fog the match sets.
    class Cell : public HexCell {
    public:
        void setSeen(bool seen) { setVisibilityCount(seen ? 1 : 0); }
    };

    void placeUnits();
    // Aircraft stand on the ground on an airfield a base of their side lands them at; at the
    // start of a replay every base counts, at the making of the match only those made before.
    void landAircraft(bool everyBase);
    bool isFriendlyAirfield(const HexCell* cell, RecordUnit* aircraft, bool everyBase);
    void liftFog();
    // What the side's fog follows from: each of its units' id, type, cell, carrier, whether it
    // stands and whether it is on the ground.
    std::vector<int32_t> sightersOf(int side);
    RecordUnit* makeUnit(int id, int type, int side, int column, int row, int squadId, int aiState);
    void removeUnit(RecordUnit* gone);
    void setCell(RecordUnit* moved, int column, int row);
    // Camouflaged units of other sides beside a unit of the spotting side lose their cover; a
    // unit that hides by itself notes who spotted it.
    void spotAround(RecordUnit* mover, int spotter);
    void spot(RecordUnit* hidden, int spotter);
    bool firstUnitOfSideBeside(RecordUnit* unit, int sideIndex);
    bool isNextTo(RecordUnit* unit, RecordUnit* other);
    void pay(int sideIndex, Order::Kind kind, int price, OrderOutcome& outcome);
    // Gold given to a side's account (less than nothing takes it), as the running match's player
    // takes it: a debt comes out of the purse and counts as spent.
    static void addLocalGold(SideRecord& account, int amount);

    void walk(RecordUnit* mover, const Order& order, int spotter, OrderOutcome& outcome);
    void attack(RecordUnit* attacker, RecordUnit* defender, MatchGenerator& generator, bool settling,
                OrderOutcome& outcome);
    void strike(RecordUnit* striker, RecordUnit* target, const Strike& blow, OrderOutcome& outcome);
    void destroy(RecordUnit* dead, OrderOutcome& outcome);
    void supply(RecordUnit* supplier, RecordUnit* target, OrderOutcome& outcome);
    // What a supply package leaves the unit (UnitRules::supplyPackage or boughtSupply).
    void applySupply(RecordUnit* unit, const SupplyPackage& after);
    void board(RecordUnit* cargo, RecordUnit* carrier, OrderOutcome& outcome);
    void unload(RecordUnit* carrier, RecordUnit* cargo, int column, int row, int spotter, OrderOutcome& outcome);
    void buySupply(RecordUnit* unit, bool fill, bool settling, OrderOutcome& outcome);
    void buy(const Order& order, bool settling, int spotter, OrderOutcome& outcome);
    void capture(RecordUnit* captor, RecordUnit* building, OrderOutcome& outcome);
    // A unit a level's script made, or gold it gave (the gold only when `settling`); false when the
    // record names no free id, no known type, side or cell.
    bool applyScriptDeed(const RecordActionData& deed, bool settling);
    // Digging in (kFortify) or hiding (kCamouflage), and leaving either.
    void fortify(RecordUnit* unit, Order::Kind kind, int sideIndex, bool settling, OrderOutcome& outcome);
    void leave(RecordUnit* unit, Order::Kind kind, OrderOutcome& outcome);
    void surrender(int sideIndex, OrderOutcome& outcome);
    // A record of what a script or a computer squad changed in a unit: the run at the front,
    // applied as it was. Answers how many records it took; 0 when it cannot be applied.
    size_t applyScriptState(const std::vector<RecordActionData>& actions, size_t at);

    MatchRecord record;
    const LevelData* level = nullptr;
    HexGrid grid;
    std::vector<Cell> cells;
    std::vector<std::unique_ptr<RecordSide>> sides;
    // By id; null for an id no unit ever had, a placeholder (health -1) for a unit gone.
    std::vector<std::unique_ptr<RecordUnit>> units;
    int viewer = -1;
    // The fog of `viewer` lifted for these sighters (sightersOf) holds until they change.
    bool fogLifted = false;
    std::vector<int32_t> fogSighters;
    // While an order of a turn shown again (not settled) is checked.
    bool showingAgain = false;
};

} // namespace ashvale

#endif
