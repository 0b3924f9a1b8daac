/*
 * Turns events of play into progress and unlocks at the game service, with the running totals kept
 * in the player profile. Unit events come in through one file-level object that registers itself
 * with IUnitDeeds at program start and passes them to Achievements, Quests or both. Won maps, won
 * matches and gained experience enter through the static hooks directly. A hook that counts raises
 * the profile's counter first and then sends the new total, so those two steps must keep their
 * order.
 */
#include "game/profile/Achievements.h"

#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/IUnitDeeds.h"
#include "game/model/GameMode.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/TurnHandler.h"
#include "game/profile/GameServiceReports.h"
#include "game/profile/PlayerProfile.h"
#include "game/profile/Quests.h"
#include "game/profile/FrameworkConstants.h"
#include "game/units/Unit.h"

#include <map>

namespace ashvale {

namespace {

using Ids = qvutil::FrameworkConstants;

// Both ids are compared with the killer's getTemplateID() in onUnitKilled, so they must stay in
// step with the unit type data.
const int kTigerTypeId = 4;
const int kKatyushaTypeId = 20;

// The achievement of finishing each campaign, by campaign id.
const std::map<int, std::string>& campaignAchievements()
{
    // Built on the first call, not at program start: the values copy std::string constants defined
    // in another source file, and the order in which files initialize such objects is not fixed. A
    // campaign id absent from the table earns no finishing unlock in finishMap.
    static const std::map<int, std::string> table = {
        {855304133, Ids::ACHIEVEMENT_FINISHED_TUTORIAL},   {1060052586, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_1},
        {959478572, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_2},  {780842348, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_3},
        {351635968, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_4},  {590615444, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_5},
        {1987359, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_6},    {1103636128, Ids::ACHIEVEMENT_FINISHED_GER_CAMP_7},
        {80809168, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_1},   {1954120751, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_2},
        {370846276, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_3},  {1868584142, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_4},
        {675484983, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_5},  {1609048313, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_6},
        {867972173, Ids::ACHIEVEMENT_FINISHED_RUS_CAMP_7},
    };
    return table;
}

void unlock(const std::string& achievementId)
{
    GameServiceReports::shared()->unlockAchievement(achievementId);
}

// `steps` is the total so far, not the increase. It must not be negative, as the cast would turn
// -1 into 4294967295.
void progress(const std::string& achievementId, int steps)
{
    GameServiceReports::shared()->setAchievementProgress(achievementId, static_cast<uint32_t>(steps));
}

// One more won map, campaign or online, for the strategist.
void countWonMap()
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // With 9 won maps stored, 10 is written, read back and sent; reporting before the write would
    // send 9.
    profile->setWonMaps(profile->getWonMaps() + 1);
    progress(Ids::ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST, profile->getWonMaps());
}

// The units report their deeds through the core's deeds: achievements first, then quests.
class ProfileUnitDeeds : public IUnitDeeds {
public:
    // The object registers itself and clears the registration when it dies, so no pointer to a
    // dead object is left behind. Keep it to one instance: the end of a second would clear the
    // registration for the first as well.
    ProfileUnitDeeds() { IUnitDeeds::set(this); }
    ~ProfileUnitDeeds() override { IUnitDeeds::set(nullptr); }
    bool countsForProfile(Player* player, bool campaignCondition) override
    {
        return Achievements::countsForProfile(player, campaignCondition);
    }
    // Answers for replays alone; a running cutscene is caught by isValidState() inside the
    // achievement hooks.
    bool isReplaying() override { return GameServiceReports::isReplaying(); }
    void onSurvivedCertainDeath() override { Achievements::onSurvivedCertainDeath(); }
    void onUnitKilled(Unit* killer, Unit* victim) override
    {
        Achievements::onUnitKilled(killer, victim);
        Quests::onUnitKilled(killer, victim);
    }
    void onUnitMoved(Unit* unit) override
    {
        Achievements::onUnitMoved(unit);
        Quests::onUnitMoved(unit);
    }
    // Captures and supplies feed no achievement, so only the quests hear of them.
    void onUnitCaptured(Unit* captor, Unit* captured) override { Quests::onUnitCaptured(captor, captured); }
    void onUnitSupplied(Unit* unit) override { Quests::onUnitSupplied(unit); }
};

// Nothing uses this object by name; constructing it is what connects the units to the profile.
ProfileUnitDeeds profileUnitDeeds;

} // namespace

