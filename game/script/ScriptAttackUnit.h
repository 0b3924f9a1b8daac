#ifndef ASHVALE_SCRIPT_SCRIPTATTACKUNIT_H
#define ASHVALE_SCRIPT_SCRIPTATTACKUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

// Has one unit attack another; the attack costs the attacker none of its turn.
class ScriptAttackUnit : public ScriptUnitTask {
public:
    // Null when either unit is missing.
    static ScriptAttackUnit* createWithUnitIds(int attackerId, int targetId, kite::KTObject* target,
                                               PairIdCallback callback, const std::string& callbackName,
                                               int taskHandle);

private:
    ScriptAttackUnit(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName,
                     int taskHandle);
    bool initWithUnitIds(int attackerId, int targetId);

    bool isEndMessage(const Message& message) const override;
    void cleanUp() override;
};

} // namespace ashvale

#endif
