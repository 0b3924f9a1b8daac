#ifndef ASHVALE_PROFILE_SPECIALREWARDS_H
#define ASHVALE_PROFILE_SPECIALREWARDS_H

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {

// The one-time gold gift for owners of Sony Xperia devices: whether this device qualifies (its
// vendor names Sony, or its model is in the built-in list or in the remote additions), the gift
// and its text key, and paying it into the profile. All class-wide.
class SpecialRewards {
public:
    // Where the device's vendor and model names come from; tests install their own.
    class DeviceFacts {
    public:
        virtual ~DeviceFacts() = default;
        virtual std::string getVendorName();
        virtual std::string getDeviceName();
    };

    static constexpr int32_t XPERIA_GOLD_REWARD = 5000;

    virtual ~SpecialRewards() = default;

    // Not owned; null restores the framework's facts.
    static void setDeviceFacts(DeviceFacts* facts);
    // Back to the state at program start: no names, no reward, no text key.
    static void purge();

    // The built-in model names, replacing any list.
    static void init();
    // A model name from the remote configuration; the built-in names come first.
    static void addXperiaDevice(const std::string& name);
    static bool isXperiaDevice();
    // Sets the reward and its text key when the device qualifies.
    static bool isRewardableDevice();
    static int32_t getPlayerGoldReward() { return playerGoldReward_; }
    static std::string getRewardTextKey() { return rewardTextKey_; }
    // Pays the reward once, and only after the device qualified; saves the profile. True when paid.
    static bool rewardPlayer();

    static const std::vector<std::string>& getXperiaDeviceNames() { return xperiaDeviceNames_; }

private:
    static std::vector<std::string> xperiaDeviceNames_;
    static int32_t playerGoldReward_;
    static std::string rewardTextKey_;
    static DeviceFacts* deviceFacts_;
};

} // namespace ashvale

#endif
