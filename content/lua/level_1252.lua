-- Reconquest 2, "Ashvale Again": Sokolov's brigade storms the German headquarters that has held the
-- valley since the summer, while three counter-attacks try to cut it off. Won when the headquarters is
-- captured; lost when it is destroyed first or round 15 begins.
require "lua.missionlib"

local function layout()
    return {width = 23, height = 17, startX = 1, startY = 8, depotX = 11, depotY = 9, hqX = 21, hqY = 8,
            roundLimit = 15, panther = 50}
end

-- The headquarters' guard, each unit on its own tile.
local function hqGuard()
    return {{type = 13, dx = -1, dy = -1}, {type = 54, dx = -1, dy = 1}, {type = 60, dx = -2, dy = 0}}
end

local PANTHERS = 1

-- The German squads the script sends: ids clear of the army's own squad (2). The second one's
-- Panther joins the Panthers to destroy.
local function waves()
    return {
        [2] = {squad = 5, x = 9, y = 14, units = {{type = 2, count = 2}, {type = 14, count = 1}},
               text = "T_SOV_1252_COUNTER_1"},
        [5] = {squad = 6, x = 16, y = 2, units = {{type = 50, count = 1, objective = PANTHERS}, {type = 55, count = 2}},
               text = "T_SOV_1252_COUNTER_2"},
        [9] = {squad = 7, x = 10, y = 14, units = {{type = 4, count = 1}, {type = 54, count = 2}},
               text = "T_SOV_1252_COUNTER_3"},
    }
end

local function story()
    -- The guard thins only once one of it has fallen.
    local function thinning()
        for index = 1, ScriptManager:getValue("guardCount") do
            if Unit:getUnitById(ScriptManager:getValue("guard" .. index)) == nil then
                return "T_SOV_1252_ROUND_8"
            end
        end
        return nil
    end
    return {[1] = "T_SOV_1252_ROUND_2", [7] = thinning, [12] = "T_SOV_1252_ROUND_13"}
end

local GUARD_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1252_HQ", 0, missionlib.unitIdAt(map.hqX, map.hqY))
    missionlib.destroyGroup(PANTHERS, false, "T_MISSION_1252_PANTHERS",
                            missionlib.findUnits(map.width, map.height, 1, map.panther), waves())
    missionlib.captureBase(2, false, "T_MISSION_1252_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 125)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(225)
    local count = 0
    for _, guard in ipairs(hqGuard()) do
        local unit = ScriptManager:spawnUnit(1, guard.type, map.hqX + guard.dx, map.hqY + guard.dy, GUARD_SQUAD,
                                             missionlib.DEFEND)
        if unit ~= nil then
            count = count + 1
            ScriptManager:storeValue("guard" .. count, unit:getId())
        end
    end
    ScriptManager:storeValue("guardCount", count)
    ScriptManager:setGuardArea(1, GUARD_SQUAD, map.hqX, map.hqY, 3)
    briefing()
end

-- The counter-attacks go for the depot while it is ours, else for our start line.
function onTurnStart(player, turn, round)
    local map = layout()
    local x, y = map.startX, map.startY
    local depot = Unit:getUnitAt(map.depotX, map.depotY)
    if depot ~= nil and depot:getPlayerId() == 0 then
        x, y = map.depotX, map.depotY
    end
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == 4 then
        missionlib.subtitle("T_SOV_1252_TIGER_DOWN")
    elseif unit:getPlayerId() == 0 and missionlib.once("firstLoss") then
        missionlib.subtitle("T_SOV_1252_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.hqX, map.hqY, 1.0}, "T_SOV_1252_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1252_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_SOV_1252_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.hqX, map.hqY)
end

function onObjectiveDone(id)
    if id == PANTHERS then
        missionlib.subtitle("T_SOV_1252_PANTHERS_DONE")
    elseif id == 2 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_SOV_1252_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1252_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1252_LOST")
end
