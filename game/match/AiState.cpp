#include "game/match/AiState.h"

#include "engine/base/KTArray.h"
#include "engine/platform/KTLog.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/match/AiData.h"
#include "game/match/AiPlayer.h"
#include "game/match/StateAttack.h"
#include "game/match/StateMove.h"
#include "game/match/StatePassive.h"
#include "game/match/StateWait.h"
#include "game/units/AbstractAttack.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// What a decision can change on its unit; a decision that changes none of it would repeat.
struct UnitTrace {
    int x;
    int y;
    int actionPoints;
    int attacks;
    bool fortified;
    bool camouflaged;
    int health;

    static UnitTrace of(Unit* unit)
    {
        IAttackStats* weapon = unit->getCombatComp();
        return UnitTrace{unit->getMapPositionX(),
                         unit->getMapPositionY(),
                         unit->getCurrentActionPoints(),
                         weapon != nullptr ? weapon->getCurrentNumAttacks() : 0,
                         unit->getIsFortified(),
                         unit->getIsCamouflaged(),
                         unit->getCurrentHealth()};
    }

    bool operator==(const UnitTrace& other) const
    {
        return x == other.x && y == other.y && actionPoints == other.actionPoints && attacks == other.attacks &&
               fortified == other.fortified && camouflaged == other.camouflaged && health == other.health;
    }
};

} // namespace

int AiState::repeatedDecisions = 0;

AiState::AiState() : unit(nullptr), map(nullptr) {}

AiState::~AiState()
{
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    if (map != nullptr) {
        map->release();
    }
}

AiState* AiState::createStateWithId(int id, Unit* unit, int priority)
{
    AiState* state = nullptr;
    switch (id) {
    case kAttack:
    case kAttackAggressive: {
        auto* attack = new StateAttack();
        attack->setAggressive(id == kAttackAggressive);
        state = attack;
        break;
    }
    case kPassive:
        state = new StatePassive();
        break;
    case kMove:
    case kMoveAggressive: {
        auto* move = new StateMove();
        move->setAggressive(id == kMoveAggressive);
        state = move;
        break;
    }
    default:
        // Defending, retreating, scouting and the airplane state hold and fire until they exist.
        state = new StateWait();
        break;
    }
    if (!state->initForObject(unit, priority, "aiState")) {
        state->release();
        return nullptr;
    }
    state->autorelease();
    return state;
}

bool AiState::initForObject(GameObject* object, int priority, const char* identifier)
{
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr || !Component::initForObject(object, priority, identifier)) {
        unit = nullptr;
        return false;
    }
    if (map != nullptr) {
        map->release();
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit->addTaskHandler(kTaskUnitAi, this);
    unit->addTaskHandler(kTaskEndOfCombat, this);
    return true;
}

void AiState::removeComponent()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void AiState::handleTask(const TaskData& task)
{
    if (unit == nullptr || unit->getPlayer() == nullptr || !unit->getPlayer()->getIsAI()) {
        return;
    }
    if (task.getTaskId() == kTaskEndOfCombat) {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        Unit* passive = combat != nullptr ? combat->getPassiveUnit() : nullptr;
        if (passive == unit && passive->getPlayer() != nullptr && passive->getPlayer()->getContext() != nullptr) {
            if (auto* data = dynamic_cast<AiData*>(passive->getPlayer()->getContext()->get("ai.data"))) {
                data->addUnitToMap(combat->getActiveUnit());
            }
        }
    }
    if (task.getTaskId() == kTaskUnitAi) {
        calculateAI();
    }
}

void AiState::handleEvent(const Message&) {}

void AiState::calculateAI()
{
    unit->retain();
    for (;;) {
        const UnitTrace before = UnitTrace::of(unit);
        const Next next = decide();
        if (next == Next::kStop) {
            break;
        }
        if (next == Next::kEndTurn) {
            endAiTurn();
            break;
        }
        if (UnitTrace::of(unit) == before) {
            // An action that was refused would otherwise be asked for again and again.
            ++repeatedDecisions;
            kite::KTLog("AiState: unit %d repeated a decision without effect; its turn ends", unit->getID());
            endAiTurn();
            break;
        }
    }
    unit->release();
}

