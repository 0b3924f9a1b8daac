-- Spearhead 1, "Across the River": Major Kovalenko's spearhead crosses the river and races for the road
-- junction behind the German line before it can be reinforced. Won when a unit reaches the junction;
-- lost when round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 28, height = 16, startX = 3, startY = 12, depotX = 13, depotY = 10, hqX = 27, hqY = 2,
            junctionX = 22, junctionY = 3, batteryX = 9, batteryY = 6, roundLimit = 12}
end

-- The junction's guard and the battery south of the river, each unit on its own tile.
local function junctionGuard()
    return {{type = 2, dx = -1, dy = 0}, {type = 2, dx = 0, dy = 1}, {type = 13, dx = 1, dy = 0}}
end

local function battery()
    return {{type = 15, dx = 0, dy = 0}, {type = 6, dx = 2, dy = 0}, {type = 6, dx = 1, dy = 1}}
end

-- The German squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 22, y = 1, units = {{type = 60, count = 1}, {type = 2, count = 2}},
               text = "T_SOV_1261_COUNTER_1"},
        [6] = {squad = 6, x = 14, y = 0, units = {{type = 50, count = 1}, {type = 55, count = 1}},
               text = "T_SOV_1261_COUNTER_2"},
        [9] = {squad = 7, x = 24, y = 3, units = {{type = 14, count = 2}}, text = "T_SOV_1261_COUNTER_3"},
    }
end

local function story()
    return {[1] = "T_SOV_1261_ROUND_2", [5] = "T_SOV_1261_ROUND_6", [11] = "T_SOV_1261_ROUND_12"}
end

local JUNCTION_SQUAD = 3
local BATTERY_SQUAD = 4

local function spawnGroup(group, x, y, squad)
    local ids = {}
    for _, member in ipairs(group) do
        local unit = ScriptManager:spawnUnit(1, member.type, x + member.dx, y + member.dy, squad, missionlib.DEFEND)
        if unit ~= nil then
            ids[#ids + 1] = unit:getId()
        end
    end
    return ids
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.reachTile(0, true, "T_MISSION_1261_JUNCTION", 0, map.junctionX, map.junctionY, 1)
    spawnGroup(junctionGuard(), map.junctionX, map.junctionY, JUNCTION_SQUAD)
    ScriptManager:setGuardArea(1, JUNCTION_SQUAD, map.junctionX, map.junctionY, 2)
    missionlib.destroyGroup(1, false, "T_MISSION_1261_BATTERY",
                            spawnGroup(battery(), map.batteryX, map.batteryY, BATTERY_SQUAD))
    ScriptManager:setGuardArea(1, BATTERY_SQUAD, map.batteryX + 1, map.batteryY, 2)
    missionlib.captureBase(2, false, "T_MISSION_1261_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 125)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(225)
    briefing()
end

-- The counter-attacks make for the junction: they must not get there before us.
function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == 15 then
        missionlib.subtitle("T_SOV_1261_HUMMEL_DOWN")
    elseif unit:getPlayerId() == 0 and missionlib.once("firstLoss") then
        missionlib.subtitle("T_SOV_1261_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_SOV_1261_BRIEF_1",
        {map.junctionX, map.junctionY, 1.5}, "T_SOV_1261_BRIEF_2",
        {map.batteryX, map.batteryY, 1.5}, "T_SOV_1261_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.junctionX, map.junctionY)
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_SOV_1261_BATTERY_DONE")
    elseif id == 2 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_SOV_1261_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1261_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1261_LOST")
end
