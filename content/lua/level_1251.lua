-- Reconquest 1, "Scorched Earth": Polkovnik Sokolov's Guards tank brigade comes back to the Ashvale
-- valley. The Germans fall back and leave a rearguard to hold the valley depot until it can be blown.
-- Won when the depot is captured and the rearguard destroyed; lost when the depot is destroyed first
-- or round 13 begins.
require "lua.missionlib"

local function layout()
    return {width = 27, height = 15, startX = 2, startY = 8, depotX = 13, depotY = 8, hqX = 25, hqY = 8,
            roundLimit = 13, kv = 24, kvRound = 9, su100 = 53, pak40 = 13}
end

-- The rearguard east of the depot, each unit on its own tile.
local function rearguard()
    return {{type = 2, dx = 2, dy = -1}, {type = 2, dx = 2, dy = 1}, {type = 13, dx = 3, dy = 0},
            {type = 55, dx = 1, dy = 0}}
end

-- The German squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 20, y = 12, units = {{type = 54, count = 2}, {type = 14, count = 1}},
               text = "T_SOV_1251_COUNTER_1"},
        [7] = {squad = 6, x = 18, y = 2, units = {{type = 60, count = 1}, {type = 2, count = 2}},
               text = "T_SOV_1251_COUNTER_2"},
    }
end

local function story()
    local map = layout()
    -- The anti-tank gun waits only while it stands; the depot and the rearguard are asked for
    -- only while both are still to take.
    local function gunWaits()
        return #missionlib.findUnits(map.width, map.height, 1, map.pak40) > 0 and "T_SOV_1251_ROUND_6" or nil
    end
    local function lastCall()
        return missionlib.isOpen(0) and missionlib.isOpen(1) and "T_SOV_1251_ROUND_11" or nil
    end
    return {[1] = "T_SOV_1251_ROUND_2", [5] = gunWaits, [10] = lastCall}
end

local REARGUARD_SQUAD = 3

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(0, true, "T_MISSION_1251_DEPOT", 0, depotId)
    -- The self-propelled guns reach the depot only once it is ours.
    ScriptManager:removeReinforcementsFromBase(depotId, map.su100)
    local guards = {}
    for _, guard in ipairs(rearguard()) do
        local unit = ScriptManager:spawnUnit(1, guard.type, map.depotX + guard.dx, map.depotY + guard.dy,
                                             REARGUARD_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            guards[#guards + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, REARGUARD_SQUAD, map.depotX + 2, map.depotY, 2)
    missionlib.destroyGroup(1, true, "T_MISSION_1251_REARGUARD", guards)
    local kv = missionlib.findUnits(map.width, map.height, 0, map.kv)[1] or -1
    ScriptManager:storeValue("kv", kv)
    missionlib.roundText(map.kvRound)
    missionlib.keepAlive(2, false, "T_MISSION_1251_KV", kv, map.kvRound)
    missionlib.reachTile(3, false, "T_MISSION_1251_SCOUT", 0, map.hqX - 2, map.hqY, 1)
    ScriptManager:setMissionXp(0, 200)
    ScriptManager:setMissionXp(1, 150)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMissionXp(3, 75)
    ScriptManager:setMedalReward(200)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("kv") then
        missionlib.subtitle("T_SOV_1251_KV_LOST")
    elseif unit:getPlayerId() == 0 and missionlib.once("firstLoss") then
        missionlib.subtitle("T_SOV_1251_FIRST_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_SOV_1251_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1251_BRIEF_2",
        {map.hqX, map.hqY, 1.5}, "T_SOV_1251_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

function onObjectiveDone(id)
    local map = layout()
    if id == 0 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), map.su100)
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_SOV_1251_DEPOT_TAKEN")
    elseif id == 1 then
        missionlib.subtitle("T_SOV_1251_REARGUARD_DONE")
    elseif id == 3 then
        ScriptManager:revealFogOfWar(map.hqX, map.hqY, 3, true)
        missionlib.subtitle("T_SOV_1251_SCOUTED")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1251_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1251_LOST")
end
