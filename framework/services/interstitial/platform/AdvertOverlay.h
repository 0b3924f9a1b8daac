#pragma once

#include "framework/platform/ServiceOverlay.h"

#include <functional>
#include <memory>
#include <string>

namespace qvplatform {

class MainQueueTimer;

// The local ad network's full-screen advert: a countdown of the video's seconds, a Skip button once
// the skip time has passed and a Close button at the end (Escape and B press whichever shows). It
// covers the whole screen over every scene, takes every touch before the game does, answers once
// and removes itself. Its seconds are counted on the main queue's timer.
class AdvertOverlay : public ServiceOverlay {
public:
    // The finish states of a shown advert.
    static constexpr int kFinishCompleted = 0;
    static constexpr int kFinishSkipped = 1;
    using Answer = std::function<void(int finishState)>;


    ~AdvertOverlay() override;

    // The placement's identifier is the network's business, never the player's: the advert shows none.
    static AdvertOverlay* create(int videoSeconds, int skipSeconds, Answer answer);
    bool initWithSeconds(int videoSeconds, int skipSeconds, Answer answer);

    void onExit() override;

    int getSecondsLeft() const { return secondsLeft; }
    kite::KTLabelTTF* getSkipButton() const { return skipButton; }
    kite::KTLabelTTF* getCloseButton() const { return closeButton; }
    // The visible one of Skip and Close, else null.
    kite::KTLabelTTF* getActiveButton() const;

protected:
    void buttonPressed(kite::KTLabelTTF* button) override;
    kite::KTLabelTTF* backButton() const override { return getActiveButton(); }

private:
    void tick();
    void scheduleTick();
    void finish(int finishState);

    Answer answer;
    int secondsLeft = 0;
    int secondsPlayed = 0;
    int skipSeconds = 0;
    kite::KTLabelTTF* countdown = nullptr;
    kite::KTLabelTTF* skipButton = nullptr;
    kite::KTLabelTTF* closeButton = nullptr;
    std::shared_ptr<MainQueueTimer> tickTimer;
};

}  // namespace qvplatform
