#ifndef ASHVALE_UI_BASICSETTINGSNODE_H
#define ASHVALE_UI_BASICSETTINGSNODE_H

#include <vector>

#include "engine/base/KTNodeRGBA.h"
#include "game/ui/VolumeSliderDelegate.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class MenuButton;
class MenuButtonToggleSprite;
class VolumeSlider;

// The player's settings on one panel: music, effects and animation speed sliders, each named to
// its left, and the surround-audio switch where the device offers it. Dragging changes the live
// volumes; each release stores all values in the profile and saves it.
class BasicSettingsNode : public kite::KTNodeRGBA, public VolumeSliderDelegate {
public:
    BasicSettingsNode() = default;
    ~BasicSettingsNode() override;

    // Compact rows for the pause popup's page.
    static BasicSettingsNode* create(bool compact);
    bool initNode(bool compact);

    void onValueChanged(VolumeSlider* slider) override;
    void onFinishedDrag(VolumeSlider* slider) override;
    void onFinishedButtonPress(VolumeSlider* slider, qvutil::InputTypes::KeyCodes key) override;

    std::vector<VolumeSlider*> getSliders() const { return sliders; }
    VolumeSlider* getMusicSlider() const { return musicSlider; }
    VolumeSlider* getSoundSlider() const { return soundSlider; }
    VolumeSlider* getSpeedSlider() const { return speedSlider; }
    // Null where the device has no surround audio.
    MenuButtonToggleSprite* getDolbyDigitalButton() const { return dolbyButton; }
    kite::KTSprite* getDolbyLogo() const { return dolbyLogo; }
    kite::KTSprite* getDolbyCheckmark() const { return dolbyCheckmark; }
    // The sliders' names, in the sliders' order.
    const std::vector<kite::KTLabelTTF*>& getCaptions() const { return captions; }
    qvutil::AudioPlayer* getTestSoundPlayer() const { return testSoundPlayer; }
    void setWidgetsEnabled(bool enabled);
    void resetDolbyDigitalButtonNextFocus();
    void onDolbyToggleButtonClicked(MenuButton* button);
    // The box that asks before a turn ends with units left that could act, and its name.
    MenuButtonToggleSprite* getQuestionButton() const { return questionButton; }
    kite::KTSprite* getQuestionCheckmark() const { return questionCheckmark; }
    kite::KTLabelTTF* getQuestionCaption() const { return questionCaption; }
    void onQuestionToggled(MenuButton* button);
    // Opens the privacy consent dialog; no control of the panel calls it.
    void onPrivacyClicked(MenuButton* button);

private:
    VolumeSlider* addSlider(float value, const char* icon, float x, float y, int z);
    // The question's box and name in the bottom row, `y` high or taller for a name of two lines,
    // within `width`.
    void addQuestionRow(float y, float width);

    VolumeSlider* musicSlider = nullptr;
    VolumeSlider* soundSlider = nullptr;
    VolumeSlider* speedSlider = nullptr;
    std::vector<VolumeSlider*> sliders;
    std::vector<kite::KTLabelTTF*> captions;
    kite::KTSprite* dolbyLogo = nullptr;
    MenuButtonToggleSprite* dolbyButton = nullptr;
    kite::KTSprite* dolbyCheckmark = nullptr;
    MenuButtonToggleSprite* questionButton = nullptr;
    kite::KTSprite* questionCheckmark = nullptr;
    kite::KTLabelTTF* questionCaption = nullptr;
    qvutil::AudioPlayer* testSoundPlayer = nullptr;
};

} // namespace ashvale

#endif
