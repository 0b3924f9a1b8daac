#ifndef ASHVALE_MATCH_SQUADLEADER_H
#define ASHVALE_MATCH_SQUADLEADER_H

#include <cstdint>
#include <vector>

#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"

namespace ashvale {

class HexTile;
class SerializableUnit;
class Unit;

// Runs the pass of one computer squad: the leader and then each member decide, and the whole
// squad decides a second time (the control pass). Carried by the squad's leader; passes on to
// another member when the leader goes.
class SquadLeader : public Component, public IGameEventReceiver {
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
    // A loaded unit whose record holds what only a leader keeps (a script tile or a defended
    // tile) led its squad when the match was saved: it leads again, with those tiles, and the
    // unit that took the lead while the units were made becomes a member in its place.
    static void restoreLeadership(Unit* unit, const SerializableUnit& record);
    static bool recordsALeader(const SerializableUnit& record);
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
    HexTile* getScriptTile() const { return scriptTile; }
    void setScriptTile(HexTile* tile) { scriptTile = tile; }
    void setDefenseZone(HexTile* tile, int radius);
    HexTile* getDefendedTile() const { return defendedTile; }
    int getDefenseRadius() const { return defenseRadius; }
    bool hasCombatUnits() const;

private:
    void onSave(SerializableUnit* record);
    void onLoad(const SerializableUnit* record);
    void dropFrom(Unit* unit);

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
