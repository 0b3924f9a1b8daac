#ifndef KITE_ACTIONS_KTACTIONSUPPORT_H
#define KITE_ACTIONS_KTACTIONSUPPORT_H

#include <cstdint>

#include "engine/actions/ExtraAction.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTFiniteTimeAction;
class KTNode;

// The object a copyWithZone fills: the zone's object when a subclass passed one, else a new T.
template <typename T>
T* ktCopyTarget(KTZone* zone)
{
    return (zone != nullptr && zone->copyObject != nullptr) ? static_cast<T*>(zone->copyObject)
                                                            : new T();
}

// Builds a composite of two or more actions, folded to the left: (a, b, c) becomes T(T(a, b), c).
// `next` hands out the actions after `first` and null at the end. A single action is paired with
// an empty filler so that it still lasts its own time; a null first action gives null.
template <typename T, typename Next>
T* ktFoldActions(KTFiniteTimeAction* first, Next next)
{
    if (first == nullptr) {
        return nullptr;
    }
    KTFiniteTimeAction* second = next();
    if (second == nullptr) {
        return T::createWithTwoActions(first, ExtraAction::create());
    }
    T* folded = nullptr;
    KTFiniteTimeAction* left = first;
    while (second != nullptr) {
        folded = T::createWithTwoActions(left, second);
        left = folded;
        second = next();
    }
    return folded;
}

// The same fold over the actions of an array in array order; null for an empty array.
template <typename T>
T* ktFoldActionArray(KTArray* actions)
{
    unsigned int index = 0;
    auto next = [actions, &index]() -> KTFiniteTimeAction* {
        return index < actions->count()
                   ? static_cast<KTFiniteTimeAction*>(actions->objectAtIndex(index++))
                   : nullptr;
    };
    KTFiniteTimeAction* first = next();
    return ktFoldActions<T>(first, next);
}

// Moves a node to start + offset while honouring moves made by others since the last update:
// whatever moved the node meanwhile shifts the start, so concurrent moves add up.
void ktFollowPosition(KTNode* node, KTPoint& start, KTPoint& previous, const KTPoint& offset);

// A colour or opacity channel computed in floats, clamped into a byte (NaN gives 0).
uint8_t ktClampToByte(float value);

} // namespace kite

#endif
