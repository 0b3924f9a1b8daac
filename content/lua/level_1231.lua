-- Soviet campaign 3, mission 1, "Eyes on the Steppe": a BA-64 scout car looks for the German
-- prototype tank at Ostrovka, behind the German line; German motorcycles hunt it once it is seen.
-- Won when a unit of the person reaches Ostrovka and the scout car is alive at the start of round
-- 9; lost when the scout car is destroyed or round 12 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 24, height = 13, villageX = 21, villageY = 10, hqX = 20, hqY = 5, startX = 2, startY = 4,
            scoutRound = 8, roundLimit = 11, hillRound = 3, hurryRound = 6, huntersX = 20, huntersY = 6,
            huntersSquad = 7, scoutCar = 23, scoutSquad = 5, panzer4 = 14, bunker = 8, motorcycle = 58}
end

local AI_PASSIVE = 7

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    -- The scout car keeps a squad of its own, which a computer playing this side keeps out of fights.
    local scout = ScriptManager:spawnUnit(0, map.scoutCar, map.startX, map.startY, map.scoutSquad, AI_PASSIVE)
    missionlib.keepAlive(0, true, "T_MISSION_1231_SCOUT", scout ~= nil and scout:getId() or -1, map.scoutRound)
    ScriptManager:setMissionXp(0, 100)
    missionlib.reachTile(1, true, "T_MISSION_1231_VILLAGE", 0, map.villageX, map.villageY, 1)
    ScriptManager:setMissionXp(1, 150)
    missionlib.destroyGroup(2, false, "T_MISSION_1231_TANK", missionlib.findUnits(map.width, map.height, 1, map.panzer4))
    ScriptManager:setMissionXp(2, 75)
    missionlib.destroyGroup(3, false, "T_MISSION_1231_BUNKER", missionlib.findUnits(map.width, map.height, 1, map.bunker))
    ScriptManager:setMissionXp(3, 75)
    ScriptManager:setMedalReward(250)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0, 1}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.villageX, map.villageY)
        missionlib.subtitle("T_SOV_1231_ROUND_1")
    elseif round == map.hillRound then
        missionlib.subtitle("T_SOV_1231_ROUND_4")
    elseif round == map.hurryRound and missionlib.isOpen(1) then
        missionlib.subtitle("T_SOV_1231_ROUND_7")
    elseif ScriptManager:getValue("hunters") == 1 then
        ScriptManager:storeValue("hunters", 2)
        missionlib.subtitle("T_SOV_1231_HUNTERS")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1231_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_SOV_1231_BRIEF_1",
        {map.villageX, map.villageY, 2.0}, "T_SOV_1231_BRIEF_2",
        {map.startX, map.startY, 1.5}, "T_SOV_1231_BRIEF_3"
    })
    missionlib.popup("T_SOV_1231_POPUP", "")
end

-- Seen at Ostrovka: the Germans send their motorcycles after the scouts.
function onObjectiveDone(id)
    if id == 1 and ScriptManager:getValue("hunters") < 1 then
        local map = layout()
        ScriptManager:storeValue("hunters", 1)
        ScriptManager:hideMarkerAt(map.villageX, map.villageY)
        ScriptManager:revealFogOfWar(map.hqX, map.hqY, 2, true)
        missionlib.sendWave(1, missionlib.ATTACK_AGGRESSIVE, {squad = map.huntersSquad, x = map.huntersX, y = map.huntersY,
                                                      units = {{type = map.motorcycle, count = 2}},
                                                      text = "T_SOV_1231_SEEN"}, map.villageX, map.villageY)
    end
end

function onObjectiveFailed(id)
    if id == 0 then
        missionlib.subtitle("T_SOV_1231_SCOUT_LOST")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1231_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1231_LOST")
end
