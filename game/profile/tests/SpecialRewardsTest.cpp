/*
 * Tests which devices earn the gold reward and that it is paid a single time, also across
 * sessions. The device is played by a fake whose vendor and model each test sets before asking
 * SpecialRewards. Reward state and the shared profile are static, so the fixture purges them
 * around each test. The payment tests look at the profile in memory as well as at what was stored
 * in the test's folder.
 */
#include "game/profile/SpecialRewards.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/profile/tests/ProfileTestSupport.h"

namespace ashvale {
namespace test {
namespace {

class RewardsDevice : public SpecialRewards::DeviceFacts {
public:
    std::string getVendorName() override { return vendor; }
    std::string getDeviceName() override { return model; }
    std::string vendor = "Generic PC Maker";
    std::string model = "x86_64";
};

class SpecialRewardsTest : public ProfileTest {
protected:
    void SetUp() override
    {
        // The base goes first, since it puts the clock, the services and the folder in place that
        // a profile made by the test relies on.
        ProfileTest::SetUp();
        SpecialRewards::purge();
        SpecialRewards::setDeviceFacts(&device);
    }
    void TearDown() override
    {
        // The device belongs to the fixture, so the static pointer to it is cleared first. The
        // shared profile goes before the base takes away its clock, services and folder.
        SpecialRewards::setDeviceFacts(nullptr);
        SpecialRewards::purge();
        PlayerProfile::purgeInstance();
        ProfileTest::TearDown();
    }

    RewardsDevice device;
};

TEST_F(SpecialRewardsTest, DeviceQualifiesByVendorOrExactModel)
{
    struct Case {
        const char* vendor;
        const char* model;
        std::vector<std::string> remote;
        bool qualifies;
    };
    const std::vector<Case> cases = {
        {"Sony Corporation", "x86_64", {}, true},
        {"Sony", "x86_64", {}, true},
        {"www.sony.com", "x86_64", {}, true},
        {"SONY", "x86_64", {}, false},
        {"Dell Inc.", "LT26w", {}, true},
        {"Dell Inc.", "lt26w", {}, false},
        {"Dell Inc.", "LT26W", {}, false},
        {"Dell Inc.", "S0-03C", {}, true},
        {"Dell Inc.", "SO-03C", {}, false},
        {"Dell Inc.", "SO-01e", {}, true},
        {"Dell Inc.", "SO-01E", {}, false},
        {"Dell Inc.", "XL39h", {}, true},
        {"Dell Inc.", "XPS 13 9310", {"XPS 13 9310"}, true},
        {"Dell Inc.", "XPS 13 9310", {"XPS 13"}, false},
        {"Dell Inc.", "x86_64", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " / " + c.model);
        // Drops the remote names of the case before. Without it "XPS 13 9310", added in one case,
        // would still qualify in the next, which expects false.
        SpecialRewards::purge();
        device.vendor = c.vendor;
        device.model = c.model;
        for (const std::string& name : c.remote) {
            SpecialRewards::addXperiaDevice(name);
        }
        EXPECT_EQ(c.qualifies, SpecialRewards::isXperiaDevice());
        // Asked before the amount and the text are read, as those two are expected to hold the
        // outcome of this check.
        EXPECT_EQ(c.qualifies, SpecialRewards::isRewardableDevice());
        EXPECT_EQ(c.qualifies ? SpecialRewards::XPERIA_GOLD_REWARD : 0, SpecialRewards::getPlayerGoldReward());
        EXPECT_EQ(c.qualifies ? "T_XPERIA_REWARDS_POPUP_TEXT" : "", SpecialRewards::getRewardTextKey());
    }
}

TEST_F(SpecialRewardsTest, RemoteNamesFollowTheBuiltInList)
{
    SpecialRewards::addXperiaDevice("");
    std::vector<std::string> names = SpecialRewards::getXperiaDeviceNames();
    // The empty name added above is ignored, so only the 120 built-in names are left. Indexes
    // count from zero: names[38] is the 39th and the last one is names[119].
    ASSERT_EQ(120u, names.size());
    EXPECT_EQ("IS11S", names.front());
    EXPECT_EQ("S0-03C", names[38]);
    EXPECT_EQ("SO-01e", names[69]);
    EXPECT_EQ("XL39h", names.back());

    SpecialRewards::addXperiaDevice("G8341");
    SpecialRewards::addXperiaDevice("G8341");
    SpecialRewards::addXperiaDevice("");
    names = SpecialRewards::getXperiaDeviceNames();
    // Duplicates are kept and the empty name is dropped again: 120 + 2 = 122, with the new names
    // at 120 and 121.
    ASSERT_EQ(122u, names.size());
    EXPECT_EQ("G8341", names[120]);
    EXPECT_EQ("G8341", names[121]);

    // A new init throws the remote names away and returns to the built-in list.
    SpecialRewards::init();
    EXPECT_EQ(120u, SpecialRewards::getXperiaDeviceNames().size());
}

TEST_F(SpecialRewardsTest, RewardIsPaidOnceAndOnlyAfterQualifying)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setGold(300);

    EXPECT_FALSE(SpecialRewards::rewardPlayer()) << "nothing to pay before the device qualified";
    EXPECT_EQ(300, profile->getGold());
    EXPECT_FALSE(profile->hasReceivedSpecialReward());
    // Neither setGold nor a refused reward writes the save file.
    EXPECT_FALSE(exists("user.sav"));

    device.vendor = "Sony Corporation";
    ASSERT_TRUE(SpecialRewards::isRewardableDevice());
    EXPECT_TRUE(SpecialRewards::rewardPlayer());
    EXPECT_FALSE(SpecialRewards::rewardPlayer());
    // 300 + 5000 from one payment. Had the second call paid too, it would be 10300.
    EXPECT_EQ(5300, profile->getGold());
    EXPECT_TRUE(profile->hasReceivedSpecialReward());

    // The test never calls save itself, so these values can only be on disk because rewardPlayer
    // stored them.
    PlayerProfile* saved = loaded();
    EXPECT_EQ(5300, saved->getGold());
    EXPECT_TRUE(saved->hasReceivedSpecialReward());
}

TEST_F(SpecialRewardsTest, AStoredRewardIsNotPaidAgainInALaterSession)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setGold(10);
    profile->setReceivedSpecialReward();
    profile->save();
    // Drops the profile in memory, so the next sharedInstance has to read the save file, as a new
    // start of the game would. The device then qualifies, and still the gold stays at 10 because
    // of the stored mark.
    PlayerProfile::purgeInstance();

    device.model = "C6903";
    ASSERT_TRUE(SpecialRewards::isRewardableDevice());
    EXPECT_FALSE(SpecialRewards::rewardPlayer());
    EXPECT_EQ(10, PlayerProfile::sharedInstance()->getGold());
}

} // namespace
} // namespace test
} // namespace ashvale
