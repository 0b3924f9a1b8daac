/*
 * Tests the achievement hooks, the quest hooks, the reward text reader and the quest popups. The
 * hook tests install CapturedReports, call a hook and compare the lines gathered since the last
 * check, so order and number matter as well as content. The popup tests run QuestHandler against
 * the local game service, with FakeQuestServices making the popups, and move time forward by hand
 * through frames() and play(). Much of the state touched is global, so each fixture puts it back
 * in TearDown().
 */
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTScheduler.h"
#include "framework/core/Framework.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"
#include "game/core/Component.h"
#include "game/core/Context.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/match/HumanPlayer.h"
#include "game/profile/Achievements.h"
#include "game/profile/GameServiceReports.h"
#include "game/profile/IQuestServices.h"
#include "game/profile/QuestHandler.h"
#include "game/profile/QuestRewardData.h"
#include "game/profile/Quests.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace test {
namespace {

using Strings = std::vector<std::string>;

const std::string kPrefix = "grp.com.qv.ashvalefree.";

// Unit type ids of the tests.
enum TypeId : int {
    kInfantry = 1,
    kTank = 2,
    kAircraft = 3,
    kTiger = 4,
    kTruck = 5,
    kBase = 6,
    kKatyusha = 20,
    kNewType = 68,
    // One more than 70, the highest type id that the quest hooks look for, so that each id up to
    // it has a place in the table.
    kTypeCount = 71,
};

// Every report of the hooks as one line, the achievement prefix left out.
class CapturedReports : public GameServiceReports {
public:
    void unlockAchievement(const std::string& id) override { lines.push_back("unlock " + shortId(id)); }
    void setAchievementProgress(const std::string& id, uint32_t steps) override
    {
        lines.push_back("steps " + shortId(id) + " " + std::to_string(steps));
    }
    void sendScore(const std::string& id, uint64_t score) override
    {
        lines.push_back("score " + shortId(id) + " " + std::to_string(score));
    }
    void sendQuestEvent(const std::string& id, int increment) override
    {
        lines.push_back("event " + id + " " + std::to_string(increment));
    }
    // Hands over the lines and leaves the list empty, so each check sees only what was reported
    // since the one before.
    Strings take() { return std::exchange(lines, {}); }

private:
    static std::string shortId(const std::string& id)
    {
        // An id without the prefix is kept whole, so a wrongly built id shows up in the
        // comparison.
        return id.compare(0, kPrefix.size(), kPrefix) == 0 ? id.substr(kPrefix.size()) : id;
    }
    Strings lines;
};

void installUnitTypes()
{
    // Static because sUnitData keeps pointing at the table after this function returns. The loop
    // resets entries that an earlier test may have changed.
    static UnitData types[kTypeCount];
    for (UnitData& type : types) {
        type = UnitData();
    }
    types[kInfantry].category = UNIT_CATEGORY_INFANTRY;
    types[kTank].category = UNIT_CATEGORY_TANK;
    types[kAircraft].category = UNIT_CATEGORY_AIRPLANES;
    // The Tiger shares its category with the plain tank, so only the type id tells them apart. The
    // Katyusha and the new type below have categories for which the quest hooks send no killer
    // event.
    types[kTiger].category = UNIT_CATEGORY_TANK;
    types[kTruck].category = UNIT_CATEGORY_TRUCK;
    types[kBase].category = UNIT_CATEGORY_BUILDING;
    types[kKatyusha].category = UNIT_CATEGORY_ARTILLERY;
    types[kNewType].category = UNIT_CATEGORY_ANTI_INFANTRY;
    sUnitData = types;
    sUnitDataSize = kTypeCount;
}

// Gives the hook tests two sides, a small unit table and captured reports. The tests own what they
// create: players and units are retained on creation and released in TearDown().
class HooksTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        installUnitTypes();
        // The reports object and the query's captured this both belong to the fixture, so
        // TearDown() has to uninstall them before the fixture is destroyed.
        GameServiceReports::install(&reports);
        GameServiceReports::setReplayQuery([this]() { return replaying; });
        human = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_GERMAN, 0, 1000, 0, 0);
        human->retain();
        other = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_SOVIET, 1, 1000, 0, 0);
        other->retain();
        kite::KTArray* players = kite::KTArray::create();
        players->addObject(human);
        players->addObject(other);
        context()->set("player.list", players);
        context()->setInt("game.mode", 0);
    }
    void TearDown() override
    {
        for (Unit* unit : units) {
            unit->release();
        }
        supply->release();
        context()->set("player.list", nullptr);
        // The context outlives the test; a mode left set here would silence the hooks in later
        // tests.
        for (const char* key : {"game.mode", "game.tutorial", "cutscene.mode"}) {
            context()->setInt(key, 0);
        }
        human->release();
        other->release();
        GameServiceReports::install(nullptr);
        GameServiceReports::setReplayQuery(nullptr);
        // Drops the profile's counters, so that the next test does not start from this one's kills
        // and wins.
        PlayerProfile::purgeInstance();
        ProfileTest::TearDown();
        sUnitData = nullptr;
        sUnitDataSize = 0;
    }

    static Context* context() { return Utility::getApplicationContext(); }

    // Makes a unit that the fixture releases at the end. The kill count is set directly, which
    // lets a test put a unit at any point of a streak without playing the kills.
    Unit* unit(int type, Player* owner, int kills = 0)
    {
        Unit* made = Unit::create();
        made->retain();
        made->setTemplateID(type);
        made->setPlayer(owner);
        made->setKilledUnits(kills);
        // All bases share the one supply component, which TearDown() releases after the units.
        if (type == kBase) {
            made->setSupplyComp(supply);
        }
        units.push_back(made);
        return made;
    }

    CapturedReports reports;
    bool replaying = false;
    Player* human = nullptr;
    Player* other = nullptr;
    Component* supply = new Component();
    std::vector<Unit*> units;
};

