-- Raid 1, "Behind the Lines": Kapitan Orlova's raiders slip through the winter front to burn the German
-- supply column parked in the southern forest. Won when every vehicle of the column is destroyed; lost
-- when round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 31, height = 16, startX = 2, startY = 11, depotX = 17, depotY = 12, hqX = 30, hqY = 7,
            columnX = 21, columnY = 3, roundLimit = 12, su85 = 61, su85Round = 10}
end

-- The column and its flak guard, each vehicle on its own tile.
local function column()
    return {{type = 3, dx = 0, dy = 0}, {type = 3, dx = 1, dy = 0}, {type = 3, dx = 2, dy = 0},
            {type = 5, dx = 1, dy = -1}}
end

local function columnGuard()
    return {{type = 54, dx = -1, dy = -1}, {type = 13, dx = 3, dy = -1}}
end

-- The German hunting parties the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 29, y = 9, units = {{type = 58, count = 2}, {type = 48, count = 1}},
               text = "T_SOV_1271_HUNTERS_1"},
        [6] = {squad = 6, x = 15, y = 0, units = {{type = 60, count = 2}}, text = "T_SOV_1271_HUNTERS_2"},
        [8] = {squad = 7, x = 30, y = 10, units = {{type = 50, count = 1}, {type = 54, count = 2}},
               text = "T_SOV_1271_HUNTERS_3"},
    }
end

local function story()
    return {[1] = "T_SOV_1271_ROUND_2", [5] = "T_SOV_1271_ROUND_6", [10] = "T_SOV_1271_ROUND_11"}
end

local COLUMN_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local vehicles = {}
    for _, vehicle in ipairs(column()) do
        local unit = ScriptManager:spawnUnit(1, vehicle.type, map.columnX + vehicle.dx, map.columnY + vehicle.dy,
                                             COLUMN_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            vehicles[#vehicles + 1] = unit:getId()
        end
    end
    for _, guard in ipairs(columnGuard()) do
        ScriptManager:spawnUnit(1, guard.type, map.columnX + guard.dx, map.columnY + guard.dy, COLUMN_SQUAD, missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, COLUMN_SQUAD, map.columnX + 1, map.columnY, 2)
    missionlib.destroyGroup(0, true, "T_MISSION_1271_COLUMN", vehicles)
    local su85 = missionlib.findUnits(map.width, map.height, 0, map.su85)[1] or -1
    ScriptManager:storeValue("su85", su85)
    missionlib.roundText(map.su85Round)
    missionlib.keepAlive(1, false, "T_MISSION_1271_SU85", su85, map.su85Round)
    missionlib.captureBase(2, false, "T_MISSION_1271_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 100)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(250)
    briefing()
end

-- The hunters follow the raid: they make for our start line, and for the column once we are near it.
function onTurnStart(player, turn, round)
    local map = layout()
    local x, y = map.depotX, map.depotY
    if ScriptManager:getValue("spotted") == 1 then
        x, y = map.columnX, map.columnY
    end
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("su85") then
        missionlib.subtitle("T_SOV_1271_SU85_LOST")
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 3 and missionlib.once("spotted") then
        missionlib.subtitle("T_SOV_1271_SPOTTED")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_SOV_1271_BRIEF_1",
        {map.columnX, map.columnY, 1.5}, "T_SOV_1271_BRIEF_2",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1271_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.columnX + 1, map.columnY)
end

function onObjectiveDone(id)
    if id == 2 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_SOV_1271_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1271_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1271_LOST")
end
