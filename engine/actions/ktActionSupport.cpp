/*
 * Helpers that actions share for moving nodes and narrowing colour channels.
 */
#include "engine/actions/ktActionSupport.h"

#include "engine/base/KTNode.h"

namespace kite {

void ktFollowPosition(KTNode* node, KTPoint& start, KTPoint& previous, const KTPoint& offset)
{
    // With start 10 and previous 12, a node found at 15 shifts start to 13.
    start = start + (node->getPosition() - previous);
    KTPoint position = start + offset;
    node->setPosition(position);
    previous = position;
}

uint8_t ktClampToByte(float value)
{
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(static_cast<int>(value));
}

} // namespace kite
