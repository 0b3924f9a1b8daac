/*
 * Boxes an int in a reference-counted engine object; the factory returns it autoreleased, so a
 * holder must retain it.
 */
#include "game/core/Integer.h"

namespace ashvale {

Integer::Integer(int value) : value(value) {}

Integer* Integer::createWithValue(int value)
{
    Integer* integer = new Integer(value);
    integer->autorelease();
    return integer;
}

} // namespace ashvale
