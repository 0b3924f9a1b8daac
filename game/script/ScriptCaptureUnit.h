#ifndef ASHVALE_SCRIPT_SCRIPTCAPTUREUNIT_H
#define ASHVALE_SCRIPT_SCRIPTCAPTUREUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

// Has a capturing unit take a base.
class ScriptCaptureUnit : public ScriptUnitTask {
public:
    // Null unless the unit can capture and the other unit is a base.
    static ScriptCaptureUnit* createWithUnitIds(int unitId, int baseId, kite::KTObject* target,
                                                PairIdCallback callback, const std::string& callbackName,
                                                int taskHandle);

private:
    ScriptCaptureUnit(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName,
                      int taskHandle);
    bool initWithUnitIds(int unitId, int baseId);

    bool isEndMessage(const Message& message) const override;
};

} // namespace ashvale

#endif
