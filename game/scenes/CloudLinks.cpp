#include "game/scenes/CloudLinks.h"

namespace ashvale {

// Plain pointers, set before any code runs: the cloud's code may fill them in while the
// program's objects are still being made.
void (*CloudLinks::start)() = nullptr;
void (*CloudLinks::stop)() = nullptr;
void (*CloudLinks::showSettings)() = nullptr;
bool (*CloudLinks::offerSync)(MainMenu*, CloudLinks::MenuCallback) = nullptr;

} // namespace ashvale
