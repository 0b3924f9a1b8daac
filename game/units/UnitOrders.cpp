/*
 * Turns an order into work for the units of the running match, according to who gives it.
 * Purchases, bought supply and surrenders branch off first; every other kind is resolved to a
 * unit, and to a target where the kind has one, before a task is scheduled on that unit. Orders
 * from a person or a computer pass the order rules and are charged, while a script's or a replay's
 * skip both. A walk hands its path over through the context entry "unit.path", which must be set
 * before the walk task is scheduled.
 */
#include "game/units/UnitOrders.h"

#include "engine/base/KTLog.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/TargetedUnitInteractionTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/OrderKinds.h"
#include "game/model/OrderPrices.h"
#include "game/model/OrderRules.h"
#include "game/units/MapMatch.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitSupplyable.h"

namespace ashvale {

namespace {

// The rule asked before an order is handed over. Supplying, capturing and boarding a unit out of
// reach walk there first: the target is asked of now, the act itself when the walk has brought the
// unit beside it (the recorder and the match of values ask it then).
OrderRules::Verdict ask(IOrderMatch& match, int side, const Order& order)
{
    switch (order.kind) {
    case Order::kSupply:
        return OrderRules::supplyTarget(match, side, order.unitId, order.targetId);
    case Order::kCapture:
        return OrderRules::captureTarget(match, side, order.unitId, order.targetId);
    case Order::kBoard: {
        // Either of the two walks to the other: the unit that boards, or the carrier that fetches it.
        const OrderRules::Verdict boards = OrderRules::boardTarget(match, side, order.unitId, order.targetId);
        // Only kNotATarget leads to the question with the roles swapped; any other refusal stands
        // as the answer. If carrier 7 is ordered to fetch unit 12, asking whether 7 boards 12
        // gives kNotATarget, so the verdict returned is that of 12 boarding 7.
        return boards == OrderRules::Verdict::kNotATarget
                   ? OrderRules::boardTarget(match, side, order.targetId, order.unitId)
                   : boards;
    }
    default:
        return OrderRules::check(match, side, order);
    }
}

// A null match has no rules to ask, so the order passes. A refusal is logged with its reason here,
// which lets callers simply return false.
bool allowed(IOrderMatch* match, int side, const Order& order)
{
    const OrderRules::Verdict verdict = match != nullptr ? ask(*match, side, order) : OrderRules::Verdict::kAllowed;
    if (verdict != OrderRules::Verdict::kAllowed) {
        kite::KTLog("Error: UnitOrders: side %d's %s order of unit %d is refused: %s", side,
                    OrderKinds::of(order.kind).name, order.unitId, OrderRules::describe(verdict));
        return false;
    }
    return true;
}

// A person gives orders as the side whose turn this device shows; a computer as the side it plays.
int giverSide(const OrderGiving& giving, Context* context, int own)
{
    // Without a context or an active player the side falls back to own, the side of the unit or
    // purse concerned. With side 1 active, a person's order to a unit of side 0 is put to the
    // rules as side 1's order.
    if (giving.giver != OrderGiver::kPerson || context == nullptr) {
        return own;
    }
    auto* active = dynamic_cast<Player*>(context->get("active.player"));
    return active != nullptr ? active->getPlayerIndex() : own;
}

// The orders the match gives by rules of its own: an aircraft's fall, a gun's shot back, and a unit
// whose type hides by itself hiding at the match's start.
bool givenByMatch(const Order& order, Unit* unit)
{
    // Passing here is not the last word on an attack: give() still puts it to counterFire. A
    // camouflage order without a unit counts as not given by the match.
    switch (order.kind) {
    case Order::kSelfDestruction:
    case Order::kAttack:
        return true;
    case Order::kCamouflage:
        return unit != nullptr && unit->getAutoCamouflage();
    default:
        return false;
    }
}

// The result is -1 for kinds that no unit carries out by a task, and give() turns those down by
// testing for a negative value.
TaskIdentifier taskOf(Order::Kind kind)
{
    switch (kind) {
    case Order::kWalk:
        return kTaskMoveAlongPath;
    case Order::kAttack:
        return kTaskAttack;
    case Order::kSupply:
        return kTaskSupply;
    case Order::kCapture:
        return kTaskCapture;
    case Order::kBoard:
        return kTaskLoad;
    case Order::kUnload:
        return kTaskUnload;
    case Order::kFortify:
        return kTaskFortify;
    case Order::kLeaveFortification:
        return kTaskLeaveFortification;
    case Order::kCamouflage:
        return kTaskCamouflage;
    case Order::kLeaveCamouflage:
        return kTaskLeaveCamouflage;
    case Order::kSelfDestruction:
        return kTaskDestroySelf;
    default:
        return -1;
    }
}

} // namespace

// The walk stays guarded by default, so a caller whose computer walk must go its whole way has to
// clear the flag on the returned value.
OrderGiving OrderGiving::computer(Path* along)
{
    OrderGiving giving;
    giving.giver = OrderGiver::kComputer;
    giving.atOnce = true;
    giving.path = along;
    return giving;
}

OrderGiving OrderGiving::script(Path* along)
{
    OrderGiving giving;
    giving.giver = OrderGiver::kScript;
    giving.guarded = false;
    giving.path = along;
    return giving;
}

OrderGiving OrderGiving::replay(Path* along)
{
    // Built on script() so that a replayed walk is unguarded too; only the giver differs, which
    // matters for logging nothing but for telling the two apart in the checks on givers.
    OrderGiving giving = script(along);
    giving.giver = OrderGiver::kReplay;
    return giving;
}

OrderGiving OrderGiving::match(bool atOnce)
{
    OrderGiving giving;
    giving.giver = OrderGiver::kMatch;
    giving.atOnce = atOnce;
    giving.guarded = false;
    return giving;
}

// Copies the coordinates in walking order, so the order keeps no pointer to the path or its tiles.
Order UnitOrders::walk(int unitId, const Path& path)
{
    Order order;
    order.kind = Order::kWalk;
    order.unitId = unitId;
    order.path.reserve(static_cast<size_t>(path.getPathSize()));
    for (int i = 0; i < path.getPathSize(); ++i) {
        const HexTile* tile = path.getTileAt(i);
        order.path.push_back(Coordinate{tile->getMapPositionX(), tile->getMapPositionY()});
    }
    return order;
}

// Nothing is checked here; unit, target and cell are looked up or judged only when the order is
// given.
Order UnitOrders::of(Order::Kind kind, int unitId, int targetId, int column, int row)
{
    Order order;
    order.kind = kind;
    order.unitId = unitId;
    order.targetId = targetId;
    order.column = column;
    order.row = row;
    return order;
}

Order UnitOrders::surrender(int side)
{
    Order order;
    order.kind = Order::kSurrender;
    order.side = side;
    return order;
}

bool UnitOrders::give(const Order& order, const OrderGiving& giving)
{
    // These kinds leave before the unit lookup because a purchase carries the id of a unit that is
    // still to be made.
    if (order.kind == Order::kBuy || order.kind == Order::kSupplyPackage || order.kind == Order::kSupplyFill) {
        return givePurse(order, giving);
    }
    if (order.kind == Order::kSurrender) {
        return giveSurrender(order, giving);
    }
    const TaskIdentifier task = taskOf(order.kind);
    Unit* unit = Unit::getUnitByID(order.unitId);
    if (giving.giver == OrderGiver::kMatch && !givenByMatch(order, unit)) {
        kite::KTLog("Error: UnitOrders: the match gives no %s of unit %d by a rule of its own",
                    OrderKinds::of(order.kind).name, order.unitId);
        return false;
    }
    // The target is looked up only if the kind's field mask has the target bit. A target id left
    // in any other order is ignored, and the null target then keeps the later target steps from
    // running.
    const bool targeted = (OrderKinds::of(order.kind).fields & OrderKind::kTarget) != 0;
    Unit* target = targeted ? Unit::getUnitByID(order.targetId) : nullptr;
    if (task < 0) {
        kite::KTLog("Error: UnitOrders: a %s is given to no unit", OrderKinds::of(order.kind).name);
        return false;
    }
    if (unit == nullptr || (targeted && target == nullptr)) {
        kite::KTLog("Error: UnitOrders: no unit in play takes the %s order of unit %d", OrderKinds::of(order.kind).name,
                    order.unitId);
        return false;
    }
    Path* path = giving.path;
    // A path in giving takes precedence over the order's cells. The rules are asked about the
    // order while the unit walks this path, so both have to describe the same cells.
    if (order.kind == Order::kWalk && path == nullptr) {
        path = Path::createEmptyPath(unit);
        for (const Coordinate& cell : order.path) {
            path->addTile(cell.x, cell.y);
        }
    }
    if (order.kind == Order::kWalk && (path == nullptr || path->getPathSize() < 1)) {
        return false;
    }
    if (giving.giver == OrderGiver::kPerson || giving.giver == OrderGiver::kComputer) {
        IOrderMatch* match = unit->getOrderMatch();
        // A person gives orders as the side whose turn this device shows; a computer to its own units.
        const int side = giverSide(giving, unit->getContext(), unit->getSideIndex());
        if (!allowed(match, side, order)) {
            return false;
        }
        // The charge comes after the rules have agreed, so a refused order costs nothing. A unit
        // without a player is not charged.
        if (OrderKinds::of(order.kind).price != OrderKind::kFree && unit->getPlayer() != nullptr) {
            unit->getPlayer()->payFor(order.kind, OrderPrices::price(order.kind, unit, -1));
        }
    } else if (giving.giver == OrderGiver::kMatch && order.kind == Order::kAttack) {
        // A gun firing back by itself at the side on turn, asked as the turn's replays ask it.
        IOrderMatch* match = unit->getOrderMatch();
        // The side passed is that of the target, the side on turn, not that of the gun. If unit 5
        // of side 0 fires back at unit 9 of side 1, the call asks about side 1, unit 5 and unit 9.
        const OrderRules::Verdict verdict =
            match != nullptr ? OrderRules::counterFire(*match, target->getSideIndex(), order.unitId, order.targetId)
                             : OrderRules::Verdict::kAllowed;
        if (verdict != OrderRules::Verdict::kAllowed) {
            kite::KTLog("Error: UnitOrders: unit %d does not fire back at unit %d: %s", order.unitId, order.targetId,
                        OrderRules::describe(verdict));
            return false;
        }
    }
    // Both objects are used again after the first task is scheduled, so these references keep them
    // alive until the releases at the end, whatever the tasks do to them.
    unit->retain();
    if (target != nullptr) {
        target->retain();
    }
    switch (order.kind) {
    case Order::kWalk:
        unit->getContext()->set("unit.path", path);
        // The last argument is the guarded flag turned round: 0 for a guarded walk, 1 for one that
        // goes its whole way.
        unit->scheduleTask(TaskData(task, 0, giving.guarded ? 0 : 1));
        break;
    case Order::kAttack:
        unit->scheduleTask(CombatTaskData(task, unit, target, false, false));
        break;
    case Order::kSupply:
    case Order::kCapture:
    case Order::kBoard:
        unit->scheduleTask(UnitInteractionTaskData(task, unit, target));
        break;
    case Order::kUnload:
        unit->scheduleTask(TargetedUnitInteractionTaskData(task, unit, target, order.column, order.row));
        break;
    default:
        unit->scheduleTask(TaskData(task));
        break;
    }
    // Sent after the order's own task, so that there is something to finish. The target gets it as
    // well because it takes part in the act.
    if (giving.atOnce) {
        unit->scheduleTask(TaskData(kTaskFinishInstantly));
        if (target != nullptr) {
            target->scheduleTask(TaskData(kTaskFinishInstantly));
        }
    }
    if (target != nullptr) {
        target->release();
    }
    unit->release();
    return true;
}

bool UnitOrders::givePurse(const Order& order, const OrderGiving& giving)
{
    const bool purchase = order.kind == Order::kBuy;
    Unit* unit = purchase ? nullptr : Unit::getUnitByID(order.unitId);
    // A purchase names the paying side directly, while bought supply is paid by the player of the
    // unit that receives it. Either lookup may come back null, which ends the order below.
    Player* owner = purchase ? MapMatch::playerAt(order.side) : unit != nullptr ? unit->getPlayer() : nullptr;
    if (owner == nullptr) {
        kite::KTLog("Error: UnitOrders: no side in play takes the %s order of unit %d", OrderKinds::of(order.kind).name,
                    order.unitId);
        return false;
    }
    const bool asked = giving.giver == OrderGiver::kPerson || giving.giver == OrderGiver::kComputer;
    if (asked) {
        Context* context = unit != nullptr ? unit->getContext() : owner->getContext();
        if (!allowed(MapMatch::of(owner->getMap()), giverSide(giving, context, owner->getPlayerIndex()), order)) {
            return false;
        }
    }
    // Read before the act because the price takes the unit as input, and a refill changes that
    // unit. For a purchase the unit is null and the unit type is passed instead.
    const int price = OrderPrices::price(order.kind, unit, order.unitType);
    if (purchase) {
        // Paid only for a unit that stands on the map.
        if (UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(order.unitId, order.unitType, order.side,
                                                                            order.column, order.row, 0, 0) == nullptr) {
            return false;
        }
    } else {
        const bool fill = order.kind == Order::kSupplyFill;
        if (fill) {
            unit->performInstantSupplyFill();
        } else {
            unit->performInstantSupplySingle();
        }
        // The unit is supplied with no supplying unit, hence the null partner. The refresh follows
        // the refill, and the movement range task is added only for a person or a computer.
        unit->scheduleTask(UnitInteractionTaskData(kTaskBeSupplied, unit, nullptr));
        unit->scheduleTask(TaskData(kTaskRefresh));
        if (asked) {
            unit->scheduleTask(TaskData(kTaskMovementRange, -1, 0));
        }
    }
    // Reached only when the act succeeded. Scripts, replays and the match get the unit or the
    // supply without payment.
    if (asked) {
        owner->payFor(order.kind, price);
    }
    if (!purchase && asked) {
        // The message carries 1 for a full refill and 0 for a single package.
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitMessage(kGameEventInstantSupply, order.kind == Order::kSupplyFill ? 1 : 0, 0, unit));
        UnitSupplyable::reportSupplied(unit);
        if (giving.atOnce) {
            unit->scheduleTask(TaskData(kTaskFinishInstantly));
        }
    }
    return true;
}

bool UnitOrders::giveSurrender(const Order& order, const OrderGiving& giving)
{
    Player* side = MapMatch::playerAt(order.side);
    if (side == nullptr) {
        kite::KTLog("Error: UnitOrders: no side %d in play gives up", order.side);
        return false;
    }
    // These givers set the mark directly, without asking the rules or sending the surrender
    // message.
    if (giving.giver == OrderGiver::kReplay || giving.giver == OrderGiver::kScript) {
        side->setSurrendered(true);
        return true;
    }
    const int giver = giverSide(giving, side->getContext(), side->getPlayerIndex());
    if (!allowed(MapMatch::of(side->getMap()), giver, order)) {
        return false;
    }
    // The side is not marked on this way; returning true means that the surrender was announced.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventSurrender, 0, 0, side));
    return true;
}

} // namespace ashvale