TEST_F(HooksTest, ExperienceUnlocksTheRanksItReaches)
{
    struct Case {
        int rank;
        int stars;
        Strings lines;
    };
    // Each call reports every rank reached so far, not just the newest: rank 4 gives lieutenant
    // again and then major. The last two rows mark the edge for the general, which needs the
    // fourth star of rank 6.
    const std::vector<Case> cases = {
        {1, 4, {}},
        {2, 0, {"unlock rank.lieutenant"}},
        {3, 2, {"unlock rank.lieutenant"}},
        {4, 0, {"unlock rank.lieutenant", "unlock rank.major"}},
        {6, 3, {"unlock rank.lieutenant", "unlock rank.major"}},
        {6, 4, {"unlock rank.lieutenant", "unlock rank.major", "unlock rank.general.5"}},
    };
    for (const Case& c : cases) {
        const int xp = Utility::getXpForStars(c.stars, c.rank);
        // Checks the conversion in both directions first, so a mistake in the experience table is
        // not taken for one in the achievements.
        ASSERT_EQ(c.rank, Utility::getRank(xp));
        ASSERT_EQ(c.stars, Utility::getStars(xp));
        Achievements::onIncreaseXP(xp);
        EXPECT_EQ(c.lines, reports.take()) << "rank " << c.rank << " stars " << c.stars;
    }
}

// A computer side, as far as the hooks ask.
class ComputerPlayer : public HumanPlayer {
public:
    bool getIsAI() override { return true; }
};

TEST_F(HooksTest, OnlyAHumanSideOfACampaignCountsForTheProfile)
{
    ComputerPlayer* computer = Player::createWithFraction<ComputerPlayer>(PLAYER_FRACTION_SOVIET, 1, 0, 0, 0);
    struct Case {
        int mode;
        Player* player;
        bool campaignCondition;
        bool counts;
    };
    // The first row meets every condition, and each of the others breaks just one: the campaign
    // condition, a computer side, no player, and another game mode.
    for (const Case& c : {Case{0, human, true, true}, Case{0, human, false, false}, Case{0, computer, true, false},
                          Case{0, nullptr, true, false}, Case{1, human, true, false}}) {
        context()->setInt("game.mode", c.mode);
        EXPECT_EQ(c.counts, Achievements::countsForProfile(c.player, c.campaignCondition))
            << "mode " << c.mode << ", condition " << c.campaignCondition;
    }
}

