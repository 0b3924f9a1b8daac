#ifndef KITE_PLATFORM_KTLOGSTANDIN_H
#define KITE_PLATFORM_KTLOGSTANDIN_H

namespace kite {

// Prints "Kite: " and the formatted text as one line on standard output.
void KTLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kite

#endif
