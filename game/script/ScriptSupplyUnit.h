#ifndef ASHVALE_SCRIPT_SCRIPTSUPPLYUNIT_H
#define ASHVALE_SCRIPT_SCRIPTSUPPLYUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

// Has a supplier supply another unit.
class ScriptSupplyUnit : public ScriptUnitTask {
public:
    // Null unless the supplier has a supply component and the target exists.
    static ScriptSupplyUnit* createWithUnitIds(int supplierId, int targetId, kite::KTObject* target,
                                               PairIdCallback callback, const std::string& callbackName,
                                               int taskHandle);

private:
    ScriptSupplyUnit(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName,
                     int taskHandle);
    bool initWithUnitIds(int supplierId, int targetId);

    bool isEndMessage(const Message& message) const override;
    bool clearsTargetMarkers() const override { return true; }
};

} // namespace ashvale

#endif
