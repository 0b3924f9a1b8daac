/*
 * Decides whether the device earns a one-time gold gift and pays it into the player profile.
 * isRewardableDevice() asks isXperiaDevice(), which looks at the vendor and then at the model
 * list, and on success stores the amount that rewardPlayer() needs; without that step
 * rewardPlayer() pays nothing. The model list is loaded on first need. The state is static and so
 * shared by all callers.
 */
#include "game/profile/SpecialRewards.h"

#include <iterator>

#include "framework/core/Framework.h"
#include "game/profile/PlayerProfile.h"

namespace ashvale {

namespace {

// Compared exactly, case included: "S0-03C" holds a zero and "SO-01e" a small e, as listed.
const char* const kXperiaModels[] = {
    "IS11S",       "SO-02C",      "SO-03D", "IS12S",  "LT26w",  "LT15a",  "LT15i",  "SO-01C", "LT18a",  "LT18i",
    "WT19a",       "WT19i",       "WT18i",  "MT11a",  "MT11i",  "MT15a",  "MT15i",  "MT16a",  "MT16i",  "E15a",
    "E15i",        "E16i",        "X10a",   "X10i",   "SO-01B", "E10a",   "E10i",   "MK16a",  "SK17i",  "U20a",
    "U20i",        "ST17a",       "ST17i",  "ST15a",  "ST15i",  "S51SE",  "ST18a",  "ST18i",  "S0-03C", "R800a",
    "R800at",      "R800i",       "R800x",  "SO-01D", "Z1i",    "LT22i",  "LT26i",  "ST25a",  "ST25i",  "LT28at",
    "LT28i",       "SGPT111US/S", "SG1",    "ST21a",  "ST21i",  "ST21a2", "ST21i2", "MT27i",  "ST23a",  "ST23i",
    "ST27a",       "ST27i",       "LT29i",  "SO-04D", "LT30a",  "LT30at", "LT30p",  "LT25h",  "LT25c",  "SO-01e",
    "ST26i",       "ST26a",       "C1504",  "C1505",  "C1604",  "C1605",  "C6602",  "C6603",  "C6606",  "C6616",
    "L36h",        "SO-02E",      "C6502",  "C6503",  "C6506",  "L35h",   "SGP321", "SGP351", "SGP361", "SGP341",
    "SGP311_(16)", "SGP311_(32)", "SO-03E", "C5302",  "C5303",  "C5306",  "M35c",   "M35h",   "M35t",   "C2104",
    "C2105",       "S36h",        "C5502",  "C5503",  "M36h",   "SO-04E", "C1904",  "C1905",  "C2004",  "C2005",
    "C6902",       "C6903",       "C6906",  "C6916",  "C6943",  "C6802",  "C6806",  "C6833",  "C6843",  "XL39h",
};

// deviceFacts_ points here at the start and again after setDeviceFacts(nullptr), so that pointer
// is never null.
SpecialRewards::DeviceFacts defaultFacts;

} // namespace

std::vector<std::string> SpecialRewards::xperiaDeviceNames_;
int32_t SpecialRewards::playerGoldReward_ = 0;
std::string SpecialRewards::rewardTextKey_;
SpecialRewards::DeviceFacts* SpecialRewards::deviceFacts_ = &defaultFacts;

std::string SpecialRewards::DeviceFacts::getVendorName()
{
    return qvutil::Framework::getVendorName();
}

std::string SpecialRewards::DeviceFacts::getDeviceName()
{
    return qvutil::Framework::getDeviceName();
}

void SpecialRewards::setDeviceFacts(DeviceFacts* facts)
{
    deviceFacts_ = facts != nullptr ? facts : &defaultFacts;
}

void SpecialRewards::purge()
{
    // The installed device facts stay as they are, and the next lookup that needs the model list
    // loads it again.
    xperiaDeviceNames_.clear();
    playerGoldReward_ = 0;
    rewardTextKey_.clear();
}

void SpecialRewards::init()
{
    // assign() drops names added earlier, so additions have to come after this call.
    xperiaDeviceNames_.assign(std::begin(kXperiaModels), std::end(kXperiaModels));
}

void SpecialRewards::addXperiaDevice(const std::string& name)
{
    // isXperiaDevice() loads the built-in names only into an empty list, so a remote name added on
    // its own would keep them all out.
    if (xperiaDeviceNames_.empty()) {
        init();
    }
    // An empty entry would match a device that reports an empty model name.
    if (!name.empty()) {
        xperiaDeviceNames_.push_back(name);
    }
}

bool SpecialRewards::isXperiaDevice()
{
    const std::string vendor = deviceFacts_->getVendorName();
    // The vendor only has to contain the name: "Sony Ericsson" passes, while "SONY" does not and
    // must qualify by its model.
    if (vendor.find("Sony") != std::string::npos || vendor.find("sony") != std::string::npos) {
        return true;
    }
    if (xperiaDeviceNames_.empty()) {
        init();
    }
    const std::string model = deviceFacts_->getDeviceName();
    for (const std::string& name : xperiaDeviceNames_) {
        if (name == model) {
            return true;
        }
    }
    return false;
}

bool SpecialRewards::isRewardableDevice()
{
    const bool rewardable = isXperiaDevice();
    // A device that does not qualify leaves an amount and key set earlier as they were.
    if (rewardable) {
        playerGoldReward_ = XPERIA_GOLD_REWARD;
        rewardTextKey_ = "T_XPERIA_REWARDS_POPUP_TEXT";
    }
    return rewardable;
}

bool SpecialRewards::rewardPlayer()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Before qualification there is nothing to pay, and a gift already given is not given again.
    if (playerGoldReward_ <= 0 || profile->hasReceivedSpecialReward()) {
        return false;
    }
    // save() comes after both changes so that it covers the gold and the mark. The amount stays at
    // 5000 afterwards; it is the mark that stops a second payment.
    profile->addGold(playerGoldReward_);
    profile->setReceivedSpecialReward();
    profile->save();
    return true;
}

} // namespace ashvale
