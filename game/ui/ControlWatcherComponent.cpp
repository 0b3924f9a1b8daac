/*
 * Passes its button to the handler as the selection on gaining focus.
 */
#include "game/ui/ControlWatcherComponent.h"

#include "game/ui/ControlHandler.h"

namespace ashvale {

void ControlWatcherComponent::onFocusGained()
{
    handler->setSelection(button);
}

} // namespace ashvale
