/*
 * Turns a button click into a sound request, building the sound's name at each click.
 */
#include "game/ui/SoundComponent.h"

#include <utility>

#include "game/sound/SoundSystem.h"

namespace ashvale {

SoundComponent::SoundComponent(int priority) : SoundComponent(priority, "sfx_button_small_", 2) {}

SoundComponent::SoundComponent(int priority, std::string soundName, int soundNumber)
    : ButtonComponent(priority), soundName(std::move(soundName)), soundNumber(soundNumber)
{
}

std::string SoundComponent::getSoundFile() const
{
    // "sfx_button_small_" with 2 gives "sfx_button_small_2"; with 0 the name stays as it is.
    return soundNumber >= 1 ? soundName + std::to_string(soundNumber) : soundName;
}

void SoundComponent::onClicked()
{
    SoundSystem::sharedInstance()->playSound(getSoundFile().c_str());
}

} // namespace ashvale
