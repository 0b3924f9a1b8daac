/*
 * Plays a computer side's turn. The start event schedules a callback that seeds the chance
 * choices, refreshes the strategic map and runs calculateAI; that loop lets one squad act at a
 * time until none is left to act, and a second callback then asks for the end of the turn. Other
 * events add squads and refresh the map. Map and squads live in AiData, which this player holds by
 * a reference and shares under "ai.data". State changes and merges can be left as marks on a
 * squad's leader, and the loop carries them out before that squad acts.
 */
#include "game/match/AiPlayer.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/IAttackStats.h"
#include "game/core/IPlayerProfile.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiData.h"
#include "game/match/AiState.h"
#include "game/match/GameScene.h"
#include "game/match/SquadLeader.h"
#include "game/match/StateAttack.h"
#include "game/match/StateScouting.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

SquadLeader* leaderComponentOf(Unit* leader)
{
    return leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
}

// a's strength against b: what a's weapon does to b's category, against b's health.
float strength(Unit* a, Unit* b)
{
    IAttackStats* weapon = a->getCombatComp();
    if (weapon == nullptr) {
        return 0.0f;
    }
    // With a factor of 1.5, damage 40 and health 100 this gives 0.6; at 1 the weighted damage
    // equals b's remaining health.
    return weapon->getStrongAgainst(b->getCategory()) * static_cast<float>(weapon->getDamage()) /
           static_cast<float>(b->getCurrentHealth());
}

// The selector stays scheduled until dropCallback removes it, so both callbacks drop themselves
// first and run once per request.
void callNextFrame(AiPlayer* player, kite::SEL_SCHEDULE selector)
{
    kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(selector, player, 0.0f, false);
}

void dropCallback(AiPlayer* player, kite::SEL_SCHEDULE selector)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(selector, player);
}

} // namespace

AiPlayer::AiPlayer() : gameOver(false), aiData(nullptr) {}

bool AiPlayer::canSeeReplay()
{
    return watchesReplays;
}

AiPlayer::~AiPlayer()
{
    dropCallback(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationStart));
    dropCallback(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationFinished));
    // aiData is null when initWithFraction failed in the base class. The context entry is cleared
    // before the release, so that it does not outlast this player's reference.
    if (aiData != nullptr) {
        if (getContext() != nullptr) {
            getContext()->set("ai.data", nullptr);
        }
        aiData->release();
    }
}

bool AiPlayer::initWithFraction(PlayerFraction fraction, int index, int gold, int startX, int startY)
{
    if (!Player::initWithFraction(fraction, index, gold, startX, startY)) {
        return false;
    }
    if (aiData == nullptr) {
        aiData = AiData::create();
        aiData->retain();
        aiData->setPlayer(this);
    }
    getContext()->set("ai.data", aiData);
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {kGameEventCamouflageRemoved, kGameEventMovementFinished, kGameEventGameOver}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    dispatcher->registerEventReceiver(this, kGameEventStartAiCalculation, 100);
    // Before the action recorder puts the start of the turn back for its replay.
    dispatcher->registerEventReceiver(this, kGameEventReplayStarted, -200);
    return true;
}

// Rebuilds the memory from unit ids and places, not pointers, because a replay may destroy units
// and make them anew. Entries whose unit is gone, dead or now on this side are skipped, and the
// list is emptied so that it serves once.
void AiPlayer::takeRemembered()
{
    aiData->forgetUnits();
    for (const KnownEnemyStore& entry : remembered) {
        Unit* enemy = Unit::getUnitByID(entry.unitId);
        // Only a tile of the map: the place comes from a file.
        const bool onMap = HexMap::currentMap != nullptr && HexMap::currentMap->getTile(entry.x, entry.y) != nullptr;
        if (onMap && enemy != nullptr && enemy->getPlayer() != nullptr && enemy->getPlayer() != this &&
            !enemy->isDead()) {
            aiData->addUnitToMapAt(enemy, entry.x, entry.y);
        }
    }
    remembered.clear();
}

std::vector<KnownEnemyStore> AiPlayer::getKnownEnemies() const
{
    return aiData != nullptr ? aiData->getKnownEnemies() : std::vector<KnownEnemyStore>();
}

bool AiPlayer::isActivePlayer() const
{
    HexMap* map = HexMap::currentMap;
    Context* context = map != nullptr && map->getContext() != nullptr ? map->getContext()
                                                                       : Utility::getApplicationContext();
    return context->get("active.player") == this;
}

