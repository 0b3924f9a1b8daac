#ifndef ASHVALE_SCENES_LEVELPOPUP_H
#define ASHVALE_SCENES_LEVELPOPUP_H

#include <cstdint>
#include <string>
#include <vector>

#include "game/model/GameMode.h"
#include "game/scenes/LevelPopupBase.h"
#include "game/ui/MenuButton.h"
#include "game/ui/VolumeSliderDelegate.h"

namespace kite {
class KTFiniteTimeAction;
class KTLabelTTF;
class KTSprite;
} // namespace kite

namespace ashvale {

class ControlHandler;
class FactionSelector;
class LevelData;
class MenuButton;
class MenuButtonSprite;
class NumberLabel;
class VolumeSlider;

typedef void (kite::KTObject::*SEL_LevelPopupResult)(LevelPopupResult);

// The mission plate of a level button: name, flavour text and picture, the medal of a perfect
// finish and back, play and (with a save) restart. The multiplayer modes have a second page: the
// start gold in pass-and-play, the faction and the stake in online play. It only reports back (0), play (1) or
// restart (2) to its owner, who reads the start settings from it. When a match of the map waits for
// a second player, the online page shows the side a start joins it on in place of the faction
// choice, which a join would not use.
class LevelPopup : public LevelPopupBase, private VolumeSliderDelegate {
public:
    static constexpr float kFadeDuration = 0.2f;
    static constexpr float kSettingsDelay = 0.1f;
    static constexpr int kGoldStep = 500;
    // The action that plays after Enter on the start-gold slider.
    static constexpr int kTagSliderPlay = 71;

    LevelPopup() = default;
    ~LevelPopup() override;

    static LevelPopup* createWithLevelId(int levelId, GameMode mode, kite::KTObject* owner,
                                         SEL_LevelPopupResult callback);
    bool initWithLevelId(int levelId, GameMode mode, kite::KTObject* owner, SEL_LevelPopupResult callback);

    void open() override;
    bool isOpen() override { return opened; }
    void close() override;
    void onCloseActionFinished();
    int getLevelId() override;
    const StartSettings& getStartSettings() override { return startSettings; }
    void setEnabled(bool enabled) override;
    void startControlHandler(bool fromBox) override;
    void stopControlHandler() override;

    void selectBackButton();
    void selectPlayButton();
    void setMoveUpParameter(bool moveUp) { moveUpFlag = moveUp; }
    void showMultiplayerSettings(bool show);
    void showMultiplayerSettingsFinshed();

    void onPlayClicked(MenuButton* button);
    void onCancelClicked(MenuButton* button);
    void onRestartClicked(MenuButton* button);
    void onControllerPlayClicked();
    void onSliderConfirmed();
    void onMoveUp();
    void onMoveLeft();
    void onMoveRight();

    int convertSliderToGoldValue(float t) const;

    bool isSettingsShown() const { return settingsShown; }
    MenuButtonSprite* getBackButton() const { return backButton; }
    MenuButtonSprite* getPlayButton() const { return playButton; }
    MenuButtonSprite* getRestartButton() const { return restartButton; }
    const std::vector<MenuButton*>& getButtons() const { return buttons; }
    VolumeSlider* getGoldSlider() const { return goldSlider; }
    kite::KTLabelTTF* getGoldLabel() const { return goldLabel; }
    // Online: what each player puts into the pot, shown with the faction choice.
    kite::KTLabelTTF* getStakeLabel() const { return stakeLabel; }
    // Online, above the buttons: the side a waiting match of the map leaves to this player.
    kite::KTLabelTTF* getSideLabel() const { return sideLabel; }
    // Online: the side (1 or 2) a start joins a waiting match of the map on, as the page shows
    // it, and the plate with that side's flag in the faction choice's place; 0 and null when none
    // waits.
    int64_t getJoinSide() const { return joinSide; }
    kite::KTNode* getJoinPlate() const { return joinPlate; }
    kite::KTSprite* getJoinFlag() const { return joinFlag; }
    NumberLabel* getGoldNumber() const { return goldNumber; }
    FactionSelector* getFactionSelector() const { return factionSelector; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTSprite* getMedal() const { return medal; }
    kite::KTNode* getTitleNode() const { return titleNode; }

private:
    void onValueChanged(VolumeSlider* slider) override;
    void onFinishedDrag(VolumeSlider* slider) override;
    void onFinishedButtonPress(VolumeSlider* slider, qvutil::InputTypes::KeyCodes key) override;
    void storeSliderGold(VolumeSlider* slider);
    // The gamepad goes to the faction selector.
    void focusSelector();
    bool buildMultiplayerPage(const LevelData& level);
    void addStakeLabel();
    // The stake, or that the purse cannot cover it.
    std::string stakeText() const;
    // The side a match of the map waiting for a second player leaves to this player, and in
    // WAITINGLEVEL the map it is played on when its state tells (0 when not); 0 when none waits.
    int64_t waitingSide(int& waitingLevel) const;
    // The stake, the side and the faction choice as the purse and the match folder are now.
    void showStake();
    MenuButtonSprite* makeButton(const char* normal, const char* pressed, const char* selected, const char* icon,
                                 const char* iconPressed, SEL_MenuButton callback);
    void report(LevelPopupResult result);
    void fadeTo(uint8_t opacity, kite::KTFiniteTimeAction* then);

    kite::KTObject* owner = nullptr;
    SEL_LevelPopupResult callback = nullptr;
    kite::KTLabelTTF* titleLabel = nullptr;
    kite::KTNode* titleNode = nullptr;
    kite::KTLabelTTF* flavourLabel = nullptr;
    kite::KTLabelTTF* goldLabel = nullptr;
    kite::KTLabelTTF* stakeLabel = nullptr;
    kite::KTLabelTTF* sideLabel = nullptr;
    kite::KTNode* joinPlate = nullptr;
    kite::KTSprite* joinFlag = nullptr;
    int64_t joinSide = 0;
    NumberLabel* goldNumber = nullptr;
    MenuButtonSprite* backButton = nullptr;
    MenuButtonSprite* playButton = nullptr;
    MenuButtonSprite* restartButton = nullptr;
    std::vector<MenuButton*> buttons;
    VolumeSlider* goldSlider = nullptr;
    FactionSelector* factionSelector = nullptr;
    kite::KTSprite* medal = nullptr;
    LevelData* level = nullptr;
    StartSettings startSettings;
    int32_t goldMin = 0;
    int32_t goldMax = 0;
    bool opened = false;
    bool multiplayer = false;
    bool settingsShown = false;
    bool moveUpFlag = false;
    ControlHandler* controlHandler = nullptr;
};

} // namespace ashvale

#endif