// The three unit hooks ask this before they touch a counter, so a replayed kill does not count
// again. The map, match and experience hooks do not ask it.
bool Achievements::isValidState()
{
    return !GameServiceReports::isReplaying() && Utility::getApplicationContext()->getInt("cutscene.mode") != 1;
}

bool Achievements::countsForProfile(Player* player, bool campaignCondition)
{
    // `campaignCondition` has no say in an online match, and a null player counts in no mode.
    switch (static_cast<GameMode>(Utility::getApplicationContext()->getInt("game.mode"))) {
    case GAME_MODE_CAMPAIGN:
        return campaignCondition && player != nullptr && !player->getIsAI();
    case GAME_MODE_ONLINE:
        return player != nullptr && player == Utility::getProfilePlayer();
    default:
        return false;
    }
}

void Achievements::onIncreaseXP(int xp)
{
    const int rank = Utility::getRank(xp);
    // The unlocks add up: rank 3 gives the lieutenant alone, rank 5 the major too, and rank 6 with
    // four stars all three, while rank 6 with three stars stops at the major.
    if (rank < 2) {
        return;
    }
    // Repeated on every call: the service answers known unlocks itself.
    unlock(Ids::ACHIEVEMENT_FINISHED_RANK_LIEUTENANT);
    if (rank >= 4) {
        unlock(Ids::ACHIEVEMENT_FINISHED_RANK_MAJOR);
    }
    if (rank == 6 && Utility::getStars(xp) > 3) {
        unlock(Ids::ACHIEVEMENT_FINISHED_RANK_GENERAL_5);
    }
}

void Achievements::onFinishMap(GameScene* scene, bool won)
{
    if (!won || scene == nullptr) {
        return;
    }
    MapResult result;
    // For an unknown level the result keeps its defaults: campaign id 0 is not in the table and
    // the empty level list rules out the perfect campaign, but the win still counts.
    if (const LevelData* level = LevelData::getLevelDataById(scene->getLevelId())) {
        result.campaignId = level->getCampaignId();
        result.lastLevelOfCampaign = level->isLastLevelOfCampaign();
        result.tutorial = level->isTutorial();
        if (const CampaignData* campaign = CampaignData::getCampaignDataById(result.campaignId)) {
            result.campaignLevels.assign(campaign->levelIds.begin(), campaign->levelIds.end());
        }
    }
    // Without a turn handler no turn was counted, and the ten-turn unlock needs a count.
    result.turnCount = scene->getTurnHandler() != nullptr ? scene->getTurnHandler()->getTurnCount() : 11;
    const GameMode mode = scene->getGameMode();
    // Other modes still submit a score, which is then 0.
    result.xp = mode == GAME_MODE_CAMPAIGN || mode == GAME_MODE_ONLINE ? PlayerProfile::sharedInstance()->getXp() : 0;
    finishMap(result);
}

