#ifndef ASHVALE_HUD_INTERACTIONCOMMAND_H
#define ASHVALE_HUD_INTERACTIONCOMMAND_H

#include <cstdint>

namespace ashvale {

// The index, 0 to 27, of an interaction button of the HUD; -1 for none.
typedef int32_t InteractionCommand;

} // namespace ashvale

#endif
