/*
 * Builds, copies and assigns script triggers so that a new or overwritten trigger carries the
 * source's filter, names and flags but starts out as not removed.
 */
#include "game/model/LevelDataTrigger.h"

namespace ashvale {

LevelDataTrigger::LevelDataTrigger(int triggerType, int p0, int p1, int p2, int p3, int p4, int p5,
                                   const std::string& function, const std::string& name, bool replay, bool stop)
    : type(triggerType)
    , parameters{p0, p1, p2, p3, p4, p5}
    , functionName(function)
    , triggerName(name)
    , firesDuringReplay(replay)
    , stopsUnit(stop)
    , removed(false)
{
}

// Members are copied by hand, so a field added to the class must also be added here and in the
// assignment operator.
LevelDataTrigger::LevelDataTrigger(const LevelDataTrigger& other)
    : type(other.type)
    , parameters{other.parameters[0], other.parameters[1], other.parameters[2],
                 other.parameters[3], other.parameters[4], other.parameters[5]}
    , functionName(other.functionName)
    , triggerName(other.triggerName)
    , firesDuringReplay(other.firesDuringReplay)
    , stopsUnit(other.stopsUnit)
    , removed(false)
{
}

LevelDataTrigger& LevelDataTrigger::operator=(const LevelDataTrigger& other)
{
    // Without this check, assigning a removed trigger to itself would clear its removed flag.
    if (this != &other) {
        type = other.type;
        for (int i = 0; i < PARAMETER_COUNT; ++i) {
            parameters[i] = other.parameters[i];
        }
        functionName = other.functionName;
        triggerName = other.triggerName;
        firesDuringReplay = other.firesDuringReplay;
        stopsUnit = other.stopsUnit;
        // Erasing from the middle of a vector assigns later elements forward, which clears this
        // flag on them.
        removed = false;
    }
    return *this;
}

} // namespace ashvale
