/*
 * Holds one unit, the leader, and a list of members together as a squad the computer plays as a
 * whole. The component hangs on the leader: its tasks start the squad's decisions and the saving
 * or loading of its defence zone, while game events add new units, drop lost or captured ones and
 * reset the walk at a turn's end. When the leader is lost, the same component moves to a member,
 * so orders of calls that touch the component matter. After a load, takeSquads reshapes the squads
 * to match the save, and takeOrders then finds them by their saved leaders.
 */
#include "game/match/SquadLeader.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/AiData.h"
#include "game/match/AiState.h"
#include "game/model/SerializableUnit.h"
#include "game/units/Unit.h"

namespace ashvale {

// Only the number of the last state is compared, so the build stops when kMoveAggressive and
// kLastAiState part. A state added behind kMoveAggressive, or two swapped before it, does not trip
// this.
static_assert(MatchRecord::kLastAiState == AiState::kMoveAggressive, "a save's squad orders name the computer's states");

namespace {

// Null for a missing player or context, or when nothing of this type is stored under the key, so
// callers must check the result before they use it.
AiData* aiDataOf(Player* player)
{
    if (player == nullptr || player->getContext() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<AiData*>(player->getContext()->get("ai.data"));
}

void giveState(Unit* unit, int stateId)
{
    unit->setAiStateComp(AiState::createStateWithId(stateId, unit, 0));
}

} // namespace

// Index -1 stands for the leader and 0 upwards for the members; -1 in changeTo and mergeWith means
// no order is pending. The leader stays null until initForObject succeeds.
SquadLeader::SquadLeader()
    : leader(nullptr), currentIndex(-1), actingUnitId(-1), done(false), controlPass(false), changeTo(-1),
      mergeWith(-1), defendedTile(nullptr), defenseRadius(0), scriptTile(nullptr), dissolved(false)
{
}

SquadLeader::~SquadLeader()
{
    // At shutdown the dispatcher may be gone before the last squad is, hence the check before it
    // is asked for.
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
}

// Fails for an object that is not a unit or that the base class refuses. Both are tested before
// the event registrations, so a failed call leaves no receiver behind and the leader null.
bool SquadLeader::initForObject(GameObject* object, int priority, const char* identifier)
{
    leader = dynamic_cast<Unit*>(object);
    if (leader == nullptr || !Component::initForObject(object, priority, identifier)) {
        leader = nullptr;
        return false;
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventUnitCreated, 10);
    dispatcher->registerEventReceiver(this, kGameEventUnitRemoved, -1000);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyed, -1000);
    dispatcher->registerEventReceiver(this, kGameEventCaptureEnded, 0);
    dispatcher->registerEventReceiver(this, kGameEventTurnEnded, 0);
    addTasksForLeader(leader);
    giveState(leader, leader->getAiState());
    return true;
}

// Tasks reach the component through the unit that leads, so this must run again whenever the
// component moves to another unit, as takeSquad and removeUnitFromSquad do.
void SquadLeader::addTasksForLeader(Unit* newLeader)
{
    leader = newLeader;
    for (TaskIdentifier task : {kTaskSquadAi, kTaskSaveState, kTaskLoadState}) {
        leader->addTaskHandler(task, this);
    }
}

void SquadLeader::removeComponent()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void SquadLeader::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskSaveState:
        if (const auto* storage = dynamic_cast<const UnitSorageTaskData*>(&task)) {
            onSave(storage->getSerializableUnit());
        }
        break;
    case kTaskLoadState:
        if (const auto* storage = dynamic_cast<const UnitSorageTaskData*>(&task)) {
            onLoad(storage->getSerializableUnit());
        }
        break;
    case kTaskSquadAi:
        calculateAI();
        break;
    default:
        break;
    }
}

