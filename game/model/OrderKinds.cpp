/*
 * Keeps one static table with a row for each order kind and finds rows in it by kind or by record
 * type. A row joins the two halves of an order: `check` asks OrderRules for a verdict on any
 * match, and `apply` carries the order out on a RecordMatch with what OrderApplying holds. Finding
 * by kind is plain indexing, so the rows must stand in the order of the enum. The last two methods
 * read a row and a verdict together, to tell which orders refused as not the side's still belong
 * in a recorded turn.
 */
#include "game/model/OrderKinds.h"

#include <iterator>

#include "game/model/OrderPrices.h"
#include "game/model/RecordMatch.h"

namespace ashvale {

namespace {

using Verdict = OrderRules::Verdict;
using K = OrderKind;

} // namespace

// The array is static, so pointers and references to its rows stay good for the whole run, and
// begin() and end() point into the same array.
const OrderKind* OrderKinds::rows()
{
    // Digging in and hiding, and leaving either, share their rule and effect.
    const auto digIn = [](RecordMatch& m, const Order& o, OrderApplying& a) {
        // Two rows share this lambda, and the order's kind is what tells the match which of the
        // two was given.
        m.fortify(a.actor, o.kind, a.side, a.settling, a.outcome);
    };
    // None of the lambdas in this table captures anything. That lets them turn into the plain
    // function pointers a row holds; one with a capture would not compile here.
    const auto mayLeave = [](IOrderMatch& m, int side, const Order& o) { return OrderRules::leave(m, side, o.unitId); };
    const auto leave = [](RecordMatch& m, const Order& o, OrderApplying& a) { m.leave(a.actor, o.kind, a.outcome); };
    // The kinds in the order of `Order::Kind`; a test holds each row to its place.
    static const OrderKind kinds[] = {
        {Order::kWalk, RecordActionData::kMoveStep, "walk", K::kActor | K::kSteps, K::kFree, false, 0.0f, kOrderEndWalk,
         true, [](IOrderMatch& m, int side, const Order& o) { return OrderRules::walk(m, side, o.unitId, o.path); },
         [](RecordMatch& m, const Order& o, OrderApplying& a) { m.walk(a.actor, o, a.side, a.outcome); }},
        {Order::kAttack, RecordActionData::kAttack, "attack", K::kActor | K::kTarget, K::kFree, false, 0.0f,
         kOrderEndCombat, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::attack(m, side, o.unitId, o.targetId); },
         [](RecordMatch& m, const Order&, OrderApplying& a) {
             // The one effect that is handed the generator as an argument. A replay has to draw
             // the same numbers as the turn did, so a draw added or moved in an attack changes
             // what the later ones get.
             m.attack(a.actor, a.target, a.generator, a.settling, a.outcome);
         }},
        {Order::kSupply, RecordActionData::kSupply, "supply", K::kActor | K::kTarget, K::kFree, false, 0.0f,
         kOrderEndSupply, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::supply(m, side, o.unitId, o.targetId); },
         [](RecordMatch& m, const Order&, OrderApplying& a) { m.supply(a.actor, a.target, a.outcome); }},
        {Order::kCapture, RecordActionData::kCapture, "capture", K::kActor | K::kTarget, K::kFree, false, 0.0f,
         kOrderEndCapture, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::capture(m, side, o.unitId, o.targetId); },
         [](RecordMatch& m, const Order&, OrderApplying& a) { m.capture(a.actor, a.target, a.outcome); }},
        {Order::kBoard, RecordActionData::kLoad, "board", K::kActor | K::kTarget, K::kFree, false, 0.0f,
         kOrderEndBoarding, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::board(m, side, o.unitId, o.targetId); },
         [](RecordMatch& m, const Order&, OrderApplying& a) { m.board(a.actor, a.target, a.outcome); }},
        {Order::kUnload, RecordActionData::kUnload, "unload", K::kActor | K::kTarget | K::kCell, K::kFree, false, 0.0f,
         kOrderEndUnloading, true,
         [](IOrderMatch& m, int side, const Order& o) {
             // The acting unit is the transporter and the target is the unit set down. For
             // boarding it is the other way round: the unit that boards acts and the transporter
             // is the target.
             return OrderRules::unload(m, side, o.unitId, o.targetId, o.column, o.row);
         },
         [](RecordMatch& m, const Order& o, OrderApplying& a) {
             m.unload(a.actor, a.target, o.column, o.row, a.side, a.outcome);
         }},
        {Order::kFortify, RecordActionData::kFortify, "fortify", K::kActor, K::kDiggingIn, false,
         OrderPrices::kPotShare, kOrderEndFortified, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::fortify(m, side, o.unitId); },
         digIn},
        {Order::kLeaveFortification, RecordActionData::kLeaveFortification, "leave fortification", K::kActor, K::kFree,
         false, 0.0f, kOrderEndUnfortified, false,
         mayLeave, leave},
        {Order::kCamouflage, RecordActionData::kCamouflage, "camouflage", K::kActor, K::kDiggingIn, false,
         OrderPrices::kPotShare, kOrderEndCamouflaged, true,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::camouflage(m, side, o.unitId); },
         digIn},
        {Order::kLeaveCamouflage, RecordActionData::kLeaveCamouflage, "leave camouflage", K::kActor, K::kFree, false,
         0.0f, kOrderEndCamouflageRemoved, true,
         mayLeave, leave},
        {Order::kSelfDestruction, RecordActionData::kSelfDestruction, "self-destruction", K::kActor, K::kFree, false,
         0.0f, kOrderEndSelfDestruction, false,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::destroySelf(m, side, o.unitId); },
         [](RecordMatch& m, const Order&, OrderApplying& a) {
             // The health goes to 0 first, so the unit already counts as dead by the rules'
             // measure (health below 1) when m.destroy takes it.
             a.actor->record().health = 0;
             m.destroy(a.actor, a.outcome);
         }},
        {Order::kBuy, RecordActionData::kUnitCreated, "purchase", K::kActor | K::kUnitType | K::kCell | K::kSide,
         K::kUnitOfType, true, OrderPrices::kPurchasePotShare, kOrderEndNone, false,
         [](IOrderMatch& m, int side, const Order& o) {
             // OrderRules::buy is not told which side the order names, so the two are compared
             // here. Without this a purchase recorded for side 1 would be judged as if side 0, on
             // turn, had made it.
             return o.side != side ? Verdict::kNotYours
                                   : OrderRules::buy(m, side, o.unitType, o.unitId, o.column, o.row);
         },
         [](RecordMatch& m, const Order& o, OrderApplying& a) { m.buy(o, a.settling, a.side, a.outcome); }},
        {Order::kSupplyPackage, RecordActionData::kInstantSupplySingle, "supply package", K::kActor, K::kSupplyPackage,
         false, OrderPrices::kPotShare, kOrderEndNone, false,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::buySupply(m, side, o.unitId, false); },
         [](RecordMatch& m, const Order&, OrderApplying& a) { m.buySupply(a.actor, false, a.settling, a.outcome); }},
        {Order::kSupplyFill, RecordActionData::kInstantSupplyFill, "supply fill", K::kActor, K::kSupplyFill, false,
         OrderPrices::kPotShare, kOrderEndNone, false,
         [](IOrderMatch& m, int side, const Order& o) { return OrderRules::buySupply(m, side, o.unitId, true); },
         [](RecordMatch& m, const Order&, OrderApplying& a) { m.buySupply(a.actor, true, a.settling, a.outcome); }},
        {Order::kSurrender, RecordActionData::kSurrender, "surrender", K::kSide, K::kFree, false, 0.0f, kOrderEndNone,
         false, [](IOrderMatch& m, int side, const Order& o) { return OrderRules::surrender(m, side, o.side); },
         [](RecordMatch& m, const Order& o, OrderApplying& a) { m.surrender(o.side, a.outcome); }},
    };
    // This catches a missing or extra row but not a misplaced one: two swapped rows would compile,
    // and of() would answer with the wrong kind. The count is taken from kSurrender, so that must
    // stay the last kind.
    static_assert(std::size(kinds) == kCount, "every order kind has its row");
    return kinds;
}

