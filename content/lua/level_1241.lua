-- Soviet campaign 4, mission 1, "Snow on the Border": the army wears down the German attacks in
-- the snow before the offensive; grenadiers come out of the north-eastern forest, then panzers go
-- for the border post.
-- Won when six German units are destroyed; lost when round 12 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 25, height = 14, postX = 13, postY = 7, hqX = 23, hqY = 7, startX = 3, startY = 6,
            killsNeeded = 6, truckRound = 8, roundLimit = 11, firstWave = 1, secondWave = 4, lastRound = 8,
            forestX = 20, forestY = 10, firstSquad = 7, roadX = 21, roadY = 6, secondSquad = 8, truck = 18,
            grenadiers = 2, panzer4 = 14, panzerschreck = 55}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.objective(0, true, "T_MISSION_1241_ATTRITION")
    ScriptManager:storeValue("kills", 0)
    ScriptManager:setMissionProgress(0, 0)
    ScriptManager:setMissionXp(0, 250)
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1]
    missionlib.keepAlive(1, false, "T_MISSION_1241_TRUCK", truck or -1, map.truckRound)
    ScriptManager:setMissionXp(1, 75)
    missionlib.reachTile(2, false, "T_MISSION_1241_POST", 0, map.postX, map.postY, 1)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(300)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.postX, map.postY)
        missionlib.subtitle("T_SOV_1241_ROUND_1")
    elseif round == map.firstWave and missionlib.once("wave1") then
        missionlib.sendWave(1, missionlib.ATTACK_AGGRESSIVE, {squad = map.firstSquad, x = map.forestX, y = map.forestY,
                                                      units = {{type = map.grenadiers, count = 2}},
                                                      text = "T_SOV_1241_ROUND_2"}, map.startX, map.startY)
    elseif round == map.secondWave and missionlib.once("wave2") then
        missionlib.sendWave(1, missionlib.ATTACK, {squad = map.secondSquad, x = map.roadX, y = map.roadY,
                                           units = {{type = map.panzer4}, {type = map.panzerschreck}},
                                           text = "T_SOV_1241_ROUND_5"}, map.postX, map.postY)
    elseif round == map.lastRound and missionlib.isOpen(0) then
        missionlib.subtitle("T_SOV_1241_ROUND_9")
    end
end

-- Every German unit destroyed counts towards the attrition objective.
function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1241_LOSS")
        return
    end
    if unit:getPlayerId() ~= 1 or not missionlib.isOpen(0) then
        return
    end
    local kills = ScriptManager:getValue("kills") + 1
    ScriptManager:storeValue("kills", kills)
    ScriptManager:setMissionProgress(0, kills)
    if kills >= layout().killsNeeded then
        missionlib.accomplish(0)
    else
        missionlib.subtitle("T_SOV_1241_KILL")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_SOV_1241_BRIEF_1",
        {map.postX, map.postY, 1.5}, "T_SOV_1241_BRIEF_2",
        {map.forestX, map.forestY, 1.5}, "T_SOV_1241_BRIEF_3"
    })
    missionlib.popup("T_SOV_1241_POPUP", "")
end

function onObjectiveDone(id)
    if id == 2 then
        ScriptManager:hideMarkerAt(layout().postX, layout().postY)
    end
end

function onObjectiveFailed(id)
    if id == 1 then
        missionlib.subtitle("T_SOV_1241_TRUCK_LOST")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1241_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1241_LOST")
end
