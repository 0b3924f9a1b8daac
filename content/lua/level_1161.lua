-- Avalanche 1, "The River Line": the first day of Operation Lawine. Major Kessler's battle group must
-- break the Soviet gun line on the far bank of the river. Won when every gun position is destroyed;
-- lost when round 13 begins first.
require "lua.missionlib"

local function layout()
    return {width = 30, height = 17, startX = 2, startY = 9, depotX = 14, depotY = 8, hqX = 27, hqY = 10,
            lineX = 18, lineY = 8, batteryX = 24, batteryY = 13, roundLimit = 13, stuka = 12}
end

-- The dug-in guns of the line on the far bank and the rifle pits between them.
local function gunPositions()
    return {{type = 30, dx = 0, dy = -4}, {type = 21, dx = 0, dy = 0}, {type = 30, dx = 0, dy = 4}}
end

local function pits()
    return {{type = 57, dx = 1, dy = -2}, {type = 17, dx = 1, dy = 2}}
end

-- The Katyushas behind the line.
local function battery()
    return {{type = 20, dx = 0, dy = 0}, {type = 20, dx = 1, dy = 1}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 6, x = 24, y = 2, units = {{type = 17, count = 1}, {type = 57, count = 1}},
               text = "T_GER_1161_COUNTER_1"},
        [6] = {squad = 7, x = 23, y = 15, units = {{type = 19, count = 2}}, text = "T_GER_1161_COUNTER_2"},
        [9] = {squad = 8, x = 25, y = 12, units = {{type = 61, count = 1}, {type = 56, count = 2}},
               text = "T_GER_1161_COUNTER_3"},
    }
end

local function story()
    return {[1] = "T_GER_1161_ROUND_2", [4] = "T_GER_1161_ROUND_5", [7] = "T_GER_1161_ROUND_8",
            [11] = "T_GER_1161_ROUND_12"}
end

local LINE_SQUAD = 3
local BATTERY_SQUAD = 4

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local line = {}
    for _, gun in ipairs(gunPositions()) do
        local unit = ScriptManager:spawnUnit(1, gun.type, map.lineX + gun.dx, map.lineY + gun.dy, LINE_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            line[#line + 1] = unit:getId()
        end
    end
    for _, pit in ipairs(pits()) do
        ScriptManager:spawnUnit(1, pit.type, map.lineX + pit.dx, map.lineY + pit.dy, LINE_SQUAD, missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, LINE_SQUAD, map.lineX, map.lineY, 4)
    missionlib.destroyGroup(0, true, "T_MISSION_1161_GUNS", line)
    local guns = {}
    for _, gun in ipairs(battery()) do
        local unit = ScriptManager:spawnUnit(1, gun.type, map.batteryX + gun.dx, map.batteryY + gun.dy, BATTERY_SQUAD,
                                             missionlib.DEFEND)
        if unit ~= nil then
            guns[#guns + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, BATTERY_SQUAD, map.batteryX, map.batteryY, 2)
    missionlib.destroyGroup(1, false, "T_MISSION_1161_KATYUSHAS", guns)
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(2, false, "T_MISSION_1161_DEPOT", 0, depotId)
    -- The Stukas fly from the depot once the engineers have it.
    ScriptManager:removeReinforcementsFromBase(depotId, map.stuka)
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 100)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(225)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and (unit:getTemplateId() == 30 or unit:getTemplateId() == 21) and
        missionlib.isOpen(0) then
        missionlib.subtitle("T_GER_1161_GUN_DOWN")
    elseif unit:getPlayerId() == 0 and missionlib.once("firstLoss") then
        missionlib.subtitle("T_GER_1161_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1161_BRIEF_1",
        {map.lineX, map.lineY, 1.5}, "T_GER_1161_BRIEF_2",
        {map.batteryX, map.batteryY, 1.5}, "T_GER_1161_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.lineX, map.lineY)
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_GER_1161_KATYUSHAS_DONE")
    elseif id == 2 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().stuka)
        missionlib.subtitle("T_GER_1161_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1161_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1161_LOST")
end
