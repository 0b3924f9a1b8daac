#ifndef ASHVALE_SCRIPT_SCRIPTTRANSPORTLOADUNIT_H
#define ASHVALE_SCRIPT_SCRIPTTRANSPORTLOADUNIT_H

#include "game/script/ScriptUnitTask.h"

namespace ashvale {

// Loads one unit into the other; either may be the transporter.
class ScriptTransportLoadUnit : public ScriptUnitTask {
public:
    // Null unless both units exist and one of them is transportable.
    static ScriptTransportLoadUnit* createWithUnitIds(int firstId, int secondId, kite::KTObject* target,
                                                      PairIdCallback callback, const std::string& callbackName,
                                                      int taskHandle);

private:
    ScriptTransportLoadUnit(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName,
                            int taskHandle);
    bool initWithUnitIds(int firstId, int secondId);

    bool isEndMessage(const Message& message) const override;
};

} // namespace ashvale

#endif