void AiPlayer::handleEvent(const Message& message)
{
    Player::handleEvent(message);
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
    Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
    const bool forMe = playerMessage != nullptr && playerMessage->getPlayer() == this;

    switch (message.getEventID()) {
    case kGameEventMatchStarted: {
        // The grid comes first: setting it up wipes the known units, so remembered enemies can
        // only be entered afterwards.
        aiData->setupGrid(HexMap::currentMap);
        LevelData* level = HexMap::currentMap != nullptr ? LevelData::getLevelDataById(HexMap::currentMap->getLevelId())
                                                         : nullptr;
        aiData->setDrawsTies(level == nullptr || !level->keepsFirstOfEqualChoices());
        // A loaded match: the enemies this side remembered under the fog when it was saved.
        takeRemembered();
        onEnter();
        break;
    }
    case kGameEventTurnStarted:
        if (forMe) {
            // onAiCalculationFinished replaces this 0 with a value from the profile when the side
            // is done.
            Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.0f));
        }
        break;
    case kGameEventStartAiCalculation:
        if (forMe && !gameOver) {
            callNextFrame(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationStart));
        }
        break;
    case kGameEventUnitCreated:
        if (unit != nullptr && unit->getPlayer() == this) {
            onOwnUnitCreated(unit);
        }
        break;
    case kGameEventReplayStarted:
        remembered = aiData->getKnownEnemies();
        break;
    case kGameEventReplayEnded:
        // What a replay shows is what the computer already saw in the turn itself, so its memory
        // ends as that turn left it, also of the units the replay took away and made anew.
        if (!gameOver) {
            takeRemembered();
        }
        break;
    case kGameEventUnitDestroyed:
    case kGameEventUnitRemoved:
        // A unit that goes is forgotten even in a replay: it may be made anew in another unit.
        if (!gameOver) {
            aiData->removeUnitFromMap(unit);
            if (!isReplaying()) {
                updateStrategicMap();
            }
        }
        break;
    case kGameEventGameOver:
        gameOver = true;
        onExit();
        break;
    case kGameEventMovementFinished:
    case kGameEventCaptureEnded:
    case kGameEventCamouflageRemoved:
        if (!gameOver && !isReplaying()) {
            updateStrategicMap();
        }
        break;
    default:
        break;
    }
}

// The first unit with a new squad id becomes that squad's leader and gets the component; later
// units with the id are passed to the leader's component.
void AiPlayer::onOwnUnitCreated(Unit* unit)
{
    std::map<int, Unit*>& squads = aiData->getSquads();
    auto squad = squads.find(unit->getSquadId());
    if (squad != squads.end()) {
        // A leader made during an event (a script's wave) hears of units made later in the same
        // event only once it returns: it takes them here.
        if (SquadLeader* leader = leaderComponentOf(squad->second)) {
            leader->onUnitCreated(unit);
        }
        return;
    }
    squads[unit->getSquadId()] = unit;
    unit->setSquadLeaderComp(Component::createComponentForObject<SquadLeader>(unit, 0, "squadLeader"));
}

void AiPlayer::calculatePathblockingTiles()
{
    aiData->calculatePathblockingTiles(HexMap::currentMap);
}

void AiPlayer::updateStrategicMap()
{
    if (!isActivePlayer()) {
        return;
    }
    // Sightings on tiles now in view are dropped, then the visible enemies are entered at their
    // present place. An enemy remembered at (4, 5) under fog and now seen at (7, 5) moves there,
    // as adding it clears the old entry; a living one still hidden under fog keeps its last place.
    // Bases are entered even when hidden.
    aiData->resetMap(HexMap::currentMap);
    for (const auto& entry : Unit::getUnitList()) {
        Unit* unit = entry.second;
        if (unit == nullptr || unit->getPlayer() == nullptr || unit->getPlayer() == this ||
            (unit->getIsHidden() && !unit->isBase())) {
            continue;
        }
        aiData->addUnitToMap(unit);
    }
}

void AiPlayer::scheduleFinish()
{
    callNextFrame(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationFinished));
}

