-- Arty 462, "Guns in the Snow": Artillery Regiment 462 under Oberstleutnant Falk must bring its
-- howitzers forward through the winter and hold the firing position at the depot hill. Won when the
-- position is ours at the start of round 11 with at least two of the three howitzers left; lost when
-- the position is lost then, a second howitzer is destroyed or round 14 begins first.
require "lua.missionlib"

local function layout()
    return {width = 32, height = 17, startX = 4, startY = 4, depotX = 15, depotY = 9, hqX = 29, hqY = 7,
            counterX = 25, counterY = 13, holdRadius = 2, holdRound = 10, roundLimit = 14, howitzer = 6,
            howitzersToLose = 2, kingTiger = 71, heavyGun = 22}
end

-- The Soviet battery that shells the firing position.
local function counterBattery()
    return {{type = 22, dx = 0, dy = 0}, {type = 22, dx = 2, dy = 0}, {type = 17, dx = 1, dy = 1}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 5, x = 26, y = 3, units = {{type = 17, count = 2}, {type = 57, count = 1}},
               text = "T_GER_1171_COUNTER_1"},
        [5] = {squad = 6, x = 22, y = 14, units = {{type = 19, count = 2}, {type = 56, count = 1}},
               text = "T_GER_1171_COUNTER_2"},
        [7] = {squad = 7, x = 27, y = 14, units = {{type = 52, count = 1}, {type = 17, count = 2}},
               text = "T_GER_1171_COUNTER_3"},
    }
end

local function story()
    local map = layout()
    -- "Hold the hill" only while we are on it.
    local function lastNight()
        return missionlib.holds(0, map.depotX, map.depotY, map.holdRadius) and "T_GER_1171_ROUND_10" or
                   "T_GER_1171_ROUND_10_TAKE"
    end
    return {[1] = "T_GER_1171_ROUND_2", [4] = "T_GER_1171_ROUND_5", [9] = lastNight, [12] = "T_GER_1171_ROUND_13"}
end

local BATTERY_SQUAD = 3

local POSITION = 0
local GUNS = 1

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.roundText(map.holdRound)
    missionlib.holdArea(POSITION, true, "T_MISSION_1171_POSITION", 0, map.depotX, map.depotY, map.holdRadius,
                        map.holdRound)
    -- The regiment's howitzers stand behind the start line, each on a tile of its own in the level.
    local guns = missionlib.findUnits(map.width, map.height, 0, map.howitzer)
    for index, id in ipairs(guns) do
        ScriptManager:storeValue("howitzer" .. index, id)
    end
    ScriptManager:storeValue("howitzers", #guns)
    ScriptManager:storeValue("howitzersLost", 0)
    missionlib.objective(GUNS, true, "T_MISSION_1171_GUNS")
    for _, gun in ipairs(counterBattery()) do
        ScriptManager:spawnUnit(1, gun.type, map.counterX + gun.dx, map.counterY + gun.dy, BATTERY_SQUAD,
                                missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, BATTERY_SQUAD, map.counterX + 1, map.counterY, 2)
    -- Every Soviet heavy gun: the battery's and the army's own.
    missionlib.destroyGroup(2, false, "T_MISSION_1171_COUNTER",
                            missionlib.findUnits(map.width, map.height, 1, map.heavyGun))
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(3, false, "T_MISSION_1171_DEPOT", 0, depotId)
    ScriptManager:removeReinforcementsFromBase(depotId, map.kingTiger)
    ScriptManager:setMissionXp(POSITION, 250)
    ScriptManager:setMissionXp(GUNS, 150)
    ScriptManager:setMissionXp(2, 125)
    ScriptManager:setMissionXp(3, 75)
    ScriptManager:setMedalReward(250)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

local function isHowitzer(unitId)
    for index = 1, ScriptManager:getValue("howitzers") do
        if ScriptManager:getValue("howitzer" .. index) == unitId then
            return true
        end
    end
    return false
end

function onUnitDestroyed(unit)
    if isHowitzer(unit:getId()) and missionlib.isOpen(GUNS) then
        local lost = ScriptManager:getValue("howitzersLost") + 1
        ScriptManager:storeValue("howitzersLost", lost)
        if lost >= layout().howitzersToLose then
            missionlib.fail(GUNS)
        else
            missionlib.subtitle("T_GER_1171_HOWITZER_LOST")
        end
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 22 and missionlib.isOpen(2) then
        missionlib.subtitle("T_GER_1171_COUNTER_GUN_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1171_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_GER_1171_BRIEF_2",
        {map.counterX + 1, map.counterY, 1.5}, "T_GER_1171_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.depotX, map.depotY)
end

-- The guns count once the position is held: then the regiment has made it.
function onObjectiveDone(id)
    if id == POSITION then
        missionlib.accomplish(GUNS)
    elseif id == 2 then
        missionlib.subtitle("T_GER_1171_COUNTER_DONE")
    elseif id == 3 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().kingTiger)
        missionlib.subtitle("T_GER_1171_DEPOT_TAKEN")
    end
end

function onObjectiveFailed(id)
    if id == GUNS then
        missionlib.subtitle("T_GER_1171_GUNS_LOST")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1171_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1171_LOST")
end