void Achievements::finishMap(const MapResult& result)
{
    submitGameScore(result.xp);
    countWonMap();
    // Stands before the tutorial's return because the tutorial campaign has its own entry in the
    // table.
    if (result.lastLevelOfCampaign) {
        auto found = campaignAchievements().find(result.campaignId);
        if (found != campaignAchievements().end()) {
            unlock(found->second);
        }
    }
    if (result.tutorial) {
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // An empty list would pass the loop without a miss, so it starts as not perfect. The loop
    // reads the stored finish records, so the level just won counts only if its record is already
    // written.
    bool perfect = !result.campaignLevels.empty();
    for (int levelId : result.campaignLevels) {
        if (!profile->hasPerfectlyFinishedLevel(levelId)) {
            perfect = false;
            break;
        }
    }
    if (perfect) {
        unlock(Ids::ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN);
    }
    // Ten turns qualify, eleven do not. The default count of 0 would qualify too, so whoever fills
    // a MapResult by hand must set it.
    if (result.turnCount <= 10) {
        unlock(Ids::ACHIEVEMENT_COMPLETE_MISSION_TURNS_10);
    }
}

void Achievements::submitGameScore(int score)
{
    // Widened with its sign, as the manager's score is unsigned 64-bit.
    GameServiceReports::shared()->sendScore(Ids::LEADERBOARD_XP, static_cast<uint64_t>(static_cast<int64_t>(score)));
}

void Achievements::onPlayerWinsTBMPMatch()
{
    // Each call adds one win, so call it once a match; no score is sent and no campaign is looked
    // at.
    countWonMap();
}

void Achievements::onUnitMoved(Unit* unit)
{
    if (!isValidState() || unit == nullptr || unit->getCategory() != UNIT_CATEGORY_INFANTRY) {
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // One call raises the tally once, however far the unit went.
    profile->incrementTilesWalkedInfantry();
    progress(Ids::ACHIEVEMENT_WALK_TILES_INFANTRY, profile->getTilesWalkedInfantry());
}

void Achievements::onUnitKilled(Unit* killer, Unit* victim)
{
    if (!isValidState() || killer == nullptr || victim == nullptr) {
        return;
    }
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // Must come before the switch, whose cases read the victim tallies back from the profile.
    profile->updateKilledUnits(victim);
    switch (victim->getCategory()) {
    case UNIT_CATEGORY_INFANTRY:
        progress(Ids::ACHIEVEMENT_KILLED_INFANTRY, profile->getKilledInfantry());
        break;
    case UNIT_CATEGORY_TANK:
        progress(Ids::ACHIEVEMENT_KILLED_TANKS, profile->getKilledTanks());
        break;
    case UNIT_CATEGORY_AIRPLANES:
        progress(Ids::ACHIEVEMENT_KILLED_AIRCRAFT, profile->getKilledAircraft());
        break;
    default:
        break;
    }
    // The first match wins: a kill by either special type goes to that type's tally alone, and the
    // infantry tally is tried only for other killers.
    if (killer->getTemplateID() == kTigerTypeId) {
        profile->setKilledWithTiger(profile->getKilledWithTiger() + 1);
        progress(Ids::ACHIEVEMENT_KILLED_WITH_TIGER, profile->getKilledWithTiger());
    } else if (killer->getTemplateID() == kKatyushaTypeId) {
        profile->setKilledWithKatyusha(profile->getKilledWithKatyusha() + 1);
        progress(Ids::ACHIEVEMENT_KILLED_WITH_KATYUSHA, profile->getKilledWithKatyusha());
    } else if (killer->getCategory() == UNIT_CATEGORY_INFANTRY) {
        profile->setKilledWithInfantry(profile->getKilledWithInfantry() + 1);
        progress(Ids::ACHIEVEMENT_KILLED_WITH_INFANTRY, profile->getKilledWithInfantry());
    }
    // The killer's own tally is read as it stands, so a fifth kill unlocks here only if it was
    // counted before this call. The steps add up: at 20 kills all three unlocks are sent.
    const int kills = killer->getKilledUnits();
    if (kills >= 5) {
        unlock(Ids::ACHIEVEMENT_KILLED_WITH_UNIT_1);
    }
    if (kills >= 10) {
        unlock(Ids::ACHIEVEMENT_KILLED_WITH_UNIT_2);
    }
    if (kills >= 20) {
        unlock(Ids::ACHIEVEMENT_KILLED_WITH_UNIT_3);
    }
}

void Achievements::onSurvivedCertainDeath()
{
    if (isValidState()) {
        unlock(Ids::ACHIEVEMENT_SURVIVE_CERTAIN_DEATH);
    }
}

} // namespace ashvale
