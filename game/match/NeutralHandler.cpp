/*
 * Listens for the creation and destruction of units and acts on those whose player is null. init()
 * registers for both events and the destructor withdraws, so handleEvent can run for as long as
 * the object lives.
 */
#include "game/match/NeutralHandler.h"

#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/units/Unit.h"

namespace ashvale {

NeutralHandler::~NeutralHandler()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

NeutralHandler* NeutralHandler::create()
{
    auto* handler = new NeutralHandler();
    if (!handler->init()) {
        // Not yet autoreleased at this point, so the reference from `new` is given up directly.
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool NeutralHandler::init()
{
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->registerEventReceiver(this, kGameEventUnitCreated, 0);
    dispatcher->registerEventReceiver(this, kGameEventUnitDestroyed, 0);
    return true;
}

void NeutralHandler::handleEvent(const Message& message)
{
    const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
    Unit* unit = unitMessage != nullptr ? unitMessage->getUnit() : nullptr;
    // Messages of another type and units owned by a player end here.
    if (unit == nullptr || unit->getPlayer() != nullptr) {
        return;
    }
    if (message.getEventID() == kGameEventUnitCreated) {
        // Without a current map the new unit's context keeps the parent it had.
        if (HexMap::currentMap != nullptr) {
            unit->getContext()->setParent(HexMap::currentMap->getContext());
        }
    } else if (message.getEventID() == kGameEventUnitDestroyed && unit->getParent() != nullptr) {
        // A unit already out of the scene has no parent and needs no removal.
        unit->removeFromParentAndCleanup(true);
    }
}

} // namespace ashvale
