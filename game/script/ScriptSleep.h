#ifndef ASHVALE_SCRIPT_SCRIPTSLEEP_H
#define ASHVALE_SCRIPT_SCRIPTSLEEP_H

#include "game/script/AbstractScriptTask.h"

namespace kite {
class KTAction;
class KTNode;
}

namespace ashvale {

// Waits for a time on a node of its owner.
class ScriptSleep : public AbstractScriptTask {
public:
    static ScriptSleep* createWithDuration(float duration, kite::KTObject* target, SingleIdCallback callback,
                                           const std::string& callbackName, int taskId, int taskHandle);
    ~ScriptSleep() override;

    // The node is not held: its owner finishes or drops its sleeps before it goes.
    void runSleepAction(kite::KTNode* node);
    // Stops every action of the node the sleep runs on; a sleep never run just ends, so that
    // finishing every task always empties the owner's table.
    void instantFinish() override;

private:
    ScriptSleep(kite::KTObject* target, SingleIdCallback callback, const std::string& callbackName, int taskId,
                int taskHandle);
    bool initWithDuration(float duration);
    void endStep();

    SingleIdCallback callback;
    int taskId;
    kite::KTAction* delay;
    kite::KTNode* node;
};

} // namespace ashvale

#endif
