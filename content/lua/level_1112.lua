-- Ashvale 2, "The Red Line": Kampfgruppe Brandt breaks the Soviet battle group holding the valley's
-- eastern end. Won when every unit of that group is destroyed; lost when round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 22, height = 12, startX = 1, startY = 6, depotX = 4, depotY = 6, hqX = 20, hqY = 6,
            roundLimit = 12, hq = 28}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [4] = {squad = 5, x = 17, y = 9, units = {{type = 19, count = 1}, {type = 56, count = 2}},
               text = "T_GER_1112_COUNTER_1"},
        [7] = {squad = 6, x = 17, y = 2, units = {{type = 57, count = 2}, {type = 56, count = 1}},
               text = "T_GER_1112_COUNTER_2"},
    }
end

local function story()
    return {[1] = "T_GER_1112_ROUND_2", [6] = "T_GER_1112_ROUND_7", [10] = "T_GER_1112_ROUND_11"}
end

-- The battle group: every Soviet unit on the map but the headquarters.
local function battleGroup()
    local map = layout()
    local group = {}
    for _, unitId in ipairs(missionlib.findUnits(map.width, map.height, 1, -1)) do
        if Unit:getUnitById(unitId):getTemplateId() ~= map.hq then
            group[#group + 1] = unitId
        end
    end
    return group
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.destroyGroup(0, true, "T_MISSION_1112_GROUP", battleGroup())
    missionlib.reachTile(1, false, "T_MISSION_1112_HQ", 0, map.hqX, map.hqY, 1)
    missionlib.captureBase(2, false, "T_MISSION_1112_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    ScriptManager:setMissionXp(0, 200)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 50)
    ScriptManager:setMedalReward(125)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.startX, map.startY)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 and ScriptManager:getValue("firstLoss") ~= 1 then
        ScriptManager:storeValue("firstLoss", 1)
        missionlib.subtitle("T_GER_1112_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1112_BRIEF_1",
        {map.hqX - 2, map.hqY, 1.5}, "T_GER_1112_BRIEF_2",
        {map.depotX, map.depotY, 1.5}, "T_GER_1112_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_GER_1112_HQ_REACHED")
    elseif id == 2 then
        ScriptManager:gainGold(0, 200)
        missionlib.subtitle("T_GER_1112_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1112_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1112_LOST")
end
