-- Ashvale 1, "Into the Valley": Kampfgruppe Brandt takes the crossroads depot of the Ashvale valley.
-- Won when the depot is captured; lost when it is destroyed first or round 10 begins.
require "lua.missionlib"

local function layout()
    return {width = 18, height = 12, startX = 3, startY = 6, depotX = 9, depotY = 6, hqX = 16, hqY = 6,
            roundLimit = 10, truck = 3, t70 = 32, truckRound = 8}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 13, y = 6, units = {{type = 56, count = 2}}, text = "T_GER_1111_COUNTER"},
    }
end

local function story()
    return {[1] = "T_GER_1111_ROUND_2", [5] = "T_GER_1111_ROUND_6", [8] = "T_GER_1111_ROUND_9"}
end

local MOVE_AGGRESSIVE = 9

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local depot = Unit:getUnitAt(map.depotX, map.depotY)
    missionlib.captureBase(0, true, "T_MISSION_1111_DEPOT", 0, depot ~= nil and depot:getId() or -1)
    missionlib.destroyGroup(1, false, "T_MISSION_1111_T70", missionlib.findUnits(map.width, map.height, 1, map.t70))
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1] or -1
    ScriptManager:storeValue("truck", truck)
    ScriptManager:prepareMissionText()
    ScriptManager:addMissionTextParameter("ROUND", tostring(map.truckRound + 1))
    missionlib.keepAlive(2, false, "T_MISSION_1111_TRUCK", truck, map.truckRound)
    ScriptManager:setMissionXp(0, 150)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 50)
    ScriptManager:setMedalReward(100)
    briefing()
end

function onTurnStart(player, turn, round)
    local wave = waves()[round]
    if wave ~= nil and ScriptManager:getValue("wave" .. round) ~= 1 then
        ScriptManager:storeValue("wave" .. round, 1)
        local map = layout()
        for _, group in ipairs(wave.units) do
            ScriptManager:spawnUnits(1, group.type, wave.x, wave.y, wave.squad, MOVE_AGGRESSIVE, group.count)
        end
        ScriptManager:setTargetTile(1, wave.squad, map.depotX, map.depotY)
        ScriptManager:displaySubtitle(wave.text)
    elseif story()[round] ~= nil then
        ScriptManager:displaySubtitle(story()[round])
    end
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("truck") then
        ScriptManager:displaySubtitle("T_GER_1111_TRUCK_LOST")
    elseif unit:getPlayerId() == 1 and ScriptManager:getValue("firstKill") ~= 1 then
        ScriptManager:storeValue("firstKill", 1)
        ScriptManager:displaySubtitle("T_GER_1111_FIRST_KILL")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    ScriptManager:startCutscene()
    ScriptManager:enableSkipCutsceneButton()
    ScriptManager:moveCameraEx(map.startX, map.startY, 1.0, 1.0, true)
    ScriptManager:displaySubtitleAutoEx("T_GER_1111_BRIEF_1", true)
    ScriptManager:moveCameraEx(map.depotX, map.depotY, 1.0, 1.5, true)
    ScriptManager:displaySubtitleAutoEx("T_GER_1111_BRIEF_2", true)
    ScriptManager:moveCameraEx(map.hqX, map.hqY, 1.0, 1.5, true)
    ScriptManager:displaySubtitleAutoEx("T_GER_1111_BRIEF_3", true)
    ScriptManager:moveCameraEx(map.startX, map.startY, 1.0, 1.0, true)
    ScriptManager:disableSkipCutsceneButton()
    ScriptManager:stopCutscene()
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:displaySubtitle("T_GER_1111_T70_DONE")
    end
end

function onMissionWon()
    ScriptManager:displaySubtitle("T_GER_1111_WON")
end

function onMissionLost()
    ScriptManager:displaySubtitle("T_GER_1111_LOST")
end
