#ifndef ASHVALE_UNITS_PLAYER_H
#define ASHVALE_UNITS_PLAYER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "game/core/GameObject.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/PlayerFraction.h"
#include "game/model/MatchRecord.h"
#include "game/model/Order.h"

namespace ashvale {

class DataOutputStream;
class HexMap;
class HexTile;
class Unit;

// Factions by name, indexed by PlayerFraction.
extern const char* const PLAYER_FRACTION_IDENTIFIERS[3];

// One side of the match: its units, gold, statistics, what it sees and the enemy units it has
// sighted, and the camera it left the map with. Never drawn; it lives on game events. Message
// records hold players by reference count.
class Player : public GameObject, public IMatchPlayer {
public:
    Player();
    ~Player() override;

    // Made with the faction, index, gold and start tile; autoreleased, or null.
    template <class T>
    static T* createWithFraction(PlayerFraction fraction, int index, int gold, int startX, int startY)
    {
        T* player = new T();
        if (!player->initWithFraction(fraction, index, gold, startX, startY)) {
            player->release();
            return nullptr;
        }
        player->autorelease();
        return player;
    }

    // Made from a saved side; autoreleased, or null.
    template <class T>
    static T* createFromRecord(const SideRecord& record)
    {
        T* player = new T();
        if (!player->initWithRecord(record)) {
            player->release();
            return nullptr;
        }
        player->autorelease();
        return player;
    }

    // Read from a save game's side record; autoreleased, or null.
    template <class T>
    static T* createFromSavegame(DataReader* stream, int version)
    {
        SideRecord record;
        return record.read(stream, version) ? createFromRecord<T>(record) : nullptr;
    }

    virtual bool initWithFraction(PlayerFraction fraction, int index, int gold, int startX, int startY);
    virtual bool initWithRecord(const SideRecord& record);
    // The side as a save holds it.
    SideRecord toRecord() const;
    // False when the stream failed part way.
    bool write(DataOutputStream* stream, int version) const;
    bool getIsAI() override = 0;
    virtual bool canSeeReplay() = 0;
    // How the records of this side's units are written: through the match's person view
    // (MatchModes::personView), which the match that makes the side gives it.
    void setRecordView(std::function<void(SerializableUnit&)> view) { recordView = std::move(view); }
    void viewRecord(SerializableUnit& record) const
    {
        if (recordView) {
            recordView(record);
        }
    }
    void handleEvent(const Message& message) override;

    int getPlayerIndex() const override { return playerIndex; }
    int getIndex() const { return playerIndex; }
    std::string getName() const { return name; }
    void setName(const std::string& value) { name = value; }
    std::string getTBMPParticipantId() override { return tbmpParticipantId; }
    void setTBMPParticipantId(const std::string& value) { tbmpParticipantId = value; }
    PlayerFraction getFraction() override { return fraction; }
    std::string getFactionIdentifier() const;
    kite::KTPoint getCameraPosition() const { return cameraPosition; }
    float getCameraScale() const { return cameraScale; }

    // Gold: every change of gold or local gold is announced at once.
    int getGold() const { return gold; }
    int getLocalGold() const { return localGold; }
    int getCombinedGold() const override { return gold + localGold; }
    int getSpentGold() const { return spentGold; }
    void setSpentGold(int value) { spentGold = value; }
    void setGoldSilent(int value) { gold = value; }
    void setGold(int value);
    void addGold(int amount);
    void setLocalGold(int value);
    // A debt below zero is taken from the gold.
    void addLocalGold(int amount);

    // Pays for an order of the side as the one rule of who pays says (OrderPrices::pays): the price
    // from the side's gold, the pot of its match taking its share; false when the side does not pay.
    bool payFor(Order::Kind kind, int price);

    int getBoughtUnits() const { return boughtUnits; }
    void increaseBoughtUnits() { ++boughtUnits; }
    int getCapturedBuildings() const { return capturedBuildings; }
    void increaseCapturedBuildings() { ++capturedBuildings; }
    int getXp() const { return xp; }
    // Experience only grows.
    void setXp(int value);
    int getKills() const { return kills; }
    void setKills(int value) { kills = value; }
    bool isMyTurn();
    Player* getOpponent();

    void enableAICalculation() { aiCalculationEnabled = true; }
    void disableAICalculation() { aiCalculationEnabled = false; }
    bool getAiCalculationEnabled() const { return aiCalculationEnabled; }
    bool getHasEyeOfGod() const { return eyeOfGodCounter > 0; }
    void setEyeOfGodCounter(int turns) { eyeOfGodCounter = turns; }
    void setSurrendered(bool value) { surrendered = value; }
    bool hasSurrendered() const override { return surrendered; }
    const std::vector<std::string>& getDelayedScriptFuncList() const { return delayedScriptFuncs; }
    void clearDelayedScriptFuncList() { delayedScriptFuncs.clear(); }
    void addDelayedScriptFunc(const std::string& function);
    void addSquadData(int squadId, int x, int y);
    void clearSquadData() { squadBuffer.clear(); }
    const std::vector<SquadBufferStore>& getSquadData() const { return squadBuffer; }
    // The squad targets a script gave that wait for the next turn: a save keeps them.
    void setSquadData(const std::vector<SquadBufferStore>& entries) { squadBuffer = entries; }
    // The enemies this side remembers under the fog: a computer side's memory, which steers its
    // next turns and so goes into a save; a person's side remembers none.
    virtual std::vector<KnownEnemyStore> getKnownEnemies() const { return {}; }
    virtual void setKnownEnemies(const std::vector<KnownEnemyStore>&) {}

