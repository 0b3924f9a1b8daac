-- Fortress 2, "The Fortress": the last assault of the winter. Von Reiss's battle group storms the
-- Soviet headquarters in the fortress while counter-attacks strike at its guns. Won when the
-- headquarters is captured; lost when it is destroyed first or round 15 begins.
require "lua.missionlib"

local function layout()
    return {width = 27, height = 15, startX = 2, startY = 12, depotX = 9, depotY = 7, hqX = 22, hqY = 8,
            roundLimit = 15, hummel = 15, hummelRound = 10, kv1 = 24}
end

-- The fortress guard around the headquarters, each unit on its own tile.
local function fortressGuard()
    return {{type = 17, dx = -1, dy = -1}, {type = 17, dx = -1, dy = 1}, {type = 24, dx = -2, dy = 0}}
end

local ARMOUR = 1

-- The Soviet squads the script sends: ids clear of the army's own squad (2). The last reserve's KV-1
-- is heavy armour too: the objective waits for it.
local function waves()
    return {
        [3] = {squad = 5, x = 21, y = 1, units = {{type = 19, count = 1}, {type = 56, count = 2}},
               text = "T_GER_1142_COUNTER_1"},
        [6] = {squad = 6, x = 21, y = 12, units = {{type = 52, count = 1}, {type = 17, count = 2}},
               text = "T_GER_1142_COUNTER_2"},
        [9] = {squad = 7, x = 22, y = 12, units = {{type = 24, count = 1, objective = ARMOUR}, {type = 57, count = 1}},
               text = "T_GER_1142_COUNTER_3"},
    }
end

local function story()
    -- Their line is breaking only once it has lost a unit.
    local function breaking()
        return ScriptManager:getValue("sovietLoss") == 1 and "T_GER_1142_ROUND_6" or nil
    end
    return {[1] = "T_GER_1142_ROUND_2", [5] = breaking, [8] = "T_GER_1142_ROUND_9", [14] = "T_GER_1142_ROUND_15"}
end

local GUARD_SQUAD = 3

-- The heavy armour standing at the start: the fortress guard's KV-1 (the T-34/85s are medium tanks).
local function heavyArmour()
    local map = layout()
    return missionlib.findUnits(map.width, map.height, 1, map.kv1)
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1142_HQ", 0, missionlib.unitIdAt(map.hqX, map.hqY))
    -- The guard's KV-1 belongs to the heavy armour, so it stands before the group is counted.
    for _, guard in ipairs(fortressGuard()) do
        ScriptManager:spawnUnit(1, guard.type, map.hqX + guard.dx, map.hqY + guard.dy, GUARD_SQUAD, missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, GUARD_SQUAD, map.hqX, map.hqY, 3)
    missionlib.destroyGroup(ARMOUR, false, "T_MISSION_1142_ARMOUR", heavyArmour(), waves())
    local hummel = missionlib.findUnits(map.width, map.height, 0, map.hummel)[1] or -1
    ScriptManager:storeValue("hummel", hummel)
    missionlib.roundText(map.hummelRound)
    missionlib.keepAlive(2, false, "T_MISSION_1142_HUMMEL", hummel, map.hummelRound)
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 100)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(200)
    briefing()
end

-- Waves go for the Hummel while it lives, then for the depot.
function onTurnStart(player, turn, round)
    local map = layout()
    local x, y = missionlib.unitTileOr(ScriptManager:getValue("hummel"), map.depotX, map.depotY)
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 then
        ScriptManager:storeValue("sovietLoss", 1)
    end
    if unit:getId() == ScriptManager:getValue("hummel") then
        missionlib.subtitle("T_GER_1142_HUMMEL_LOST")
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 24 then
        missionlib.subtitle("T_GER_1142_KV_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.hqX, map.hqY, 1.0}, "T_GER_1142_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1142_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_GER_1142_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.hqX, map.hqY)
end

function onObjectiveDone(id)
    if id == ARMOUR then
        missionlib.subtitle("T_GER_1142_ARMOUR_DONE")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1142_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1142_LOST")
end
