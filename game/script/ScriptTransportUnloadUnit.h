#ifndef ASHVALE_SCRIPT_SCRIPTTRANSPORTUNLOADUNIT_H
#define ASHVALE_SCRIPT_SCRIPTTRANSPORTUNLOADUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

// Unloads a carried unit onto a tile; the unloaded unit keeps its whole turn.
class ScriptTransportUnloadUnit : public ScriptUnitTask {
public:
    // Null unless the transporter has a transport component and the unit is being carried.
    static ScriptTransportUnloadUnit* createWithUnitIds(int transporterId, int unitId, int x, int y,
                                                        kite::KTObject* target, PairIdCallback callback,
                                                        const std::string& callbackName, int taskHandle);

private:
    ScriptTransportUnloadUnit(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName,
                              int taskHandle);
    bool initWithUnitIds(int transporterId, int unitId, int x, int y);

    bool isEndMessage(const Message& message) const override;
    void cleanUp() override;
};

} // namespace ashvale

#endif
