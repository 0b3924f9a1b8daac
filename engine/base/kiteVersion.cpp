/*
 * Returns a string literal, so callers must neither change nor free it.
 */
#include "engine/base/kiteVersion.h"

namespace kite {

const char* kiteVersion()
{
    return "kite 2.6.0";
}

} // namespace kite
