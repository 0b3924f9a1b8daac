#ifndef ASHVALE_SCENES_LEVELBUTTON_H
#define ASHVALE_SCENES_LEVELBUTTON_H

#include <cstdint>
#include <string>

#include "game/scenes/ChildOpacityButton.h"

namespace kite {
class KTLabelAtlas;
class KTSprite;
} // namespace kite

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

// One mission tile of a campaign box: a plate in the colours of the level's side, the mission
// number, a padlock while locked and a medal for a perfect finish. It wobbles to draw attention
// to the next level to play and can play the unlock animation when its level opens.
class LevelButton : public ChildOpacityButton {
public:
    LevelButton();
    ~LevelButton() override;

    // Null when the level or its campaign is unknown or the level has no players. An odd tilt
    // turns the padlock by -3 degrees, an even one by +1.
    static LevelButton* createWithSize(int levelId, int number, int tilt, bool locked, kite::KTObject* target,
                                       SEL_MenuButton callback);
    bool initWithSize(int levelId, int number, int tilt, bool locked, kite::KTObject* target, SEL_MenuButton callback);

    int getLevelId() const { return levelId; }
    bool isLocked() const { return locked; }
    bool isWobbling() const { return wobbling; }
    bool isUnlocking() const { return unlocking; }
    const std::string& getSideSuffix() const { return sideSuffix; }
    kite::KTSprite* getPlate() const { return plate; }
    kite::KTSprite* getLock() const { return lock; }
    kite::KTSprite* getMedal() const { return medal; }
    kite::KTLabelAtlas* getNumber() const { return number; }

    void setLocked(bool isLocked, bool updateContent);
    void updateButtonContent();
    void updateState() {}
    void unlockAnimated();
    void cancelUnlockAnimation();
    void wobble();
    // Also resets the shaking padlock and the fading number, and the button's scale.
    void stopAllActions();

    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void highlightStart() override;
    void highlightEnd() override;

private:
    void showPlate(bool pressed);
    void onUnlockAnimationFinished();
    void stopUnlockSound();
    void stopUnlockSoundFinished(qvutil::AudioPlayer* player);

    kite::KTSprite* medal = nullptr;
    kite::KTSprite* lock = nullptr;
    kite::KTLabelAtlas* number = nullptr;
    int32_t levelId = 0;
    bool locked = false;
    bool wobbling = false;
    bool unlocking = false;
    // Nothing fills this slot yet, so the unlock plays silently.
    qvutil::AudioPlayer* unlockSound = nullptr;
    kite::KTSprite* plate = nullptr;
    std::string sideSuffix = " ";
};

} // namespace ashvale

#endif
