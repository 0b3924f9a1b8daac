/*
 * Declares the fixed identifiers as static members of one class, which holds no state and needs no
 * instance. The values are defined in the matching source file, so a changed id or flag needs only
 * that file compiled again, not its users. For the same reason a user cannot read a value at
 * compile time. A new constant needs both its declaration here and its definition there; with the
 * declaration alone, code that uses it compiles but does not link.
 */
#ifndef QVUTIL_FRAMEWORKCONSTANTS_H
#define QVUTIL_FRAMEWORKCONSTANTS_H

#include <cstdint>
#include <string>

namespace qvutil {

// The product's identifiers towards the outside services (achievements, leaderboard, store,
// quest events) and its identity towards the framework. Each service id has an `_AVAILABLE` flag
// saying whether the product offers it.
class FrameworkConstants {
public:
    // An id and its flag are tied by name only. Nothing in the types links them, so a new
    // achievement needs both lines added together.
    static const std::string ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN;
    // Without a value in sight of the caller, the flag serves in an ordinary `if` but not in `if
    // constexpr` or a static_assert.
    static const bool ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN_AVAILABLE;
    static const std::string ACHIEVEMENT_COMPLETE_MISSION_TURNS_10;
    static const bool ACHIEVEMENT_COMPLETE_MISSION_TURNS_10_AVAILABLE;
    static const std::string ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST;
    static const bool ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST_AVAILABLE;
    // Two runs of seven campaigns follow, GER here and RUS further down. The number at the end is
    // the campaign's place in the name only; the game finds the constant through the numeric
    // campaign id.
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_1;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_1_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_2;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_2_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_3;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_3_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_4;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_4_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_5;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_5_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_6;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_6_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_GER_CAMP_7;
    static const bool ACHIEVEMENT_FINISHED_GER_CAMP_7_AVAILABLE;
    // The three rank ids stand in alphabetical order, not by rank: the lieutenant comes first in
    // play, then the major, then the general.
    static const std::string ACHIEVEMENT_FINISHED_RANK_GENERAL_5;
    static const bool ACHIEVEMENT_FINISHED_RANK_GENERAL_5_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RANK_LIEUTENANT;
    static const bool ACHIEVEMENT_FINISHED_RANK_LIEUTENANT_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RANK_MAJOR;
    static const bool ACHIEVEMENT_FINISHED_RANK_MAJOR_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_1;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_1_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_2;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_2_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_3;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_3_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_4;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_4_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_5;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_5_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_6;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_6_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_RUS_CAMP_7;
    static const bool ACHIEVEMENT_FINISHED_RUS_CAMP_7_AVAILABLE;
    static const std::string ACHIEVEMENT_FINISHED_TUTORIAL;
    static const bool ACHIEVEMENT_FINISHED_TUTORIAL_AVAILABLE;
    // Two families of kill counts start here. KILLED_ with a kind of unit counts by what was
    // destroyed, KILLED_WITH_ by what did the destroying; passing one for the other compiles
    // without complaint, as each is a plain string.
    static const std::string ACHIEVEMENT_KILLED_AIRCRAFT;
    static const bool ACHIEVEMENT_KILLED_AIRCRAFT_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_INFANTRY;
    static const bool ACHIEVEMENT_KILLED_INFANTRY_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_TANKS;
    static const bool ACHIEVEMENT_KILLED_TANKS_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_WITH_INFANTRY;
    static const bool ACHIEVEMENT_KILLED_WITH_INFANTRY_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_WITH_KATYUSHA;
    static const bool ACHIEVEMENT_KILLED_WITH_KATYUSHA_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_WITH_TIGER;
    static const bool ACHIEVEMENT_KILLED_WITH_TIGER_AVAILABLE;
    // Unlike the other kill ids, these three depend on the tally of one unit and are unlocked
    // outright instead of being sent as progress.
    static const std::string ACHIEVEMENT_KILLED_WITH_UNIT_1;
    static const bool ACHIEVEMENT_KILLED_WITH_UNIT_1_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_WITH_UNIT_2;
    static const bool ACHIEVEMENT_KILLED_WITH_UNIT_2_AVAILABLE;
    static const std::string ACHIEVEMENT_KILLED_WITH_UNIT_3;
    static const bool ACHIEVEMENT_KILLED_WITH_UNIT_3_AVAILABLE;
    static const std::string ACHIEVEMENT_SURVIVE_CERTAIN_DEATH;
    static const bool ACHIEVEMENT_SURVIVE_CERTAIN_DEATH_AVAILABLE;
    // Fed from a running total in the profile, so the value sent with it grows over all games
    // played with that profile.
    static const std::string ACHIEVEMENT_WALK_TILES_INFANTRY;
    static const bool ACHIEVEMENT_WALK_TILES_INFANTRY_AVAILABLE;

