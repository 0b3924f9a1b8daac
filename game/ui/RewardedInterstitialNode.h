#ifndef ASHVALE_UI_REWARDEDINTERSTITIALNODE_H
#define ASHVALE_UI_REWARDEDINTERSTITIALNODE_H

#include "engine/base/KTNodeRGBA.h"
#include "game/core/IGameEventReceiver.h"

namespace kite {
class KTProgressTimer;
}

namespace ashvale {

class MenuButton;

// A timed offer of a rewarded video: a plate with a text, a countdown bar and a green button. It
// grows 5 s after it is made, counts down while shown and no popup is open, and shrinks away when
// the time is up or the video is started; then it removes itself and sends game event 91. The
// library delegate pays the watched video.
class RewardedInterstitialNode : public kite::KTNodeRGBA, public IGameEventReceiver {
public:
    static constexpr float kEnterDelay = 5.0f;
    static constexpr float kGrowSeconds = 0.5f;

    // `reward` is not shown: the video module decides what it pays.
    static RewardedInterstitialNode* createWithReward(int reward, float seconds);

    RewardedInterstitialNode() = default;
    ~RewardedInterstitialNode() override;

    bool initWithReward(int reward, float seconds);

    void update(float dt) override;
    void handleEvent(const Message& message) override;

    void onWatchVideoClicked(MenuButton* button);
    void enterAnimation();
    void exitAnimation();
    // Off the scene graph already: nothing.
    void dispose();

    float getCountdownLeft() const { return countdownLeft; }
    bool isPaused() const { return paused; }
    MenuButton* getWatchButton() const { return watchButton; }
    kite::KTProgressTimer* getCountdownBar() const { return countdownBar; }

private:
    float countdownTotal = 0.0f;
    float countdownLeft = 0.0f;
    bool paused = false;
    MenuButton* watchButton = nullptr;
    kite::KTProgressTimer* countdownBar = nullptr;
};

} // namespace ashvale

#endif
