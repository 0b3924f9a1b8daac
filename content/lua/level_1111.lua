-- Ashvale 1, "Into the Valley": Kampfgruppe Brandt takes the crossroads depot of the Ashvale valley.
-- Won when the depot is captured; lost when it is destroyed first or round 10 begins.
require "lua.missionlib"

local function layout()
    return {width = 20, height = 13, startX = 2, startY = 6, depotX = 9, depotY = 6, hqX = 18, hqY = 7,
            roundLimit = 10, truck = 3, t70 = 32, truckRound = 8}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 16, y = 5, units = {{type = 56, count = 2}}, text = "T_GER_1111_COUNTER"},
    }
end

local function story()
    return {[1] = "T_GER_1111_ROUND_2", [5] = "T_GER_1111_ROUND_6", [9] = "T_GER_1111_ROUND_10"}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1111_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    missionlib.destroyGroup(1, false, "T_MISSION_1111_T70", missionlib.findUnits(map.width, map.height, 1, map.t70))
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1] or -1
    ScriptManager:storeValue("truck", truck)
    missionlib.roundText(map.truckRound)
    missionlib.keepAlive(2, false, "T_MISSION_1111_TRUCK", truck, map.truckRound)
    ScriptManager:setMissionXp(0, 150)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 50)
    ScriptManager:setMedalReward(100)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("truck") then
        missionlib.subtitle("T_GER_1111_TRUCK_LOST")
    elseif unit:getPlayerId() == 1 and ScriptManager:getValue("firstKill") ~= 1 then
        ScriptManager:storeValue("firstKill", 1)
        missionlib.subtitle("T_GER_1111_FIRST_KILL")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1111_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1111_BRIEF_2",
        {map.hqX, map.hqY, 1.5}, "T_GER_1111_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_GER_1111_T70_DONE")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1111_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1111_LOST")
end