// Lets the leader and then the members decide, twice over: a first pass, then a control pass. It
// ends with the index past the last member and controlPass set, so a further call in the same turn
// finds nothing to do unless the squad has changed; the turn's end resets both.
void SquadLeader::calculateAI()
{
    // A unit's decision can lead to the squad's dissolution or a change of leader, which takes
    // this component off its unit. The reference held here keeps it alive until the last line.
    retain();
    for (;;) {
        // The cast keeps the comparison signed: as an unsigned number, -1 would exceed any size
        // and the leader would not get its go. The size is read anew each round, so a unit that
        // joins during the pass still gets its go.
        while (!dissolved && currentIndex < static_cast<int>(members.size())) {
            Unit* deciding = leader;
            if (currentIndex == -1) {
                // The tile is set before the leader decides, even when it is null, so the leader
                // does not start from a target set earlier for another squad.
                if (AiData* data = aiDataOf(leader->getPlayer())) {
                    data->setTargetTile(scriptTile);
                }
            } else {
                deciding = members[static_cast<size_t>(currentIndex)];
            }
            deciding->retain();
            // Marks the unit whose decision is running. removeUnitFromSquad leaves the state of
            // that unit alone, since the state may still be executing; if the unit died, its state
            // is cleared below, once the task has returned.
            actingUnitId = deciding->getID();
            deciding->scheduleTask(TaskData(kTaskUnitAi, 1, 0));
            if (deciding->getCurrentHealth() <= 0) {
                deciding->setAiStateComp(nullptr);
            }
            actingUnitId = -1;
            deciding->release();
            ++currentIndex;
        }
        if (dissolved || controlPass) {
            break;
        }
        controlPass = true;
        currentIndex = -1;
    }
    done = true;
    release();
}

// Lists the ids leader first, as takeSquads expects: leader 7 with members 9 and 12 gives {7, 9,
// 12}.
std::vector<std::vector<int32_t>> SquadLeader::getSquads()
{
    std::vector<std::vector<int32_t>> squads;
    for (const auto& entry : Unit::getUnitList()) {
        auto* squad = entry.second != nullptr ? dynamic_cast<SquadLeader*>(entry.second->getSquadLeaderComp()) : nullptr;
        // A leader lost while it was deciding may still hold the component after another unit took
        // over. Comparing with the current leader keeps such a squad from being listed twice.
        if (squad != nullptr && !squad->dissolved && squad->leader == entry.second) {
            std::vector<int32_t> ids{squad->leader->getID()};
            for (Unit* member : squad->members) {
                ids.push_back(member->getID());
            }
            squads.push_back(ids);
        }
    }
    return squads;
}

std::vector<SquadOrder> SquadLeader::getOrders()
{
    std::vector<SquadOrder> orders;
    for (const auto& entry : Unit::getUnitList()) {
        auto* squad = entry.second != nullptr ? dynamic_cast<SquadLeader*>(entry.second->getSquadLeaderComp()) : nullptr;
        if (squad != nullptr && !squad->dissolved && squad->leader == entry.second &&
            (squad->changeTo != -1 || squad->mergeWith != -1)) {
            orders.push_back(SquadOrder{entry.first, squad->changeTo, squad->mergeWith});
        }
    }
    return orders;
}

// Orders are found by the saved leader's id, so the squads must already have their saved leaders.
// It stops at the first order without a squad, and the orders before it stay applied.
bool SquadLeader::takeOrders(const std::vector<SquadOrder>& orders)
{
    for (const SquadOrder& order : orders) {
        Unit* leader = Unit::getUnitByID(order.leaderId);
        auto* squad = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
        if (squad == nullptr || squad->dissolved) {
            kite::KTLog("Error: SquadLeader: save game gives an order to unit %d, which leads no squad", order.leaderId);
            return false;
        }
        squad->changeTo = order.changeTo;
        squad->mergeWith = order.mergeWith;
    }
    return true;
}

