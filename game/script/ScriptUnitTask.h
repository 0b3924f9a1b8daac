#ifndef ASHVALE_SCRIPT_SCRIPTUNITTASK_H
#define ASHVALE_SCRIPT_SCRIPTUNITTASK_H

#include "game/core/GameEvent.h"
#include "game/core/IGameEventReceiver.h"
#include "game/script/AbstractScriptTask.h"

namespace ashvale {

class Unit;

// A script task that orders one or two units and waits for the game event that ends the order.
// It holds its units until it is gone, so a late instant finish never touches a freed unit, and
// it also ends when one of its units is destroyed by other means (event 22), since the end event
// would then never come.
class ScriptUnitTask : public AbstractScriptTask, public IGameEventReceiver {
public:
    ~ScriptUnitTask() override;

    // Sends the skip task to the acting unit and then to the second one, then ends.
    void instantFinish() override;
    void handleEvent(const Message& message) override;

protected:
    ScriptUnitTask(kite::KTObject* target, SingleIdCallback callback, const std::string& callbackName,
                   int taskHandle);
    ScriptUnitTask(kite::KTObject* target, PairIdCallback callback, const std::string& callbackName, int taskHandle);

    // The acting unit first; the second may be null.
    void holdUnits(Unit* acting, Unit* second);
    void listenFor(GameEvent endEvent);
    // Whether the message is the end of this very order.
    virtual bool isEndMessage(const Message& message) const = 0;
    virtual void cleanUp() {}
    // Whether the end also clears the markers of targets.
    virtual bool clearsTargetMarkers() const { return false; }
    bool namesUnits(const Message& message) const;

    Unit* actingUnit;
    Unit* secondUnit;

private:
    ScriptUnitTask(kite::KTObject* target, SingleIdCallback single, PairIdCallback pair,
                   const std::string& callbackName, int taskHandle);
    void end();

    SingleIdCallback singleCallback;
    PairIdCallback pairCallback;
    int actingId;
    int secondId;
};

} // namespace ashvale

#endif
