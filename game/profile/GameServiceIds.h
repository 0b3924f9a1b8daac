/*
 * Compile-time string constants with no functions and no state: code picks one by its C++ name and
 * hands its text to a reporting call. Achievements, one leaderboard and quest events sit side by
 * side, and each member has the same type, a plain C string pointer. The compiler therefore
 * accepts a quest event where an achievement is expected, and the prefix of the name is the one
 * guard against it. The text is what leaves the program; the constant's name is just a handle to
 * it.
 */
#ifndef ASHVALE_PROFILE_GAMESERVICEIDS_H
#define ASHVALE_PROFILE_GAMESERVICEIDS_H

namespace ashvale {

// The achievement, leaderboard and quest event identifiers of the game service, named as the
// product constants name them; the hooks reach them through one alias, so the product constants
// can take their place.
struct GameServiceIds {
    // As static constexpr members these need no definition in a source file, so including the
    // header is enough to use them.
    static constexpr const char* ACHIEVEMENT_FINISHED_RANK_LIEUTENANT = "grp.com.qv.ashvalefree.rank.lieutenant";
    static constexpr const char* ACHIEVEMENT_FINISHED_RANK_MAJOR = "grp.com.qv.ashvalefree.rank.major";
    static constexpr const char* ACHIEVEMENT_FINISHED_RANK_GENERAL_5 = "grp.com.qv.ashvalefree.rank.general.5";
    static constexpr const char* ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST = "grp.com.qv.ashvalefree.strategist";
    // The ending follows no rule that could be derived from the constant's name, here
    // "unstoppable" for walked tiles, so an identifier has to be looked up in this table and
    // cannot be assembled from parts.
    static constexpr const char* ACHIEVEMENT_WALK_TILES_INFANTRY = "grp.com.qv.ashvalefree.unstoppable";
    static constexpr const char* ACHIEVEMENT_FINISHED_TUTORIAL = "grp.com.qv.ashvalefree.campaign.tutorial";
    // The campaign number is absent from the text: RUS_CAMP_1 ends in "rasputin". Two swapped
    // texts would still compile and would credit the wrong campaign.
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_1 = "grp.com.qv.ashvalefree.campaign.rasputin";
    // Upper and lower case count: this ending has a capital V, while "ashvalefree" in front of it
    // has none.
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_1 = "grp.com.qv.ashvalefree.campaign.ashVale";
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_2 = "grp.com.qv.ashvalefree.campaign.adlerAuge";
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_2 = "grp.com.qv.ashvalefree.campaign.redvengeance";
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_3 = "grp.com.qv.ashvalefree.campaign.kakarow";
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_3 = "grp.com.qv.ashvalefree.campaign.wunderwaffe";
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_4 = "grp.com.qv.ashvalefree.campaign.borderbattles";
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_5 = "grp.com.qv.ashvalefree.campaign.reconquest";
    // GER_CAMP_5 stands before GER_CAMP_4. The order of the lines has no effect, since members are
    // reached by name and not by position.
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_5 = "grp.com.qv.ashvalefree.campaign.reuter";
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_4 = "grp.com.qv.ashvalefree.campaign.fortress";
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_6 = "grp.com.qv.ashvalefree.campaign.spearhead";
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_6 = "grp.com.qv.ashvalefree.campaign.avalanche";
    static constexpr const char* ACHIEVEMENT_FINISHED_GER_CAMP_7 = "grp.com.qv.ashvalefree.campaign.arty462";
    static constexpr const char* ACHIEVEMENT_KILLED_INFANTRY = "grp.com.qv.ashvalefree.meatgrinder";
    static constexpr const char* ACHIEVEMENT_KILLED_TANKS = "grp.com.qv.ashvalefree.scrapMetal";
    static constexpr const char* ACHIEVEMENT_KILLED_AIRCRAFT = "grp.com.qv.ashvalefree.fighterAce";
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_TIGER = "grp.com.qv.ashvalefree.tigerAce";
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_KATYUSHA = "grp.com.qv.ashvalefree.rocketRain";
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_INFANTRY = "grp.com.qv.ashvalefree.shockTroops";
    // UNIT_1 to UNIT_3 are three unrelated texts, so a loop over the number cannot build them from
    // a common stem.
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_UNIT_1 = "grp.com.qv.ashvalefree.killingSpree";
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_UNIT_2 = "grp.com.qv.ashvalefree.frenzy";
    static constexpr const char* ACHIEVEMENT_KILLED_WITH_UNIT_3 = "grp.com.qv.ashvalefree.dominating";
    static constexpr const char* ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN = "grp.com.qv.ashvalefree.landslideVictory";
    static constexpr const char* ACHIEVEMENT_COMPLETE_MISSION_TURNS_10 = "grp.com.qv.ashvalefree.blitzkrieg";
    static constexpr const char* ACHIEVEMENT_SURVIVE_CERTAIN_DEATH = "grp.com.qv.ashvalefree.invincible";
    // The blank at the front is the identifier's own; the configuration carries it too.
    static constexpr const char* ACHIEVEMENT_FINISHED_RUS_CAMP_7 = " grp.com.qv.ashvalefree.campaign.raid";
    // Meant for the leaderboardId parameter of sendScore, which takes a score with it; the
    // achievement calls take the constants above.
    static constexpr const char* LEADERBOARD_XP = "grp.com.qv.ashvalefree.lb.xp";

    // The fifteen quest texts share their first sixteen characters and differ in the last two, so
    // one mistyped letter at the end can name another event of this list.
    static constexpr const char* QUEST_EVENT_CAPTURE_BUILDING = "ZivAveVA3vEVAVOZJg";
    static constexpr const char* QUEST_EVENT_DESTROY_UNIT = "ZivAveVA3vEVAVOZKw";
    static constexpr const char* QUEST_EVENT_DESTROY_UNITS_WITH_INFANTRY = "ZivAveVA3vEVAVOZLA";
    static constexpr const char* QUEST_EVENT_DESTROY_UNITS_WITH_KATYUSHA = "ZivAveVA3vEVAVOZLQ";
    static constexpr const char* QUEST_EVENT_DESTROY_UNITS_WITH_NEW_UNITS = "ZivAveVA3vEVAVOZSQ";
    static constexpr const char* QUEST_EVENT_DESTROY_UNITS_WITH_TANKS = "ZivAveVA3vEVAVOZLg";
    static constexpr const char* QUEST_EVENT_DESTROY_UNITS_WITH_TIGER = "ZivAveVA3vEVAVOZLw";
    static constexpr const char* QUEST_EVENT_DESTROY_UNIT_AIRPLANE = "ZivAveVA3vEVAVOZKQ";
    static constexpr const char* QUEST_EVENT_DESTROY_UNIT_INFANTRY = "ZivAveVA3vEVAVOZKA";
    static constexpr const char* QUEST_EVENT_DESTROY_UNIT_TANK = "ZivAveVA3vEVAVOZKg";
    static constexpr const char* QUEST_EVENT_MOVE_UNIT_INFANTRY = "ZivAveVA3vEVAVOZMA";
    static constexpr const char* QUEST_EVENT_PLAY_THROUGH_TUTORIALS = "ZivAveVA3vEVAVOZJw";
    static constexpr const char* QUEST_EVENT_SUPPLY_UNIT = "ZivAveVA3vEVAVOZMg";
    static constexpr const char* QUEST_EVENT_WIN_MISSION = "ZivAveVA3vEVAVOZMw";
    static constexpr const char* QUEST_EVENT_WIN_MISSION_WITH_OBJECTIVES = "ZivAveVA3vEVAVOZMQ";
};

} // namespace ashvale

#endif
