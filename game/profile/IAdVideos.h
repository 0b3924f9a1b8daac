#ifndef ASHVALE_PROFILE_IADVIDEOS_H
#define ASHVALE_PROFILE_IADVIDEOS_H

namespace ashvale {

// The ad videos the reward panels (game/ui) offer: the daily reward panel's, which it pays, and
// the rewarded video plate's. The shell's ad delegate answers them (game/scenes/LibraryDelegate.cpp
// installs it, made on first use); without it no video is ready and asking does nothing.
class IAdVideos {
public:
    using Getter = IAdVideos* (*)();
    static void setGetter(Getter given) { getter = given; }
    static IAdVideos* shared() { return getter != nullptr ? getter() : nullptr; }

    virtual ~IAdVideos() = default;
    virtual bool isDailyRewardVideoReady() = 0;
    virtual void requestDailyRewardVideo() = 0;
    virtual void showDailyRewardVideo() = 0;
    virtual void showRewardedVideo() = 0;

private:
    static inline Getter getter = nullptr;
};

} // namespace ashvale

#endif
