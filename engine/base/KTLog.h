#pragma once

namespace kite {

// Longest text one log line carries; the rest of a longer message is cut.
constexpr int kKTMaxLogLength = 16 * 1024;

// Prints "Kite: " and the formatted text as one line on standard output.
void KTLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kite
