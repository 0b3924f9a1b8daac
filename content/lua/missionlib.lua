-- missionlib: the objective patterns that campaign missions share.
--
-- A level script starts with
--     require "lua.missionlib"
-- and at its top level only defines functions: the file runs again whenever a saved match is
-- continued, while the match's objectives, triggers and stored values come back from the save.
-- Its game-start function (named by a kind 6 trigger of the level source) creates the objectives
-- through the functions below. Everything an objective needs later is kept with storeValue, and
-- every trigger the library adds calls one of its global "missionlib_..." functions, so a continued
-- match carries on where it was saved.
--
-- Objective ids run from 0 to 49; progress values stay within 16 bits. Rounds are the game's round
-- numbers (ScriptManager:getCurrentRound(), the first round is 0). "player" is an index into the
-- match's player list; the person plays 0 in a campaign.
--
--   missionlib.reachTile(id, primary, textKey, player, x, y, radius, unitId)
--       Accomplished when a unit of the player enters tile (x, y), or with a radius of 1 or more
--       any tile within that radius of it. Given a unit id, only that unit counts, and the
--       objective fails when it is destroyed first.
--   missionlib.holdArea(id, primary, textKey, player, x, y, radius, round)
--       Accomplished when the player's turn of that round starts with one of its units within
--       radius of (x, y) and no unit of another side there; failed when the area is empty of its
--       units or taken by others then. Progress: the rounds still to hold.
--   missionlib.destroyGroup(id, primary, textKey, unitIds, waves)
--       Accomplished when every unit of the list (a Lua array of unit ids) is destroyed, and with
--       the level's waves (as for wavesAndStory) every unit a wave group names the objective in
--       (objective = id) has come and been destroyed too: the objective counts what it names,
--       waves included. Progress: the units destroyed.
--   missionlib.joinGroup(id, unitIds, expected)
--       Adds units that came since (a wave's) to the group to destroy; expected is how many of
--       the units still to come they stand for (those that found no tile count as come).
--   missionlib.captureBase(id, primary, textKey, player, baseId)
--       Accomplished when a unit of the player captures the base; failed when the base is
--       destroyed first.
--   missionlib.keepAlive(id, primary, textKey, unitId, round)
--       Failed when the unit is destroyed; accomplished when the person's turn of that round starts
--       with the unit alive, or when the mission is won with the unit alive from that round on. Won
--       before that round, it stays open: not met. Without a round it is accomplished when the
--       mission is won with the unit alive, or by the level itself.
--   missionlib.objective(id, primary, textKey)
--       An objective the level decides itself with accomplish and fail.
--   missionlib.setRoundLimit(round)
--       When the person's turn of that round starts, every objective still open fails and the
--       match ends: no mission goes on forever.
--   Every mission is also lost when the person's turn starts with no unit left, or with only
--   buildings and too little gold to buy a unit (ScriptManager:isOutOfForces): the library
--   watches this for each level that opens an objective.
--   missionlib.accomplish(id), missionlib.fail(id)
--       Sets the status (setMissionStatus) and calls the level's optional global
--       onObjectiveDone(id) or onObjectiveFailed(id), which may open the next objectives. When a
--       primary objective fails, or no primary one is left open, the mission ends (endGame) after
--       the level's optional global onMissionWon() or onMissionLost().
--   missionlib.isOpen(id)
--       Whether the objective exists and is in progress.
--   missionlib.popup(textKey, answerFunction)
--       A script popup, shown only while no other may be open (answers whether it was shown); the
--       named global function runs when it is answered, either way.
--   missionlib.pointAt(unitId, textKey)
--       Points at the unit with the finger, or with the controller's button while a game
--       controller is connected, and shows the subtitle. missionlib.stopPointing() hides both.
--   missionlib.findUnits(width, height, player, templateId)
--       The ids of the units on the map (width by height tiles) of the player (-1: neutral) and
--       the unit type (-1: any), column by column.
--   missionlib.tilesInRange(x, y, radius)
--       The tiles within radius of (x, y) as a list of {x, y}, in the map's own order.
--   missionlib.unitIdAt(x, y)
--       The id of the unit on tile (x, y), or -1 (no unit) for objectives that must name one.
--   missionlib.unitTileOr(unitId, x, y)
--       The tile of the unit while it lives, else (x, y).
--   missionlib.roundText(round)
--       Prepares the next objective's text with its "ROUND" parameter: the round as the person
--       counts them (round + 1).
--   missionlib.briefing(steps)
--       The opening cutscene, which the person may skip. Steps run in order and each waits until
--       it is done: a table {x, y, seconds} moves the camera to the tile (zoom 1) in that time, a
--       text key shows that subtitle until it is read.
--   missionlib.subtitle(textKey, keep)
--       Shows the subtitle for the time its text takes to read, or with keep until the next one
--       (a hint); while the briefing runs, the last one asked for waits for its end. Level scripts
--       show their subtitles through it.
--   missionlib.once(name)
--       True only the first time it is asked for that stored flag (which it then sets), so a
--       continued match does not repeat what the flag guards.
--   missionlib.sendWave(player, state, wave, targetX, targetY)
--       Spawns wave = {squad = s, x = x, y = y, units = {{type = t, count = n}, ...}, text = key}
--       for the player: each group on tile (x, y) in squad s with the AI state (count 1 when left
--       out). Sends the squad to (targetX, targetY) when given, then shows the wave's subtitle.
--       A group with objective = id joins that group to destroy (joinGroup).
--   missionlib.wavesAndStory(round, waves, story, player, state, targetX, targetY)
--       The round events of a turn start: waves (round -> wave as above) go out once each, on the
--       first turn of their round (flag "wave<round>"); on any other turn a round of story shows
--       its subtitle: round -> text key, or round -> a function answering the text key of what is
--       true now (nil for none), for a line that tells how the fight stands.
--   missionlib.holds(player, x, y, radius)
--       Whether the player holds the area as a hold objective counts it: one of its units within
--       radius of (x, y) and no unit of another side there.
--   missionlib.anyUnitNear(player, x, y, radius, exceptIds)
--       Whether a unit of the player other than those of the list stands within radius of (x, y).
--   missionlib.failIfNoUnits(player, ids)
--       When the player is out of forces (as above), fails the objectives of the list and answers
--       true: a level's own turn start skips its story then.
--   missionlib.ATTACK, DEFEND, ATTACK_AGGRESSIVE, MOVE_AGGRESSIVE
--       The computer's squad states the levels give their squads (1, 2, 6 and 9).
--
-- Errors of script functions are written to the log with their traceback ("__SCRIPT_TRACEBACK__").

missionlib = {}

missionlib.ATTACK = 1
missionlib.DEFEND = 2
missionlib.ATTACK_AGGRESSIVE = 6
missionlib.MOVE_AGGRESSIVE = 9

local MAX_OBJECTIVES = 50
local STATUS_IN_PROGRESS = 1
local STATUS_FAILED = 2
local STATUS_ACCOMPLISHED = 3

local CUSTOM = 0
local REACH = 1
local HOLD = 2
local DESTROY = 3
local CAPTURE = 4
local KEEP_ALIVE = 5

function __SCRIPT_TRACEBACK__(message)
    KTLuaLog("SCRIPT ERROR: " .. debug.traceback(tostring(message), 2))
    return message
end

-- Stored values of one objective: "ml.<name>.<id>".
local function key(name, id)
    return "ml." .. name .. "." .. id
end

local function get(name, id)
    return ScriptManager:getValue(key(name, id))
end

local function put(name, id, value)
    ScriptManager:storeValue(key(name, id), value)
end

local function boolValue(flag)
    if flag then
        return 1
    end
    return 0
end

local function checkUnitId(unitId)
    -- A negative id would match every unit in a trigger.
    if type(unitId) ~= "number" or unitId < 0 then
        error("unit id " .. tostring(unitId) .. " names no unit", 3)
    end
end

local function checkId(id)
    if type(id) ~= "number" or id < 0 or id >= MAX_OBJECTIVES or id ~= math.floor(id) then
        error("objective id " .. tostring(id) .. " is outside 0.." .. (MAX_OBJECTIVES - 1), 3)
    end
end

-- Makes the objective, shows it in progress and remembers its kind.
local function open(id, primary, textKey, kind)
    checkId(id)
    ScriptManager:createMission(id, primary, textKey)
    put("kind", id, kind)
    put("primary", id, boolValue(primary))
    missionlib.watchTurns()
    ScriptManager:setMissionStatus(id, STATUS_IN_PROGRESS)
end

function missionlib.objective(id, primary, textKey)
    open(id, primary, textKey, CUSTOM)
end

function missionlib.isOpen(id)
    return ScriptManager:getMissionStatus(id) == STATUS_IN_PROGRESS
end

local function allPrimaryAccomplished()
    for id = 0, MAX_OBJECTIVES - 1 do
        if get("primary", id) == 1 and ScriptManager:getMissionStatus(id) ~= STATUS_ACCOMPLISHED then
            return false
        end
    end
    return true
end

local function finish(won)
    if ScriptManager:getValue("ml.ended") == 1 then
        return
    end
    ScriptManager:storeValue("ml.ended", 1)
    ScriptManager:removeTrigger("ml")
    -- A unit still alive when the mission is won was kept alive as long as its objective asked
    -- when it named no round, or when that round has come; one won earlier stays open, not met.
    if won then
        for id = 0, MAX_OBJECTIVES - 1 do
            if missionlib.isOpen(id) and get("kind", id) == KEEP_ALIVE and
                (get("round", id) < 0 or ScriptManager:getCurrentRound() >= get("round", id)) then
                ScriptManager:setMissionStatus(id, STATUS_ACCOMPLISHED)
            end
        end
    end
    local hook = won and onMissionWon or onMissionLost
    if type(hook) == "function" then
        hook()
    end
    ScriptManager:endGame()
end

function missionlib.accomplish(id)
    if not missionlib.isOpen(id) then
        return
    end
    ScriptManager:setMissionStatus(id, STATUS_ACCOMPLISHED)
    if type(onObjectiveDone) == "function" then
        onObjectiveDone(id)
    end
    if get("primary", id) == 1 and allPrimaryAccomplished() then
        finish(true)
    end
end

function missionlib.fail(id)
    if not missionlib.isOpen(id) then
        return
    end
    ScriptManager:setMissionStatus(id, STATUS_FAILED)
    if type(onObjectiveFailed) == "function" then
        onObjectiveFailed(id)
    end
    if get("primary", id) == 1 then
        finish(false)
    end
end

-- One turn-start trigger serves rounds of every objective and the round limit.
function missionlib.watchTurns()
    if ScriptManager:getValue("ml.turns") == 1 then
        return
    end
    ScriptManager:storeValue("ml.turns", 1)
    ScriptManager:addOnTurnStartTrigger(-1, -1, -1, "missionlib_onTurnStart", "ml", false)
    ScriptManager:addOnGameResumeTrigger("missionlib_onGameResume", "ml", false)
end

function missionlib.setRoundLimit(round)
    ScriptManager:storeValue("ml.limit", round)
    missionlib.watchTurns()
end

function missionlib.tilesInRange(x, y, radius)
    local tiles = {}
    if radius < 1 then
        return tiles
    end
    tiles[#tiles + 1] = {x, y}
    for c = x - radius, x + radius do
        if c ~= x then
            tiles[#tiles + 1] = {c, y}
        end
    end
    local left = x - radius
    local right = x + radius
    for k = 1, radius do
        -- A negative row never counts as odd.
        if y + k >= 0 and (y + k) % 2 == 1 then
            right = right - 1
        else
            left = left + 1
        end
        for c = left, right do
            tiles[#tiles + 1] = {c, y + k}
            tiles[#tiles + 1] = {c, y - k}
        end
    end
    return tiles
end

-- Reach a tile ------------------------------------------------------------------------------

function missionlib.reachTile(id, primary, textKey, player, x, y, radius, unitId)
    radius = radius or 0
    if unitId ~= nil then
        checkUnitId(unitId)
    end
    open(id, primary, textKey, REACH)
    put("player", id, player)
    if unitId ~= nil then
        put("unit", id, unitId)
        ScriptManager:addOnUnitDestroyedTrigger(-1, -1, unitId, "missionlib_onUnitDestroyed", "ml", false)
    end
    put("x", id, x)
    put("y", id, y)
    put("radius", id, radius)
    if radius < 1 then
        ScriptManager:addOnEnterTileTrigger(x, y, player, -1, -1, false, "missionlib_onEnterTile", "ml", false)
    else
        ScriptManager:addOnMovedToTileTrigger(x, y, player, -1, radius, false, "missionlib_onMovedToTile", "ml", false)
    end
end

local function inRange(x, y, centreX, centreY, radius)
    if radius < 1 then
        return x == centreX and y == centreY
    end
    for _, tile in ipairs(missionlib.tilesInRange(centreX, centreY, radius)) do
        if tile[1] == x and tile[2] == y then
            return true
        end
    end
    return false
end

local function onReached(x, y, player, unitId)
    for id = 0, MAX_OBJECTIVES - 1 do
        local carrier = get("unit", id)
        if get("kind", id) == REACH and get("player", id) == player and (carrier < 0 or carrier == unitId) and
            inRange(x, y, get("x", id), get("y", id), get("radius", id)) then
            missionlib.accomplish(id)
        end
    end
end

function missionlib_onEnterTile(x, y, player, templateId, unitId)
    onReached(x, y, player, unitId)
end

function missionlib_onMovedToTile(x, y, squadId, unitId)
    local unit = Unit:getUnitById(unitId)
    if unit ~= nil then
        onReached(x, y, unit:getPlayerId(), unitId)
    end
end

function missionlib.findUnits(width, height, player, templateId)
    local found = {}
    for x = 0, width - 1 do
        for y = 0, height - 1 do
            local unit = Unit:getUnitAt(x, y)
            if unit ~= nil and unit:getPlayerId() == player and (templateId == -1 or unit:getTemplateId() == templateId) then
                found[#found + 1] = unit:getId()
            end
        end
    end
    return found
end

-- Hold an area until a round ----------------------------------------------------------------

function missionlib.holdArea(id, primary, textKey, player, x, y, radius, round)
    open(id, primary, textKey, HOLD)
    put("player", id, player)
    put("x", id, x)
    put("y", id, y)
    put("radius", id, radius)
    put("round", id, round)
    ScriptManager:setMissionProgress(id, math.max(0, round - ScriptManager:getCurrentRound()))
end

-- The units of the player and of the other sides within the area.
local function countInArea(x, y, radius, player)
    local own = 0
    local others = 0
    for _, tile in ipairs(missionlib.tilesInRange(x, y, radius)) do
        local unit = Unit:getUnitAt(tile[1], tile[2])
        if unit ~= nil then
            local owner = unit:getPlayerId()
            if owner == player then
                own = own + 1
            elseif owner >= 0 then
                others = others + 1
            end
        end
    end
    return own, others
end

function missionlib.holds(player, x, y, radius)
    local own, others = countInArea(x, y, radius, player)
    return own > 0 and others == 0
end

function missionlib.anyUnitNear(player, x, y, radius, exceptIds)
    local except = {}
    for _, unitId in ipairs(exceptIds or {}) do
        except[unitId] = true
    end
    for _, tile in ipairs(missionlib.tilesInRange(x, y, radius)) do
        local unit = Unit:getUnitAt(tile[1], tile[2])
        if unit ~= nil and unit:getPlayerId() == player and not except[unit:getId()] then
            return true
        end
    end
    return false
end

local function checkHold(id, player, round)
    if get("player", id) ~= player then
        return
    end
    local target = get("round", id)
    ScriptManager:setMissionProgress(id, math.max(0, target - round))
    if round < target then
        return
    end
    if missionlib.holds(player, get("x", id), get("y", id), get("radius", id)) then
        missionlib.accomplish(id)
    else
        missionlib.fail(id)
    end
end

-- Destroy a group ---------------------------------------------------------------------------

-- How many units the level's waves still bring for the objective.
local function unitsToCome(id, waves)
    local coming = 0
    for round, wave in pairs(waves or {}) do
        if ScriptManager:getValue("wave" .. round) ~= 1 then
            for _, group in ipairs(wave.units) do
                if group.objective == id then
                    coming = coming + (group.count or 1)
                end
            end
        end
    end
    return coming
end

local function checkGroupDone(id)
    local coming = get("coming", id)
    if get("destroyed", id) >= get("count", id) and coming <= 0 then
        missionlib.accomplish(id)
    end
end

-- Adds the units of the list to the group, each with its trigger; answers how many were gone.
local function addToGroup(id, unitIds)
    local count = get("count", id)
    local destroyed = 0
    for _, unitId in ipairs(unitIds) do
        checkUnitId(unitId)
        count = count + 1
        put("unit" .. count, id, unitId)
        if Unit:getUnitById(unitId) == nil then
            destroyed = destroyed + 1
        else
            ScriptManager:addOnUnitDestroyedTrigger(-1, -1, unitId, "missionlib_onUnitDestroyed", "ml", false)
        end
    end
    put("count", id, count)
    return destroyed
end

function missionlib.destroyGroup(id, primary, textKey, unitIds, waves)
    open(id, primary, textKey, DESTROY)
    put("count", id, 0)
    put("coming", id, unitsToCome(id, waves))
    local destroyed = addToGroup(id, unitIds)
    put("destroyed", id, destroyed)
    ScriptManager:setMissionProgress(id, destroyed)
    checkGroupDone(id)
end

function missionlib.joinGroup(id, unitIds, expected)
    if not missionlib.isOpen(id) or get("kind", id) ~= DESTROY then
        return
    end
    put("coming", id, math.max(0, get("coming", id) - (expected or #unitIds)))
    local destroyed = get("destroyed", id) + addToGroup(id, unitIds)
    put("destroyed", id, destroyed)
    ScriptManager:setMissionProgress(id, destroyed)
    checkGroupDone(id)
end

local function onGroupUnitDestroyed(id, unitId)
    for index = 1, get("count", id) do
        if get("unit" .. index, id) == unitId then
            local destroyed = get("destroyed", id) + 1
            put("destroyed", id, destroyed)
            ScriptManager:setMissionProgress(id, destroyed)
            checkGroupDone(id)
        end
    end
end

-- Capture a base ----------------------------------------------------------------------------

function missionlib.captureBase(id, primary, textKey, player, baseId)
    checkUnitId(baseId)
    open(id, primary, textKey, CAPTURE)
    put("player", id, player)
    put("unit", id, baseId)
    ScriptManager:addOnUnitCapturedTrigger(-1, -1, baseId, "missionlib_onUnitCaptured", "ml", false)
    ScriptManager:addOnUnitDestroyedTrigger(-1, -1, baseId, "missionlib_onUnitDestroyed", "ml", false)
end

function missionlib_onUnitCaptured(captor, base)
    local baseId = base:getId()
    for id = 0, MAX_OBJECTIVES - 1 do
        if get("kind", id) == CAPTURE and get("unit", id) == baseId and captor:getPlayerId() == get("player", id) then
            missionlib.accomplish(id)
        end
    end
end

-- Keep a unit alive -------------------------------------------------------------------------

function missionlib.keepAlive(id, primary, textKey, unitId, round)
    checkUnitId(unitId)
    open(id, primary, textKey, KEEP_ALIVE)
    put("unit", id, unitId)
    put("round", id, round or -1)
    if round ~= nil then
        ScriptManager:setMissionProgress(id, math.max(0, round - ScriptManager:getCurrentRound()))
    end
    ScriptManager:addOnUnitDestroyedTrigger(-1, -1, unitId, "missionlib_onUnitDestroyed", "ml", false)
end

-- Shared trigger functions ------------------------------------------------------------------

function missionlib_onUnitDestroyed(unit)
    local unitId = unit:getId()
    for id = 0, MAX_OBJECTIVES - 1 do
        if missionlib.isOpen(id) then
            local kind = get("kind", id)
            if kind == DESTROY then
                onGroupUnitDestroyed(id, unitId)
            elseif (kind == CAPTURE or kind == KEEP_ALIVE or kind == REACH) and get("unit", id) == unitId then
                missionlib.fail(id)
            end
        end
    end
end

-- Fails every open objective and ends the mission lost.
local function loseAll()
    for id = 0, MAX_OBJECTIVES - 1 do
        if missionlib.isOpen(id) then
            ScriptManager:setMissionStatus(id, STATUS_FAILED)
        end
    end
    finish(false)
end

function missionlib_onTurnStart(player, turn, round)
    if ScriptManager:getValue("ml.ended") == 1 then
        return
    end
    -- Pressing end turn with nothing left to command would only wait for the round limit.
    if player == 0 and ScriptManager:isOutOfForces(0) then
        loseAll()
        return
    end
    for id = 0, MAX_OBJECTIVES - 1 do
        if missionlib.isOpen(id) then
            local kind = get("kind", id)
            if kind == HOLD then
                checkHold(id, player, round)
            elseif kind == KEEP_ALIVE and player == 0 and get("round", id) >= 0 then
                ScriptManager:setMissionProgress(id, math.max(0, get("round", id) - round))
                if round >= get("round", id) then
                    missionlib.accomplish(id)
                end
            end
        end
    end
    local limit = ScriptManager:getValue("ml.limit")
    if player == 0 and limit >= 0 and round >= limit and ScriptManager:getValue("ml.ended") ~= 1 then
        loseAll()
    end
end

-- Hints -------------------------------------------------------------------------------------

local CONTROLLER_BUTTON_A = 6

function missionlib.pointAt(unitId, textKey)
    if ScriptManager:isControllerConnected() then
        ScriptManager:showControllerButtonAtUnit(CONTROLLER_BUTTON_A, unitId, 0.5)
    else
        ScriptManager:showFingerAtUnit(unitId, 0.5)
    end
    if textKey ~= nil then
        missionlib.subtitle(textKey, true)
    end
end

function missionlib.stopPointing()
    ScriptManager:hideFinger()
    ScriptManager:hideControllerButton()
end

-- Popups ------------------------------------------------------------------------------------

function missionlib.popup(textKey, answerFunction)
    if ScriptManager:getValue("ml.popup") == 1 then
        return false
    end
    ScriptManager:storeValue("ml.popup", 1)
    missionlib.popupAccept = answerFunction
    ScriptManager:displayPopup(textKey, "missionlib_onPopupClosed", "missionlib_onPopupClosed")
    return true
end

function missionlib_onPopupClosed()
    ScriptManager:storeValue("ml.popup", 0)
    local accept = missionlib.popupAccept
    missionlib.popupAccept = nil
    if accept ~= nil and type(_G[accept]) == "function" then
        _G[accept]()
    end
end

-- A popup does not survive a save: a continued match may show the next one.
function missionlib_onGameResume()
    ScriptManager:storeValue("ml.popup", 0)
end

-- Level helpers -----------------------------------------------------------------------------

function missionlib.unitIdAt(x, y)
    local unit = Unit:getUnitAt(x, y)
    return unit ~= nil and unit:getId() or -1
end

function missionlib.unitTileOr(unitId, x, y)
    local unit = Unit:getUnitById(unitId)
    if unit ~= nil then
        return unit:getX(), unit:getY()
    end
    return x, y
end

function missionlib.roundText(round)
    ScriptManager:prepareMissionText()
    ScriptManager:addMissionTextParameter("ROUND", tostring(round + 1))
end

local CAMERA_ZOOM = 1.0

-- The briefing waits on its steps, and the first turn starts meanwhile: a subtitle of that turn
-- would replace the line being read, so it is held until the briefing ends.
function missionlib.briefing(steps)
    missionlib.briefingRunning = true
    ScriptManager:startCutscene()
    ScriptManager:enableSkipCutsceneButton()
    for _, step in ipairs(steps) do
        if type(step) == "table" then
            ScriptManager:moveCameraEx(step[1], step[2], CAMERA_ZOOM, step[3], true)
        else
            ScriptManager:displaySubtitleAutoEx(step, true)
        end
    end
    ScriptManager:disableSkipCutsceneButton()
    ScriptManager:stopCutscene()
    missionlib.briefingRunning = nil
    -- A skipped briefing shows no subtitle until the skip is over.
    if missionlib.heldSubtitle ~= nil then
        ScriptManager:continueAfterCutscene("missionlib_showHeldSubtitle")
    end
end

-- A story line left on screen for the rest of a turn hides the fight, so only a hint stays.
local function showSubtitle(textKey, keep)
    if keep then
        ScriptManager:displaySubtitle(textKey)
    else
        ScriptManager:displaySubtitleAutoEx(textKey, false)
    end
end

function missionlib_showHeldSubtitle()
    local held = missionlib.heldSubtitle
    missionlib.heldSubtitle = nil
    if held ~= nil then
        showSubtitle(held.textKey, held.keep)
    end
end

function missionlib.subtitle(textKey, keep)
    if missionlib.briefingRunning then
        missionlib.heldSubtitle = {textKey = textKey, keep = keep}
    else
        showSubtitle(textKey, keep)
    end
end

function missionlib.once(name)
    if ScriptManager:getValue(name) == 1 then
        return false
    end
    ScriptManager:storeValue(name, 1)
    return true
end

function missionlib.sendWave(player, state, wave, targetX, targetY)
    for _, group in ipairs(wave.units) do
        if group.objective ~= nil then
            -- One at a time, as spawnUnits places them, for the objective needs their ids.
            local ids = {}
            for _ = 1, group.count or 1 do
                local unit = ScriptManager:spawnUnit(player, group.type, wave.x, wave.y, wave.squad, state)
                if unit ~= nil then
                    ids[#ids + 1] = unit:getId()
                end
            end
            missionlib.joinGroup(group.objective, ids, group.count or 1)
        else
            ScriptManager:spawnUnits(player, group.type, wave.x, wave.y, wave.squad, state, group.count or 1)
        end
    end
    if targetX ~= nil then
        ScriptManager:setTargetTile(player, wave.squad, targetX, targetY)
    end
    missionlib.subtitle(wave.text)
end

function missionlib.wavesAndStory(round, waves, story, player, state, targetX, targetY)
    local wave = waves[round]
    if wave ~= nil and missionlib.once("wave" .. round) then
        missionlib.sendWave(player, state, wave, targetX, targetY)
        return
    end
    local line = story[round]
    if type(line) == "function" then
        line = line()
    end
    if line ~= nil then
        missionlib.subtitle(line)
    end
end

function missionlib.failIfNoUnits(player, ids)
    if not ScriptManager:isOutOfForces(player) then
        return false
    end
    for _, id in ipairs(ids) do
        missionlib.fail(id)
    end
    return true
end