    // Goes to sendScore, not to the achievement calls. The type would not catch a mix-up, since
    // both take a std::string.
    static const std::string LEADERBOARD_XP;
    static const bool LEADERBOARD_XP_AVAILABLE;

    // The numbers keep two digits, so the packs sort in order as text as well.
    static const std::string PURCHASE_ID_GOLD_PACK_01;
    static const bool PURCHASE_ID_GOLD_PACK_01_AVAILABLE;
    static const std::string PURCHASE_ID_GOLD_PACK_02;
    static const bool PURCHASE_ID_GOLD_PACK_02_AVAILABLE;
    static const std::string PURCHASE_ID_GOLD_PACK_03;
    static const bool PURCHASE_ID_GOLD_PACK_03_AVAILABLE;
    static const std::string PURCHASE_ID_GOLD_PACK_04;
    static const bool PURCHASE_ID_GOLD_PACK_04_AVAILABLE;
    static const std::string PURCHASE_ID_GOLD_PACK_05;
    static const bool PURCHASE_ID_GOLD_PACK_05_AVAILABLE;
    // A purchase of its own beside the gold packs. AdBannerManager does not look at it and gives
    // the same answer with or without it.
    static const std::string PURCHASE_ID_REMOVE_ADS;
    static const bool PURCHASE_ID_REMOVE_ADS_AVAILABLE;

    // These ids have no availability flags, so code that loops or generates over id and flag pairs
    // must leave this group out.
    static const std::string QUEST_EVENT_CAPTURE_BUILDING;
    // Counts any destroyed unit, going by its name, while the longer names below narrow it by
    // destroyer or by victim: UNITS_WITH_ names the destroyer, UNIT_ followed by a kind names the
    // victim.
    static const std::string QUEST_EVENT_DESTROY_UNIT;
    static const std::string QUEST_EVENT_DESTROY_UNITS_WITH_INFANTRY;
    static const std::string QUEST_EVENT_DESTROY_UNITS_WITH_KATYUSHA;
    static const std::string QUEST_EVENT_DESTROY_UNITS_WITH_NEW_UNITS;
    static const std::string QUEST_EVENT_DESTROY_UNITS_WITH_TANKS;
    static const std::string QUEST_EVENT_DESTROY_UNITS_WITH_TIGER;
    static const std::string QUEST_EVENT_DESTROY_UNIT_AIRPLANE;
    static const std::string QUEST_EVENT_DESTROY_UNIT_INFANTRY;
    static const std::string QUEST_EVENT_DESTROY_UNIT_TANK;
    static const std::string QUEST_EVENT_MOVE_UNIT_INFANTRY;
    static const std::string QUEST_EVENT_PLAY_THROUGH_TUTORIALS;
    static const std::string QUEST_EVENT_SUPPLY_UNIT;
    static const std::string QUEST_EVENT_WIN_MISSION;
    static const std::string QUEST_EVENT_WIN_MISSION_WITH_OBJECTIVES;

    // The name is text and the code is a number; a release has to update both, since nothing here
    // checks that they agree.
    static const std::string FRAMEWORK_BUILD_VERSION_NAME;
    static const int32_t FRAMEWORK_BUILD_VERSION_CODE;
    static const std::string FRAMEWORK_COPYRIGHT_STRING;
    static const std::string FRAMEWORK_PACKAGE_NAME;
    // Kept as text, not as a parsed value, so equality means the same digits in the same letter
    // case.
    static const std::string FRAMEWORK_PRODUCT_UUID;
    static const std::string FRAMEWORK_PROJECT_UUID;
    // The possible names of the social gaming service, with one for having none. These are the
    // values to compare with; which of them applies is not recorded in this class.
    static const std::string FRAMEWORK_SOCIALGAMING_GAMECENTER;
    static const std::string FRAMEWORK_SOCIALGAMING_GAMEROOM;
    static const std::string FRAMEWORK_SOCIALGAMING_GOOGLEPLAY;
    static const std::string FRAMEWORK_SOCIALGAMING_OFFLINE;
};

}  // namespace qvutil

#endif