AiData* AiState::getAiData() const
{
    Player* player = unit->getPlayer();
    if (player == nullptr || player->getContext() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<AiData*>(player->getContext()->get("ai.data"));
}

AiPlayer* AiState::getAiPlayer() const
{
    return dynamic_cast<AiPlayer*>(unit->getPlayer());
}

bool AiState::playerHasGold(int amount) const
{
    // Drops and script gains go to the local gold: the side's wealth is both together.
    return unit->getPlayer() != nullptr && unit->getPlayer()->getCombinedGold() >= amount;
}

bool AiState::isUnableToAct() const
{
    return unit->getCurrentHealth() < 1 || unit->getTransportingUnit() != nullptr || !unit->getIsMyTurn();
}

void AiState::moveAlongPath(Path* path)
{
    unit->getContext()->set("unit.path", path);
    unit->scheduleTask(TaskData(kTaskMoveAlongPath, 0, 0));
    unit->scheduleTask(TaskData(kTaskFinishInstantly));
}

void AiState::attack(Unit* target)
{
    unit->retain();
    target->retain();
    unit->scheduleTask(CombatTaskData(kTaskAttack, unit, target, false, false));
    unit->scheduleTask(TaskData(kTaskFinishInstantly));
    target->scheduleTask(TaskData(kTaskFinishInstantly));
    target->release();
    unit->release();
}

void AiState::fortify()
{
    unit->scheduleTask(TaskData(kTaskFortify));
    unit->scheduleTask(TaskData(kTaskFinishInstantly));
}

void AiState::camouflage()
{
    unit->scheduleTask(TaskData(kTaskCamouflage, 100, 0));
    unit->scheduleTask(TaskData(kTaskFinishInstantly));
}

kite::KTArray* AiState::calculateMovementRange()
{
    unit->scheduleTask(TaskData(kTaskMovementRange, 2, 0));
    return dynamic_cast<kite::KTArray*>(unit->getContext()->get("movement.range"));
}

std::vector<HexTile*> AiState::freeTilesInRange()
{
    std::vector<HexTile*> tiles;
    kite::KTArray* range = calculateMovementRange();
    for (unsigned int i = 0; range != nullptr && i < range->count(); ++i) {
        auto* tile = dynamic_cast<HexTile*>(range->objectAtIndex(i));
        if (tile != nullptr && tile->getCost(unit) >= 0 && !tile->hasUnits()) {
            tiles.push_back(tile);
        }
    }
    return tiles;
}

bool AiState::moveToTile(HexTile* tile)
{
    if (tile == nullptr || tile == unit->getTile()) {
        return false;
    }
    Path* path = movingPathTo(tile->getMapPositionX(), tile->getMapPositionY());
    // The walk does not stop when the points run out; a detour the movement range did not foresee
    // (units it could not see) would end below zero.
    if (path == nullptr || path->getPathCost() > unit->getCurrentActionPoints()) {
        return false;
    }
    moveAlongPath(path);
    return true;
}

int AiState::planningPathCost(int startX, int startY, int targetX, int targetY) const
{
    Path* path = Path::createPathWithStartTileToTargetTile(unit, startX, startY, targetX, targetY, false, getAiData(),
                                                           false);
    return path != nullptr && path->getHasPath() ? path->getPathCost() : 500;
}

Path* AiState::movingPathTo(int x, int y) const
{
    Path* path = Path::createPathToTargetTile(unit, x, y, true, false, false, 1);
    return path != nullptr && path->getHasPath() && path->getPathSize() >= 1 ? path : nullptr;
}

Unit* AiState::firstUnitOf(HexTile* tile)
{
    return tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
}

bool AiState::isEnemy(Unit* other) const
{
    return other != nullptr && other->getPlayer() != nullptr && other->getPlayer() != unit->getPlayer();
}

} // namespace ashvale
