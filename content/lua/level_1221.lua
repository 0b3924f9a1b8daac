-- Soviet campaign 2, mission 1, "Fire over the Sosna": the army crosses the river to silence the
-- German bunker and tank that shell its bank; German infantry crosses in the south to strike back.
-- Won when the bunker and the Panzer III are destroyed; lost when round 12 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 21, height = 14, depotX = 11, depotY = 7, northBridgeX = 10, northBridgeY = 10,
            southBridgeX = 12, southBridgeY = 2, enemyX = 15, enemyY = 7, startX = 2, startY = 7, roundLimit = 11,
            counterRound = 3, lateRound = 7, counterX = 14, counterY = 2, counterSquad = 7, bunker = 8, panzer3 = 0,
            depot = 34, volksgrenadiers = 54, panzerschreck = 55}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local guns = missionlib.findUnits(map.width, map.height, 1, map.bunker)
    for _, unitId in ipairs(missionlib.findUnits(map.width, map.height, 1, map.panzer3)) do
        guns[#guns + 1] = unitId
    end
    missionlib.destroyGroup(0, true, "T_MISSION_1221_GUNS", guns)
    ScriptManager:setMissionXp(0, 200)
    missionlib.reachTile(1, false, "T_MISSION_1221_BRIDGE", 0, map.northBridgeX, map.northBridgeY, 0)
    ScriptManager:setMissionXp(1, 50)
    local depot = missionlib.findUnits(map.width, map.height, -1, map.depot)[1]
    missionlib.captureBase(2, false, "T_MISSION_1221_DEPOT", 0, depot or -1)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(200)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.northBridgeX, map.northBridgeY)
        missionlib.subtitle("T_SOV_1221_ROUND_1")
    elseif round == map.counterRound and missionlib.once("counter") then
        -- The raid over the southern bridge goes for the army's starting point.
        missionlib.sendWave(1, missionlib.ATTACK_AGGRESSIVE,
                            {squad = map.counterSquad, x = map.counterX, y = map.counterY,
                             units = {{type = map.volksgrenadiers, count = 2}, {type = map.panzerschreck}},
                             text = "T_SOV_1221_ROUND_4"}, map.startX, map.startY)
    elseif round == map.lateRound then
        missionlib.subtitle("T_SOV_1221_ROUND_8")
    end
end

function onUnitDestroyed(unit)
    local map = layout()
    local template = unit:getTemplateId()
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1221_LOSS")
    elseif unit:getPlayerId() == 1 and (template == map.bunker or template == map.panzer3) and
        ScriptManager:getValue("oneDown") ~= 1 then
        ScriptManager:storeValue("oneDown", 1)
        missionlib.subtitle("T_SOV_1221_ONE_DOWN")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.depotX, map.depotY, 1.5}, "T_SOV_1221_BRIEF_1",
        {map.enemyX, map.enemyY, 1.5}, "T_SOV_1221_BRIEF_2",
        {map.northBridgeX, map.northBridgeY, 1.5}, "T_SOV_1221_BRIEF_3"
    })
    missionlib.popup("T_SOV_1221_POPUP", "")
end

function onObjectiveDone(id)
    if id == 1 then
        local map = layout()
        ScriptManager:hideMarkerAt(map.northBridgeX, map.northBridgeY)
        missionlib.subtitle("T_SOV_1221_BRIDGE")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1221_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1221_LOST")
end
