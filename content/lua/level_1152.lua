-- Reuter 2, "Reuter's Return": after the raid Rittmeister Reuter's Puma is cut off behind the Soviet
-- lines, hunted by T-34/85s. The squadron must bring him home. Won when his Puma reaches our lines;
-- lost when it is destroyed or round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 26, height = 16, startX = 2, startY = 12, depotX = 13, depotY = 10, hqX = 23, hqY = 9,
            pocketX = 15, pocketY = 3, huntRound = 1, roundLimit = 12, puma = 48, motorcycle = 58, kingTiger = 71}
end

-- The hunters east of Reuter, each spawned on its own tile. They wait until huntRound.
local function hunters()
    return {{type = 52, dx = 4, dy = -1}, {type = 52, dx = 5, dy = 0}, {type = 17, dx = 4, dy = 1}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [2] = {squad = 5, x = 9, y = 13, units = {{type = 17, count = 2}, {type = 57, count = 1}},
               text = "T_GER_1152_BLOCK"},
        [5] = {squad = 6, x = 23, y = 3, units = {{type = 31, count = 1}, {type = 19, count = 1}},
               text = "T_GER_1152_COUNTER"},
    }
end

local function story()
    local map = layout()
    -- Reuter tells where he is only once he is there: west of the pocket, then past the depot.
    local function westOf(x, textKey)
        return function()
            local reuter = Unit:getUnitById(ScriptManager:getValue("reuter"))
            return reuter ~= nil and reuter:getX() < x and textKey or nil
        end
    end
    return {[3] = westOf(map.pocketX, "T_GER_1152_ROUND_4"), [7] = westOf(map.depotX, "T_GER_1152_ROUND_8"),
            [9] = "T_GER_1152_ROUND_10"}
end

local HUNTER_SQUAD = 3

-- The tile the Soviets march on: Reuter's Puma while it lives.
local function reuterTile()
    local map = layout()
    return missionlib.unitTileOr(ScriptManager:getValue("reuter"), map.depotX, map.depotY)
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local reuter = ScriptManager:spawnUnit(0, map.puma, map.pocketX, map.pocketY, 0, 0)
    ScriptManager:spawnUnit(0, map.motorcycle, map.pocketX - 1, map.pocketY, 0, 0)
    if reuter == nil then
        missionlib.objective(0, true, "T_MISSION_1152_HOME")
        missionlib.fail(0)
        return
    end
    ScriptManager:storeValue("reuter", reuter:getId())
    -- Home is our start line: the Puma itself must get there.
    missionlib.reachTile(0, true, "T_MISSION_1152_HOME", 0, map.startX, map.startY, 2, reuter:getId())
    local hunt = {}
    for _, hunter in ipairs(hunters()) do
        local unit = ScriptManager:spawnUnit(1, hunter.type, map.pocketX + hunter.dx, map.pocketY + hunter.dy,
                                             HUNTER_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            hunt[#hunt + 1] = unit:getId()
        end
    end
    ScriptManager:setGuardArea(1, HUNTER_SQUAD, map.pocketX + 4, map.pocketY, 2)
    missionlib.destroyGroup(1, false, "T_MISSION_1152_HUNTERS", hunt)
    local depotId = missionlib.unitIdAt(map.depotX, map.depotY)
    ScriptManager:storeValue("depot", depotId)
    missionlib.captureBase(2, false, "T_MISSION_1152_DEPOT", 0, depotId)
    -- The King Tiger waits at the depot for whoever holds it.
    ScriptManager:removeReinforcementsFromBase(depotId, map.kingTiger)
    ScriptManager:setMissionXp(0, 300)
    ScriptManager:setMissionXp(1, 125)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(225)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    if round >= map.huntRound and missionlib.once("hunting") then
        Unit:changeSquadState(1, HUNTER_SQUAD, missionlib.MOVE_AGGRESSIVE)
        missionlib.subtitle("T_GER_1152_HUNT")
    end
    if ScriptManager:getValue("hunting") == 1 then
        local x, y = reuterTile()
        ScriptManager:setTargetTile(1, HUNTER_SQUAD, x, y)
    end
    local x, y = reuterTile()
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, x, y)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("reuter") then
        missionlib.subtitle("T_GER_1152_REUTER_LOST")
        missionlib.fail(0)
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 52 then
        missionlib.subtitle("T_GER_1152_HUNTER_DOWN")
    end
end

-- A match saved while the Puma's homecoming was watched by the level's own trigger still calls it.
function onReachedHome(x, y, squadId, unitId)
    if unitId == ScriptManager:getValue("reuter") then
        missionlib.accomplish(0)
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.pocketX, map.pocketY, 1.0}, "T_GER_1152_BRIEF_1",
        {map.pocketX + 4, map.pocketY, 1.0}, "T_GER_1152_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_GER_1152_BRIEF_3"
    })
    ScriptManager:showMarkerAt(map.startX, map.startY)
end

function onObjectiveDone(id)
    if id == 1 then
        missionlib.subtitle("T_GER_1152_HUNTERS_DONE")
    elseif id == 2 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().kingTiger)
        missionlib.subtitle("T_GER_1152_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1152_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1152_LOST")
end
