-- Tutorial 2, "Supply lines": capturing a depot, supplying from a truck and carrying infantry.
-- Won when the depot is captured and the troops reach the enemy headquarters; lost when the depot
-- is destroyed or round 12 begins first.
require "lua.missionlib"

local function layout()
    return {width = 15, height = 9, depotX = 7, depotY = 5, hqX = 13, hqY = 6, roundLimit = 12, truck = 3,
            truckRound = 6}
end

-- Interaction buttons of the battle screen.
local function buttons()
    return {board = 2, supply = 4}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.captureBase(0, true, "T_MISSION_1002_CAPTURE", 0, missionlib.unitIdAt(map.depotX, map.depotY))
    local truck = missionlib.findUnits(map.width, map.height, 0, map.truck)[1] or -1
    ScriptManager:storeValue("truck", truck)
    missionlib.roundText(map.truckRound)
    missionlib.keepAlive(1, false, "T_MISSION_1002_TRUCK", truck, map.truckRound)
    ScriptManager:setMissionXp(0, 100)
    ScriptManager:setMissionXp(1, 50)
    ScriptManager:addOnUnitSuppliedTrigger(0, -1, -1, "onSupplied", "supplied", false)
    ScriptManager:addOnUnitOccupiedTrigger(0, map.truck, -1, "onBoarded", "boarded", false)
    ScriptManager:addOnControllerConnectedTrigger("onControllerConnected", "pad", false)
    briefing()
end

function onTurnStart(player, turn, round)
    if round == 0 then
        local map = layout()
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
        missionlib.subtitle("T_TUT_1002_CAPTURE")
    elseif round == 1 and Unit:getUnitById(ScriptManager:getValue("truck")) ~= nil then
        missionlib.pointAt(ScriptManager:getValue("truck"), "T_TUT_1002_TRUCK")
    end
end

function onUnitDestroyed(unit)
    if unit:getId() == ScriptManager:getValue("truck") then
        missionlib.subtitle("T_TUT_1002_TRUCK_LOST")
    end
end

-- Selecting the truck or infantry lights the button of the lesson.
function onUnitSelected(unit)
    local press = buttons()
    ScriptManager:stopHighlightingInteractionButton(press.supply)
    ScriptManager:stopHighlightingInteractionButton(press.board)
    if unit:getPlayerId() ~= 0 then
        return
    end
    if unit:getId() == ScriptManager:getValue("truck") then
        missionlib.stopPointing()
        ScriptManager:startHighlightingInteractionButton(press.supply)
        missionlib.subtitle("T_TUT_1002_SUPPLY")
    elseif ScriptManager:getValue("boardedOnce") ~= 1 and ScriptManager:getValue("suppliedOnce") == 1 then
        ScriptManager:startHighlightingInteractionButton(press.board)
        missionlib.subtitle("T_TUT_1002_BOARD")
    end
end

function onTileSelected(x, y, player)
    ScriptManager:hideMarkerAt(x, y)
end

-- A continued match reminds the person of the goal.
function onGameResume()
    missionlib.subtitle("T_TUT_1002_GOAL")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_TUT_1002_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_TUT_1002_BRIEF_2"
    })
    missionlib.popup("T_TUT_1002_POPUP", "")
end

function onObjectiveDone(id)
    if id == 0 then
        local map = layout()
        missionlib.subtitle("T_TUT_1002_CAPTURED")
        missionlib.reachTile(2, true, "T_MISSION_1002_ADVANCE", 0, map.hqX, map.hqY, 2)
        ScriptManager:setMissionXp(2, 100)
        ScriptManager:revealFogOfWar(map.hqX, map.hqY, 2, true)
    end
end

function onSupplied(supplier, target)
    ScriptManager:removeTrigger("supplied")
    ScriptManager:storeValue("suppliedOnce", 1)
    ScriptManager:stopHighlightingInteractionButton(buttons().supply)
    missionlib.subtitle("T_TUT_1002_SUPPLIED")
end

function onBoarded(passenger, truck)
    ScriptManager:removeTrigger("boarded")
    ScriptManager:storeValue("boardedOnce", 1)
    ScriptManager:stopHighlightingInteractionButton(buttons().board)
    missionlib.subtitle("T_TUT_1002_BOARDED")
end

function onControllerConnected()
    missionlib.subtitle("T_TUT_CONTROLLER")
end

function onMissionWon()
    missionlib.subtitle("T_TUT_1002_WON")
end

function onMissionLost()
    missionlib.subtitle("T_TUT_1002_LOST")
end
