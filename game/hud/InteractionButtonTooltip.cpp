/*
 * Builds an autoreleased subtitle tied to one command and unit, or returns null when its label
 * could not be made.
 */
#include "game/hud/InteractionButtonTooltip.h"

namespace ashvale {

InteractionButtonTooltip* InteractionButtonTooltip::create(const std::string& text, InteractionCommand command,
                                                           int unitId)
{
    auto* tooltip = new InteractionButtonTooltip();
    tooltip->initTooltip(text, command, unitId);
    // The label exists only when the subtitle was made.
    if (tooltip->getLabel() == nullptr) {
        delete tooltip;
        return nullptr;
    }
    tooltip->autorelease();
    return tooltip;
}

void InteractionButtonTooltip::initTooltip(const std::string& text, InteractionCommand command, int id)
{
    // The command and unit are stored only on success; otherwise both keep the -1 they start with.
    if (initWithText(text, kTypeTooltip, true, 9.0f, true, 0.0f)) {
        interactionCommand = command;
        unitId = id;
    }
}

} // namespace ashvale
