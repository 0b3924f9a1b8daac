#ifndef QVUTIL_PLAYSOUNDACTION_H
#define QVUTIL_PLAYSOUNDACTION_H

#include <string>

#include "engine/actions/KTActionInstant.h"

namespace qvutil {

// Plays a named sound of a named pool at a set volume when the action starts.
class PlaySoundAction : public kite::KTActionInstant {
public:
    static PlaySoundAction* action(const std::string& pool, const std::string& name, float volume);

    void startWithTarget(kite::KTNode* target) override;

private:
    std::string poolName;
    std::string soundName;
    float volume = 1.0f;
};

} // namespace qvutil

#endif