TEST_F(HooksTest, KillsMovesAndSurvivalsCountInTheProfileAndReport)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Starting from 25 shows that the reported step is the new total, 26, and not an increase of
    // one.
    profile->setWonMaps(25);
    Achievements::onPlayerWinsTBMPMatch();
    EXPECT_EQ((Strings{"steps strategist 26"}), reports.take());

    // A Tiger destroying infantry: one destroyed infantry and one Tiger kill, no infantry kill.
    Achievements::onUnitKilled(unit(kTiger, human, 1), unit(kInfantry, other));
    EXPECT_EQ((Strings{"steps meatgrinder 1", "steps tigerAce 1"}), reports.take());
    Achievements::onUnitKilled(unit(kKatyusha, human, 1), unit(kTank, other));
    EXPECT_EQ((Strings{"steps scrapMetal 1", "steps rocketRain 1"}), reports.take());
    Achievements::onUnitKilled(unit(kInfantry, human, 1), unit(kAircraft, other));
    EXPECT_EQ((Strings{"steps fighterAce 1", "steps shockTroops 1"}), reports.take());
    // A destroyed truck is counted in the profile but reports nothing, so the counter is checked
    // directly.
    Achievements::onUnitKilled(unit(kTank, human, 1), unit(kTruck, other));
    EXPECT_EQ(Strings{}, reports.take());
    EXPECT_EQ(1, profile->getKilledTrucks());

    struct Streak {
        int kills;
        Strings unlocks;
    };
    const Strings all = {"unlock killingSpree", "unlock frenzy", "unlock dominating"};
    // The rows sit on both sides of the limits: 4 kills unlock nothing and 5 unlock the first.
    // Limits already passed are reported again, so 21 kills still give all three. A truck
    // destroying a base adds no other lines.
    for (const Streak& streak : std::vector<Streak>{{4, {}},
                                                    {5, {"unlock killingSpree"}},
                                                    {10, {"unlock killingSpree", "unlock frenzy"}},
                                                    {20, all},
                                                    {21, all}}) {
        Achievements::onUnitKilled(unit(kTruck, human, streak.kills), unit(kBase, other));
        EXPECT_EQ(streak.unlocks, reports.take()) << streak.kills;
    }

    Achievements::onUnitMoved(unit(kInfantry, human));
    // The tank's move in between must not count, so the steps go from 1 to 2 and not to 3.
    Achievements::onUnitMoved(unit(kTank, human));
    Achievements::onUnitMoved(unit(kInfantry, human));
    Achievements::onSurvivedCertainDeath();
    EXPECT_EQ((Strings{"steps unstoppable 1", "steps unstoppable 2", "unlock invincible"}), reports.take());

    // Replays and cutscenes change nothing and report nothing.
    for (int guard = 0; guard < 2; ++guard) {
        // The first pass has only the replay on and the second only the cutscene, so each guard is
        // tested by itself.
        replaying = guard == 0;
        context()->setInt("cutscene.mode", guard == 1 ? 1 : 0);
        Achievements::onUnitMoved(unit(kInfantry, human));
        Achievements::onUnitKilled(unit(kTiger, human, 30), unit(kInfantry, other));
        Achievements::onSurvivedCertainDeath();
        EXPECT_EQ(Strings{}, reports.take()) << guard;
    }
    // These are the totals from before the guarded loop. Empty reports alone would not show that
    // the profile was left unchanged.
    EXPECT_EQ(2, profile->getTilesWalkedInfantry());
    EXPECT_EQ(1, profile->getKilledInfantry());
    EXPECT_EQ(1, profile->getKilledWithTiger());
}

