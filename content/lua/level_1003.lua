-- Tutorial 3, "Hold the line": fortifying, camouflage and buying reinforcements at a base.
-- Won when the person's troops hold the depot at the start of round 5; lost when they do not, or
-- when round 8 begins first.
require "lua.missionlib"

local function layout()
    return {width = 16, height = 10, depotX = 8, depotY = 6, holdRound = 5, roundLimit = 8, enemyHqX = 14,
            enemyHqY = 4, tank = 32}
end

-- Interaction buttons of the battle screen.
local function buttons()
    return {fortify = 0, camouflage = 1, firstReinforcement = 10}
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    missionlib.roundText(map.holdRound)
    missionlib.holdArea(0, true, "T_MISSION_1003_HOLD", 0, map.depotX, map.depotY, 1, map.holdRound)
    missionlib.objective(1, false, "T_MISSION_1003_BUY")
    missionlib.destroyGroup(2, false, "T_MISSION_1003_TANK", missionlib.findUnits(map.width, map.height, 1, map.tank))
    ScriptManager:setMissionXp(0, 150)
    ScriptManager:setMissionXp(1, 50)
    ScriptManager:setMissionXp(2, 50)
    ScriptManager:addOnUnitPurchasedTrigger(0, "onUnitPurchased", "purchase", false)
    ScriptManager:addOnMovedToTileTrigger(map.depotX, map.depotY, 1, -1, 1, false, "onEnemyNearDepot", "warning", false)
    ScriptManager:addOnControllerConnectedTrigger("onControllerConnected", "pad", false)
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    if round == 0 then
        ScriptManager:showMarkerAt(map.depotX, map.depotY)
        missionlib.subtitle("T_TUT_1003_MOVE")
    elseif round == 1 then
        ScriptManager:gainGold(0, 300)
        missionlib.subtitle("T_TUT_1003_GOLD")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_TUT_1003_LOSS")
    end
end

-- Infantry learns to fortify and hide, a base to buy.
function onUnitSelected(unit)
    local press = buttons()
    ScriptManager:stopHighlightingInteractionButton(press.fortify)
    ScriptManager:stopHighlightingInteractionButton(press.camouflage)
    ScriptManager:stopHighlightingInteractionButton(press.firstReinforcement)
    if unit:getPlayerId() ~= 0 then
        return
    end
    if ScriptManager:getValue("fortifyShown") ~= 1 then
        ScriptManager:storeValue("fortifyShown", 1)
        ScriptManager:startHighlightingInteractionButton(press.fortify)
        missionlib.subtitle("T_TUT_1003_FORTIFY")
    elseif ScriptManager:getValue("camouflageShown") ~= 1 then
        ScriptManager:storeValue("camouflageShown", 1)
        ScriptManager:startHighlightingInteractionButton(press.camouflage)
        missionlib.subtitle("T_TUT_1003_CAMOUFLAGE")
    elseif missionlib.isOpen(1) then
        ScriptManager:startHighlightingInteractionButton(press.firstReinforcement)
        missionlib.subtitle("T_TUT_1003_BUY")
    end
end

function onTileSelected(x, y, player)
    local map = layout()
    if x == map.depotX and y == map.depotY then
        ScriptManager:hideMarkerAt(x, y)
    end
end

-- A continued match reminds the person of the goal.
function onGameResume()
    missionlib.subtitle("T_TUT_1003_GOAL")
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        "T_TUT_1003_BRIEF_1",
        {map.enemyHqX, map.enemyHqY, 1.5}, "T_TUT_1003_BRIEF_2",
        {map.depotX, map.depotY, 1.0}
    })
    missionlib.popup("T_TUT_1003_POPUP", "")
end

function onUnitPurchased(unit)
    ScriptManager:removeTrigger("purchase")
    ScriptManager:stopHighlightingInteractionButton(buttons().firstReinforcement)
    missionlib.accomplish(1)
end

function onEnemyNearDepot(x, y, squadId, unitId)
    ScriptManager:removeTrigger("warning")
    missionlib.subtitle("T_TUT_1003_WARNING")
end

function onControllerConnected()
    missionlib.subtitle("T_TUT_CONTROLLER")
end

function onMissionWon()
    missionlib.subtitle("T_TUT_1003_WON")
end

function onMissionLost()
    missionlib.subtitle("T_TUT_1003_LOST")
end
