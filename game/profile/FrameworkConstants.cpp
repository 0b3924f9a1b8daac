/*
 * Defines the values behind the identifiers that the game hands to outside services and to its
 * framework. Callers such as Achievements.cpp use only the constant's name, so the text that a
 * service must recognize is written in this one place. The strings are built during static
 * initialization, in the order written here, and code in another source file that runs at that
 * stage may find them not yet constructed. The flags and the version code are plain constants and
 * do not have that limit.
 */
#include "game/profile/FrameworkConstants.h"

namespace qvutil {

// Sent by Achievements::finishMap once each level of a campaign has been finished perfectly. One
// id serves whichever campaign it was, so a second perfect campaign sends the same unlock again.
const std::string FrameworkConstants::ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN = "grp.com.qv.ashvalefree.landslideVictory";
// The flag only states availability. Achievements.cpp sends its reports without reading it, so
// turning a flag to false would not by itself stop a report from there.
const bool FrameworkConstants::ACHIEVEMENT_ALL_SEC_OBJ_CAMPAIGN_AVAILABLE = true;
// The limit of ten turns is not part of this text; finishMap holds it as a number, so a change of
// one does not carry over to the other.
const std::string FrameworkConstants::ACHIEVEMENT_COMPLETE_MISSION_TURNS_10 = "grp.com.qv.ashvalefree.blitzkrieg";
const bool FrameworkConstants::ACHIEVEMENT_COMPLETE_MISSION_TURNS_10_AVAILABLE = true;
// A progress achievement: countWonMap sends the total of won maps, and the number of steps needed
// for the unlock is not held here.
const std::string FrameworkConstants::ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST = "grp.com.qv.ashvalefree.strategist";
const bool FrameworkConstants::ACHIEVEMENT_FIGHT_MATCHES_STRATEGIST_AVAILABLE = true;
// The last part of a campaign's id is a word, not its number, so an id cannot be put together from
// the constant's name. Which campaign earns which id is decided by the table in Achievements.cpp,
// keyed by campaign id.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_1 = "grp.com.qv.ashvalefree.campaign.ashVale";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_1_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_2 = "grp.com.qv.ashvalefree.campaign.adlerAuge";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_2_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_3 = "grp.com.qv.ashvalefree.campaign.kakarow";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_3_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_4 = "grp.com.qv.ashvalefree.campaign.fortress";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_4_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_5 = "grp.com.qv.ashvalefree.campaign.reuter";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_5_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_6 = "grp.com.qv.ashvalefree.campaign.avalanche";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_6_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_7 = "grp.com.qv.ashvalefree.campaign.arty462";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_GER_CAMP_7_AVAILABLE = true;
// Needs more than a rank: onIncreaseXP sends it at rank 6 with more than three stars.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_GENERAL_5 = "grp.com.qv.ashvalefree.rank.general.5";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_GENERAL_5_AVAILABLE = true;
// Sent from rank 2 upward and again on each later gain of experience, so the same id reaches
// GameServiceReports many times.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_LIEUTENANT = "grp.com.qv.ashvalefree.rank.lieutenant";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_LIEUTENANT_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_MAJOR = "grp.com.qv.ashvalefree.rank.major";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RANK_MAJOR_AVAILABLE = true;
// Upper and lower case are mixed among the campaign ids, some words being joined with a capital
// and others not. Copy each exactly as the service has it rather than evening them out.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_1 = "grp.com.qv.ashvalefree.campaign.rasputin";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_1_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_2 = "grp.com.qv.ashvalefree.campaign.redvengeance";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_2_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_3 = "grp.com.qv.ashvalefree.campaign.wunderwaffe";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_3_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_4 = "grp.com.qv.ashvalefree.campaign.borderbattles";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_4_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_5 = "grp.com.qv.ashvalefree.campaign.reconquest";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_5_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_6 = "grp.com.qv.ashvalefree.campaign.spearhead";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_6_AVAILABLE = true;
// Without a leading blank: the service's id has none, so a padded id never matched.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_7 = "grp.com.qv.ashvalefree.campaign.raid";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_7_AVAILABLE = true;
// Shares the `campaign` part with the fourteen numbered campaigns and is unlocked through the same
// table, by finishing the last level of the tutorial campaign.
const std::string FrameworkConstants::ACHIEVEMENT_FINISHED_TUTORIAL = "grp.com.qv.ashvalefree.campaign.tutorial";
const bool FrameworkConstants::ACHIEVEMENT_FINISHED_TUTORIAL_AVAILABLE = true;
// The aircraft, infantry and tank ids here are chosen by the victim's category, whatever unit made
// the kill.
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_AIRCRAFT = "grp.com.qv.ashvalefree.fighterAce";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_AIRCRAFT_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_INFANTRY = "grp.com.qv.ashvalefree.meatgrinder";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_INFANTRY_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_TANKS = "grp.com.qv.ashvalefree.scrapMetal";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_TANKS_AVAILABLE = true;
// The infantry, Katyusha and Tiger ids below are chosen by the killer instead. One kill can
// therefore report twice: infantry destroying a tank moves both the tank id and this one.
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_INFANTRY = "grp.com.qv.ashvalefree.shockTroops";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_INFANTRY_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_KATYUSHA = "grp.com.qv.ashvalefree.rocketRain";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_KATYUSHA_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_TIGER = "grp.com.qv.ashvalefree.tigerAce";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_TIGER_AVAILABLE = true;
// The numbers 1 to 3 are steps, not kill counts: onUnitKilled sends them at 5, 10 and 20 kills by
// a single unit.
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_1 = "grp.com.qv.ashvalefree.killingSpree";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_1_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_2 = "grp.com.qv.ashvalefree.frenzy";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_2_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_3 = "grp.com.qv.ashvalefree.dominating";
const bool FrameworkConstants::ACHIEVEMENT_KILLED_WITH_UNIT_3_AVAILABLE = true;
// A plain unlock with no counter in the profile behind it.
const std::string FrameworkConstants::ACHIEVEMENT_SURVIVE_CERTAIN_DEATH = "grp.com.qv.ashvalefree.invincible";
const bool FrameworkConstants::ACHIEVEMENT_SURVIVE_CERTAIN_DEATH_AVAILABLE = true;
const std::string FrameworkConstants::ACHIEVEMENT_WALK_TILES_INFANTRY = "grp.com.qv.ashvalefree.unstoppable";
const bool FrameworkConstants::ACHIEVEMENT_WALK_TILES_INFANTRY_AVAILABLE = true;

// Takes a score, not steps, through Achievements::submitGameScore. Its text starts like the
// achievement ids, so only the constant's name keeps the two kinds apart in code.
const std::string FrameworkConstants::LEADERBOARD_XP = "grp.com.qv.ashvalefree.lb.xp";
const bool FrameworkConstants::LEADERBOARD_XP_AVAILABLE = true;

// Store ids lack the `grp.` start of the achievement ids. The number only tells the packs apart;
// how much gold a pack holds is not stated here.
const std::string FrameworkConstants::PURCHASE_ID_GOLD_PACK_01 = "com.qv.ashvalefree.gold_pack_01";
const bool FrameworkConstants::PURCHASE_ID_GOLD_PACK_01_AVAILABLE = true;
const std::string FrameworkConstants::PURCHASE_ID_GOLD_PACK_02 = "com.qv.ashvalefree.gold_pack_02";
const bool FrameworkConstants::PURCHASE_ID_GOLD_PACK_02_AVAILABLE = true;
const std::string FrameworkConstants::PURCHASE_ID_GOLD_PACK_03 = "com.qv.ashvalefree.gold_pack_03";
const bool FrameworkConstants::PURCHASE_ID_GOLD_PACK_03_AVAILABLE = true;
const std::string FrameworkConstants::PURCHASE_ID_GOLD_PACK_04 = "com.qv.ashvalefree.gold_pack_04";
const bool FrameworkConstants::PURCHASE_ID_GOLD_PACK_04_AVAILABLE = true;
const std::string FrameworkConstants::PURCHASE_ID_GOLD_PACK_05 = "com.qv.ashvalefree.gold_pack_05";
const bool FrameworkConstants::PURCHASE_ID_GOLD_PACK_05_AVAILABLE = true;
const std::string FrameworkConstants::PURCHASE_ID_REMOVE_ADS = "com.qv.ashvalefree.remove_ads";
const bool FrameworkConstants::PURCHASE_ID_REMOVE_ADS_AVAILABLE = true;

// Event ids of the game-services backend.
const std::string FrameworkConstants::QUEST_EVENT_CAPTURE_BUILDING = "ZivAveVA3vEVAVOZJg";
// The event ids share all but their last two characters, and some differ only in the case of the
// last one, as with the ids for any unit and for tanks in this group. Compare them exactly and
// copy them whole.
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNIT = "ZivAveVA3vEVAVOZKw";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_INFANTRY = "ZivAveVA3vEVAVOZLA";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_KATYUSHA = "ZivAveVA3vEVAVOZLQ";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_NEW_UNITS = "ZivAveVA3vEVAVOZSQ";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_TANKS = "ZivAveVA3vEVAVOZLg";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_TIGER = "ZivAveVA3vEVAVOZLw";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_AIRPLANE = "ZivAveVA3vEVAVOZKQ";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_INFANTRY = "ZivAveVA3vEVAVOZKA";
const std::string FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_TANK = "ZivAveVA3vEVAVOZKg";
const std::string FrameworkConstants::QUEST_EVENT_MOVE_UNIT_INFANTRY = "ZivAveVA3vEVAVOZMA";
const std::string FrameworkConstants::QUEST_EVENT_PLAY_THROUGH_TUTORIALS = "ZivAveVA3vEVAVOZJw";
const std::string FrameworkConstants::QUEST_EVENT_SUPPLY_UNIT = "ZivAveVA3vEVAVOZMg";
const std::string FrameworkConstants::QUEST_EVENT_WIN_MISSION = "ZivAveVA3vEVAVOZMw";
const std::string FrameworkConstants::QUEST_EVENT_WIN_MISSION_WITH_OBJECTIVES = "ZivAveVA3vEVAVOZMQ";

// For display, not for ordering: compared as text, 1.12.10 would come before 1.12.9, because 1
// sorts before 9.
const std::string FrameworkConstants::FRAMEWORK_BUILD_VERSION_NAME = "1.12.10";
// A whole number, so two builds can be compared directly; it is kept by hand beside the name, and
// neither is derived from the other.
const int32_t FrameworkConstants::FRAMEWORK_BUILD_VERSION_CODE = 78;
const std::string FrameworkConstants::FRAMEWORK_COPYRIGHT_STRING = "\u00A9 2026";
// Differs from the start of the service and store ids, which say `ashvalefree`, so those ids
// cannot be built from this name.
const std::string FrameworkConstants::FRAMEWORK_PACKAGE_NAME = "com.qv.ashvale";
// Both identifiers are written as 32 hexadecimal digits without dashes; a parser that expects the
// dashed form would need them put in first.
const std::string FrameworkConstants::FRAMEWORK_PRODUCT_UUID = "3c1e8d2b7a6f4e05b9d1c8a2e4f60b7d";
const std::string FrameworkConstants::FRAMEWORK_PROJECT_UUID = "a81f0c5e92d34b6a7e0f1c29d5b8a364";
// The four names are lower-case text and differ only by content, so a comparison has to match them
// exactly.
const std::string FrameworkConstants::FRAMEWORK_SOCIALGAMING_GAMECENTER = "gamecenter";
const std::string FrameworkConstants::FRAMEWORK_SOCIALGAMING_GAMEROOM = "gameroom";
const std::string FrameworkConstants::FRAMEWORK_SOCIALGAMING_GOOGLEPLAY = "googleplay";
const std::string FrameworkConstants::FRAMEWORK_SOCIALGAMING_OFFLINE = "offline";

}  // namespace qvutil
