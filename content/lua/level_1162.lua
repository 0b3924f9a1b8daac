-- Avalanche 2, "Avalanche": Operation Lawine rolls over the river. Major Kessler's battle group must
-- storm the Soviet headquarters while the crossing at the depot stays in our hands against the
-- counter-attacks. Won when the headquarters is captured and the crossing held when round 11 begins;
-- lost when the crossing is lost then, the headquarters is destroyed or round 14 begins first.
require "lua.missionlib"

local function layout()
    return {width = 31, height = 16, startX = 11, startY = 7, depotX = 8, depotY = 7, hqX = 28, hqY = 9,
            holdRadius = 1, holdRound = 10, roundLimit = 14, tiger = 4, kingTiger = 71}
end

-- The headquarters guard, each unit on its own tile.
local function hqGuard()
    return {{type = 17, dx = -1, dy = -1}, {type = 17, dx = -1, dy = 1},
            {type = 30, dx = 0, dy = 2}}
end

-- The Soviet squads the script sends at the crossing: ids clear of the army's own squad (2).
local function waves()
    return {
        [2] = {squad = 5, x = 20, y = 1, units = {{type = 56, count = 2}, {type = 32, count = 1}},
               text = "T_GER_1162_COUNTER_1"},
        [6] = {squad = 6, x = 20, y = 15, units = {{type = 52, count = 1}, {type = 57, count = 2}},
               text = "T_GER_1162_COUNTER_2"},
        [7] = {squad = 7, x = 24, y = 15, units = {{type = 27, count = 1}}, text = "T_GER_1162_AIR"},
        [8] = {squad = 8, x = 22, y = 14, units = {{type = 24, count = 1}, {type = 17, count = 2}},
               text = "T_GER_1162_COUNTER_3"},
    }
end

local function story()
    local map = layout()
    -- Kessler speaks while his Tiger lives; the crossing is kept only while we hold it.
    local function kesslerLeads()
        return Unit:getUnitById(ScriptManager:getValue("kessler")) ~= nil and "T_GER_1162_ROUND_5" or nil
    end
    local function lastNight()
        return missionlib.holds(0, map.depotX, map.depotY, map.holdRadius) and "T_GER_1162_ROUND_10" or
                   "T_GER_1162_ROUND_10_RETAKE"
    end
    return {[1] = "T_GER_1162_ROUND_2", [4] = kesslerLeads, [9] = lastNight, [12] = "T_GER_1162_ROUND_13"}
end

local GUARD_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1162_HQ", 0, missionlib.unitIdAt(map.hqX, map.hqY))
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(2, false, "T_MISSION_1162_DEPOT", 0, depotId)
    ScriptManager:removeReinforcementsFromBase(depotId, map.kingTiger)
    local tiger = ScriptManager:spawnUnit(0, map.tiger, map.startX, map.startY + 1, 0, 0)
    local kessler = tiger ~= nil and tiger:getId() or -1
    ScriptManager:storeValue("kessler", kessler)
    -- Kessler's Tiger comes before the crossing: at the hold round it is counted first.
    missionlib.roundText(map.holdRound)
    missionlib.keepAlive(1, false, "T_MISSION_1162_KESSLER", kessler, map.holdRound)
    missionlib.roundText(map.holdRound)
    missionlib.holdArea(3, true, "T_MISSION_1162_CROSSING", 0, map.depotX, map.depotY, map.holdRadius, map.holdRound)
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 100)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMissionXp(3, 200)
    ScriptManager:setMedalReward(250)
    for _, guard in ipairs(hqGuard()) do
        ScriptManager:spawnUnit(1, guard.type, map.hqX + guard.dx, map.hqY + guard.dy, GUARD_SQUAD, missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, GUARD_SQUAD, map.hqX, map.hqY, 3)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("kessler") then
        missionlib.subtitle("T_GER_1162_KESSLER_HIT")
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 24 then
        missionlib.subtitle("T_GER_1162_KV_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.depotX, map.depotY, 1.0}, "T_GER_1162_BRIEF_1",
        {map.hqX, map.hqY, 1.5}, "T_GER_1162_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_GER_1162_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.hqX, map.hqY)
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    if id == 0 then
        missionlib.subtitle("T_GER_1162_HQ_TAKEN")
    elseif id == 2 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().kingTiger)
        missionlib.subtitle("T_GER_1162_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1162_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1162_LOST")
end