// Each list must hold at least the leader's id, since the first entry is read unchecked. A failure
// returns at once and leaves the squads handled before it already reshaped.
bool SquadLeader::takeSquads(const std::vector<std::vector<int32_t>>& squads,
                             const std::map<int32_t, SerializableUnit>& records)
{
    std::set<Unit*> placed;
    std::set<Unit*> listed;
    for (const std::vector<int32_t>& ids : squads) {
        const int32_t leaderId = ids.front();
        Unit* leader = Unit::getUnitByID(leaderId);
        std::vector<Unit*> members;
        // The insert fails for a unit named before, so no unit can end up in two squads or twice
        // in one. Once sound is false, the short-circuit below also keeps a null leader from being
        // used.
        bool sound = leader != nullptr && records.count(leaderId) != 0 && placed.insert(leader).second;
        for (size_t m = 1; m < ids.size(); ++m) {
            Unit* member = Unit::getUnitByID(ids[m]);
            sound = sound && member != nullptr && member->getPlayer() == leader->getPlayer() &&
                    member->getSquadId() == leader->getSquadId() && placed.insert(member).second;
            members.push_back(member);
        }
        // The squad the load formed around the leader's squad id: its leader holds the component.
        Unit* current = sound ? (leader->isSquadLeader() ? leader : leader->getSquadLeader()) : nullptr;
        auto* squad = current != nullptr ? dynamic_cast<SquadLeader*>(current->getSquadLeaderComp()) : nullptr;
        if (squad == nullptr) {
            kite::KTLog("Error: SquadLeader: save game squad of unit %d does not match its units", leaderId);
            return false;
        }
        squad->takeSquad(leader, members, records.at(leaderId));
        listed.insert(leader);
    }
    // A squad the load formed that the save does not hold (of units the side took rather than
    // made, such as a captured base) was never one.
    for (const auto& entry : records) {
        Unit* unit = Unit::getUnitByID(entry.first);
        auto* squad = unit != nullptr ? dynamic_cast<SquadLeader*>(unit->getSquadLeaderComp()) : nullptr;
        if (squad != nullptr && squad->leader == unit && listed.count(unit) == 0) {
            squad->disband();
        }
    }
    return true;
}

// Frees the members, then removes the side's entry, and takes the component off the leader last,
// because the steps before still need the leader and its squad id.
void SquadLeader::disband()
{
    retain();
    for (Unit* member : members) {
        // A member that another squad has taken over meanwhile already names a different leader,
        // and keeps both that leader and its state.
        if (member->getSquadLeader() == leader) {
            member->setSquadLeader(nullptr);
            member->setAiStateComp(nullptr);
        }
    }
    members.clear();
    if (AiData* data = aiDataOf(leader->getPlayer())) {
        auto entry = data->getSquads().find(leader->getSquadId());
        // The entry for this squad id may by now name another squad's leader; only one that names
        // this leader is erased.
        if (entry != data->getSquads().end() && entry->second == leader) {
            data->getSquads().erase(entry);
        }
    }
    done = true;
    dissolved = true;
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    leader->setAiStateComp(nullptr);
    leader->setSquadLeaderComp(nullptr);
    release();
}

// Reshapes a loaded squad into the saved one. If the load formed 7 leading 9 and 12, and the save
// has 9 leading 7, then 12 leaves, the component moves from 7 to 9, and 7 becomes a member with
// its state kept.
void SquadLeader::takeSquad(Unit* newLeader, const std::vector<Unit*>& newMembers, const SerializableUnit& record)
{
    retain();
    // Units the load put into the squad that had left it by the save leave it again.
    for (Unit* unit : members) {
        if (unit != newLeader && std::find(newMembers.begin(), newMembers.end(), unit) == newMembers.end()) {
            unit->setSquadLeader(nullptr);
            unit->setAiStateComp(nullptr);
        }
    }
    Unit* previous = leader;
    if (previous != newLeader) {
        previous->setSquadLeaderComp(nullptr);
        if (std::find(newMembers.begin(), newMembers.end(), previous) == newMembers.end()) {
            previous->setAiStateComp(nullptr);
        }
        newLeader->setSquadLeader(nullptr);
        newLeader->setSquadLeaderComp(this);
        addTasksForLeader(newLeader);
        if (AiData* data = aiDataOf(newLeader->getPlayer())) {
            data->getSquads()[newLeader->getSquadId()] = newLeader;
        }
    }
    members = newMembers;
    for (Unit* member : members) {
        member->setSquadLeader(newLeader);
        // A member that already has a state keeps it; only one without gets the leader's.
        if (member->getAiStateComp() == nullptr) {
            giveState(member, newLeader->getAiState());
        }
    }
    onLoad(&record);
    release();
}