    // Units and sight.
    int countUnits() const { return static_cast<int>(units.size()); }
    std::vector<Unit*> getActiveUnits() const { return units; }
    void addUnit(Unit* unit);
    void removeUnit(Unit* unit, bool detach);
    int addVisibleTilesOfUnit(Unit* unit);
    void updateVisibleTilesAndEnemyUnits();
    bool addEnemyUnitIfVisible(Unit* unit);
    void addEnemyUnitsIfVisible(const std::vector<Unit*>& list);
    void updateVisibleEnemyUnits();
    void removeFromVisibleEnemyUnits(Unit* unit);
    bool canSeeEnemyUnit(Unit* unit) const;
    bool canSeeTile(HexTile* tile) const;
    bool canSeeTileAt(int x, int y) const;
    const std::vector<HexTile*>& getVisibleTiles() const { return visibleTiles; }
    const std::vector<Unit*>& getVisibleEnemyUnits() const { return visibleEnemyUnits; }
    std::vector<Unit*> detectNewEnemyUnitsByUnit(Unit* unit, bool announce);
    bool fireSightedEventByOwnUnitSeeingUnit(Unit* enemy);

    // Controller target choice: the next visible unit of this side, after the last one picked and
    // round again, that the attacker can attack; null when there is none.
    Unit* getNextAttackableUnit(Unit* attacker, int);
    // The side on turn when a person plays it; null on a computer's turn or outside a match.
    static Player* getActivePersonPlayer();
    HexMap* getMap() const { return map; }
    // Step-through picking for keys and game controllers: the picked unit gets the camera and a
    // tap. Direction 6 steps forward through the units, 2 back; others pick the current one again.
    // Each answers the unit picked, null when none.
    Unit* selectNextUnit(int direction);
    // The next base after the last pick, round again; the direction is not used.
    Unit* selectNextBuilding(int direction);
    // The next unit after the last pick, round again, that still has an action point.
    Unit* selectNextUnitWithActionPoints();
    // Moves the controller cursor marker one tile in a direction (0 up, clockwise to 7) from the
    // last tile, else from the selected unit; with neither, picks a unit instead.
    void selectNextTile(int direction, bool moveCamera);
    void moveCameraToLastTile();

    // Units that destroy themselves at the next own turn start.
    void markUnitForSelfdestroy(Unit* unit);
    bool checkForAtleastOneSelfDestroy() const { return !selfDestroyUnits.empty(); }
    const std::vector<Unit*>& getSelfDestroyUnits() const { return selfDestroyUnits; }
    // Destroys the next queued unit; after the last one the automatic sequence ends.
    void letUnitsDestroyThemselves();
    void startSelfDestroy();

    // End-of-match queries.
    bool noUnitsLeft() const;
    bool noUnitsLeftMP() const;
    bool hasNoMoveableUnitsLeft() const;
    // A living base and no living unit with an attack component.
    bool onlyBaseLeft() const;
    bool hasCombatUnitsLeft(int ammunition) const;
    // A living supplier (not a base), or a living base, with at least `load` supply load.
    bool hasSupplyTruckLeft(int load) const;
    bool hasBaseLeft(int load) const;
    bool checkForAtleastOneUnitOfCategory(int category) const;
    // A living base and gold for the first unit of the purchase list: the level's reinforcements
    // when a computer plays, else the faction's list, cheapest first.
    bool canBuyAnyUnit();
    // Nothing useful is left to do: no move, attack or purchase, and too little gold to supply.
    bool isStuck();

    // Whether the match replays a recorded turn, as the side's map says.
    bool isReplaying() const;

protected:
    void storeCamera();
    void startAICalculation(float dt);

private:
    std::function<void(SerializableUnit&)> recordView;
    void adoptUnit(Unit* unit);
    void onUnitCreated(Unit* unit);
    void onTurnStarted();
    void applySquadBuffer();
    void placeCameraAtStartTile();
    // The camera back at the army's start tile, once the opening cutscene of a new match has
    // shown the mission around.
    void returnCameraAfterOpening();
    void announceSighting(Unit* seeing, Unit* enemy);
    void scheduleAICalculation();
    // The forward-then-wrapped search of the step-through picks: from the unit after the last pick
    // to the end, then from the start up to the last pick. The found unit becomes the last pick.
    Unit* findNextUnit(const std::function<bool(Unit*)>& fits);
    // The map's control allows acting on the tile (a script may restrict it).
    bool isTileUsable(HexTile* tile) const;
    // Camera to the unit and a tap on it, unless it is hidden from the person; answers the unit
    // shown, null for none.
    Unit* showPickedUnit(Unit* unit);

    int32_t gold;
    int32_t localGold;
    int32_t xp;
    int32_t kills;
    int32_t playerIndex;
    int32_t eyeOfGodCounter;
    std::string name;
    std::string tbmpParticipantId;
    kite::KTPoint cameraPosition;
    float cameraScale;
    PlayerFraction fraction;
    std::vector<Unit*> units;
    std::vector<Unit*> selfDestroyUnits;
    std::vector<HexTile*> visibleTiles;
    std::vector<Unit*> visibleEnemyUnits;
    bool restoreCamera;
    // The start tile of a new match and whether the camera still returns there when the opening
    // cutscene ends: until the side first touches the map or ends its first turn.
    int32_t startColumn;
    int32_t startRow;
    bool openingCameraPending;
    bool aiCalculationEnabled;
    HexMap* map;
    int32_t spentGold;
    int32_t boughtUnits;
    int32_t capturedBuildings;
    std::vector<SquadBufferStore> squadBuffer;
    std::vector<std::string> delayedScriptFuncs;
    int32_t selectionCursor;
    bool surrendered;
};

} // namespace ashvale

#endif
