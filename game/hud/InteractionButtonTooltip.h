#ifndef ASHVALE_HUD_INTERACTIONBUTTONTOOLTIP_H
#define ASHVALE_HUD_INTERACTIONBUTTONTOOLTIP_H

#include <cstdint>
#include <string>

#include "game/hud/InteractionCommand.h"
#include "game/script/Subtitle.h"

namespace ashvale {

// The subtitle that explains an interaction button; it knows its button and unit so that the HUD
// can tell whether it still belongs to what is selected.
class InteractionButtonTooltip : public Subtitle {
public:
    static constexpr SubtitleType kTypeTooltip = 3;

    InteractionButtonTooltip() = default;

    // Null when the subtitle cannot be made.
    static InteractionButtonTooltip* create(const std::string& text, InteractionCommand command, int unitId);
    void initTooltip(const std::string& text, InteractionCommand command, int unitId);

    InteractionCommand getInteractionCommand() const { return interactionCommand; }
    int getUnitId() const { return unitId; }

private:
    InteractionCommand interactionCommand = -1;
    int32_t unitId = -1;
};

} // namespace ashvale

#endif
