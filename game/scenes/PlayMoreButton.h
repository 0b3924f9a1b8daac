/*
 * Declares a button that holds its two sprites and its store link for as long as it lives, with a
 * looping logo pulse that its owner starts and stops.
 */
#ifndef ASHVALE_SCENES_PLAYMOREBUTTON_H
#define ASHVALE_SCENES_PLAYMOREBUTTON_H

#include <cstdint>
#include <string>

#include "game/scenes/ChildOpacityButton.h"

namespace kite {
class KTSprite;
}

namespace valeshare {
struct PlayMoreEntryData;
}

namespace ashvale {

// One product of the cross-promotion box: its logo above a plate; a click opens its store link.
class PlayMoreButton : public ChildOpacityButton {
public:
    // Finds the pulse among the logo's actions when it is to be stopped.
    static constexpr int kAnimationTag = 10;

    ~PlayMoreButton() override;

    static PlayMoreButton* createWith(const valeshare::PlayMoreEntryData& entry);
    bool initWith(const valeshare::PlayMoreEntryData& entry);

    void playButtonAnimation(float pause);
    void stopButtonAnimation();
    const std::string& getLink() const { return link; }
    kite::KTSprite* getLogoSprite() const { return logoSprite; }

    void onClicked() override;
    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void highlightStart() override {}
    void highlightEnd() override {}

private:
    // Once initWith returns, these two are either both null or both retained by this button.
    kite::KTSprite* plateSprite = nullptr;
    kite::KTSprite* logoSprite = nullptr;
    std::string link;
};

} // namespace ashvale

#endif
