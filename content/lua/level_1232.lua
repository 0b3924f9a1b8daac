-- Soviet campaign 3, mission 2, "The Wonder Weapon": the army strikes the German workshop where
-- the prototype tank stands guard; German reserves go for the steppe depot.
-- Won when the prototype is destroyed and the workshop captured; lost when the workshop is
-- destroyed or round 14 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 20, height = 15, workshopX = 17, workshopY = 9, depotX = 9, depotY = 7, startX = 2,
            startY = 5, roundLimit = 13, reinforcementRound = 2, reserveRound = 4, hurryRound = 9, prototypeX = 16,
            prototypeY = 10, prototypeSquad = 9, reserveX = 18, reserveY = 13, reserveSquad = 7, workshop = 9,
            depot = 34, tiger = 4, grenadiers = 2, t3485 = 52}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local prototype = ScriptManager:spawnUnit(1, map.tiger, map.prototypeX, map.prototypeY, map.prototypeSquad,
                                              missionlib.DEFEND)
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
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0, 1}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.workshopX, map.workshopY)
        missionlib.subtitle("T_SOV_1232_ROUND_1")
    elseif round == map.reinforcementRound and missionlib.once("reinforced") then
        missionlib.sendWave(0, missionlib.ATTACK, {squad = 1, x = map.startX, y = map.startY, units = {{type = map.t3485}},
                                           text = "T_SOV_1232_ROUND_3"})
    elseif round == map.reserveRound and missionlib.once("reserves") then
        missionlib.sendWave(1, missionlib.ATTACK, {squad = map.reserveSquad, x = map.reserveX, y = map.reserveY,
                                           units = {{type = map.grenadiers, count = 2}}, text = "T_SOV_1232_ROUND_5"},
                            map.depotX, map.depotY)
    elseif round == map.hurryRound and missionlib.isOpen(0) then
        missionlib.subtitle("T_SOV_1232_ROUND_10")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1232_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.prototypeX, map.prototypeY, 2.0}, "T_SOV_1232_BRIEF_1",
        {map.workshopX, map.workshopY, 1.0}, "T_SOV_1232_BRIEF_2",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1232_BRIEF_3"
    })
    missionlib.popup("T_SOV_1232_POPUP", "")
end

function onObjectiveDone(id)
    if id == 0 then
        missionlib.subtitle("T_SOV_1232_PROTOTYPE_DEAD")
    elseif id == 1 then
        ScriptManager:hideMarkerAt(layout().workshopX, layout().workshopY)
        missionlib.subtitle("T_SOV_1232_WORKSHOP")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1232_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1232_LOST")
end
