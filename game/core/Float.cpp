/*
 * Creates autoreleased float boxes whose value is fixed at construction.
 */
#include "game/core/Float.h"

namespace ashvale {

Float::Float(float value) : value(value) {}

Float* Float::createWithValue(float value)
{
    Float* number = new Float(value);
    number->autorelease();
    return number;
}

} // namespace ashvale