TEST_F(HooksTest, AWonMapReportsScoreStepsAndTheCampaignsItFinished)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Levels 11 and 12 are finished with the flag set and 21 without it; the campaign lists below
    // are built from these three.
    profile->addFinishedLevel(11, true);
    profile->addFinishedLevel(12, true);
    profile->addFinishedLevel(21, false);
    const int tutorialCampaign = 855304133;
    const int gerCampaign1 = 1060052586;
    struct Case {
        const char* name;
        int campaignId;
        bool last;
        bool tutorial;
        std::vector<int> levels;
        int turns;
        Strings extra;
    };
    // Ten turns earn the blitzkrieg and eleven do not. The landslide appears for levels 11 and 12
    // but not for 11 and 21, nor for an empty list. The tutorial unlocks its campaign alone, even
    // with three turns and both levels finished.
    const std::vector<Case> cases = {
        {"last level of a known campaign", gerCampaign1, true, false, {11, 12}, 12,
         {"unlock campaign.ashVale", "unlock landslideVictory"}},
        {"not the last level", gerCampaign1, false, false, {11, 21}, 11, {}},
        {"unknown campaign", 42, true, false, {11, 12}, 10, {"unlock landslideVictory", "unlock blitzkrieg"}},
        {"tutorial", tutorialCampaign, true, true, {11, 12}, 3, {"unlock campaign.tutorial"}},
        {"empty level list", 42, false, false, {}, 11, {}},
        {"ten turns", 42, false, false, {21}, 10, {"unlock blitzkrieg"}},
    };
    int won = 0;
    for (const Case& c : cases) {
        Achievements::MapResult result;
        result.campaignId = c.campaignId;
        result.lastLevelOfCampaign = c.last;
        result.tutorial = c.tutorial;
        result.campaignLevels = c.levels;
        result.turnCount = c.turns;
        result.xp = 900;
        Achievements::finishMap(result);
        // The score and the strategist step come first in every case, the tutorial included, and
        // the step rises by one with each finished map.
        Strings expected = {"score lb.xp 900", "steps strategist " + std::to_string(++won)};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(expected, reports.take()) << c.name;
    }
    // Without a map nothing is reported, and the number of won maps stays where the loop left it.
    Achievements::onFinishMap(nullptr, false);
    EXPECT_EQ(Strings{}, reports.take());
    EXPECT_EQ(won, profile->getWonMaps());
}

