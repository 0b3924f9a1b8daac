-- Tutorial 1, "First steps": selecting and moving a unit (finger, tile filters), then attacking.
-- Won when the person's troops reach the supply depot and then the enemy headquarters; lost when
-- round 8 begins first. Infantry may also capture the neutral depot on the way.
require "lua.missionlib"

local function layout()
    return {width = 13, height = 9, depotX = 6, depotY = 4, hqX = 11, hqY = 4, roundLimit = 8, riflemen = 56,
            volksgrenadiers = 54}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.reachTile(0, true, "T_MISSION_1001_REACH", 0, map.depotX, map.depotY, 1)
    missionlib.destroyGroup(1, false, "T_MISSION_1001_DESTROY",
                            missionlib.findUnits(map.width, map.height, 1, map.riflemen))
    ScriptManager:setMissionXp(0, 100)
    ScriptManager:setMissionXp(1, 50)
    local pupil = missionlib.findUnits(map.width, map.height, 0, map.volksgrenadiers)[1] or -1
    ScriptManager:storeValue("pupil", pupil)
    ScriptManager:addOnEnterTileTrigger(-1, -1, 0, -1, pupil, false, "onPupilMoved", "lesson", false)
    ScriptManager:addOnUnitHasAttackedTrigger(0, -1, -1, "onFirstAttack", "attack", false)
    local depot = missionlib.unitIdAt(map.depotX, map.depotY)
    if depot >= 0 then
        ScriptManager:addOnUnitCapturedTrigger(-1, -1, depot, "onDepotCaptured", "depot", false)
    end
    ScriptManager:addOnControllerConnectedTrigger("onControllerConnected", "pad", false)
    briefing()
end

function onTurnStart(player, turn, round)
    if round == 0 then
        teachMoving()
    elseif round == 1 then
        missionlib.subtitle("T_TUT_1001_ATTACK")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 1 and ScriptManager:getValue("firstKill") ~= 1 then
        ScriptManager:storeValue("firstKill", 1)
        missionlib.subtitle("T_TUT_1001_KILL")
    end
end

-- Selecting the pupil moves the finger on to where it should go.
function onUnitSelected(unit)
    if ScriptManager:getValue("lesson") == 1 and unit:getId() == ScriptManager:getValue("pupil") then
        ScriptManager:storeValue("lesson", 2)
        local map = layout()
        ScriptManager:moveFingerToTile(unit:getX() + 1, unit:getY())
        missionlib.subtitle("T_TUT_1001_MOVE")
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
    end
end

function onTileSelected(x, y, player)
    if ScriptManager:getValue("lesson") == 2 then
        ScriptManager:stopFingerClicks()
    end
end

-- A continued match reminds the person of the goal.
function onGameResume()
    missionlib.subtitle("T_TUT_1001_GOAL")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_TUT_1001_BRIEF_1",
        {map.depotX, map.depotY, 1.5}, "T_TUT_1001_BRIEF_2"
    })
    missionlib.popup("T_TUT_1001_POPUP", "onBriefingRead")
end

function onBriefingRead()
    missionlib.subtitle("T_TUT_1001_GOAL")
end

-- The first lesson: only the pupil's tile and its surroundings answer touches.
function teachMoving()
    local pupil = Unit:getUnitById(ScriptManager:getValue("pupil"))
    if pupil == nil or ScriptManager:getValue("lesson") >= 1 then
        return
    end
    ScriptManager:storeValue("lesson", 1)
    ScriptManager:disableAllTilesExcept(pupil:getX(), pupil:getY())
    for _, tile in ipairs(missionlib.tilesInRange(pupil:getX(), pupil:getY(), 2)) do
        ScriptManager:enableAdditionalTile(tile[1], tile[2])
    end
    missionlib.pointAt(pupil:getId(), "T_TUT_1001_SELECT")
    ScriptManager:loopFingerClicks(1.0)
end

function onPupilMoved(x, y, player, templateId, unitId)
    ScriptManager:removeTrigger("lesson")
    ScriptManager:storeValue("lesson", 3)
    ScriptManager:enableAllTiles()
    missionlib.stopPointing()
    missionlib.subtitle("T_TUT_1001_MOVED")
    ScriptManager:startHighlightingEndTurnButton()
end

function onFirstAttack(attacker, target)
    ScriptManager:removeTrigger("attack")
    ScriptManager:stopHighlightingEndTurnButton()
    missionlib.subtitle("T_TUT_1001_ATTACKED")
end

function onControllerConnected()
    local pupil = ScriptManager:getValue("pupil")
    if ScriptManager:getValue("lesson") == 1 and Unit:getUnitById(pupil) ~= nil then
        missionlib.pointAt(pupil, "T_TUT_CONTROLLER")
    else
        missionlib.subtitle("T_TUT_CONTROLLER")
    end
end

-- The depot is secured only when it is taken, not when a unit stands beside it.
function onDepotCaptured(captor, depot)
    if captor:getPlayerId() == 0 then
        ScriptManager:removeTrigger("depot")
        missionlib.subtitle("T_TUT_1001_DEPOT")
    end
end

function onObjectiveDone(id)
    if id == 0 then
        local map = layout()
        missionlib.subtitle("T_TUT_1001_REACHED")
        missionlib.reachTile(2, true, "T_MISSION_1001_HQ", 0, map.hqX, map.hqY, 1)
        ScriptManager:setMissionXp(2, 100)
        ScriptManager:showMarkerAt(map.hqX, map.hqY)
    end
end

function onMissionWon()
    missionlib.subtitle("T_TUT_1001_WON")
end

function onMissionLost()
    missionlib.subtitle("T_TUT_1001_LOST")
end
