/*
 * Gives mission scripts a hand on the players and their forces: gold, experience, fog, unit
 * orders, base reinforcements, computer squads and freshly spawned units. The ScriptManager
 * methods come first and look up their player, unit or map for each call; where a lookup they make
 * yields null, the request is dropped without an error. The Lua entry points after them check
 * their arguments before anything else, then go through the manager, straight to a computer player
 * or to the unit factory. Script arguments start at stack index 2. registerForceFunctions
 * publishes the entry points under the names in one table.
 */
#include "game/script/ScriptManager.h"
#include "game/units/UnitOrders.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <tolua++.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionManager.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/render/KTSprite.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/script/KTLuaEngine.h"
#include "engine/script/tolua_fix.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/Float.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/AiPlayer.h"
#include "game/match/GameScene.h"
#include "game/core/IGlobalHud.h"
#include "game/units/Player.h"
#include "game/match/SquadLeader.h"
#include "game/match/TurnHandler.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptAttackUnit.h"
#include "game/script/ScriptCaptureUnit.h"
#include "game/script/ScriptMission.h"
#include "game/script/ScriptMoveCamera.h"
#include "game/script/ScriptMoveUnit.h"
#include "game/script/ScriptRemoveUnit.h"
#include "game/script/ScriptSleep.h"
#include "game/script/ScriptSupplyUnit.h"
#include "game/script/Subtitle.h"
#include "game/script/ScriptTransportLoadUnit.h"
#include "game/script/ScriptTransportUnloadUnit.h"
#include "game/script/TextLengthCalculator.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/script/TutorialController.h"
#include "game/script/ScriptBindings.h"
#include "game/sound/SoundSystem.h"
#include "game/script/PopupManager.h"
#include "game/units/AbstractAttack.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/Unit.h"

namespace ashvale {

void ScriptManager::gainGold(int playerIndex, int gold)
{
    if (Player* player = playerAt(playerIndex)) {
        // The gold is recorded only after a player was found and paid, and under the index which
        // that player reports itself, so a grant that reached nobody leaves no record.
        player->addLocalGold(gold);
        ActionRecorder::noteScriptGold(player->getPlayerIndex(), gold);
    }
}

void ScriptManager::gainXP(int playerIndex, int xp)
{
    // Only player index 0 can gain experience here; a call for another index, or one made without
    // a scene, has no effect.
    if (playerIndex == 0 && gameScene != nullptr) {
        gameScene->addXp(xp);
    }
}

void ScriptManager::revealFogOfWar(int x, int y, int radius, bool reveal)
{
    if (map != nullptr) {
        // The map asks whether the area has fog, the script whether to reveal it, hence the
        // negation: reveal = true arrives as false and lifts the fog.
        map->setAreaHasFogOfWar(x, y, radius, !reveal, true);
    }
}

void ScriptManager::camouflageUnit(int unitId)
{
    // No unit is looked up here: the id travels inside the order, and UnitOrders has to deal with
    // one that matches nothing. The order is marked as given by a script.
    UnitOrders::give(UnitOrders::of(Order::kCamouflage, unitId), OrderGiving::script());
}

void ScriptManager::fortifyUnit(int unitId)
{
    UnitOrders::give(UnitOrders::of(Order::kFortify, unitId), OrderGiving::script());
}

void ScriptManager::removeReinforcementsFromBase(int baseId, int index)
{
    if (Unit* base = Unit::getUnitByID(baseId)) {
        base->removeReinforcements(index);
    }
}

void ScriptManager::addReinforcementsToBase(int baseId, int index)
{
    if (Unit* base = Unit::getUnitByID(baseId)) {
        // The index goes to the base's removed list, so it need not be the number that
        // removeReinforcementsFromBase was given for the same entry.
        base->removeReinforcementsFromRemovedList(index);
    }
}

void ScriptManager::setGuardArea(int playerIndex, int squadId, int x, int y, int radius)
{
    // A cast from null yields null, so the one test below covers both a missing player and one of
    // another type. getIsAI is asked as well, because the type alone doesn't settle whether the
    // computer is playing.
    auto* computer = dynamic_cast<AiPlayer*>(playerAt(playerIndex));
    if (computer == nullptr || !computer->getIsAI()) {
        return;
    }
    Unit* leader = computer->getSquadLeader(squadId);
    // The squad is reached through its leader: the zone is kept by a component of the leader's
    // unit, so a squad without a leader can't be given one.
    auto* squad = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
    // Both coordinates must be at least 1, so a call for tile (0, 5) ends here and leaves the
    // squad's present zone alone.
    if (squad == nullptr || x < 1 || y < 1 || HexMap::currentMap == nullptr) {
        return;
    }
    kite::KTLog("ScriptManager::setGuardArea, defendedTile(%i/%i), radius: %i", x, y, radius);
    squad->setDefenseZone(HexMap::currentMap->getTile(x, y), radius);
}

namespace {

using namespace scriptbindings;

// Computer opponent and forces.

int tolua_ScriptManager_setTargetTile(lua_State* L)
{
    // The second string has one letter for each script argument, n for a number. Its first letter
    // belongs to stack index 2, so the four here are read from indexes 2 to 5.
    checkManager(L, "nnnn", "#ferror in function 'ScriptManager.setTargetTile'.");
    auto* computer = dynamic_cast<AiPlayer*>(ScriptManager::playerAt(toInt(L, 2)));
    if (computer == nullptr || !computer->getIsAI()) {
        return 1;
    }
    const int squad = toInt(L, 3);
    const int x = toInt(L, 4);
    const int y = toInt(L, 5);
    // The target is handed over twice, as a tile and as plain coordinates, so both calls must keep
    // using the same x and y.
    computer->setTargetTile(squad, currentTile(x, y));
    computer->addSquadData(squad, x, y);
    return 1;
}

kite::KTArray* playerList()
{
    // The result is null when the context has no such entry or holds something other than an
    // array; callers have to test it.
    return dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
}

int tolua_ScriptManager_enableAICalculation(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.enableAICalculation'.");
    kite::KTArray* players = playerList();
    // The null test sits in the loop condition, so without a list the loop is skipped and the
    // active player below is still handled.
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        if (auto* player = dynamic_cast<Player*>(players->objectAtIndex(i))) {
            player->enableAICalculation();
        }
    }
    // Switching the calculation on doesn't start it for a computer player whose turn is already
    // running, so that player gets a start message. It is sent after the loop, when the listed
    // players have been enabled.
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (active != nullptr && active->getIsAI()) {
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventStartAiCalculation, 0, 0, active));
    }
    return 1;
}

