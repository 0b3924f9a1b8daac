/*
 * Declares one Game Center module for all platforms and fills its backend data with numbered
 * achievement entries and one leaderboard. The table supplies the achievements, and the function
 * writes three text values for each.
 */
#include "framework/services/socialgaming/SocialGamingManager.h"

#include <string>

namespace {

// Type and steps stay text because they are passed on as backend data unparsed. In the table,
// "default" entries have 1 step and "incremental" ones more.
struct Achievement {
    const char* suffix;
    const char* type;
    const char* steps;
};

// An entry's position becomes part of its keys, so inserting or moving a row renumbers those after
// it.
const Achievement kAchievements[] = {
    {"rank.lieutenant", "default", "1"},
    {"rank.major", "default", "1"},
    {"rank.general.5", "default", "1"},
    {"strategist", "incremental", "25"},
    {"unstoppable", "incremental", "1000"},
    {"campaign.tutorial", "default", "1"},
    {"campaign.rasputin", "default", "1"},
    {"campaign.ashVale", "default", "1"},
    {"campaign.adlerAuge", "default", "1"},
    {"campaign.redvengeance", "default", "1"},
    {"campaign.kakarow", "default", "1"},
    {"campaign.wunderwaffe", "default", "1"},
    {"campaign.borderbattles", "default", "1"},
    {"campaign.reconquest", "default", "1"},
    {"campaign.reuter", "default", "1"},
    {"campaign.fortress", "default", "1"},
    {"campaign.spearhead", "default", "1"},
    {"campaign.avalanche", "default", "1"},
    {"campaign.arty462", "default", "1"},
    {"meatgrinder", "incremental", "100"},
    {"scrapMetal", "incremental", "50"},
    {"fighterAce", "incremental", "50"},
    {"tigerAce", "incremental", "100"},
    {"rocketRain", "incremental", "75"},
    {"shockTroops", "incremental", "50"},
    {"killingSpree", "default", "1"},
    {"frenzy", "default", "1"},
    {"dominating", "default", "1"},
    {"landslideVictory", "default", "1"},
    {"blitzkrieg", "default", "1"},
    {"invincible", "default", "1"},
    {"campaign.raid", "default", "1"},
};

}  // namespace

namespace qvinternal {

void readSocialGamingManagerConfiguration(qvutil::SocialGamingManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("SocialGamingPlugin", "gamecenter", all);
    manager->setBackendData("SocialGamingPlugin", "gamecenter.debug.logs", "true", all);
    // The count comes from the array, so a new row needs no change here.
    for (size_t index = 0; index < sizeof(kAchievements) / sizeof(kAchievements[0]); ++index) {
        const Achievement& achievement = kAchievements[index];
        // Row 3, strategist, gives the stem "gamecenter.achievement.3", with type "incremental"
        // and steps "25" stored under it.
        const std::string stem = "gamecenter.achievement." + std::to_string(index);
        manager->setBackendData("SocialGamingPlugin", stem + ".gameId", std::string("grp.com.qv.ashvalefree.") +
                                achievement.suffix, all);
        manager->setBackendData("SocialGamingPlugin", stem + ".type", achievement.type, all);
        manager->setBackendData("SocialGamingPlugin", stem + ".steps", achievement.steps, all);
    }
    manager->setBackendData("SocialGamingPlugin", "gamecenter.leaderboard.0.gameId", "grp.com.qv.ashvalefree.lb.xp",
                            all);
}

}  // namespace qvinternal
