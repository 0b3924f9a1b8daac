-- Soviet campaign 2, mission 2, "The Far Bank": the army holds the river depot on the east bank
-- of the Sosna against two German attack waves, the second led by a Tiger.
-- Won when the person's troops hold the depot at the start of the hold round; lost when they do
-- not, or when round 10 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 23, height = 13, depotX = 10, depotY = 6, enemyX = 19, enemyY = 6, holdRound = 8,
            roundLimit = 9, firstWave = 1, factoryRound = 2, secondWave = 3, lastRound = 5, waveX = 20, waveY = 6,
            firstSquad = 7, tigerSquad = 8, depot = 34, t34 = 19, grenadiers = 2, panzer4 = 14, tiger = 4}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.holdArea(0, true, "T_MISSION_1222_HOLD", 0, map.depotX, map.depotY, 1, map.holdRound)
    ScriptManager:setMissionXp(0, 250)
    local depot = missionlib.findUnits(map.width, map.height, -1, map.depot)[1] or -1
    ScriptManager:storeValue("depot", depot)
    missionlib.captureBase(1, false, "T_MISSION_1222_DEPOT", 0, depot)
    ScriptManager:setMissionXp(1, 75)
    -- The T-34s come over the river later.
    ScriptManager:removeReinforcementsFromBase(depot, map.t34)
    ScriptManager:setMedalReward(250)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
        missionlib.subtitle("T_SOV_1222_ROUND_1")
    elseif round == map.firstWave and missionlib.once("wave1") then
        missionlib.sendWave(1, missionlib.ATTACK, {squad = map.firstSquad, x = map.waveX, y = map.waveY,
                                           units = {{type = map.grenadiers, count = 2}, {type = map.panzer4}},
                                           text = "T_SOV_1222_ROUND_2"}, map.depotX, map.depotY)
    elseif round == map.factoryRound and missionlib.once("factory") then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), map.t34)
        missionlib.subtitle("T_SOV_1222_ROUND_3")
    elseif round == map.secondWave and missionlib.once("wave2") then
        sendTiger()
    elseif round == map.lastRound then
        missionlib.subtitle("T_SOV_1222_ROUND_6")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1222_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.depotX, map.depotY, 1.5}, "T_SOV_1222_BRIEF_1",
        {map.enemyX, map.enemyY, 1.5}, "T_SOV_1222_BRIEF_2",
        {map.depotX, map.depotY, 1.0}, "T_SOV_1222_BRIEF_3"
    })
    missionlib.popup("T_SOV_1222_POPUP", "")
end

-- The second wave: a Tiger for the depot, and an objective to destroy it.
function sendTiger()
    local map = layout()
    local tiger = ScriptManager:spawnUnit(1, map.tiger, map.waveX, map.waveY, map.tigerSquad, missionlib.ATTACK)
    ScriptManager:setTargetTile(1, map.tigerSquad, map.depotX, map.depotY)
    if tiger ~= nil then
        missionlib.destroyGroup(2, false, "T_MISSION_1222_TIGER", {tiger:getId()})
        ScriptManager:setMissionXp(2, 100)
    end
    missionlib.subtitle("T_SOV_1222_ROUND_4")
end

function onObjectiveDone(id)
    if id == 2 then
        missionlib.subtitle("T_SOV_1222_TIGER_DEAD")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1222_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1222_LOST")
end
