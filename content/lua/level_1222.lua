-- Soviet campaign 2, mission 2, "The Bridgehead": the army holds the river depot on the east bank
-- of the Sosna against two German attack waves, the second led by a Tiger.
-- Won when the person's troops hold the depot at the start of the hold round; lost when they do
-- not, or when round 10 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 20, height = 13, depotX = 10, depotY = 6, enemyX = 17, enemyY = 6, holdRound = 8,
            roundLimit = 9, firstWave = 1, factoryRound = 2, secondWave = 3, lastRound = 5, waveX = 17, waveY = 6,
            firstSquad = 7, tigerSquad = 8, depot = 34, t34 = 19, grenadiers = 2, panzer4 = 14, tiger = 4}
end

local AI_ATTACK = 1

-- A side left without units has lost, whatever its objectives.
local function defeated()
    if not ScriptManager:noUnitsLeft(0) then
        return false
    end
    for _, id in ipairs({0}) do
        missionlib.fail(id)
    end
    return true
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
    if defeated() then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
        ScriptManager:displaySubtitle("T_SOV_1222_ROUND_1")
    elseif round == map.firstWave and ScriptManager:getValue("wave1") ~= 1 then
        ScriptManager:storeValue("wave1", 1)
        ScriptManager:spawnUnits(1, map.grenadiers, map.waveX, map.waveY, map.firstSquad, AI_ATTACK, 2)
        ScriptManager:spawnUnit(1, map.panzer4, map.waveX, map.waveY, map.firstSquad, AI_ATTACK)
        ScriptManager:setTargetTile(1, map.firstSquad, map.depotX, map.depotY)
        ScriptManager:displaySubtitle("T_SOV_1222_ROUND_2")
    elseif round == map.factoryRound and ScriptManager:getValue("factory") ~= 1 then
        ScriptManager:storeValue("factory", 1)
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), map.t34)
        ScriptManager:displaySubtitle("T_SOV_1222_ROUND_3")
    elseif round == map.secondWave and ScriptManager:getValue("wave2") ~= 1 then
        ScriptManager:storeValue("wave2", 1)
        sendTiger()
    elseif round == map.lastRound then
        ScriptManager:displaySubtitle("T_SOV_1222_ROUND_6")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        ScriptManager:displaySubtitle("T_SOV_1222_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    ScriptManager:startCutscene()
    ScriptManager:enableSkipCutsceneButton()
    ScriptManager:moveCameraEx(map.depotX, map.depotY, 1.0, 1.5, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1222_BRIEF_1", true)
    ScriptManager:moveCameraEx(map.enemyX, map.enemyY, 1.0, 1.5, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1222_BRIEF_2", true)
    ScriptManager:moveCameraEx(map.depotX, map.depotY, 1.0, 1.0, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1222_BRIEF_3", true)
    ScriptManager:disableSkipCutsceneButton()
    ScriptManager:stopCutscene()
    missionlib.popup("T_SOV_1222_POPUP", "")
end

-- The second wave: a Tiger for the depot, and an objective to destroy it.
function sendTiger()
    local map = layout()
    local tiger = ScriptManager:spawnUnit(1, map.tiger, map.waveX, map.waveY, map.tigerSquad, AI_ATTACK)
    ScriptManager:setTargetTile(1, map.tigerSquad, map.depotX, map.depotY)
    if tiger ~= nil then
        missionlib.destroyGroup(2, false, "T_MISSION_1222_TIGER", {tiger:getId()})
        ScriptManager:setMissionXp(2, 100)
    end
    ScriptManager:displaySubtitle("T_SOV_1222_ROUND_4")
end

function onObjectiveDone(id)
    if id == 2 then
        ScriptManager:displaySubtitle("T_SOV_1222_TIGER_DEAD")
    end
end

function onMissionWon()
    ScriptManager:displaySubtitle("T_SOV_1222_WON")
end

function onMissionLost()
    ScriptManager:displaySubtitle("T_SOV_1222_LOST")
end
