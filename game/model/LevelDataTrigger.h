#ifndef ASHVALE_MODEL_LEVELDATATRIGGER_H
#define ASHVALE_MODEL_LEVELDATATRIGGER_H

#include <string>

namespace ashvale {

// A script trigger: when an event of `type` matches the filter parameters (-1 matches anything),
// the script function is called.
class LevelDataTrigger {
public:
    static const int PARAMETER_COUNT = 6;

    LevelDataTrigger(int type, int p0, int p1, int p2, int p3, int p4, int p5, const std::string& functionName,
                     const std::string& triggerName, bool firesDuringReplay, bool stopsUnit);
    // A copy is never born removed.
    LevelDataTrigger(const LevelDataTrigger& other);
    LevelDataTrigger& operator=(const LevelDataTrigger& other);

    int type;
    int parameters[PARAMETER_COUNT];
    std::string functionName;
    std::string triggerName;
    bool firesDuringReplay;
    bool stopsUnit;
    bool removed;
};

} // namespace ashvale

#endif
