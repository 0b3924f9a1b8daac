/*
 * Checks the store of records that screens read their frames and texts from, and the constants
 * that name the game to outside services. Two tests write a record, change their local one and
 * read the stored one back, which shows that the setter copied it. Another lets
 * ProductData::fillSharedData() fill an empty store and compares the result. The store is a
 * singleton that the fixture purges after each test, so no record reaches the next one.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/profile/FrameworkConstants.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/ProductData.h"
#include "game/ui/SharedData.h"

namespace ashvale {
namespace {

// The member initialiser runs when the fixture is built, once per test, so after the purge in
// TearDown() the next test fetches a new instance. The pointer must not be used after the purge.
class SharedDataTest : public ::testing::Test {
protected:
    void TearDown() override { valeshare::SharedData::purgeInstance(); }

    valeshare::SharedData* shared = valeshare::SharedData::sharedInstance();
};

TEST_F(SharedDataTest, PopupDataIsCopiedIn)
{
    valeshare::PopupData data;
    data.leftNormalFrame = "ButtonRight1Front";
    data.flipRight = true;
    shared->setPopupData(data);
    // Changing the local record after the call would show through if the store had kept a
    // reference to it.
    data.leftNormalFrame = "changed";
    EXPECT_EQ("ButtonRight1Front", shared->getPopupData().leftNormalFrame);
    EXPECT_TRUE(shared->getPopupData().flipRight);
}

TEST_F(SharedDataTest, SettersCopyWholeRecords)
{
    // The fields get different values, so one copied into the wrong place shows up.
    valeshare::PlayMoreData playMore;
    playMore.plateFrame = "plate";
    playMore.headlineFrame = "headline";
    playMore.headlineTextKey = "T_KEY";
    playMore.entries = {{"logoA", "plateA", "linkA"}, {"logoB", "plateB", "linkB"}};
    shared->setPlayMoreData(playMore);
    playMore.entries.clear();
    playMore.plateFrame = "changed";

    valeshare::FactionData factions;
    factions.leftNameKey = "left";
    factions.rightNameKey = "right";
    factions.tutorialNameKey = "tutorial";
    factions.leftFactionFrame = "leftFrame";
    factions.rightFactionFrame = "rightFrame";
    factions.spare1 = "one";
    factions.spare2 = "two";
    factions.factionFontSize = 12;
    factions.tutorialFontSize = 13;
    shared->setFactionData(factions);
    factions.factionFontSize = 0;

    const valeshare::PlayMoreData& storedPlayMore = shared->getPlayMoreData();
    EXPECT_EQ("plate", storedPlayMore.plateFrame);
    EXPECT_EQ("headline", storedPlayMore.headlineFrame);
    EXPECT_EQ("T_KEY", storedPlayMore.headlineTextKey);
    // Stops the test here on a wrong size, since the lines after it index entries 0 and 1.
    ASSERT_EQ(2u, storedPlayMore.entries.size());
    EXPECT_EQ("linkB", storedPlayMore.entries[1].storeLink);
    EXPECT_EQ("plateA", storedPlayMore.entries[0].plateFrame);

    // A later record replaces the entry list rather than adding to it.
    valeshare::PlayMoreData shorter;
    // Two entries are stored before and one now: adding would give 3 with logoA first, replacing
    // gives 1 with logoC first.
    shorter.entries = {{"logoC", "plateC", "linkC"}};
    shared->setPlayMoreData(shorter);
    ASSERT_EQ(1u, shared->getPlayMoreData().entries.size());
    EXPECT_EQ("logoC", shared->getPlayMoreData().entries[0].logoFrame);

    const valeshare::FactionData& storedFactions = shared->getFactionData();
    EXPECT_EQ("left", storedFactions.leftNameKey);
    EXPECT_EQ("right", storedFactions.rightNameKey);
    EXPECT_EQ("tutorial", storedFactions.tutorialNameKey);
    EXPECT_EQ("leftFrame", storedFactions.leftFactionFrame);
    EXPECT_EQ("rightFrame", storedFactions.rightFactionFrame);
    EXPECT_EQ("one", storedFactions.spare1);
    EXPECT_EQ("two", storedFactions.spare2);
    EXPECT_EQ(12, storedFactions.factionFontSize);
    EXPECT_EQ(13, storedFactions.tutorialFontSize);
}

TEST_F(SharedDataTest, StartsEmptyAndStartUpFillsTheProductRecords)
{
    // One field of each record stands for its state before start-up: the empty string, 0 and
    // false.
    EXPECT_TRUE(shared->getPlayMoreData().plateFrame.empty());
    EXPECT_EQ(0, shared->getFactionData().factionFontSize);
    EXPECT_FALSE(shared->getPopupData().flipRight);

    ProductData::fillSharedData();

    const valeshare::PlayMoreData& playMore = shared->getPlayMoreData();
    EXPECT_EQ("PlayMoreVales_plate", playMore.plateFrame);
    EXPECT_EQ("PlayMoreVales_plate_headline", playMore.headlineFrame);
    EXPECT_EQ("T_PLAY_OTHER_VALES", playMore.headlineTextKey);
    EXPECT_TRUE(playMore.entries.empty()) << "no titles to promote: the page stays hidden";
    const valeshare::FactionData& factions = shared->getFactionData();
    EXPECT_EQ("T_MULTIPLAYER_ARMYNAME_SOVIETS", factions.leftNameKey);
    EXPECT_EQ("T_MULTIPLAYER_ARMYNAME_GERMANY", factions.rightNameKey);
    EXPECT_EQ("T_CAMPAIGN_TUTORIAL_NAME", factions.tutorialNameKey);
    EXPECT_EQ("FactionSoviet", factions.leftFactionFrame);
    EXPECT_EQ("FactionGerman", factions.rightFactionFrame);
    // Both sizes are compared with what the language configuration answers at this moment and not
    // with a fixed number, so a change of size 1 there does not break the test.
    EXPECT_EQ(LanguageConfig::getFontSize(1), factions.factionFontSize);
    EXPECT_EQ(LanguageConfig::getFontSize(1), factions.tutorialFontSize);
    const valeshare::PopupData& popup = shared->getPopupData();
    // Left and right share one normal frame. The two sides are told apart by the flip flags, which
    // is why flipLeft is expected false and flipRight true.
    for (const std::string* frame : {&popup.leftNormalFrame, &popup.rightNormalFrame}) {
        EXPECT_EQ("ButtonRight1Front", *frame);
    }
    EXPECT_EQ("ButtonRightPressed1Front", popup.leftPressedFrame);
    EXPECT_EQ("ButtonRight1SelectFront", popup.rightSelectedFrame);
    EXPECT_FALSE(popup.flipLeft);
    EXPECT_TRUE(popup.flipRight);
}

TEST(FrameworkConstantsTest, ServiceIdentifiersMatchTheServicesExactly)
{
    using qvutil::FrameworkConstants;
    // The raid campaign's id once began with a blank and never matched the service's.
    EXPECT_EQ("grp.com.qv.ashvalefree.campaign.raid", FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_7);
    EXPECT_TRUE(FrameworkConstants::ACHIEVEMENT_FINISHED_RUS_CAMP_7_AVAILABLE);
    EXPECT_EQ("grp.com.qv.ashvalefree.lb.xp", FrameworkConstants::LEADERBOARD_XP);
    EXPECT_EQ("com.qv.ashvalefree.remove_ads", FrameworkConstants::PURCHASE_ID_REMOVE_ADS);

    const std::string quests[] = {FrameworkConstants::QUEST_EVENT_CAPTURE_BUILDING,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNIT,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_INFANTRY,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_KATYUSHA,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_NEW_UNITS,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_TANKS,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNITS_WITH_TIGER,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_AIRPLANE,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_INFANTRY,
                                  FrameworkConstants::QUEST_EVENT_DESTROY_UNIT_TANK,
                                  FrameworkConstants::QUEST_EVENT_MOVE_UNIT_INFANTRY,
                                  FrameworkConstants::QUEST_EVENT_PLAY_THROUGH_TUTORIALS,
                                  FrameworkConstants::QUEST_EVENT_SUPPLY_UNIT,
                                  FrameworkConstants::QUEST_EVENT_WIN_MISSION,
                                  FrameworkConstants::QUEST_EVENT_WIN_MISSION_WITH_OBJECTIVES};
    // A set keeps one copy of equal strings, so a duplicate among the 15 ids leaves fewer than 15
    // entries. A new id has to be added to the array and to the count below.
    std::set<std::string> distinct;
    for (const std::string& id : quests) {
        SCOPED_TRACE(id);
        EXPECT_EQ(18u, id.size());
        // find_first_not_of() answers npos when no character lies outside the list, so a blank, a
        // dash or a line end inside an id fails here.
        EXPECT_EQ(std::string::npos, id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
        distinct.insert(id);
    }
    EXPECT_EQ(15u, distinct.size());

    for (const std::string* uuid : {&FrameworkConstants::FRAMEWORK_PRODUCT_UUID, &FrameworkConstants::FRAMEWORK_PROJECT_UUID}) {
        // The form is 32 lower-case hex digits; dashes and capitals are refused.
        EXPECT_EQ(32u, uuid->size());
        EXPECT_EQ(std::string::npos, uuid->find_first_not_of("0123456789abcdef"));
    }
    // Raising the build version code means changing this number with it.
    EXPECT_EQ(78, FrameworkConstants::FRAMEWORK_BUILD_VERSION_CODE);
}

} // namespace
} // namespace ashvale
