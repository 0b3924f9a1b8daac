#ifndef KITE_BASE_KITEVERSION_H
#define KITE_BASE_KITEVERSION_H

namespace kite {

// The engine's version text.
const char* kiteVersion();

} // namespace kite

#endif
