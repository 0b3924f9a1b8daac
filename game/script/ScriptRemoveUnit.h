#ifndef ASHVALE_SCRIPT_SCRIPTREMOVEUNIT_H
#define ASHVALE_SCRIPT_SCRIPTREMOVEUNIT_H

#include "game/script/AbstractScriptTask.h"

namespace kite {
class KTAction;
}

namespace ashvale {

class Unit;

// Fades a unit out and takes it off the map, with whatever it carries; the interface stays
// blocked meanwhile.
class ScriptRemoveUnit : public AbstractScriptTask {
public:
    static constexpr float kFadeDuration = 0.3f;

    // Null when the unit is missing.
    static ScriptRemoveUnit* createWithUnitTarget(int unitId, kite::KTObject* target, SingleIdCallback callback,
                                                  const std::string& callbackName, int taskHandle);
    ~ScriptRemoveUnit() override;

    // Also the end of the fade.
    void instantFinish() override;

private:
    ScriptRemoveUnit(kite::KTObject* target, SingleIdCallback callback, const std::string& callbackName,
                     int taskHandle);
    bool initWithUnitTarget(int unitId);

    SingleIdCallback callback;
    Unit* unit;
    int unitId;
    kite::KTAction* fade;
};

} // namespace ashvale

#endif
