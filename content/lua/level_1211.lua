-- Soviet campaign 1, mission 1, "The Crossroads at Krasny Brod": the battalion takes the
-- crossroads depot and holds it against the German counter-attack.
-- Won when the person's troops reach the depot and then hold it at the start of the hold round;
-- lost when the hold fails or round 10 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 20, height = 13, depotX = 12, depotY = 6, enemyHqX = 18, enemyHqY = 7, holdRounds = 3,
            earliestHold = 6, truckRound = 6, roundLimit = 9, counterRound = 2, counterX = 17, counterY = 6,
            counterSquad = 7, truck = 18, panzer3 = 0, volksgrenadiers = 54, riflemen = 56, startX = 2, startY = 6}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.reachTile(0, true, "T_MISSION_1211_REACH", 0, map.depotX, map.depotY, 1)
    ScriptManager:setMissionXp(0, 100)
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1]
    if truck ~= nil then
        missionlib.keepAlive(1, false, "T_MISSION_1211_TRUCK", truck, map.truckRound)
        ScriptManager:setMissionXp(1, 50)
    end
    missionlib.destroyGroup(2, false, "T_MISSION_1211_TANK",
                            missionlib.findUnits(map.width, map.height, 1, map.panzer3))
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(150)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0, 3}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
        missionlib.subtitle("T_SOV_1211_ROUND_1")
    elseif round == map.counterRound then
        counterAttack("T_SOV_1211_ROUND_3")
    elseif round == map.counterRound + 2 then
        -- Only a battalion at the crossroads keeps it; one still on its way hears that it is.
        if missionlib.isOpen(3) and missionlib.holds(0, map.depotX, map.depotY, 1) then
            missionlib.subtitle("T_SOV_1211_ROUND_5")
        elseif missionlib.isOpen(0) then
            missionlib.subtitle("T_SOV_1211_ROUND_5_AHEAD")
        end
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1211_LOSS")
    elseif unit:getPlayerId() == 1 then
        missionlib.subtitle("T_SOV_1211_KILL")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_SOV_1211_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1211_BRIEF_2",
        {map.enemyHqX, map.enemyHqY, 1.5}, "T_SOV_1211_BRIEF_3"
    })
    missionlib.popup("T_SOV_1211_POPUP", "")
end

-- German infantry leaves the staff bunker for the crossroads.
function counterAttack(textKey)
    local map = layout()
    if missionlib.once("counter") then
        missionlib.sendWave(1, missionlib.ATTACK, {squad = map.counterSquad, x = map.counterX, y = map.counterY,
                                           units = {{type = map.volksgrenadiers, count = 2}}, text = textKey},
                            map.depotX, map.depotY)
    end
end

function onObjectiveDone(id)
    if id == 0 then
        local map = layout()
        local holdRound = math.min(map.roundLimit - 1,
                                   math.max(map.earliestHold, ScriptManager:getCurrentRound() + map.holdRounds))
        missionlib.roundText(holdRound)
        missionlib.holdArea(3, true, "T_MISSION_1211_HOLD", 0, map.depotX, map.depotY, 1, holdRound)
        ScriptManager:setMissionXp(3, 150)
        -- The second rifle company follows the battalion to the crossroads.
        ScriptManager:spawnUnits(0, map.riflemen, map.startX, map.startY, 1, missionlib.ATTACK, 2)
        -- Taking the crossroads brings the counter-attack at once.
        if ScriptManager:getValue("counter") ~= 1 then
            counterAttack("T_SOV_1211_COUNTER")
        else
            missionlib.subtitle("T_SOV_1211_REACHED")
        end
    end
end

function onMissionWon()
    ScriptManager:hideMarkerAt(layout().depotX, layout().depotY)
    missionlib.subtitle("T_SOV_1211_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1211_LOST")
end
