-- Fortress 1, "Silence the Guns": winter before the fortress line. Oberst von Reiss's battle group must
-- destroy the Soviet battery that shells the approach. Won when the battery is destroyed; lost when
-- round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 26, height = 14, startX = 2, startY = 3, depotX = 12, depotY = 6, batteryX = 17, batteryY = 10,
            hqX = 23, hqY = 7, roundLimit = 12}
end

-- The battery north-east of the depot, each gun on its own tile.
local function battery()
    return {{type = 22, dx = 0, dy = 0}, {type = 22, dx = 2, dy = 0}, {type = 20, dx = 1, dy = 1},
            {type = 17, dx = 1, dy = -1}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [4] = {squad = 5, x = 22, y = 1, units = {{type = 19, count = 2}}, text = "T_GER_1141_COUNTER_1"},
        [7] = {squad = 6, x = 22, y = 12, units = {{type = 17, count = 3}}, text = "T_GER_1141_COUNTER_2"},
    }
end

local function story()
    return {[1] = "T_GER_1141_ROUND_2", [3] = "T_GER_1141_ROUND_4", [9] = "T_GER_1141_ROUND_10"}
end

local BATTERY_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local guns = {}
    for _, gun in ipairs(battery()) do
        local unit = ScriptManager:spawnUnit(1, gun.type, map.batteryX + gun.dx, map.batteryY + gun.dy, BATTERY_SQUAD,
                                             missionlib.DEFEND)
        if unit ~= nil then
            guns[#guns + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, BATTERY_SQUAD, map.batteryX + 1, map.batteryY, 2)
    missionlib.destroyGroup(0, true, "T_MISSION_1141_BATTERY", guns)
    missionlib.captureBase(1, false, "T_MISSION_1141_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    missionlib.reachTile(2, false, "T_MISSION_1141_HQ", 0, map.hqX, map.hqY, 1)
    ScriptManager:setMissionXp(0, 250)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 100)
    ScriptManager:setMedalReward(175)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == 20 then
        missionlib.subtitle("T_GER_1141_KATYUSHA")
    elseif unit:getPlayerId() == 0 and ScriptManager:getValue("firstLoss") ~= 1 then
        ScriptManager:storeValue("firstLoss", 1)
        missionlib.subtitle("T_GER_1141_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1141_BRIEF_1",
        {map.batteryX, map.batteryY, 1.5}, "T_GER_1141_BRIEF_2",
        {map.depotX, map.depotY, 1.5}, "T_GER_1141_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.batteryX + 1, map.batteryY)
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:gainGold(0, 900)
        missionlib.subtitle("T_GER_1141_DEPOT_TAKEN")
    elseif id == 2 then
        ScriptManager:revealFogOfWar(layout().hqX, layout().hqY, 3, true)
        missionlib.subtitle("T_GER_1141_HQ_REACHED")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1141_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1141_LOST")
end
