/*
 * Carries out a scripted capture as a task: it checks the pair, holds both units, listens for the
 * end of a capture and gives the capture order. The task counts as ended when that event names its
 * own two units.
 */
#include "game/script/ScriptCaptureUnit.h"
#include "game/units/UnitOrders.h"

#include "game/core/GameEvent.h"
#include "game/core/Message.h"
#include "game/core/TaskIdentifier.h"
#include "game/units/Unit.h"

namespace ashvale {

ScriptCaptureUnit::ScriptCaptureUnit(kite::KTObject* owner, PairIdCallback callback, const std::string& name,
                                     int handle)
    : ScriptUnitTask(owner, callback, name, handle)
{
}

ScriptCaptureUnit* ScriptCaptureUnit::createWithUnitIds(int unitId, int baseId, kite::KTObject* owner,
                                                        PairIdCallback callback, const std::string& name, int handle)
{
    auto* task = new ScriptCaptureUnit(owner, callback, name, handle);
    return created(task, task->initWithUnitIds(unitId, baseId));
}

bool ScriptCaptureUnit::initWithUnitIds(int unitId, int baseId)
{
    Unit* captor = Unit::getUnitByID(unitId);
    Unit* base = Unit::getUnitByID(baseId);
    // The pair is tested before holdUnits and listenFor, so a refused pair leaves nothing held and
    // no event registered by this method.
    if (captor == nullptr || !captor->getCanCapture() || base == nullptr || !base->isBase()) {
        return false;
    }
    holdUnits(captor, base);
    listenFor(kGameEventCaptureEnded);
    return UnitOrders::give(UnitOrders::of(Order::kCapture, unitId, baseId), OrderGiving::script());
}

bool ScriptCaptureUnit::isEndMessage(const Message& message) const
{
    // The event alone is not enough, since another base may be captured in the meantime.
    return message.getEventID() == kGameEventCaptureEnded && namesUnits(message);
}

} // namespace ashvale
