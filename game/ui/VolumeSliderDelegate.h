#ifndef ASHVALE_UI_VOLUMESLIDERDELEGATE_H
#define ASHVALE_UI_VOLUMESLIDERDELEGATE_H

#include "framework/services/input/InputTypes.h"

namespace ashvale {

class VolumeSlider;

// Hears a slider's value while it moves and when a drag or a key press ends.
class VolumeSliderDelegate {
public:
    virtual ~VolumeSliderDelegate() = default;
    virtual void onValueChanged(VolumeSlider* slider) = 0;
    virtual void onFinishedDrag(VolumeSlider* slider) = 0;
    virtual void onFinishedButtonPress(VolumeSlider* slider, qvutil::InputTypes::KeyCodes key) = 0;
};

} // namespace ashvale

#endif
