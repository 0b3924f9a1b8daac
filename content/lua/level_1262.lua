-- Spearhead 2, "Hold the Crossing": Kovalenko's spearhead must keep the river crossing at the depot open
-- until the army's main body arrives, against four German counter-attacks, the third led by a Tiger.
-- Won when our troops alone hold the crossing as round 11 starts; lost when they do not.
require "lua.missionlib"

local function layout()
    return {width = 25, height = 17, startX = 2, startY = 8, depotX = 7, depotY = 9, hqX = 23, hqY = 9,
            holdRound = 10, roundLimit = 13, tiger = 4}
end

-- The German squads the script sends: ids clear of the army's own squad (2). A wave's "hunted"
-- group comes first and is an objective of its own.
local function waves()
    return {
        [2] = {squad = 5, x = 21, y = 12, units = {{type = 2, count = 2}, {type = 14, count = 1}},
               text = "T_SOV_1262_WAVE_1"},
        [4] = {squad = 6, x = 16, y = 3, units = {{type = 60, count = 1}, {type = 55, count = 1}},
               text = "T_SOV_1262_WAVE_2"},
        [6] = {squad = 7, x = 20, y = 8, hunted = {type = 4, count = 1}, units = {{type = 2, count = 1}},
               text = "T_SOV_1262_WAVE_3"},
        [8] = {squad = 8, x = 20, y = 12, units = {{type = 50, count = 1}, {type = 54, count = 2}},
               text = "T_SOV_1262_WAVE_4"},
    }
end

local function story()
    return {[1] = "T_SOV_1262_ROUND_2", [5] = "T_SOV_1262_ROUND_6", [9] = "T_SOV_1262_ROUND_10"}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.roundText(map.holdRound)
    missionlib.holdArea(0, true, "T_MISSION_1262_HOLD", 0, map.depotX, map.depotY, 2, map.holdRound)
    missionlib.captureBase(1, false, "T_MISSION_1262_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 350)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMedalReward(250)
    ScriptManager:addOnMovedToTileTrigger(map.depotX, map.depotY, 1, -1, 2, false, "onEnemyAtCrossing", "warning",
                                          false)
    briefing()
end

-- The hunted units spawn one at a time: the objective needs their ids.
local function spawnHunted(wave)
    local hunted = {}
    for _ = 1, wave.hunted.count do
        local unit = ScriptManager:spawnUnit(1, wave.hunted.type, wave.x, wave.y, wave.squad, missionlib.MOVE_AGGRESSIVE)
        if unit ~= nil then
            hunted[#hunted + 1] = unit:getId()
        end
    end
    if #hunted > 0 then
        missionlib.destroyGroup(2, false, "T_MISSION_1262_TIGER", hunted)
        ScriptManager:setMissionXp(2, 150)
    end
end

function onTurnStart(player, turn, round)
    local map = layout()
    local wave = waves()[round]
    if wave ~= nil and missionlib.once("wave" .. round) then
        if wave.hunted ~= nil then
            spawnHunted(wave)
        end
        missionlib.sendWave(1, missionlib.MOVE_AGGRESSIVE, wave, map.depotX, map.depotY)
    elseif story()[round] ~= nil then
        missionlib.subtitle(story()[round])
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and unit:getTemplateId() == 50 then
        missionlib.subtitle("T_SOV_1262_PANTHER_DOWN")
    end
end

function onEnemyAtCrossing(x, y, squadId, unitId)
    ScriptManager:removeTrigger("warning")
    missionlib.subtitle("T_SOV_1262_WARNING")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.depotX, map.depotY, 1.0}, "T_SOV_1262_BRIEF_1",
        {map.hqX, map.hqY, 1.5}, "T_SOV_1262_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_SOV_1262_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_SOV_1262_DEPOT_TAKEN")
    elseif id == 2 then
        missionlib.subtitle("T_SOV_1262_TIGER_DONE")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1262_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1262_LOST")
end
