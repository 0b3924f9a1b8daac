#pragma once

#include <functional>

namespace kite {

// Shows an alert with one "OK" button and returns at once; a null text shows nothing for it.
void KTMessageBox(const char* message, const char* title);

// Shows an alert with a default and a cancel button (an empty or null text means no such button;
// both empty shows nothing and answers nothing) and returns at once. `onAnswer` gets 1 for the
// default button and 0 for the cancel button, from the dialog's own thread. Where no dialog can be
// shown (headless runs, tests) it answers at once, with the default button when there is one.
void KTQuestionBox(const char* title, const char* message, const char* defaultButton, const char* cancelButton,
                   std::function<void(int)> onAnswer);

}  // namespace kite