// Parts a lost leader from the component. While that leader is deciding, the component stays on it
// and the side's AiData is told instead. The previous player is preferred because a captured unit
// may already belong to its captor.
void SquadLeader::dropFrom(Unit* unit)
{
    if (unit->getID() == actingUnitId) {
        if (AiData* data = aiDataOf(unit->getPreviousPlayer() != nullptr ? unit->getPreviousPlayer()
                                                                         : unit->getPlayer())) {
            data->removeSquad(unit);
        }
    } else {
        unit->setSquadLeaderComp(nullptr);
    }
}

// Events report units of the whole match, so one that is not in this squad is ignored. A lost
// member is simply taken out; a lost leader hands over to a member, or dissolves the squad when
// none is left.
void SquadLeader::removeUnitFromSquad(Unit* unit)
{
    auto member = std::find(members.begin(), members.end(), unit);
    if (unit != leader && member == members.end()) {
        return;
    }
    retain();
    if (unit->getID() != actingUnitId) {
        unit->setAiStateComp(nullptr);
    }
    if (unit != leader) {
        members.erase(member);
        unit->setSquadLeader(nullptr);
        // Closes the gap for the walk in calculateAI: if member 1 of three is lost while deciding,
        // the index drops to 0, the increment brings it back to 1, and that is now the former
        // member 2.
        if (currentIndex >= 0) {
            --currentIndex;
        }
        release();
        return;
    }
    Player* owner = unit->getPreviousPlayer() != nullptr ? unit->getPreviousPlayer() : unit->getPlayer();
    AiData* data = aiDataOf(owner);
    if (members.empty()) {
        if (data != nullptr) {
            auto entry = data->getSquads().find(unit->getSquadId());
            if (entry != data->getSquads().end() && entry->second == unit) {
                data->getSquads().erase(entry);
            }
        }
        currentIndex = -1;
        done = true;
        // Set before the function returns to a running calculateAI, whose loop tests it before it
        // touches the members or leader again.
        dissolved = true;
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
        dropFrom(unit);
        release();
        return;
    }
    // Anti-aircraft units lead only when nothing else is left, and unarmed units (a base, a
    // truck) only when no armed one is: the leader picks the squad's target from what it can
    // attack, so an unarmed leader would leave its squad without one for good.
    auto rank = [](Unit* candidate) {
        return candidate->getCategory() == UNIT_CATEGORY_ANTI_AIRPLANES ? 0 : candidate->getCombatComp() == nullptr ? 1 : 2;
    };
    // The search runs from the back and replaces the choice only for a strictly higher rank, so
    // the last of the best wins: for armed, unarmed, armed, anti-aircraft it is the third. The
    // list is not empty here.
    auto chosen = members.end() - 1;
    for (auto candidate = members.rbegin(); candidate != members.rend(); ++candidate) {
        if (rank(*candidate) > rank(*chosen)) {
            // A reverse iterator's base lies one place behind the element it refers to, hence the
            // step back.
            chosen = candidate.base() - 1;
        }
    }
    Unit* newLeader = *chosen;
    members.erase(chosen);
    newLeader->setSquadLeader(nullptr);
    if (data != nullptr) {
        data->getSquads()[unit->getSquadId()] = newLeader;
    }
    for (Unit* remaining : members) {
        remaining->setSquadLeader(newLeader);
    }
    // The old leader lets go before the new one receives the component; the reference taken above
    // bridges the moment between.
    dropFrom(unit);
    newLeader->setSquadLeaderComp(this);
    addTasksForLeader(newLeader);
    // If calculateAI is running, its increment goes on from member 0, so members that had already
    // decided in this pass are asked again. Orders pending under the old leader are dropped with
    // it.
    currentIndex = -1;
    changeTo = -1;
    mergeWith = -1;
    release();
}

