/*
 * Resolves a player index through the "player.list" array of the application context, narrows the
 * result to an AiPlayer and, for a guard area, goes on to the squad leader's SquadLeader
 * component. A step that finds nothing ends the call with false, but a missing map is passed on as
 * a null tile. No state is kept here between calls.
 */
#include "game/match/AiScriptCalls.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/AiPlayer.h"
#include "game/match/SquadLeader.h"
#include "game/units/Unit.h"

namespace ashvale {

Player* AiScriptCalls::playerAt(int index)
{
    auto* players = dynamic_cast<kite::KTArray*>(Utility::getApplicationContext()->get("player.list"));
    // The sign is tested before the cast, so the unsigned comparison sees real indexes only.
    if (players == nullptr || index < 0 || static_cast<unsigned int>(index) >= players->count()) {
        kite::KTLog("Error: AiScriptCalls: no player %d", index);
        return nullptr;
    }
    return dynamic_cast<Player*>(players->objectAtIndex(static_cast<unsigned int>(index)));
}

bool AiScriptCalls::setTargetTile(int playerIndex, int squadId, int x, int y)
{
    Player* player = playerAt(playerIndex);
    if (player == nullptr) {
        return false;
    }
    // For a player that is no AiPlayer only the squad data is stored, and the call still returns
    // true.
    if (auto* computer = dynamic_cast<AiPlayer*>(player)) {
        computer->setTargetTile(squadId, HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(x, y) : nullptr);
    }
    player->addSquadData(squadId, x, y);
    return true;
}

bool AiScriptCalls::changeSquadState(int playerIndex, int squadId, int stateId)
{
    // A bad index also arrives here as null, so it logs playerAt's message and the one below.
    auto* computer = dynamic_cast<AiPlayer*>(playerAt(playerIndex));
    if (computer == nullptr) {
        kite::KTLog("invalid call of 'Unit.changeSquadState()' on non-AiPlayer unit!");
        return false;
    }
    if (Utility::getApplicationContext()->get("active.player") == computer) {
        computer->changeSquadStateAsync(squadId, stateId);
    } else {
        computer->changeSquadState(squadId, stateId);
    }
    return true;
}

bool AiScriptCalls::setGuardArea(int playerIndex, int squadId, int x, int y, int radius)
{
    // Refused before any lookup, so a call with (0, 5) leaves the squad's present area as it was.
    if (x < 1 || y < 1) {
        return false;
    }
    auto* computer = dynamic_cast<AiPlayer*>(playerAt(playerIndex));
    Unit* leader = computer != nullptr ? computer->getSquadLeader(squadId) : nullptr;
    auto* component = leader != nullptr ? dynamic_cast<SquadLeader*>(leader->getSquadLeaderComp()) : nullptr;
    if (component == nullptr) {
        return false;
    }
    component->setDefenseZone(HexMap::currentMap != nullptr ? HexMap::currentMap->getTile(x, y) : nullptr, radius);
    return true;
}

} // namespace ashvale