void AiPlayer::calculateAI()
{
    if (!isActivePlayer()) {
        return;
    }
    retain();
    std::map<int, Unit*>& squads = aiData->getSquads();
    for (;;) {
        // Counted anew in each round, because the squad that acted last may have changed states or
        // lost its combat units. Two aircraft squads and one kAttack squad, all able to fight,
        // give attacking 3 and attackingOnGround 1.
        int attacking = 0;
        // Aircraft cannot take ground: a side whose attack rests on them alone sends its reserves.
        int attackingOnGround = 0;
        for (const auto& entry : squads) {
            const int state = entry.second->getAiState();
            SquadLeader* component = leaderComponentOf(entry.second);
            if ((state == AiState::kAttack || state == AiState::kAirplane || state == AiState::kAttackAggressive) &&
                component != nullptr && component->hasCombatUnits()) {
                ++attacking;
                attackingOnGround += state != AiState::kAirplane ? 1 : 0;
            }
        }
        Unit* acting = nullptr;
        int squadId = 0;
        // The lowest squad id that is not done goes next. The search starts over in each round, as
        // a merge erases from this map. The loop ends only when no squad reports itself
        // unfinished.
        for (const auto& entry : squads) {
            SquadLeader* component = leaderComponentOf(entry.second);
            if (component != nullptr && !component->isDone()) {
                acting = entry.second;
                squadId = entry.first;
                break;
            }
        }
        if (acting == nullptr) {
            scheduleFinish();
            break;
        }
        SquadLeader* component = leaderComponentOf(acting);
        // At most one change per round, tried in this order: a requested state, a merge, the
        // reserves, the last attacker. A merge requested along with a state change therefore waits
        // for a later round.
        if (component->getChangeTo() != -1) {
            changeSquadState(squadId, component->getChangeTo());
        } else if (component->getMergeWith() != -1) {
            // After a successful merge the old component must not be used any more, and the squad
            // that took the units in acts in this round. A null result means that nothing was
            // changed, so component can still be used to drop the request.
            Unit* target = mergeSquads(squadId, component->getMergeWith());
            if (target != nullptr) {
                acting = target;
            } else {
                // A squad that is gone cannot be joined: the request is dropped and the squad acts.
                component->setMergeWith(-1);
            }
        } else if (attackingOnGround == 0 && isReserve(acting)) {
            // While a ground squad counts as attacking, the other reserves stay where they are.
            changeSquadState(squadId, AiState::kAttackAggressive);
        } else if (attacking == 1 && acting->getAiState() == AiState::kAttack) {
            // The last attacking squad stops weighing threats.
            std::vector<Unit*> squad(component->getSquadMembers());
            squad.push_back(acting);
            for (Unit* unit : squad) {
                // The running state is kept and only told to be aggressive, unlike in
                // changeSquadState, which makes a new one.
                if (auto* state = dynamic_cast<StateAttack*>(unit->getAiStateComp())) {
                    state->setAggressive(true);
                }
                unit->setAiState(AiState::kAttackAggressive);
            }
        }
        acting->scheduleTask(TaskData(kTaskSquadAi));
        // Components queued by removeSquad go only now, once the task call has returned, because
        // the squad pass may still be using them. The release answers the retain in removeSquad.
        for (Unit* released : aiData->takePendingReleases()) {
            released->setSquadLeaderComp(nullptr);
            released->setAiStateComp(nullptr);
            released->release();
        }
    }
    release();
}

bool AiPlayer::isReserve(Unit* leader)
{
    SquadLeader* component = leaderComponentOf(leader);
    if (component == nullptr || !component->hasCombatUnits()) {
        return false;
    }
    const int state = leader->getAiState();
    if (state == AiState::kWait) {
        return true;
    }
    // Without a mission script to give it orders, a squad that defends no guard area only stands
    // by: with no attack left, a side that kept it at home could never end the match. A mission's
    // defenders hold until its script sends them.
    HexMap* map = HexMap::currentMap;
    LevelData* level = map != nullptr ? LevelData::getLevelDataById(map->getLevelId()) : nullptr;
    return state == AiState::kDefend && component->getDefendedTile() == nullptr && level != nullptr &&
           level->getScriptFilename().empty();
}

void AiPlayer::onAiCalculationStart(float)
{
    dropCallback(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationStart));
    // The generator is seeded before any squad can draw from it, and the map refreshed before any
    // squad acts on it.
    aiData->startDecisions(Utility::getRandomSeed());
    updateStrategicMap();
    calculateAI();
}

void AiPlayer::onAiCalculationFinished(float)
{
    dropCallback(this, static_cast<kite::SEL_SCHEDULE>(&AiPlayer::onAiCalculationFinished));
    // A profile value of 0.25 gives an animation speed of 0.75, ending the 0 set at the turn's
    // start.
    Utility::getApplicationContext()->set("animation.speed",
                                          Float::createWithValue(1.0f - IPlayerProfile::shared()->getAnimationSpeed()));
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, this));
}

void AiPlayer::changeSquadState(int squadId, int stateId)
{
    Unit* leader = getSquadLeader(squadId);
    if (leader == nullptr) {
        return;
    }
    SquadLeader* component = leaderComponentOf(leader);
    if (component != nullptr) {
        // Members are walked in a copy, so the list may change while their states are replaced.
        // The request is cleared at the end, or calculateAI would change the squad again in its
        // next round.
        for (Unit* member : std::vector<Unit*>(component->getSquadMembers())) {
            member->setAiStateComp(AiState::createStateWithId(stateId, member, 0));
        }
    }
    leader->setAiStateComp(AiState::createStateWithId(stateId, leader, 0));
    if (component != nullptr) {
        component->setChangeTo(-1);
    }
}

