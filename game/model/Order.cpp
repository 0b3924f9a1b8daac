#include "game/model/Order.h"

namespace ashvale {

bool Order::fromRecording(const std::vector<RecordActionData>& actions, size_t at, Order& order, size_t& used)
{
    order = Order();
    used = 1;
    if (at >= actions.size()) {
        used = 0;
        return false;
    }
    const RecordActionData& action = actions[at];
    order.unitId = action.activeId;
    order.targetId = action.passiveId;
    switch (action.type) {
    case RecordActionData::kMoveStep:
        order.kind = kWalk;
        order.targetId = -1;
        used = 0;
        while (at + used < actions.size() && actions[at + used].type == RecordActionData::kMoveStep &&
               actions[at + used].activeId == action.activeId) {
            order.path.push_back(Coordinate{actions[at + used].x, actions[at + used].y});
            ++used;
        }
        return true;
    case RecordActionData::kAttack:
        order.kind = kAttack;
        return true;
    case RecordActionData::kSupply:
        order.kind = kSupply;
        return true;
    case RecordActionData::kCapture:
        order.kind = kCapture;
        return true;
    case RecordActionData::kLoad:
        order.kind = kBoard;
        return true;
    case RecordActionData::kUnload:
        order.kind = kUnload;
        order.column = action.x;
        order.row = action.y;
        return true;
    case RecordActionData::kFortify:
    case RecordActionData::kLeaveFortification:
    case RecordActionData::kCamouflage:
    case RecordActionData::kLeaveCamouflage:
    case RecordActionData::kSelfDestruction:
        order.kind = static_cast<Kind>(kFortify + (action.type - RecordActionData::kFortify));
        order.targetId = -1;
        return true;
    case RecordActionData::kInstantSupplySingle:
    case RecordActionData::kInstantSupplyFill:
        order.kind = action.type == RecordActionData::kInstantSupplyFill ? kSupplyFill : kSupplyPackage;
        order.targetId = -1;
        return true;
    case RecordActionData::kUnitCreated:
        order.kind = kBuy;
        order.unitType = action.passiveId;
        order.targetId = -1;
        order.side = action.player;
        order.column = action.x;
        order.row = action.y;
        return true;
    case RecordActionData::kSurrender:
        order.kind = kSurrender;
        order.unitId = -1;
        order.targetId = -1;
        order.side = action.player;
        return true;
    default:
        return false;
    }
}

} // namespace ashvale