// Takes in a new unit of the same side and squad id, provided the leader is alive and the unit
// neither leads a squad nor is already listed.
void SquadLeader::onUnitCreated(Unit* unit)
{
    if (unit == leader || leader->getCurrentHealth() <= 0 || unit->isSquadLeader() ||
        unit->getPlayer() != leader->getPlayer() || unit->getSquadId() != leader->getSquadId() ||
        std::find(members.begin(), members.end(), unit) != members.end()) {
        return;
    }
    // A base taken this turn still leads its old side's squad until the capture's end is told; a
    // unit its new side buys there belongs to that side's squad of the id, or to none when a
    // person plays the side, never to the old side's.
    AiData* data = aiDataOf(unit->getPlayer());
    auto entry = data != nullptr ? data->getSquads().find(unit->getSquadId()) : std::map<int, Unit*>::iterator();
    if (data == nullptr || entry == data->getSquads().end() || entry->second != leader) {
        return;
    }
    members.push_back(unit);
    unit->setSquadLeader(leader);
    // A replay makes the unit in the state the turn gave it when it was made: the leader's state
    // may have changed later in that turn, and a replay leaves the computer's states as the turn
    // left them.
    giveState(unit, unit->isInReplay() ? unit->getAiState() : leader->getAiState());
}

void SquadLeader::handleEvent(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
    switch (message.getEventID()) {
    case kGameEventUnitCreated:
        if (unit != nullptr) {
            onUnitCreated(unit);
        }
        break;
    case kGameEventUnitDestroyed:
    case kGameEventUnitRemoved:
        if (unit != nullptr) {
            removeUnitFromSquad(unit);
        }
        break;
    // The passive unit is the one captured; it leaves its old squad here although it was not
    // destroyed.
    case kGameEventCaptureEnded: {
        const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
        if (interaction != nullptr && interaction->getMeta() == 1 && interaction->getPassiveUnit() != nullptr) {
            removeUnitFromSquad(interaction->getPassiveUnit());
        }
        break;
    }
    // Without this reset the next calculateAI would start behind the last member with the control
    // pass already done, and the squad would stand idle.
    case kGameEventTurnEnded:
        done = false;
        controlPass = false;
        currentIndex = -1;
        actingUnitId = -1;
        break;
    default:
        break;
    }
}

void SquadLeader::setDefenseZone(HexTile* tile, int radius)
{
    defendedTile = tile;
    defenseRadius = radius;
    kite::KTLog("SquadLeader::setDefenseZone, defendedTile(%i/%i), radius: %i",
                tile != nullptr ? tile->getMapPositionX() : -1, tile != nullptr ? tile->getMapPositionY() : -1, radius);
}

bool SquadLeader::hasCombatUnits() const
{
    return leader->getCombatComp() != nullptr ||
           std::any_of(members.begin(), members.end(), [](Unit* member) { return member->getCombatComp() != nullptr; });
}

// Without a defended tile the record's column and row stay as they were, while the radius is
// written in either case.
void SquadLeader::onSave(SerializableUnit* record)
{
    if (record == nullptr) {
        return;
    }
    if (defendedTile != nullptr) {
        record->defendedTileColumn = defendedTile->getMapPositionX();
        record->defendedTileRow = defendedTile->getMapPositionY();
        kite::KTLog("SquadLeader::onSave, defendedTile(%i/%i), radius: %i", record->defendedTileColumn,
                    record->defendedTileRow, defenseRadius);
    }
    record->defenseRadius = defenseRadius;
}

// A column or row below 1 counts as no tile and leaves the present zone untouched: 0/5 changes
// nothing, 3/5 sets the zone. The map comes from the leader, so takeSquad calls this only after
// the new leader is in place.
void SquadLeader::onLoad(const SerializableUnit* record)
{
    if (record == nullptr || record->defendedTileColumn < 1 || record->defendedTileRow < 1) {
        return;
    }
    HexMap* map = leader->getMap();
    setDefenseZone(map != nullptr ? map->getTile(record->defendedTileColumn, record->defendedTileRow) : nullptr,
                   record->defenseRadius);
}

} // namespace ashvale
