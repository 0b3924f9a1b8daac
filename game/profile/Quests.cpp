/*
 * Translates what happens in play into quest events, each reported with a step of one through
 * send(). The unit hooks first pass countsFor(), which wants a valid game state and a unit of the
 * profile player; the mission hook checks only its own arguments. One action can send several
 * events: a kill counts in general, and also by victim and by killer.
 */
#include "game/profile/Quests.h"

#include "game/core/Context.h"
#include "game/model/GameMode.h"
#include "game/core/Utility.h"
#include "game/profile/GameServiceReports.h"
#include "game/profile/FrameworkConstants.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

using Ids = qvutil::FrameworkConstants;

const int kTigerTypeId = 4;
const int kKatyushaTypeId = 20;
const int kFirstNewTypeId = 67;
const int kLastNewTypeId = 70;

void send(const std::string& eventId)
{
    GameServiceReports::shared()->sendQuestEvent(eventId, 1);
}

// The unit hooks count only what the profile player's own units do, and only in a valid state.
bool countsFor(Unit* unit)
{
    // The null test on the owner matters: a unit without one would otherwise match if the profile
    // player were null too.
    return Quests::isValidStateForDefaultQuestEvents() && unit != nullptr && unit->getPlayer() != nullptr &&
           unit->getPlayer() == Utility::getProfilePlayer();
}

} // namespace

bool Quests::isValidStateForDefaultQuestEvents()
{
    if (GameServiceReports::isReplaying()) {
        return false;
    }
    Context* context = Utility::getApplicationContext();
    return context->getInt("cutscene.mode") != 1 && context->getInt("game.tutorial") != 1 &&
           context->getInt("game.mode") != GAME_MODE_PASS_AND_PLAY;
}

void Quests::onUnitCaptured(Unit* captor, Unit* captured)
{
    // Only the captor's owner is checked; whose base it was makes no difference.
    if (countsFor(captor) && captured != nullptr && captured->isBase()) {
        send(Ids::QUEST_EVENT_CAPTURE_BUILDING);
    }
}

void Quests::onUnitKilled(Unit* killer, Unit* victim)
{
    if (!countsFor(killer) || victim == nullptr) {
        return;
    }
    // A kill sends one to four events in a fixed order: the general one, then one for the victim's
    // category, one for the killer's category and one for the killer's type. A Tiger destroying
    // infantry sends all four.
    send(Ids::QUEST_EVENT_DESTROY_UNIT);
    switch (victim->getCategory()) {
    case UNIT_CATEGORY_AIRPLANES:
        send(Ids::QUEST_EVENT_DESTROY_UNIT_AIRPLANE);
        break;
    case UNIT_CATEGORY_TANK:
        send(Ids::QUEST_EVENT_DESTROY_UNIT_TANK);
        break;
    case UNIT_CATEGORY_INFANTRY:
        send(Ids::QUEST_EVENT_DESTROY_UNIT_INFANTRY);
        break;
    default:
        break;
    }
    switch (killer->getCategory()) {
    case UNIT_CATEGORY_TANK:
        send(Ids::QUEST_EVENT_DESTROY_UNITS_WITH_TANKS);
        break;
    case UNIT_CATEGORY_INFANTRY:
        send(Ids::QUEST_EVENT_DESTROY_UNITS_WITH_INFANTRY);
        break;
    default:
        break;
    }
    const int type = killer->getTemplateID();
    // Both ends belong to the range, 67 to 70. At most one of these three events is sent for a
    // kill.
    if (type >= kFirstNewTypeId && type <= kLastNewTypeId) {
        send(Ids::QUEST_EVENT_DESTROY_UNITS_WITH_NEW_UNITS);
    } else if (type == kKatyushaTypeId) {
        send(Ids::QUEST_EVENT_DESTROY_UNITS_WITH_KATYUSHA);
    } else if (type == kTigerTypeId) {
        send(Ids::QUEST_EVENT_DESTROY_UNITS_WITH_TIGER);
    }
}

void Quests::onUnitMoved(Unit* unit)
{
    if (countsFor(unit) && unit->getCategory() == UNIT_CATEGORY_INFANTRY) {
        send(Ids::QUEST_EVENT_MOVE_UNIT_INFANTRY);
    }
}

void Quests::onUnitSupplied(Unit* unit)
{
    if (countsFor(unit)) {
        send(Ids::QUEST_EVENT_SUPPLY_UNIT);
    }
}

void Quests::onMissionFinished(bool won, bool allObjectives, bool tutorial)
{
    // The tutorial is ruled out by the argument here, not by the context. Objectives met in a lost
    // mission send nothing.
    if (!won || tutorial) {
        return;
    }
    send(Ids::QUEST_EVENT_WIN_MISSION);
    if (allObjectives) {
        send(Ids::QUEST_EVENT_WIN_MISSION_WITH_OBJECTIVES);
    }
}

} // namespace ashvale
