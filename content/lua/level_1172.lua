-- Arty 462, "The Last Barrage": the Soviet winter offensive breaks on Artillery Regiment 462. Falk's
-- command half-track must survive, and the regiment's guns must stop the Soviet armour wave after
-- wave. Won when the command half-track lives at the start of round 12 and five Soviet tanks are
-- destroyed; lost when the half-track is destroyed or round 14 begins first.
require "lua.missionlib"

local function layout()
    return {width = 33, height = 16, startX = 6, startY = 7, depotX = 12, depotY = 8, hqX = 30, hqY = 8,
            postX = 4, postY = 8, standRound = 11, roundLimit = 14, tanksToDestroy = 5, command = 1,
            bomber = 69}
end

-- The Soviet armoured vehicles that count for the regiment's tally.
local function isSovietTank(templateId)
    for _, tank in ipairs({19, 24, 31, 32, 49, 52, 53, 61, 68}) do
        if tank == templateId then
            return true
        end
    end
    return false
end

-- The Soviet squads the script sends at the command half-track: ids clear of the army's own squad (2).
local function waves()
    return {
        [2] = {squad = 5, x = 26, y = 2, units = {{type = 19, count = 2}, {type = 56, count = 2}},
               text = "T_GER_1172_WAVE_1"},
        [4] = {squad = 6, x = 26, y = 14, units = {{type = 52, count = 2}, {type = 57, count = 1}},
               text = "T_GER_1172_WAVE_2"},
        [6] = {squad = 7, x = 27, y = 14, units = {{type = 27, count = 1}, {type = 17, count = 2}},
               text = "T_GER_1172_WAVE_3"},
        [8] = {squad = 8, x = 26, y = 8, units = {{type = 68, count = 1}, {type = 53, count = 1}},
               text = "T_GER_1172_WAVE_4"},
    }
end

local function story()
    return {[1] = "T_GER_1172_ROUND_2", [5] = "T_GER_1172_ROUND_6", [9] = "T_GER_1172_ROUND_10",
            [13] = "T_GER_1172_ROUND_14"}
end

local POST = 0
local TANKS = 1

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local post = ScriptManager:spawnUnit(0, map.command, map.postX, map.postY, 0, 0)
    local postId = post ~= nil and post:getId() or -1
    ScriptManager:storeValue("post", postId)
    missionlib.roundText(map.standRound)
    missionlib.keepAlive(POST, true, "T_MISSION_1172_POST", postId, map.standRound)
    ScriptManager:prepareMissionText()
    ScriptManager:addMissionTextParameter("COUNT", tostring(map.tanksToDestroy))
    missionlib.objective(TANKS, true, "T_MISSION_1172_TANKS")
    ScriptManager:storeValue("tanks", 0)
    ScriptManager:setMissionProgress(TANKS, 0)
    local heavy = missionlib.findUnits(map.width, map.height, 1, 61)
    missionlib.destroyGroup(2, false, "T_MISSION_1172_SU85", heavy)
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(3, false, "T_MISSION_1172_DEPOT", 0, depotId)
    -- The bombers come to the depot only once it is ours.
    ScriptManager:removeReinforcementsFromBase(depotId, map.bomber)
    ScriptManager:setMissionXp(POST, 250)
    ScriptManager:setMissionXp(TANKS, 250)
    ScriptManager:setMissionXp(2, 125)
    ScriptManager:setMissionXp(3, 75)
    ScriptManager:setMedalReward(300)
    briefing()
end

-- The waves march on the command half-track while it lives.
function onTurnStart(player, turn, round)
    local map = layout()
    local x, y = missionlib.unitTileOr(ScriptManager:getValue("post"), map.postX, map.postY)
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() ~= 1 or not isSovietTank(unit:getTemplateId()) or not missionlib.isOpen(TANKS) then
        return
    end
    local tanks = ScriptManager:getValue("tanks") + 1
    ScriptManager:storeValue("tanks", tanks)
    ScriptManager:setMissionProgress(TANKS, tanks)
    if tanks >= layout().tanksToDestroy then
        missionlib.accomplish(TANKS)
    elseif unit:getTemplateId() == 68 then
        missionlib.subtitle("T_GER_1172_IS2_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.postX, map.postY, 1.0}, "T_GER_1172_BRIEF_1",
        {map.hqX, map.hqY, 1.5}, "T_GER_1172_BRIEF_2",
        {map.depotX, map.depotY, 1.5}, "T_GER_1172_BRIEF_3",
        {map.postX, map.postY, 1.0}
    })
    ScriptManager:showMarkerAt(map.postX, map.postY)
end

function onObjectiveDone(id)
    if id == TANKS then
        missionlib.subtitle("T_GER_1172_TANKS_DONE")
    elseif id == 2 then
        missionlib.subtitle("T_GER_1172_SU85_DONE")
    elseif id == 3 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().bomber)
        missionlib.subtitle("T_GER_1172_DEPOT_TAKEN")
    end
end

function onObjectiveFailed(id)
    if id == POST then
        missionlib.subtitle("T_GER_1172_POST_LOST")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1172_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1172_LOST")
end
