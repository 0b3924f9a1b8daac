#ifndef ASHVALE_CORE_MISSIONMESSAGE_H
#define ASHVALE_CORE_MISSIONMESSAGE_H

#include "game/core/Message.h"

namespace ashvale {

class ScriptMission;

// A message about a mission objective (not kept alive: the mission manager owns its missions
// for the whole match); both arguments are 0.
class MissionMessage : public Message {
public:
    MissionMessage(GameEvent eventId, ScriptMission* mission);

    ScriptMission* getMission() const { return mission; }

private:
    ScriptMission* mission;
};

} // namespace ashvale

#endif
