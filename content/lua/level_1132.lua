-- Kakarow 2, "Relief of Kakarow": Hartmann's command tank is cut off south of the depot. The
-- Kampfgruppe must break the ring around it. Won when the command tank survives until round 10 and the
-- besiegers are destroyed; lost when the command tank is destroyed or round 13 begins first.
require "lua.missionlib"

local function layout()
    return {width = 25, height = 15, startX = 1, startY = 10, depotX = 8, depotY = 10, pocketX = 9, pocketY = 3,
            roundLimit = 13, surviveRound = 9, ringRound = 2, commandTank = 14, grenadiers = 2, sight = 4}
end

-- The ring east of the pocket, each unit spawned on its own tile. It waits until ringRound, then
-- closes in.
local function besiegers()
    return {{type = 17, dx = 4, dy = -1}, {type = 17, dx = 4, dy = 2}, {type = 19, dx = 5, dy = 0}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 20, y = 1, units = {{type = 56, count = 2}}, text = "T_GER_1132_COUNTER_1"},
        [6] = {squad = 6, x = 20, y = 12, units = {{type = 19, count = 1}, {type = 57, count = 1}},
               text = "T_GER_1132_COUNTER_2"},
    }
end

local function story()
    -- Hartmann sees our tanks only when a unit of the relief stands within his sight.
    local function reliefInSight()
        local command = Unit:getUnitById(ScriptManager:getValue("command"))
        if command ~= nil and missionlib.anyUnitNear(0, command:getX(), command:getY(), layout().sight,
                                                     {command:getId(), ScriptManager:getValue("pocketGrenadiers")}) then
            return "T_GER_1132_ROUND_9"
        end
        return "T_GER_1132_ROUND_9_FAR"
    end
    return {[1] = "T_GER_1132_ROUND_2", [4] = "T_GER_1132_ROUND_5", [8] = reliefInSight,
            [11] = "T_GER_1132_ROUND_12"}
end

local RING_SQUAD = 3

-- The tile the Soviets march on: the command tank while it lives.
local function pocketTarget()
    local map = layout()
    return missionlib.unitTileOr(ScriptManager:getValue("command"), map.pocketX, map.pocketY)
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local command = ScriptManager:spawnUnit(0, map.commandTank, map.pocketX, map.pocketY, 0, 0)
    local grenadiers = ScriptManager:spawnUnit(0, map.grenadiers, map.pocketX, map.pocketY + 1, 0, 0)
    ScriptManager:storeValue("pocketGrenadiers", grenadiers ~= nil and grenadiers:getId() or -1)
    local commandId = command ~= nil and command:getId() or -1
    ScriptManager:storeValue("command", commandId)
    missionlib.roundText(map.surviveRound)
    missionlib.keepAlive(0, true, "T_MISSION_1132_COMMAND", commandId, map.surviveRound)
    local ring = {}
    for _, besieger in ipairs(besiegers()) do
        local unit = ScriptManager:spawnUnit(1, besieger.type, map.pocketX + besieger.dx, map.pocketY + besieger.dy,
                                             RING_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            ring[#ring + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, RING_SQUAD, map.pocketX + 4, map.pocketY, 2)
    missionlib.destroyGroup(1, true, "T_MISSION_1132_RING", ring)
    missionlib.captureBase(2, false, "T_MISSION_1132_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 150)
    ScriptManager:setMissionXp(1, 150)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(175)
    briefing()
end

function onTurnStart(player, turn, round)
    if round == layout().ringRound and missionlib.once("ringClosing") then
        Unit:changeSquadState(1, RING_SQUAD, missionlib.MOVE_AGGRESSIVE)
        local x, y = pocketTarget()
        ScriptManager:setTargetTile(1, RING_SQUAD, x, y)
        missionlib.subtitle("T_GER_1132_RING_CLOSING")
        return
    end
    local x, y = pocketTarget()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == 19 then
        missionlib.subtitle("T_GER_1132_T34_BURNING")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.pocketX, map.pocketY, 1.0}, "T_GER_1132_BRIEF_1",
        {map.pocketX + 2, map.pocketY + 1, 1.0}, "T_GER_1132_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_GER_1132_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.pocketX, map.pocketY)
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_GER_1132_RING_BROKEN")
    elseif id == 2 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_GER_1132_DEPOT_TAKEN")
    end
end

function onObjectiveFailed(id)
    if id == 0 then
        missionlib.subtitle("T_GER_1132_COMMAND_LOST")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1132_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1132_LOST")
end
