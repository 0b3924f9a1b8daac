#ifndef ASHVALE_CORE_IPLAYERPROFILE_H
#define ASHVALE_CORE_IPLAYERPROFILE_H

#include <string>

namespace ashvale {

// The profile of the player on this device as the match and the mission scripts use it: the
// settings they play by, the purse and experience they pay into, the online identity. The profile
// answers it (game/profile/PlayerProfile.cpp), made on first use as a direct call makes it; a
// program without the profile plays by these defaults and keeps nothing.
class IPlayerProfile {
public:
    using Getter = IPlayerProfile* (*)();
    static void setGetter(Getter given) { getter = given; }
    // The installed profile, else the defaults; never null.
    static IPlayerProfile* shared()
    {
        static IPlayerProfile defaults;
        IPlayerProfile* profile = getter != nullptr ? getter() : nullptr;
        return profile != nullptr ? profile : &defaults;
    }

    virtual ~IPlayerProfile() = default;

    virtual std::string getName() const { return std::string(); }
    virtual int getXp() const { return 0; }
    virtual void setXp(int) {}
    virtual int getGold() const { return 0; }
    virtual void setGold(int) {}
    virtual void addGold(int) {}
    // Writes the profile; false when it could not be written.
    virtual bool save() { return false; }
    // Tells the player once when a save of the match or the profile failed; a success re-arms it.
    virtual void noteSaveResult(bool) {}
    // The achievements that count the experience reached.
    virtual void onIncreaseXP(int) {}

    // 0 plays animations at full length, towards 1 faster.
    virtual float getAnimationSpeed() const { return 0.0f; }
    virtual float getGamepadStickSensitivity() const { return 0.0f; }
    // A controller was connected: the popup that offers one is not shown again.
    virtual void disableControllerPopup() {}
    // The room kept free above and below the window's edge buttons.
    virtual float getButtonBorderUD() const { return 0.0f; }
    virtual bool hasAds() const { return false; }
    // The player's identity in online matches; empty before sign-in.
    virtual std::string getOnlineParticipantId() const { return std::string(); }

private:
    static inline Getter getter = nullptr;
};

} // namespace ashvale

#endif
