/*
 * Adds a bare mission pointer to the base record, without retaining it.
 */
#include "game/core/MissionMessage.h"

namespace ashvale {

MissionMessage::MissionMessage(GameEvent eventId, ScriptMission* mission) : Message(eventId, 0, 0), mission(mission) {}

} // namespace ashvale
