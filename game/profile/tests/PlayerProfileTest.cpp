/*
 * Drives a PlayerProfile through its setters, timers and sign-in events and checks the values that
 * come out. The tests steer what the profile sees through the fixture: clock.now sets the time,
 * and services supplies the texts and the signed-in player. Order counts inside a test, because
 * the daily reward and the like prompt are measured from the clock as it stood at creation. The
 * tests of the shared profile end by purging it, which also writes it to disk.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "game/model/ICombatUnit.h"
#include "game/model/MatchLimits.h"
#include "game/profile/tests/ProfileTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// Has nothing to offer but its category: grid, player and combat parts are null and the map
// position is -1. updateKilledUnits must therefore do its counting from getCategory alone, since
// reaching through one of the other parts would crash the test.
class CategoryUnit : public ICombatUnit {
public:
    // Takes a plain int so that a loop can run through the categories by number.
    explicit CategoryUnit(int category) : category(static_cast<UnitCategory>(category)) {}
    HexGrid* getRulesGrid() override { return nullptr; }
    int getMapColumn() const override { return -1; }
    int getMapRow() const override { return -1; }
    UnitCategory getCategory() override { return category; }
    IAttackStats* getCombatComp() override { return nullptr; }
    IAirplaneState* getAirplaneComp() override { return nullptr; }
    IMatchPlayer* getPlayer() override { return nullptr; }
    bool getIsFortified() override { return false; }
    bool getIsHidden() override { return false; }
    bool IsAttackableByAI() override { return true; }
    int getAttackMode() override { return 0; }
    float getHealthDamageRatio() override { return 1.0f; }
    int getMaxHealth() override { return 10; }
    int getCurrentHealth() override { return 10; }
    UnitCategory category;
};

using PlayerProfileTest = ProfileTest;

TEST_F(PlayerProfileTest, CreatingWritesNothingAndTheFirstSaveEndsTheFirstStart)
{
    PlayerProfile* profile = loaded();
    // The flag says that no profile has been saved yet. It stays true through creation and turns
    // false with the successful save below.
    EXPECT_TRUE(profile->isFirstAppStart());
    EXPECT_EQ(profile->getName(), "Commander");
    EXPECT_FALSE(profile->getSavegameID().empty());
    EXPECT_FALSE(exists("user.sav"));
    EXPECT_FALSE(exists("onlinecfg.sav"));
    ASSERT_TRUE(profile->save());
    EXPECT_FALSE(profile->isFirstAppStart());
    EXPECT_TRUE(exists("user.sav"));
}

TEST_F(PlayerProfileTest, ValueRules)
{
    PlayerProfile* profile = PlayerProfile::create();
    // Zero and negative amounts are ignored by addXp, while setXp stores a negative value as
    // given. The guard belongs to adding, not to the field.
    profile->addXp(0);
    profile->addXp(-5);
    EXPECT_EQ(profile->getXp(), 0);
    profile->setXp(-5);
    EXPECT_EQ(profile->getXp(), -5);
    // Unlike addXp, addGold accepts a negative amount, and the purse may go below zero: 0 - 3
    // gives -3.
    profile->addGold(-3);
    EXPECT_EQ(profile->getGold(), -3);
    // The purse's bound: no gold past it is kept, and no sum overflows.
    profile->setGold(MatchLimits::kMaxPurse - 5);
    // The plain sum would lie beyond INT_MAX, so the cap has to be applied without first adding in
    // int.
    profile->addGold(INT_MAX);
    EXPECT_EQ(profile->getGold(), MatchLimits::kMaxPurse);
    // Downwards the limit is that of int itself: INT_MIN + 1 - 10 cannot be represented, and the
    // purse stops at INT_MIN instead of wrapping to a large positive sum.
    profile->setGold(INT_MIN + 1);
    profile->addGold(-10);
    EXPECT_EQ(profile->getGold(), INT_MIN);

    // Unlocks keep the order in which they were added and a repeat is dropped, so 5, 2, 5 gives 5,
    // 2 and not a sorted list.
    profile->addUnlockedLevel(5);
    profile->addUnlockedLevel(2);
    profile->addUnlockedLevel(5);
    EXPECT_EQ(profile->getUnlockedLevels(), (std::vector<int>{5, 2}));
    // The last result for a level wins: finishing 7 again without perfection keeps it finished but
    // takes the perfect mark away.
    profile->addFinishedLevel(7, true);
    profile->addFinishedLevel(7, false);
    EXPECT_TRUE(profile->hasFinishedLevel(7));
    EXPECT_FALSE(profile->hasPerfectlyFinishedLevel(7));

    // A speed of 1 is held just below, at 0.9999, while 0.5 passes unchanged. The exact float
    // comparison works because both sides round the same literal.
    profile->setAnimationSpeed(1.0f);
    EXPECT_EQ(profile->getAnimationSpeed(), 0.9999f);
    profile->setAnimationSpeed(0.5f);
    EXPECT_EQ(profile->getAnimationSpeed(), 0.5f);
    EXPECT_EQ(profile->getButtonBorderLR(), 0.0f);
}

TEST_F(PlayerProfileTest, KillsCountUnderTheUnitCategory)
{
    PlayerProfile* profile = PlayerProfile::create();
    // Eight categories are sent and seven counters must each end at 1. The counts add up to seven,
    // so at least one category raises none of these counters, and no two may share one.
    for (int category = 0; category <= 7; ++category) {
        CategoryUnit unit(category);
        profile->updateKilledUnits(&unit);
    }
    EXPECT_EQ(profile->getKilledImmovable(), 1);
    EXPECT_EQ(profile->getKilledAircraft(), 1);
    EXPECT_EQ(profile->getKilledAntiAir(), 1);
    EXPECT_EQ(profile->getKilledArtillery(), 1);
    EXPECT_EQ(profile->getKilledTrucks(), 1);
    EXPECT_EQ(profile->getKilledTanks(), 1);
    EXPECT_EQ(profile->getKilledInfantry(), 1);
}

TEST_F(PlayerProfileTest, DailyRewardCalendar)
{
    const struct {
        const char* zone;
        int claim[5];
        int visit[5];
        // Depends on the calendar date and not on the hours passed: 23:30 to 00:10 is forty
        // minutes and due, while 10:00 to 22:00 on one day is twelve hours and not due.
        bool due;
        // True when the visit is on the claim's date or the next one, and false after a skipped
        // date. A clock set back, from 12:00 to 11:00, gives false as well. In the spring row from
        // 28 March 23:30 to 30 March 00:10 only 23 hours 40 minutes pass, yet a whole date lies
        // between, so a test for under 24 hours would get it wrong.
        bool following;
    } table[] = {
        {"UTC0", {2026, 5, 4, 23, 30}, {2026, 5, 5, 0, 10}, true, true},
        {"UTC0", {2026, 5, 4, 10, 0}, {2026, 5, 4, 22, 0}, false, true},
        {"UTC0", {2026, 5, 4, 0, 10}, {2026, 5, 6, 23, 50}, true, false},
        {"UTC0", {2026, 1, 31, 22, 0}, {2026, 2, 1, 9, 0}, true, true},
        {"UTC0", {2026, 12, 31, 22, 0}, {2027, 1, 1, 9, 0}, true, true},
        // The same day of the next month is a new date.
        {"UTC0", {2026, 3, 5, 12, 0}, {2026, 4, 5, 12, 0}, true, false},
        {"UTC0", {2026, 5, 4, 12, 0}, {2026, 5, 4, 11, 0}, false, false},
        // Nights with a daylight-saving change: a day one hour short, then one hour long.
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 3, 28, 23, 30}, {2026, 3, 29, 23, 50}, true, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 3, 28, 23, 30}, {2026, 3, 30, 0, 10}, true, false},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2026, 10, 24, 10, 0}, {2026, 10, 25, 23, 30}, true, true},
    };
    // One profile serves all rows, since each row overwrites the last reward time before it is
    // read.
    PlayerProfile* profile = PlayerProfile::create();
    for (const auto& c : table) {
        // The zone must be set before local() turns the row's wall-clock fields into a time, or
        // claim and visit would be computed in the previous row's zone.
        setTimeZone(c.zone);
        SCOPED_TRACE(std::string(c.zone) + " claim day " + std::to_string(c.claim[1]) + "/" +
                     std::to_string(c.claim[2]) + " visit " + std::to_string(c.visit[1]) + "/" +
                     std::to_string(c.visit[2]) + " " + std::to_string(c.visit[3]) + ":" +
                     std::to_string(c.visit[4]));
        clock.now = local(c.claim[0], c.claim[1], c.claim[2], c.claim[3], c.claim[4]);
        profile->updateLastDailyRewardTime();
        clock.now = local(c.visit[0], c.visit[1], c.visit[2], c.visit[3], c.visit[4]);
        EXPECT_EQ(profile->getShowDailyRewardPopup(), c.due);
        EXPECT_EQ(profile->getIsFollowingRewardDay(), c.following);
    }
}

TEST_F(PlayerProfileTest, ANewPlayerIsOfferedNoRewardOnTheFirstDay)
{
    // The clock is set before create() because creation itself counts as the last claim. From 9:00
    // the same date offers nothing, even at 23:00, and one minute past midnight the reward is due.
    clock.now = local(2026, 5, 4, 9, 0);
    PlayerProfile* profile = PlayerProfile::create();
    clock.now = local(2026, 5, 4, 23, 0);
    EXPECT_FALSE(profile->getShowDailyRewardPopup());
    clock.now = local(2026, 5, 5, 0, 1);
    EXPECT_TRUE(profile->getShowDailyRewardPopup());
}

TEST_F(PlayerProfileTest, RewardDaysCycleAndAmountsExistForOneToSeven)
{
    PlayerProfile* profile = PlayerProfile::create();
    std::vector<int> days;
    // Eight steps are one more than the cycle holds, which shows day 7 going back to 1 and not to
    // 0. Zero is kept for the state after a reset.
    for (int i = 0; i < 8; ++i) {
        profile->increaseLastDailyRewardDay();
        days.push_back(profile->getLastDailyRewardDay());
    }
    EXPECT_EQ(days, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(profile->getDailyRewardAmount(1), 50);
    EXPECT_EQ(profile->getDailyRewardAmount(7), 350);
    // Days outside 1 to 7 are answered with 0, so a caller may pass the reset day without a check.
    EXPECT_EQ(profile->getDailyRewardAmount(0), 0);
    EXPECT_EQ(profile->getDailyRewardAmount(8), 0);
    profile->resetLastDailyRewardDay();
    EXPECT_EQ(profile->getLastDailyRewardDay(), 0);
}

TEST_F(PlayerProfileTest, HintsRunInOrderThenAtRandom)
{
    // Keys carry two digits, so 1 to 9 need the leading zero: T_LOADING_HINT_09, then
    // T_LOADING_HINT_10.
    for (int i = 1; i <= 12; ++i) {
        const std::string key = std::string("T_LOADING_HINT_") + (i < 10 ? "0" : "") + std::to_string(i);
        services.texts[key] = "hint " + std::to_string(i);
    }
    PlayerProfile* profile = PlayerProfile::create();
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(profile->getNextHintIndex(), std::string("T_LOADING_HINT_") + (i < 10 ? "0" : "") + std::to_string(i));
    }
    std::map<std::string, int> seen;
    // Thirteen keys can come up, the twelve hints and the one about ads. With even draws each
    // would appear about 100 times in 1300, so a key missing by chance is practically ruled out.
    for (int i = 0; i < 1300; ++i) {
        ++seen[profile->getNextHintIndex()];
    }
    // The counter stops at 12 once the ordered run is over; the random draws do not move it.
    EXPECT_EQ(profile->getLoadingHintCounter(), 12);
    EXPECT_EQ(seen.size(), 13u);
    EXPECT_GT(seen["T_LOADING_HINT_NOADS"], 0);
    for (const auto& entry : seen) {
        EXPECT_TRUE(entry.first == "T_LOADING_HINT_NOADS" || services.texts.count(entry.first)) << entry.first;
    }
    // Without ads the hint about them leaves the draw. Two hundred draws would be very likely to
    // show it if it were still in.
    profile->setHasAds(false);
    for (int i = 0; i < 200; ++i) {
        EXPECT_NE(profile->getNextHintIndex(), "T_LOADING_HINT_NOADS");
    }
}

TEST_F(PlayerProfileTest, LikePromptTiming)
{
    PlayerProfile* profile = PlayerProfile::create();
    EXPECT_FALSE(profile->showFacebookLikePopup());
    // 300 * 60 is 18,000 seconds, or five hours after creation.
    clock.now += 300 * 60;
    EXPECT_TRUE(profile->showFacebookLikePopup());
    // Restarts the wait, so the prompt is silent again at the same clock time.
    profile->updateLastFacebookLike();
    EXPECT_FALSE(profile->showFacebookLikePopup());
    // Goes far past the wait, so that the received reward is the one reason left for no prompt.
    clock.now += 1000000;
    profile->setReceivedFacebookLikeReward();
    EXPECT_FALSE(profile->showFacebookLikePopup());
}

TEST_F(PlayerProfileTest, NameSyncTakesOnlyANamedSignedInPlayerOverTheDefault)
{
    PlayerProfile* profile = PlayerProfile::create();
    // Each step adds one condition: first nobody is signed in, then the player has no name, and
    // then a name arrives and is taken.
    EXPECT_FALSE(profile->syncSocialName());
    services.signedIn = true;
    EXPECT_FALSE(profile->syncSocialName());
    EXPECT_EQ(profile->getName(), "Commander");
    services.playerName = "Ada";
    EXPECT_TRUE(profile->syncSocialName());
    EXPECT_EQ(profile->getName(), "Ada");
    // A name other than the default belongs to the player, and a later sync leaves it alone and
    // returns false.
    profile->setName("Mine");
    services.playerName = "Other";
    EXPECT_FALSE(profile->syncSocialName());
    EXPECT_EQ(profile->getName(), "Mine");
}

TEST_F(PlayerProfileTest, TheSignedInPlayerIsTheOnlineParticipant)
{
    PlayerProfile* profile = PlayerProfile::create();
    qvutil::SocialGamingPlayer* player = qvutil::SocialGamingPlayer::createWithName("player-7", "Ada", "");
    profile->onLogin("", player);
    EXPECT_TRUE(profile->isLoggedInToGameServices());
    EXPECT_EQ(profile->getOnlineParticipantId(), "player-7");
    profile->onLogout("");
    EXPECT_EQ(profile->getOnlineParticipantId(), "");
    // Logs in again so that the failed login has an id to clear.
    profile->onLogin("", player);
    profile->onLoginFailed("");
    EXPECT_EQ(profile->getOnlineParticipantId(), "");
    // A null player is accepted and yields no participant id.
    profile->onLogin("", nullptr);
    EXPECT_EQ(profile->getOnlineParticipantId(), "");
}

TEST_F(PlayerProfileTest, TheSharedProfileIsMadeOnceAndSavedWhenPurged)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    EXPECT_EQ(PlayerProfile::sharedInstance(), profile);
    profile->setGold(5);
    kite::KTPoolManager::purgePoolManager();
    // No save() is called here; the gold that is read back was written by the purge.
    PlayerProfile::purgeInstance();
    EXPECT_EQ(loaded()->getGold(), 5);
}

TEST_F(PlayerProfileTest, TheSharedProfileHearsTheSignInOfTheSocialGamingService)
{
    // The profile has to exist before the callbacks, because it hears them as a delegate of the
    // manager.
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    qvutil::SocialGamingManager* manager = qvutil::SocialGamingManager::sharedInstance();
    // The first callback brings the player's id and name, the second only the id. After both, the
    // profile counts as logged in under that id.
    manager->onNativeCallback(3, "SocialGamingPlugin", {"p-1", "Ada", ""}, 0, nullptr);
    manager->onNativeCallback(0, "SocialGamingPlugin", {"p-1"}, 0, nullptr);
    EXPECT_TRUE(profile->isLoggedInToGameServices());
    EXPECT_EQ(profile->getOnlineParticipantId(), "p-1");
    kite::KTPoolManager::purgePoolManager();
    PlayerProfile::purgeInstance();
    // The purged profile must have left the delegate list, or the manager would later call a
    // destroyed object.
    EXPECT_TRUE(manager->getDelegates("").empty());
}

} // namespace
} // namespace test
} // namespace ashvale
