-- Kakarow 1, "The Road to Kakarow": Major Hartmann's Panzergrenadiers take the steppe depot, then storm
-- the garrison in front of Kakarow. Won when the depot is captured and the garrison destroyed; lost
-- when the depot is destroyed first or round 12 begins.
require "lua.missionlib"

local function layout()
    return {width = 24, height = 13, startX = 2, startY = 9, depotX = 10, depotY = 6, townX = 18, townY = 5,
            hqX = 22, hqY = 4, roundLimit = 12, truck = 3, truckRound = 8, tiger = 4}
end

-- The garrison in front of the town: guards and an anti-tank gun, each spawned on its own tile.
local function garrison()
    return {{type = 17, dx = 0, dy = 0}, {type = 17, dx = 0, dy = 2}, {type = 30, dx = 1, dy = 1}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [4] = {squad = 5, x = 20, y = 10, units = {{type = 56, count = 2}, {type = 32, count = 1}},
               text = "T_GER_1131_COUNTER_1"},
        [8] = {squad = 6, x = 19, y = 1, units = {{type = 19, count = 1}, {type = 57, count = 1}},
               text = "T_GER_1131_COUNTER_2"},
    }
end

local function story()
    return {[1] = "T_GER_1131_ROUND_2", [6] = "T_GER_1131_ROUND_7", [10] = "T_GER_1131_ROUND_11"}
end

local GARRISON_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(0, true, "T_MISSION_1131_DEPOT", 0, depotId)
    -- The Tigers reach the depot only once it is ours.
    ScriptManager:removeReinforcementsFromBase(depotId, map.tiger)
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1] or -1
    ScriptManager:storeValue("truck", truck)
    missionlib.roundText(map.truckRound)
    missionlib.keepAlive(1, false, "T_MISSION_1131_TRUCK", truck, map.truckRound)
    ScriptManager:setMissionXp(0, 150)
    ScriptManager:setMissionXp(1, 50)
    ScriptManager:setMedalReward(150)
    local count = 0
    for _, guard in ipairs(garrison()) do
        local unit = ScriptManager:spawnUnit(1, guard.type, map.townX + guard.dx, map.townY - 1 + guard.dy,
                                             GARRISON_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            count = count + 1
            ScriptManager:storeValue("garrison" .. count, unit:getId())
        end
    end
    ScriptManager:storeValue("garrisonCount", count)
    ScriptManager:setGuardArea(1, GARRISON_SQUAD, map.townX, map.townY, 2)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("truck") then
        missionlib.subtitle("T_GER_1131_TRUCK_LOST")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1131_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1131_BRIEF_2",
        {map.townX, map.townY, 1.5}, "T_GER_1131_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

-- The depot opens the second stage: the garrison, and Tigers at the depot.
function onObjectiveDone(id)
    if id ~= 0 then
        return
    end
    local map = layout()
    ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), map.tiger)
    ScriptManager:hideMarkerAt(map.depotX, map.depotY)
    ScriptManager:showMarkerAt(map.townX, map.townY)
    local guards = {}
    for index = 1, ScriptManager:getValue("garrisonCount") do
        guards[#guards + 1] = ScriptManager:getValue("garrison" .. index)
    end
    missionlib.destroyGroup(2, true, "T_MISSION_1131_GARRISON", guards)
    ScriptManager:setMissionXp(2, 200)
    missionlib.subtitle("T_GER_1131_DEPOT_TAKEN")
end

function onMissionWon()
    missionlib.subtitle("T_GER_1131_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1131_LOST")
end
