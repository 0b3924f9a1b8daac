-- Adlerauge 2, "The Bridgehead": what Vogel's scouts saw is coming. The Germans take the river depot
-- and hold it against three Soviet waves. Won when German troops hold the depot at the start of
-- round 9; lost when they do not, or when round 11 begins first.
require "lua.missionlib"

local function layout()
    return {width = 23, height = 13, startX = 7, startY = 5, depotX = 11, depotY = 7, hqX = 20, hqY = 10,
            holdRound = 8, roundLimit = 11, t34 = 19}
end

local T34S = 2

-- The Soviet squads the script sends: ids clear of the army's own squad (2). The third wave's T-34
-- joins the T-34s to destroy.
local function waves()
    return {
        [2] = {squad = 5, x = 16, y = 11, units = {{type = 56, count = 2}}, text = "T_GER_1122_WAVE_1"},
        [4] = {squad = 6, x = 20, y = 2, units = {{type = 57, count = 1}, {type = 32, count = 1}},
               text = "T_GER_1122_WAVE_2"},
        [6] = {squad = 7, x = 21, y = 6, units = {{type = 19, count = 1, objective = T34S}, {type = 56, count = 2}},
               text = "T_GER_1122_WAVE_3"},
    }
end

local function story()
    local map = layout()
    -- The depot is "still ours" only while our troops hold it.
    local function lastNight()
        return missionlib.holds(0, map.depotX, map.depotY, 1) and "T_GER_1122_ROUND_8" or "T_GER_1122_ROUND_8_RETAKE"
    end
    return {[1] = "T_GER_1122_ROUND_2", [5] = "T_GER_1122_ROUND_6", [7] = lastNight}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.roundText(map.holdRound)
    missionlib.holdArea(0, true, "T_MISSION_1122_HOLD", 0, map.depotX, map.depotY, 1, map.holdRound)
    missionlib.captureBase(1, false, "T_MISSION_1122_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    missionlib.destroyGroup(T34S, false, "T_MISSION_1122_T34", missionlib.findUnits(map.width, map.height, 1, map.t34),
                            waves())
    ScriptManager:setMissionXp(0, 250)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(150)
    ScriptManager:addOnMovedToTileTrigger(map.depotX, map.depotY, 1, -1, 2, false, "onEnemyAtDepot", "warning", false)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == layout().t34 then
        missionlib.subtitle("T_GER_1122_T34_BURNING")
    end
end

function onEnemyAtDepot(x, y, squadId, unitId)
    ScriptManager:removeTrigger("warning")
    missionlib.subtitle("T_GER_1122_WARNING")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.hqX, map.hqY, 1.0}, "T_GER_1122_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1122_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_GER_1122_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:gainGold(0, 250)
        missionlib.subtitle("T_GER_1122_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1122_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1122_LOST")
end