// Leaves only a mark, which calculateAI takes up before the squad next acts, so a squad's state is
// not replaced while it is still running. A second request replaces the first.
void AiPlayer::changeSquadStateAsync(int squadId, int stateId)
{
    if (SquadLeader* component = leaderComponentOf(getSquadLeader(squadId))) {
        component->setChangeTo(stateId);
    }
}

Unit* AiPlayer::getSquadLeader(int squadId)
{
    std::map<int, Unit*>& squads = aiData->getSquads();
    auto found = squads.find(squadId);
    return found != squads.end() ? found->second : nullptr;
}

// Merging squad 4, a leader with two members, into squad 7 adds three units to squad 7's members
// and removes id 4. Each takes the target's state, leader and squad id; the old leader joins last,
// as an ordinary member.
Unit* AiPlayer::mergeSquads(int squadId, int targetSquadId)
{
    Unit* merging = getSquadLeader(squadId);
    Unit* target = getSquadLeader(targetSquadId);
    SquadLeader* targetComponent = leaderComponentOf(target);
    if (merging == nullptr || target == nullptr || targetComponent == nullptr) {
        return nullptr;
    }
    aiData->getSquads().erase(squadId);
    const int state = target->getAiState();
    auto join = [&](Unit* unit) {
        unit->setAiStateComp(AiState::createStateWithId(state, unit, 0));
        unit->setSquadLeader(target);
        unit->setSquadId(targetSquadId);
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventSquadsMerged, targetSquadId, 0, unit));
        targetComponent->getSquadMembers().push_back(unit);
    };
    // Keeps the old leader alive while its component is taken off and it joins.
    merging->retain();
    if (SquadLeader* mergingComponent = leaderComponentOf(merging)) {
        std::vector<Unit*> members;
        members.swap(mergingComponent->getSquadMembers());
        for (Unit* member : members) {
            join(member);
        }
        mergingComponent->removeComponent();
        merging->setSquadLeaderComp(nullptr);
    }
    join(merging);
    merging->release();
    targetComponent->setMergeWith(-1);
    return target;
}

// An unknown squad id is ignored. The tile is set first, so the recorder is told of a change
// already made.
void AiPlayer::setTargetTile(int squadId, HexTile* tile)
{
    Unit* leader = getSquadLeader(squadId);
    if (SquadLeader* component = leaderComponentOf(leader)) {
        component->setScriptTile(tile);
        ActionRecorder::noteSquadTarget(leader);
    }
}

void AiPlayer::scoutFor(HexTile* tile)
{
    // The free scouting squad with the lowest id gets the tile; with none free the request is
    // dropped, not queued.
    for (const auto& entry : aiData->getSquads()) {
        Unit* leader = entry.second;
        auto* scout = leader != nullptr ? dynamic_cast<StateScouting*>(leader->getAiStateComp()) : nullptr;
        if (scout != nullptr && scout->getScoutingTile() == nullptr) {
            scout->setScoutingTile(tile);
            return;
        }
    }
}

// Mode 1 gives the squad's summed strength against the enemy, mode 2 the enemy's average strength
// against one squad unit, and another mode the first less the second.
float AiPlayer::getSquadStrengthAgainstUnit(int squadId, Unit* enemy, int mode)
{
    Unit* leader = getSquadLeader(squadId);
    if (leader == nullptr || enemy == nullptr) {
        return 0.0f;
    }
    std::vector<Unit*> squad{leader};
    if (SquadLeader* component = leaderComponentOf(leader)) {
        squad.insert(squad.end(), component->getSquadMembers().begin(), component->getSquadMembers().end());
    }
    float ours = 0.0f;
    float theirs = 0.0f;
    for (Unit* unit : squad) {
        if (mode != 2) {
            ours += strength(unit, enemy);
        }
        if (mode != 1) {
            theirs += strength(enemy, unit);
        }
    }
    // Once the squad's sum passes 1 the enemy's part counts as 0. In the combined mode, 0.4 + 0.5
    // against 0.3 + 0.1 gives 0.9 - 0.4 / 2 = 0.7, while a sum of 1.2 stays 1.2. Mode 2 leaves
    // ours at 0, so its average is never dropped.
    const float share = ours > 1.0f ? 0.0f : theirs / static_cast<float>(squad.size());
    if (mode == 1) {
        return ours;
    }
    if (mode == 2) {
        return share;
    }
    return ours - share;
}

} // namespace ashvale
