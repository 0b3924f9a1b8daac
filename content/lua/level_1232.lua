-- Soviet campaign 3, mission 2, "The Wonder Weapon": the army strikes the German workshop where
-- the prototype tank stands guard; German reserves go for the steppe depot.
-- Won when the prototype is destroyed and the workshop captured; lost when the workshop is
-- destroyed or round 14 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 22, height = 14, workshopX = 20, workshopY = 7, depotX = 11, depotY = 7, startX = 3,
            startY = 7, roundLimit = 13, reinforcementRound = 2, reserveRound = 4, hurryRound = 9, prototypeX = 19,
            prototypeY = 9, prototypeSquad = 9, reserveX = 17, reserveY = 10, reserveSquad = 7, workshop = 9,
            depot = 34, tiger = 4, grenadiers = 2, t3485 = 52}
end

local AI_ATTACK = 1
local AI_DEFEND = 2

-- A side left without units has lost, whatever its objectives.
local function defeated()
    if not ScriptManager:noUnitsLeft(0) then
        return false
    end
    for _, id in ipairs({0, 1}) do
        missionlib.fail(id)
    end
    return true
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local prototype = ScriptManager:spawnUnit(1, map.tiger, map.prototypeX, map.prototypeY, map.prototypeSquad,
                                              AI_DEFEND)
    ScriptManager:setGuardArea(1, map.prototypeSquad, map.workshopX, map.workshopY, 2)
    missionlib.destroyGroup(0, true, "T_MISSION_1232_PROTOTYPE", {prototype ~= nil and prototype:getId() or -1})
    ScriptManager:setMissionXp(0, 200)
    local workshop = missionlib.findUnits(map.width, map.height, 1, map.workshop)[1]
    missionlib.captureBase(1, true, "T_MISSION_1232_WORKSHOP", 0, workshop or -1)
    ScriptManager:setMissionXp(1, 200)
    local depot = missionlib.findUnits(map.width, map.height, -1, map.depot)[1]
    missionlib.captureBase(2, false, "T_MISSION_1232_DEPOT", 0, depot or -1)
    ScriptManager:setMissionXp(2, 75)
    ScriptManager:setMedalReward(300)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    if defeated() then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.workshopX, map.workshopY)
        ScriptManager:displaySubtitle("T_SOV_1232_ROUND_1")
    elseif round == map.reinforcementRound and ScriptManager:getValue("reinforced") ~= 1 then
        ScriptManager:storeValue("reinforced", 1)
        ScriptManager:spawnUnit(0, map.t3485, map.startX, map.startY, 1, AI_ATTACK)
        ScriptManager:displaySubtitle("T_SOV_1232_ROUND_3")
    elseif round == map.reserveRound and ScriptManager:getValue("reserves") ~= 1 then
        ScriptManager:storeValue("reserves", 1)
        ScriptManager:spawnUnits(1, map.grenadiers, map.reserveX, map.reserveY, map.reserveSquad, AI_ATTACK, 2)
        ScriptManager:setTargetTile(1, map.reserveSquad, map.depotX, map.depotY)
        ScriptManager:displaySubtitle("T_SOV_1232_ROUND_5")
    elseif round == map.hurryRound and missionlib.isOpen(0) then
        ScriptManager:displaySubtitle("T_SOV_1232_ROUND_10")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        ScriptManager:displaySubtitle("T_SOV_1232_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    ScriptManager:startCutscene()
    ScriptManager:enableSkipCutsceneButton()
    ScriptManager:moveCameraEx(map.prototypeX, map.prototypeY, 1.0, 2.0, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1232_BRIEF_1", true)
    ScriptManager:moveCameraEx(map.workshopX, map.workshopY, 1.0, 1.0, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1232_BRIEF_2", true)
    ScriptManager:moveCameraEx(map.depotX, map.depotY, 1.0, 1.5, true)
    ScriptManager:displaySubtitleAutoEx("T_SOV_1232_BRIEF_3", true)
    ScriptManager:disableSkipCutsceneButton()
    ScriptManager:stopCutscene()
    missionlib.popup("T_SOV_1232_POPUP", "")
end

function onObjectiveDone(id)
    if id == 0 then
        ScriptManager:displaySubtitle("T_SOV_1232_PROTOTYPE_DEAD")
    elseif id == 1 then
        ScriptManager:hideMarkerAt(layout().workshopX, layout().workshopY)
        ScriptManager:displaySubtitle("T_SOV_1232_WORKSHOP")
    end
end

function onMissionWon()
    ScriptManager:displaySubtitle("T_SOV_1232_WON")
end

function onMissionLost()
    ScriptManager:displaySubtitle("T_SOV_1232_LOST")
end
