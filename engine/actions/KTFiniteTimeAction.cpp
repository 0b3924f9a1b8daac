/*
 * Supplies the default reverse, null, so callers must check the result.
 */
#include "engine/actions/KTFiniteTimeAction.h"

namespace kite {

KTFiniteTimeAction* KTFiniteTimeAction::reverse()
{
    return nullptr;
}

} // namespace kite
