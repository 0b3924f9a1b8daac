-- Raid 2, "The Last Raid": Orlova leads her raiders and Polkovnik Sokolov's command tank against the
-- German headquarters of the winter front. Won when the headquarters is captured with the command tank
-- still fighting; lost when the tank or the headquarters is destroyed, or when round 16 begins first.
require "lua.missionlib"

local function layout()
    return {width = 29, height = 18, startX = 2, startY = 8, depotX = 6, depotY = 11, hqX = 26, hqY = 9,
            roundLimit = 16, commandTank = 52}
end

-- The headquarters' guard, each unit on its own tile: two Elefants on its western side, an
-- objective of their own, and the Volksgrenadiers south of it.
local function hqGuard()
    return {{type = 67, dx = -1, dy = -1}, {type = 67, dx = -1, dy = 1}, {type = 54, dx = 0, dy = 2}}
end

-- The German squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [2] = {squad = 5, x = 28, y = 8, units = {{type = 14, count = 2}}, text = "T_SOV_1272_COUNTER_1"},
        [5] = {squad = 6, x = 17, y = 0, units = {{type = 50, count = 2}, {type = 55, count = 1}},
               text = "T_SOV_1272_COUNTER_2"},
        [8] = {squad = 7, x = 20, y = 16, units = {{type = 4, count = 1}, {type = 60, count = 1}},
               text = "T_SOV_1272_COUNTER_3"},
        [11] = {squad = 8, x = 18, y = 1, units = {{type = 54, count = 3}, {type = 62, count = 1}},
                text = "T_SOV_1272_COUNTER_4"},
    }
end

local function story()
    local map = layout()
    -- Half the way lies behind us once the Polkovnik's tank has crossed the middle of it.
    local function halfway()
        local command = Unit:getUnitById(ScriptManager:getValue("command"))
        return command ~= nil and command:getX() * 2 >= map.startX + map.hqX and "T_SOV_1272_ROUND_7" or nil
    end
    return {[1] = "T_SOV_1272_ROUND_2", [6] = halfway, [12] = "T_SOV_1272_ROUND_13"}
end

local GUARD_SQUAD = 3
local ELEFANT = 67

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1272_HQ", 0, missionlib.unitIdAt(map.hqX, map.hqY))
    local command = ScriptManager:spawnUnit(0, map.commandTank, map.startX + 1, map.startY, 0, 0)
    if command == nil then
        missionlib.objective(1, true, "T_MISSION_1272_COMMAND")
        missionlib.fail(1)
        return
    end
    ScriptManager:storeValue("command", command:getId())
    -- The tank must live until the headquarters falls, which accomplishes this objective.
    missionlib.keepAlive(1, true, "T_MISSION_1272_COMMAND", command:getId())
    local elefants = {}
    for _, guard in ipairs(hqGuard()) do
        local unit = ScriptManager:spawnUnit(1, guard.type, map.hqX + guard.dx, map.hqY + guard.dy, GUARD_SQUAD,
                                             missionlib.DEFEND)
        if unit ~= nil and guard.type == ELEFANT then
            elefants[#elefants + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, GUARD_SQUAD, map.hqX, map.hqY, 3)
    missionlib.destroyGroup(2, false, "T_MISSION_1272_ELEFANTS", elefants)
    ScriptManager:setMissionXp(0, 350)
    ScriptManager:setMissionXp(1, 150)
    ScriptManager:setMissionXp(2, 150)
    ScriptManager:setMedalReward(300)
    briefing()
end

-- The counter-attacks hunt the command tank while it lives.
function onTurnStart(player, turn, round)
    local map = layout()
    local x, y = missionlib.unitTileOr(ScriptManager:getValue("command"), map.depotX, map.depotY)
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("command") then
        missionlib.subtitle("T_SOV_1272_COMMAND_LOST")
        missionlib.fail(1)
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 4 then
        missionlib.subtitle("T_SOV_1272_TIGER_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX + 1, map.startY, 1.0}, "T_SOV_1272_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1272_BRIEF_2",
        {map.hqX, map.hqY, 1.5}, "T_SOV_1272_BRIEF_3",
        {map.startX + 1, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.hqX, map.hqY)
end

-- The headquarters taken with the command tank alive ends the raid.
function onObjectiveDone(id)
    if id == 0 then
        missionlib.accomplish(1)
    elseif id == 2 then
        missionlib.subtitle("T_SOV_1272_ELEFANTS_DONE")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1272_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1272_LOST")
end
