#pragma once

namespace kite {

// Shows an alert with one "OK" button and returns at once; a null text shows nothing for it.
void KTMessageBox(const char* message, const char* title);

}  // namespace kite