int tolua_ScriptManager_disableAICalculation(lua_State* L)
{
    checkManager(L, "", "#ferror in function 'ScriptManager.disableAICalculation'.");
    kite::KTArray* players = playerList();
    // In contrast to enabling, no message follows; the players are told one by one and nothing
    // else happens here.
    for (unsigned int i = 0; players != nullptr && i < players->count(); ++i) {
        if (auto* player = dynamic_cast<Player*>(players->objectAtIndex(i))) {
            player->disableAICalculation();
        }
    }
    return 1;
}

int tolua_ScriptManager_setGuardArea(lua_State* L)
{
    checkManager(L, "nnnnn", "#ferror in function 'ScriptManager.setGuardArea'.");
    if (manager() != nullptr) {
        manager()->setGuardArea(toInt(L, 2), toInt(L, 3), toInt(L, 4), toInt(L, 5), toInt(L, 6));
    }
    return 1;
}

int tolua_ScriptManager_removeReinforcementsFromBase(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.removeReinforcementsFromBase'.");
    if (manager() != nullptr) {
        manager()->removeReinforcementsFromBase(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

int tolua_ScriptManager_addReinforcementsToBase(lua_State* L)
{
    checkManager(L, "nn", "#ferror in function 'ScriptManager.addReinforcementsToBase'.");
    if (manager() != nullptr) {
        manager()->addReinforcementsToBase(toInt(L, 2), toInt(L, 3));
    }
    return 1;
}

std::vector<Unit*> spawn(lua_State* L, int count)
{
    // The first two script arguments change places on the way to the factory. With spawnUnits(a,
    // b, c, d, e, f, 3) the factory receives 3, b, a, c, d, e, f. The count is a parameter because
    // spawnUnit has no such argument.
    return UnitFactory::sharedInstance()->createPlayerUnitsWithUnitTemplate(
        count, toInt(L, 3), toInt(L, 2), toInt(L, 4), toInt(L, 5), toInt(L, 6), toInt(L, 7));
}

int tolua_ScriptManager_spawnUnit(lua_State* L)
{
    checkManager(L, "nnnnnn", "#ferror in function 'ScriptManager.spawnUnit()'.");
    Unit* first = nullptr;
    {
        // The inner block destroys the vector before pushUnit runs. A Lua error raised from C code
        // usually leaves by longjmp, which would skip the vector's destructor.
        const std::vector<Unit*> units = spawn(L, 1);
        first = units.empty() ? nullptr : units.front();
    }
    // When the factory made nothing, pushUnit is called with null.
    pushUnit(L, first);
    return 1;
}

int tolua_ScriptManager_spawnUnits(lua_State* L)
{
    checkManager(L, "nnnnnnn", "#ferror in function 'ScriptManager.spawnUnits()'.");
    // The count is the last argument, at index 8. The new units aren't returned, so a script that
    // needs to hold on to a unit has to use spawnUnit.
    spawn(L, toInt(L, 8));
    return 1;
}

// The strings are the names scripts call, so renaming one breaks the missions that use it. The
// length is taken from the array, so it must not end with an empty entry as Lua's own registration
// lists do.
const luaL_Reg kForceFunctions[] = {
    {"setTargetTile", tolua_ScriptManager_setTargetTile},
    {"enableAICalculation", tolua_ScriptManager_enableAICalculation},
    {"disableAICalculation", tolua_ScriptManager_disableAICalculation},
    {"setGuardArea", tolua_ScriptManager_setGuardArea},
    {"removeReinforcementsFromBase", tolua_ScriptManager_removeReinforcementsFromBase},
    {"addReinforcementsToBase", tolua_ScriptManager_addReinforcementsToBase},
    {"spawnUnit", tolua_ScriptManager_spawnUnit},
    {"spawnUnits", tolua_ScriptManager_spawnUnits},
};

} // namespace

void scriptbindings::registerForceFunctions(lua_State* L)
{
    registerFunctions(L, kForceFunctions, std::size(kForceFunctions));
}

} // namespace ashvale