TEST_F(HooksTest, QuestEventsComeFromTheProfilePlayersUnitsInValidStates)
{
    // The four events of a Tiger destroying infantry, in order.
    Quests::onUnitKilled(unit(kTiger, human), unit(kInfantry, other));
    // The ids are written out here and not taken from the constants, so a changed constant makes
    // the test fail.
    const std::string e = "event ZivAveVA3vEVAVOZ";
    EXPECT_EQ((Strings{e + "Kw 1", e + "KA 1", e + "Lg 1", e + "Lw 1"}), reports.take());
    // Type 68 lies inside the range of new types but has no killer category event, which leaves
    // three lines: the kill, the victim and the new unit.
    Quests::onUnitKilled(unit(kNewType, human), unit(kAircraft, other));
    EXPECT_EQ((Strings{e + "Kw 1", e + "KQ 1", e + "SQ 1"}), reports.take());
    Quests::onUnitKilled(unit(kInfantry, human), unit(kTank, other));
    EXPECT_EQ((Strings{e + "Kw 1", e + "Kg 1", e + "LA 1"}), reports.take());
    // Neither the truck as victim nor the artillery as killer has a category event, so only the
    // general kill and the Katyusha's own event remain.
    Quests::onUnitKilled(unit(kKatyusha, human), unit(kTruck, other));
    EXPECT_EQ((Strings{e + "Kw 1", e + "LQ 1"}), reports.take());
    Quests::onUnitKilled(unit(kTiger, other), unit(kInfantry, human));
    EXPECT_EQ(Strings{}, reports.take()) << "the other side's kill";

    // Five calls give three events: capturing a truck and moving a tank send nothing.
    Quests::onUnitCaptured(unit(kInfantry, human), unit(kBase, other));
    Quests::onUnitCaptured(unit(kInfantry, human), unit(kTruck, other));
    Quests::onUnitMoved(unit(kInfantry, human));
    Quests::onUnitMoved(unit(kTank, human));
    Quests::onUnitSupplied(unit(kTank, human));
    EXPECT_EQ((Strings{e + "Jg 1", e + "MA 1", e + "Mg 1"}), reports.take());

    struct Guard {
        const char* name;
        const char* key;
        int value;
        bool replay;
    };
    // The replay row writes 0 to the game mode, which changes nothing, so the replay flag is all
    // that blocks it. Both settings are put back at the end of each pass to keep the rows
    // independent.
    for (const Guard& guard : std::vector<Guard>{{"pass-and-play", "game.mode", 1, false},
                                                 {"tutorial", "game.tutorial", 1, false},
                                                 {"cutscene", "cutscene.mode", 1, false},
                                                 {"replay", "game.mode", 0, true}}) {
        context()->setInt(guard.key, guard.value);
        replaying = guard.replay;
        EXPECT_FALSE(Quests::isValidStateForDefaultQuestEvents()) << guard.name;
        Quests::onUnitKilled(unit(kTiger, human), unit(kInfantry, other));
        Quests::onUnitCaptured(unit(kInfantry, human), unit(kBase, other));
        Quests::onUnitMoved(unit(kInfantry, human));
        Quests::onUnitSupplied(unit(kTank, human));
        EXPECT_EQ(Strings{}, reports.take()) << guard.name;
        context()->setInt(guard.key, 0);
        replaying = false;
    }

    struct Mission {
        bool won;
        bool objectives;
        bool tutorial;
        Strings lines;
    };
    // Objectives without a win send nothing, and neither does a won tutorial. A win with all
    // objectives sends two events, the plain win first.
    for (const Mission& m : std::vector<Mission>{{false, true, false, {}},
                                                 {true, true, true, {}},
                                                 {true, false, false, {e + "Mw 1"}},
                                                 {true, true, false, {e + "Mw 1", e + "MQ 1"}}}) {
        // Not guarded: a mission's end counts even when its last state was a cutscene.
        context()->setInt("cutscene.mode", 1);
        Quests::onMissionFinished(m.won, m.objectives, m.tutorial);
        EXPECT_EQ(m.lines, reports.take());
    }
}

