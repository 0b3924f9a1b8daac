/*
 * Reads one order out of a recorded turn, filling the fields its row in the table of order kinds
 * asks for and leaving the rest at -1.
 */
#include "game/model/Order.h"

#include "game/model/OrderKinds.h"

namespace ashvale {

bool Order::fromRecording(const std::vector<RecordActionData>& actions, size_t at, Order& order, size_t& used)
{
    order = Order();
    used = 1;
    // Past the end nothing is taken: `used` is 0 here, while a record that is no order still takes
    // 1.
    if (at >= actions.size()) {
        used = 0;
        return false;
    }
    const RecordActionData& action = actions[at];
    const OrderKind* kind = OrderKinds::ofRecord(action.type);
    if (kind == nullptr) {
        return false;
    }
    const unsigned fields = kind->fields;
    order.kind = kind->kind;
    order.recorded = true;
    order.unitId = (fields & OrderKind::kActor) != 0 ? action.activeId : -1;
    order.targetId = (fields & OrderKind::kTarget) != 0 ? action.passiveId : -1;
    order.unitType = (fields & OrderKind::kUnitType) != 0 ? action.passiveId : -1;
    order.side = (fields & OrderKind::kSide) != 0 ? action.player : -1;
    if ((fields & OrderKind::kCell) != 0) {
        order.column = action.x;
        order.row = action.y;
    }
    if ((fields & OrderKind::kSteps) != 0) {
        // The run of steps of one unit is one walk.
        used = 0;
        // Steps of unit 7, 7, 7 and then 9 give a walk of three cells and `used` 3. The record at
        // `at` matches itself, so at least one is taken.
        while (at + used < actions.size() && actions[at + used].type == action.type &&
               actions[at + used].activeId == action.activeId) {
            order.path.push_back(Coordinate{actions[at + used].x, actions[at + used].y});
            ++used;
        }
    }
    return true;
}

} // namespace ashvale
