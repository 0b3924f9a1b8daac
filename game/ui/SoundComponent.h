#ifndef ASHVALE_UI_SOUNDCOMPONENT_H
#define ASHVALE_UI_SOUNDCOMPONENT_H

#include <string>

#include "game/ui/ButtonComponent.h"

namespace ashvale {

// Plays a sound when its button is clicked: the name followed by the number when the number is
// 1 or more, the name alone otherwise.
class SoundComponent : public ButtonComponent {
public:
    // The second small button sound.
    explicit SoundComponent(int priority);
    SoundComponent(int priority, std::string soundName, int soundNumber);

    void onFocusGained() override {}
    void onHoover() override {}
    void onFocusLost(bool) override {}
    void onClicked() override;

    // The name the click plays.
    std::string getSoundFile() const;

private:
    std::string soundName;
    int soundNumber;
};

} // namespace ashvale

#endif