TEST(QuestRewardDataTest, ReadsVersionAndGoldFromTheRewardText)
{
    struct Case {
        std::string text;
        int length;
        int version;
        int gold;
    };
    // A length of -1 stands for the whole text. Length 12 ends after "go" on the second line,
    // which has no colon, so the gold stays 0. The text with a zero byte is built with its size,
    // 22, because a plain literal would end at that byte. In the row with two gold lines the later
    // one wins: 5 is read first, then replaced by 8.
    const std::vector<Case> cases = {
        {"version:1\ngoldReward:500", -1, 1, 500},
        {"goldReward:2000\nversion:2", -1, 2, 2000},
        {"goldReward:300", -1, 0, 300},
        {"version:  7abc\ngoldReward:x", -1, 7, 0},
        {"version\ngoldReward:", -1, 0, 0},
        {"Version:3\ngoldreward:4\nother:9", -1, 0, 0},
        {"goldReward:5:6\ngoldReward:8", -1, 0, 8},
        {"version:1\ngoldReward:500", 12, 1, 0},
        {std::string("version:1\0goldReward:9", 22), -1, 1, 0},
        {"goldReward:99999999999", -1, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        QuestRewardData reward;
        reward.read(c.text.data(), c.length < 0 ? static_cast<int>(c.text.size()) : c.length);
        EXPECT_EQ(c.version, reward.version) << c.text;
        EXPECT_EQ(c.gold, reward.goldReward) << c.text;
    }
    QuestRewardData empty;
    // A null text is refused even with a positive length, and the fields keep their zeros.
    empty.read(nullptr, 4);
    EXPECT_EQ(0, empty.version);
}

// The quest popups as their widget makes them: each a plain node; the reward popup grants the
// quest's gold, kept between 1250 (for none) and 1500.
class FakeQuestServices : public IQuestServices {
public:
    kite::KTNode* createNewQuestRecievedPopup(bool single) override
    {
        return named(single ? "T_QUEST_NEW_SINGLE" : "T_QUEST_NEW_MULTIPLE");
    }
    kite::KTNode* createNewQuestPopup(qvutil::SocialGamingQuest* quest) override
    {
        return named("new " + quest->questIdentifier);
    }
    kite::KTNode* createQuestRewardPopup(qvutil::SocialGamingQuest* quest) override
    {
        QuestRewardData reward;
        reward.read(quest->rewardData, static_cast<int>(quest->rewardDataSize));
        // A missing or negative reward becomes 1250 and a large one is cut to 1500, while amounts
        // between stand: 800 stays 800 and 2000 becomes 1500.
        const int gold = reward.goldReward < 1 ? 1250 : std::min(reward.goldReward, 1500);
        // Text without a version line leaves the version at 0, so the popup shows an amount but
        // the profile gets nothing.
        if (reward.version >= 1) {
            PlayerProfile::sharedInstance()->addGold(gold);
        }
        return named("reward " + quest->questIdentifier + " " + std::to_string(gold));
    }
    void setNextPopup(kite::KTNode* popup, kite::KTNode* next) override
    {
        // at() throws for a node that named() did not make, so linking a foreign or null popup
        // fails the test.
        chain.push_back(names.at(popup) + " > " + names.at(next));
    }
    void show(kite::KTNode* popup) override { shown.push_back(names.at(popup)); }
    bool isMainMenuRunning() override { return mainMenu; }

    Strings chain;
    Strings shown;
    bool mainMenu = true;

private:
    kite::KTNode* named(const std::string& name)
    {
        kite::KTNode* node = kite::KTNode::create();
        names[node] = name;
        return node;
    }
    std::map<kite::KTNode*, std::string> names;
};

// Runs the handler with the real manager and the local game service; only the popups are replaced.
// Requests are answered over the following frames, so a test must call frames() or play() before
// it looks at the result.
class LocalQuestTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        // Once per binary, into the first test's writable folder.
        qvutil::Framework::startup();
        qvplatform::LocalGameService::purgeInstance();
        // The popups are in place before the handler exists, and the manager is initialised before
        // the handler registers with it.
        QuestHandler::setServices(&popups);
        manager = qvutil::SocialGamingManager::sharedInstance();
        manager->init();
        handler = QuestHandler::sharedInstance();
        frames(3);  // the local player's sign-in
    }
    void TearDown() override
    {
        // The handler goes first because purging it calls the manager to remove its delegate. The
        // popups are fixture members, so their pointer is cleared as well.
        QuestHandler::purgeInstance();
        QuestHandler::setServices(nullptr);
        qvutil::SocialGamingManager::purgeInstance();
        frames(2);
        qvplatform::LocalGameService::purgeInstance();
        PlayerProfile::purgeInstance();
        ProfileTest::TearDown();
    }

    // Moves the service and the main queue forward without stepping the scheduler, so by itself it
    // does not advance the handler's popup delay.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvutil::Framework::processFrameworkUpdates();
            qvplatform::MainQueue::run();
        }
    }
    // The handler's update and actions for `seconds`, then the service's answers.
    static void play(float seconds)
    {
        // Small steps let update() start a chain and its delay run out within one call, with the
        // service answering in between.
        for (float left = seconds; left > 0.0f; left -= 0.1f) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(0.1f);
            frames(1);
        }
        frames(3);
    }

    FakeQuestServices popups;
    qvutil::SocialGamingManager* manager = nullptr;
    QuestHandler* handler = nullptr;
};

