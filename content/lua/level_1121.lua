-- Adlerauge 1, "Eagle Eye": Leutnant Vogel's reconnaissance group crosses the river and looks into the
-- Soviet rear. Won when a unit reaches the observation post beside the Soviet headquarters; lost when
-- round 10 begins first.
require "lua.missionlib"

local function layout()
    return {width = 21, height = 14, startX = 2, startY = 5, depotX = 9, depotY = 7, postX = 16, postY = 10,
            alarmX = 13, alarmY = 7, alarmRadius = 3, roundLimit = 10, panzer4 = 14, adlerRound = 7}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [4] = {squad = 5, x = 18, y = 3, units = {{type = 56, count = 2}}, text = "T_GER_1121_COUNTER"},
    }
end

local function story()
    return {[1] = "T_GER_1121_ROUND_2", [6] = "T_GER_1121_ROUND_7", [8] = "T_GER_1121_ROUND_9"}
end

local ALARM_SQUAD = 6

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.reachTile(0, true, "T_MISSION_1121_POST", 0, map.postX, map.postY, 1)
    local adler = missionlib.findUnits(map.width, map.height, 0, map.panzer4)[1] or -1
    ScriptManager:storeValue("adler", adler)
    missionlib.roundText(map.adlerRound)
    missionlib.keepAlive(1, false, "T_MISSION_1121_ADLER", adler, map.adlerRound)
    missionlib.captureBase(2, false, "T_MISSION_1121_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 200)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 50)
    ScriptManager:setMedalReward(125)
    -- Crossing the alarm line near the river wakes the post's guard.
    ScriptManager:addOnMovedToTileTrigger(map.alarmX, map.alarmY, 0, -1, map.alarmRadius, false, "onSpotted",
                                          "alarm", false)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("adler") then
        missionlib.subtitle("T_GER_1121_ADLER_LOST")
    end
end

-- The guard of the post: an armoured car and riflemen that keep to the post.
function onSpotted(x, y, squadId, unitId)
    ScriptManager:removeTrigger("alarm")
    local map = layout()
    ScriptManager:spawnUnit(1, 23, map.postX + 1, map.postY, ALARM_SQUAD, missionlib.DEFEND)
    ScriptManager:spawnUnits(1, 56, map.postX, map.postY + 1, ALARM_SQUAD, missionlib.DEFEND, 2)
    ScriptManager:setGuardArea(1, ALARM_SQUAD, map.postX, map.postY, 2)
    missionlib.subtitle("T_GER_1121_SPOTTED")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1121_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1121_BRIEF_2",
        {map.postX, map.postY, 1.5}, "T_GER_1121_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.postX, map.postY)
end

function onObjectiveDone(id)
    if id == 2 then
        missionlib.subtitle("T_GER_1121_DEPOT_TAKEN")
    end
end

function onMissionWon()
    ScriptManager:revealFogOfWar(layout().postX, layout().postY, 4, true)
    missionlib.subtitle("T_GER_1121_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1121_LOST")
end
