-- Reuter 1, "The Column": Rittmeister Reuter's reconnaissance squadron strikes a Soviet supply column
-- south of the depot before it reaches the headquarters. Won when every lorry of the column is
-- destroyed; lost when a lorry reaches the headquarters or round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 28, height = 15, startX = 3, startY = 11, depotX = 13, depotY = 9, hqX = 24, hqY = 6,
            columnX = 10, columnY = 3, departRound = 4, roundLimit = 12, puma = 48, pumaRound = 10}
end

-- The column and its escort south of the depot, each unit spawned on its own tile.
local function column()
    return {{type = 18, dx = 0, dy = 0}, {type = 18, dx = 1, dy = 0}, {type = 18, dx = 2, dy = 1}}
end

local function escort()
    return {{type = 17, dx = 1, dy = -1}, {type = 57, dx = 3, dy = 0}}
end

-- The Soviet squads the script sends: ids clear of the army's own squad (2).
local function waves()
    return {
        [3] = {squad = 6, x = 19, y = 13, units = {{type = 32, count = 2}}, text = "T_GER_1151_COUNTER_1"},
        [7] = {squad = 7, x = 21, y = 1, units = {{type = 19, count = 1}, {type = 17, count = 2}},
               text = "T_GER_1151_COUNTER_2"},
    }
end

local function story()
    return {[1] = "T_GER_1151_ROUND_2", [5] = "T_GER_1151_ROUND_6", [11] = "T_GER_1151_ROUND_12"}
end

local COLUMN_SQUAD = 3
local ESCORT_SQUAD = 4

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local lorries = {}
    for _, lorry in ipairs(column()) do
        local unit = ScriptManager:spawnUnit(1, lorry.type, map.columnX + lorry.dx, map.columnY + lorry.dy,
                                             COLUMN_SQUAD, missionlib.DEFEND)
        if unit ~= nil then
            lorries[#lorries + 1] = unit:getId()
        end
    end
    for _, guard in ipairs(escort()) do
        ScriptManager:spawnUnit(1, guard.type, map.columnX + guard.dx, map.columnY + guard.dy, ESCORT_SQUAD, missionlib.DEFEND)
    end
    ScriptManager:setGuardArea(1, COLUMN_SQUAD, map.columnX + 1, map.columnY, 1)
    ScriptManager:setGuardArea(1, ESCORT_SQUAD, map.columnX + 1, map.columnY, 2)
    missionlib.destroyGroup(0, true, "T_MISSION_1151_COLUMN", lorries)
    -- A lorry of the column that reaches the headquarters has escaped.
    ScriptManager:addOnMovedToTileTrigger(map.hqX, map.hqY, 1, COLUMN_SQUAD, 2, false, "onColumnEscaped", "column",
                                          false)
    missionlib.captureBase(1, false, "T_MISSION_1151_DEPOT", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    local puma = ScriptManager:spawnUnit(0, map.puma, map.startX + 1, map.startY, 0, 0)
    local pumaId = puma ~= nil and puma:getId() or -1
    ScriptManager:storeValue("reuter", pumaId)
    missionlib.roundText(map.pumaRound)
    missionlib.keepAlive(2, false, "T_MISSION_1151_REUTER", pumaId, map.pumaRound)
    ScriptManager:setMissionXp(0, 250)
    ScriptManager:setMissionXp(1, 75)
    ScriptManager:setMissionXp(2, 100)
    ScriptManager:setMedalReward(200)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    if round == map.departRound and missionlib.once("departed") then
        Unit:changeSquadState(1, COLUMN_SQUAD, missionlib.MOVE_AGGRESSIVE)
        Unit:changeSquadState(1, ESCORT_SQUAD, missionlib.MOVE_AGGRESSIVE)
        ScriptManager:setTargetTile(1, COLUMN_SQUAD, map.hqX, map.hqY)
        ScriptManager:setTargetTile(1, ESCORT_SQUAD, map.hqX - 1, map.hqY + 1)
        missionlib.subtitle("T_GER_1151_DEPARTING")
        return
    end
    missionlib.wavesAndStory(round, waves(), story(), 1, missionlib.MOVE_AGGRESSIVE, map.depotX, map.depotY)
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("reuter") then
        missionlib.subtitle("T_GER_1151_REUTER_HIT")
    elseif unit:getPlayerId() == 1 and unit:getTemplateId() == 18 and missionlib.isOpen(0) then
        missionlib.subtitle("T_GER_1151_LORRY_BURNING")
    end
end

function onColumnEscaped(x, y, squadId, unitId)
    if missionlib.isOpen(0) then
        missionlib.subtitle("T_GER_1151_ESCAPED")
        missionlib.fail(0)
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.startX, map.startY, 1.0}, "T_GER_1151_BRIEF_1",
        {map.columnX + 1, map.columnY, 1.5}, "T_GER_1151_BRIEF_2",
        {map.hqX, map.hqY, 1.5}, "T_GER_1151_BRIEF_3",
        {map.startX, map.startY, 1.0}
    })
    ScriptManager:showMarkerAt(map.columnX + 1, map.columnY)
end

function onObjectiveDone(id)
    if id == 1 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_GER_1151_DEPOT_TAKEN")
    end
end

function onMissionWon()
    missionlib.subtitle("T_GER_1151_WON")
end

function onMissionLost()
    missionlib.subtitle("T_GER_1151_LOST")
end
