#ifndef ASHVALE_MATCH_SQUADLEADER_H
#define ASHVALE_MATCH_SQUADLEADER_H

#include <cstdint>
#include <map>
#include <vector>

#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/MatchRecord.h"
#include "game/units/ISquadLeader.h"

namespace ashvale {

class HexTile;
class SerializableUnit;
class Unit;

// Runs the pass of one computer squad: the leader and then each member decide, and the whole
// squad decides a second time (the control pass). Carried by the squad's leader; passes on to
// another member when the leader goes.
class SquadLeader : public Component, public IGameEventReceiver, public ISquadLeader {
public:
    SquadLeader();
    ~SquadLeader() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;
    void handleEvent(const Message& message) override;

    // The squad pass, on task 99.
    void calculateAI();
    void removeUnitFromSquad(Unit* unit);
    void addTasksForLeader(Unit* newLeader);
    // Every squad's leader and members in their order. Loaded units form squads by id (the
    // first of a squad leads), which is not how a squad stands once its leader was lost: a save
    // carries the squads so that the loaded match goes on with the same leaders deciding first.
    // Each squad's leader and its members, in that order, as a save holds them.
    static std::vector<std::vector<int32_t>> getSquads();
    // Puts a save's squads back over those the load formed; `records` are the loaded units'
    // records by id (a leader's defended tile). False, with a log line, when the squads name
    // units that cannot form the squad.
    static bool takeSquads(const std::vector<std::vector<int32_t>>& squads,
                           const std::map<int32_t, SerializableUnit>& records);
    // The orders that wait for their squad's next pass, by leader id. They steer that pass, so a
    // save carries them (after the squads).
    static std::vector<SquadOrder> getOrders();
    // Gives each order to the squad its leader leads; false, logged, when a leader leads none.
    static bool takeOrders(const std::vector<SquadOrder>& orders);
    // Takes a new unit of the squad's side and id as a member.
    void onUnitCreated(Unit* unit);

    int getChangeTo() const { return changeTo; }
    void setChangeTo(int stateId) { changeTo = stateId; }
    int getMergeWith() const { return mergeWith; }
    void setMergeWith(int squadId) { mergeWith = squadId; }
    bool isDone() const { return done; }
    bool isControllCalculation() const { return controlPass; }
    Unit* getLeader() const { return leader; }
    std::vector<Unit*>& getSquadMembers() { return members; }
    HexTile* getScriptTile() const override { return scriptTile; }
    void setScriptTile(HexTile* tile) override { scriptTile = tile; }
    void setDefenseZone(HexTile* tile, int radius);
    HexTile* getDefendedTile() const { return defendedTile; }
    int getDefenseRadius() const { return defenseRadius; }
    bool hasCombatUnits() const;

private:
    // Lets the squad go: its leader and members keep no squad and no state of one.
    void disband();
    void onSave(SerializableUnit* record);
    void onLoad(const SerializableUnit* record);
    void dropFrom(Unit* unit);
    // Makes `newLeader` lead this squad with exactly `newMembers`, in that order.
    void takeSquad(Unit* newLeader, const std::vector<Unit*>& newMembers, const SerializableUnit& record);

    Unit* leader;
    std::vector<Unit*> members;
    int32_t currentIndex;
    int32_t actingUnitId;
    bool done;
    bool controlPass;
    int32_t changeTo;
    int32_t mergeWith;
    HexTile* defendedTile;
    int32_t defenseRadius;
    HexTile* scriptTile;
    // The squad's last unit left: the component only waits to be dropped.
    bool dissolved;
};

} // namespace ashvale

#endif