const OrderKind& OrderKinds::of(Order::Kind kind)
{
    // The index is not checked. A kind outside the enum must be turned away before it gets here,
    // as OrderRules::check does.
    return rows()[kind];
}

const OrderKind* OrderKinds::ofRecord(int32_t recordType)
{
    // Record types are not places in the table, so the rows are searched in turn. The first match
    // is returned, so two rows with the same record type would hide the later one.
    for (const OrderKind* kind = begin(); kind != end(); ++kind) {
        if (kind->record == recordType) {
            return kind;
        }
    }
    return nullptr;
}

const OrderKind* OrderKinds::begin()
{
    return rows();
}

const OrderKind* OrderKinds::end()
{
    return rows() + kCount;
}

bool OrderKinds::givenByScript(bool scripted, OrderRules::Verdict verdict, const Order& order)
{
    // A walk of unit 5 refused as kNotYours in a scripted level passes. The same walk refused as
    // kTooFar does not, nor does a purchase, whose row says no script gives it.
    return scripted && verdict == Verdict::kNotYours && order.unitId >= 0 && of(order.kind).scriptGives;
}

bool OrderKinds::givenForItsSide(IOrderMatch& match, int side, bool scripted, OrderRules::Verdict verdict,
                                 const Order& previous, const Order& order)
{
    // The verdict is looked at first, so the rule of firing back, which looks up units and judges
    // a whole attack, is not asked about orders refused for another reason.
    return verdict == Verdict::kNotYours &&
           (OrderRules::firesBack(match, side, previous, order) || givenByScript(scripted, verdict, order));
}

} // namespace ashvale
