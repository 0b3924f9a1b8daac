-- Soviet campaign 4, mission 2, "Beyond the Border": the offensive takes the German headquarters
-- while the border post behind it holds against two counter-attacks; the post, once taken, sells
-- fighters.
-- Won when the headquarters is captured and the post held at the start of round 11; lost when the
-- headquarters is destroyed, the hold fails or round 14 begins first.
-- A person left without units loses when the next turn starts.
require "lua.missionlib"

local function layout()
    return {width = 26, height = 13, postX = 5, postY = 7, hqX = 24, hqY = 7, startX = 2, startY = 9,
            holdRound = 10, roundLimit = 13, firstWave = 2, secondWave = 5, lastRound = 9, firstX = 22, firstY = 2,
            firstSquad = 7, secondX = 22, secondY = 11, secondSquad = 8, headquarters = 9, depot = 34, tiger = 4,
            grenadiers = 2, panther = 50, yak9 = 26}
end

local TIGERS = 2

-- The German counter-attacks on the border post, by round; the second one's Tiger joins the Tigers
-- to destroy.
local function waves()
    local map = layout()
    return {
        [map.firstWave] = {squad = map.firstSquad, x = map.firstX, y = map.firstY,
                           units = {{type = map.grenadiers}, {type = map.panther}}, text = "T_SOV_1242_ROUND_3"},
        [map.secondWave] = {squad = map.secondSquad, x = map.secondX, y = map.secondY,
                            units = {{type = map.tiger, objective = TIGERS}}, text = "T_SOV_1242_ROUND_6"},
    }
end

-- Level triggers ----------------------------------------------------------------------------

function onGameStart()
    local map = layout()
    missionlib.setRoundLimit(map.roundLimit)
    local headquarters = missionlib.findUnits(map.width, map.height, 1, map.headquarters)[1]
    missionlib.captureBase(0, true, "T_MISSION_1242_HQ", 0, headquarters or -1)
    ScriptManager:setMissionXp(0, 250)
    missionlib.holdArea(1, true, "T_MISSION_1242_HOLD", 0, map.postX, map.postY, 1, map.holdRound)
    ScriptManager:setMissionXp(1, 200)
    missionlib.destroyGroup(TIGERS, false, "T_MISSION_1242_TIGERS",
                            missionlib.findUnits(map.width, map.height, 1, map.tiger), waves())
    ScriptManager:setMissionXp(2, 100)
    ScriptManager:setMedalReward(400)
    -- The airfield's fighters come only once the post is ours.
    local post = missionlib.findUnits(map.width, map.height, -1, map.depot)[1]
    if post ~= nil then
        ScriptManager:removeReinforcementsFromBase(post, map.yak9)
        ScriptManager:addOnUnitCapturedTrigger(-1, -1, post, "onPostCaptured", "post", false)
    end
    briefing()
end

function onTurnStart(player, turn, round)
    local map = layout()
    -- A side left without units has lost, whatever its objectives.
    if missionlib.failIfNoUnits(0, {0, 1}) then
        return
    end
    if round == 0 then
        ScriptManager:showMarkerAt(map.postX, map.postY)
        ScriptManager:showMarkerAt(map.hqX, map.hqY)
        missionlib.subtitle("T_SOV_1242_ROUND_1")
    elseif waves()[round] ~= nil and missionlib.once("wave" .. round) then
        missionlib.sendWave(1, missionlib.ATTACK, waves()[round], map.postX, map.postY)
    elseif round == map.lastRound then
        missionlib.subtitle("T_SOV_1242_ROUND_10")
    end
end

function onUnitDestroyed(unit)
    if unit:getPlayerId() == 0 then
        missionlib.subtitle("T_SOV_1242_LOSS")
    end
end

-- Story -------------------------------------------------------------------------------------

function briefing()
    local map = layout()
    missionlib.briefing({
        {map.hqX, map.hqY, 2.0}, "T_SOV_1242_BRIEF_1", "T_SOV_1242_BRIEF_2",
        {map.postX, map.postY, 1.5}, "T_SOV_1242_BRIEF_3"
    })
    missionlib.popup("T_SOV_1242_POPUP", "")
end

function onPostCaptured(captor, base)
    if captor:getPlayerId() ~= 0 then
        return
    end
    ScriptManager:removeTrigger("post")
    local map = layout()
    ScriptManager:addReinforcementsToBase(base:getId(), map.yak9)
    ScriptManager:hideMarkerAt(map.postX, map.postY)
    missionlib.subtitle("T_SOV_1242_POST")
end

function onObjectiveDone(id)
    if id == 0 then
        ScriptManager:hideMarkerAt(layout().hqX, layout().hqY)
        missionlib.subtitle("T_SOV_1242_HQ")
    end
end

function onMissionWon()
    missionlib.subtitle("T_SOV_1242_WON")
end

function onMissionLost()
    missionlib.subtitle("T_SOV_1242_LOST")
end