TEST_F(LocalQuestTest, AQuestGoesFromOfferToClaimedGold)
{
    manager->loadQuests("");
    frames(2);
    ASSERT_EQ(6u, handler->getNewQuests().size());
    // Offered again before the popups: queued once.
    manager->loadQuests("");
    frames(2);
    EXPECT_EQ(6u, handler->getNewQuests().size());

    play(1.0f);
    // The chain has been built, but its delay of 1.5 seconds is not over after one second. Another
    // 0.6 seconds carries it past that point.
    EXPECT_TRUE(handler->arePopupsActive());
    EXPECT_EQ(Strings{}, popups.shown);
    play(0.6f);
    ASSERT_EQ(Strings{"T_QUEST_NEW_MULTIPLE"}, popups.shown);
    // One announcement and six quests make seven popups, hence six links.
    EXPECT_EQ(6u, popups.chain.size());
    EXPECT_EQ("T_QUEST_NEW_MULTIPLE > new q.capture.3", popups.chain.front());
    // Accepted: the next load offers nothing new.
    handler->loadQuestsMainMenu();
    // Takes the part of the last popup closing. Only frames() follows, so the empty queue means
    // that the load offered nothing, and not that play() drained it.
    handler->resetActivePopups();
    frames(3);
    EXPECT_TRUE(handler->getNewQuests().empty());

    // Read before the wins, so the check below measures only what the reward adds.
    const int gold = PlayerProfile::sharedInstance()->getGold();
    popups.shown.clear();
    // The quest needs two wins: nothing is claimed after the first. After the second the handler
    // claims it by itself, and the answer puts it in the reward queue.
    Quests::onMissionFinished(true, false, false);
    frames(3);
    EXPECT_TRUE(handler->getClaimedQuests().empty());
    Quests::onMissionFinished(true, false, false);
    frames(4);
    ASSERT_EQ(1u, handler->getClaimedQuests().size());
    play(2.0f);
    // 800 is under the fake's limit of 1500, so the same number is shown and granted.
    EXPECT_EQ(Strings{"reward q.victory.2 800"}, popups.shown);
    EXPECT_EQ(gold + 800, PlayerProfile::sharedInstance()->getGold());
    // Claimed once: another win claims nothing more.
    Quests::onMissionFinished(true, false, false);
    frames(4);
    EXPECT_TRUE(handler->getClaimedQuests().empty());
}

TEST_F(LocalQuestTest, OffersGoBeforeRewardsAndOnlyOpenQuestsAreAnnounced)
{
    // Builds a quest without the service, so that a test can choose any state for it. The last two
    // arguments leave it without reward data.
    auto quest = [](const char* id, int state) {
        return new qvutil::SocialGamingQuest("", id, id, "", id, 0, 0, "", "", 0, 0, state, 0, nullptr);
    };
    qvutil::SocialGamingQuest* open = quest("open", qvutil::SocialGamingQuest::QUEST_OPEN);
    qvutil::SocialGamingQuest* accepted = quest("accepted", 3);
    qvutil::SocialGamingQuest* done = quest("done", 5);
    // The claimed quest is queued before the offer arrives, so the order of the popups comes from
    // update() and not from the order of the calls.
    handler->onQuestClaimed("", done);
    handler->onQuestsReceived("", {accepted, open, done});
    play(2.0f);
    // Three quests are received but only one is open, which is why the announcement is the one for
    // a single quest and the chain has one link.
    EXPECT_EQ(Strings{"T_QUEST_NEW_SINGLE"}, popups.shown);
    EXPECT_EQ(Strings{"T_QUEST_NEW_SINGLE > new open"}, popups.chain);
    ASSERT_EQ(1u, handler->getClaimedQuests().size());
    // The reward chain waits until the offer chain has closed.
    play(2.0f);
    EXPECT_EQ(1u, popups.shown.size());
    // Stands for the closing of the offer popups; the next update is then free to build the reward
    // chain.
    handler->resetActivePopups();
    play(2.0f);
    // No reward text: shown as 1250 gold and granting nothing.
    EXPECT_EQ((Strings{"T_QUEST_NEW_SINGLE", "reward done 1250"}), popups.shown);
    // The handler's queues hold plain pointers, so the quests may be released only after the last
    // chain has been built from them.
    for (qvutil::SocialGamingQuest* made : {open, accepted, done}) {
        made->release();
    }
}

} // namespace
} // namespace test
} // namespace ashvale
