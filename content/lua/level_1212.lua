-- Soviet campaign 1, mission 2, "The Staff Bunker": the battalion storms the German staff bunker
-- east of Krasny Brod; the crossroads depot, once taken, sells T-34s.
-- Won when the person's infantry captures the staff bunker; lost when it is destroyed or round 12
-- begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 22, height = 12, depotX = 5, depotY = 5, hqX = 19, hqY = 6, startX = 1, startY = 5,
            roundLimit = 11, reinforcementRound = 1, guardRound = 3, hurryRound = 7, guardX = 17, guardY = 8,
            guardSquad = 8, staffBunker = 9, depot = 34, bunker = 8, t34 = 19, t70 = 32, riflemen = 56,
            panzer3 = 0}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local staff = missionlib.findUnits(map.width, map.height, 1, map.staffBunker)[1]
    missionlib.captureBase(0, true, "T_MISSION_1212_HQ", 0, staff or -1)
    ScriptManager:setMissionXp(0, 200)
    local depot = missionlib.findUnits(map.width, map.height, -1, map.depot)[1]
    if depot ~= nil then
        ScriptManager:storeValue("depot", depot)
        -- The factory's tanks come only once the depot is ours.
        ScriptManager:removeReinforcementsFromBase(depot, map.t34)
        missionlib.captureBase(1, false, "T_MISSION_1212_DEPOT", 0, depot)
        ScriptManager:setMissionXp(1, 75)
    end
    missionlib.destroyGroup(2, false, "T_MISSION_1212_BUNKER", missionlib.findUnits(map.width, map.height, 1, map.bunker))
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
        ScriptManager:showMarkerAt(map.hqX, map.hqY)
        missionlib.subtitle("T_SOV_1212_ROUND_1")
    elseif round == map.reinforcementRound and missionlib.once("reinforced") then
        missionlib.sendWave(0, missionlib.ATTACK, {squad = 1, x = map.startX, y = map.startY,
                                           units = {{type = map.t70}, {type = map.riflemen}}, text = "T_SOV_1212_ROUND_2"})
    elseif round == map.guardRound and missionlib.once("guards") then
        -- A tank comes back to guard the staff bunker.
        ScriptManager:spawnUnit(1, map.panzer3, map.guardX, map.guardY, map.guardSquad, missionlib.DEFEND)
        ScriptManager:setGuardArea(1, map.guardSquad, map.hqX, map.hqY, 2)
        missionlib.subtitle("T_SOV_1212_ROUND_4")
    elseif round == map.hurryRound then
        missionlib.subtitle("T_SOV_1212_ROUND_8")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1212_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.hqX, map.hqY, 1.5}, "T_SOV_1212_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_SOV_1212_BRIEF_2",
        {map.startX, map.startY, 1.0}, "T_SOV_1212_BRIEF_3"
    })
    missionlib.popup("T_SOV_1212_POPUP", "")
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:addReinforcementsToBase(ScriptManager:getValue("depot"), layout().t34)
        missionlib.subtitle("T_SOV_1212_DEPOT")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1212_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1212_LOST")
end
