/*
 * Checks how popup and subtitle texts are put together from a language text with {NAME}
 * placeholders and the manager's text parameters. The fixture writes its own texts and rank names
 * into the shared language table, gives the profile a name and a rank, and empties the parameters.
 * A test then adds parameters, has a popup or subtitle built and compares the finished text.
 * Building a text uses the parameters up, so what a test adds counts for the next text and no
 * further.
 */
#include "game/script/PopupManager.h"

#include <gtest/gtest.h>

#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/core/Utility.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/ScriptPopup.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/tests/PopupTestFrames.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// A callback target whose methods do nothing. The tests read a popup's text and its script
// function names and press no button.
class PopupAnswers : public kite::KTObject {
public:
    void onAccept() {}
    void onCancel() {}
};

class PopupManagerTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        qvutil::Language& table = qvutil::Language::sharedInstance;
        table.parserCallback("T_TEST_ORDERS", "{PLAYERRANK} {PLAYERNAME}, take {TARGET}!");
        table.parserCallback("T_PLAYERNAME_DEFAULT", "Commander");
        // The index is the rank number, so the experience for rank 3 set below makes the player a
        // "Captain".
        const char* ranks[] = {"Corporal", "Sergeant", "Lieutenant", "Captain", "Major", "Colonel", "General"};
        for (int rank = 0; rank < 7; ++rank) {
            table.parserCallback("T_RANK_" + std::to_string(rank), ranks[rank]);
        }
        profile = PlayerProfile::sharedInstance();
        profile->setName("Mira");
        profile->setXp(Utility::getXpForRank(3));
        manager = PopupManager::sharedInstance();
        // Starts from no parameters. The first value of a name wins, so one left over would beat
        // the value a test adds.
        manager->preparePopupText();
    }

    void TearDown() override
    {
        // Clears the notification layer while the answers object, the callback target of the shown
        // popups, still exists; it is destroyed only with the fixture.
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        PopupManager::purgeInstance();
        PlayerProfile::purgeInstance();
        UiSceneTest::TearDown();
    }

    // The text of a popup built from `key` and shown, as the player reads it.
    std::string popupText(const std::string& key)
    {
        auto* popup = dynamic_cast<ScriptPopup*>(
            manager->createPopup(key, &answers, static_cast<kite::SEL_CallFunc>(&PopupAnswers::onAccept),
                                 static_cast<kite::SEL_CallFunc>(&PopupAnswers::onCancel), "onYes", "onNo"));
        EXPECT_NE(nullptr, popup);
        // EXPECT_NE does not leave the function, and a gtest ASSERT cannot be used in one that
        // returns a value, so a null popup is turned away by hand.
        if (popup == nullptr) {
            return "";
        }
        EXPECT_EQ("onYes", popup->getScriptAcceptFuncname());
        EXPECT_EQ("onNo", popup->getScriptCancelFuncname());
        popup->show(true);
        auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
        return label != nullptr ? label->getString() : "";
    }

    test::PopupTestFrames popupFrames;
    test::SubtitleTestFrames subtitleFrames;
    PlayerProfile* profile = nullptr;
    PopupManager* manager = nullptr;
    PopupAnswers answers;
};

TEST_F(PopupManagerTest, TheFirstValueOfANameWinsUntilTheParametersAreEmptied)
{
    manager->addTextParameter("TARGET", "the bridge");
    manager->addTextParameter("TARGET", "the hill");
    EXPECT_EQ("the bridge", manager->getTextParameters().at("TARGET"));
    manager->preparePopupText();
    EXPECT_TRUE(manager->getTextParameters().empty());
    // The same name and value that lost two steps earlier is taken now, because the name is free
    // again.
    manager->addTextParameter("TARGET", "the hill");
    EXPECT_EQ("the hill", manager->getTextParameters().at("TARGET"));
}

TEST_F(PopupManagerTest, APopupFillsTheDefaultsAndEmptiesTheParameters)
{
    manager->addTextParameter("TARGET", "the bridge");
    EXPECT_EQ("Captain Mira, take the bridge!", popupText("T_TEST_ORDERS"));
    EXPECT_TRUE(manager->getTextParameters().empty());
    // Nothing carries over: only the defaults fill the second popup.
    EXPECT_EQ("Captain Mira, take {TARGET}!", popupText("T_TEST_ORDERS"));
}

TEST_F(PopupManagerTest, ACallersNameOverridesTheProfilesForOnePopup)
{
    // The caller's name goes in before the popup is built. As the first value wins, the profile's
    // "Mira" cannot replace it, and the second popup shows "Mira" again.
    manager->addTextParameter("PLAYERNAME", "Sparrow");
    manager->addTextParameter("TARGET", "the mill");
    EXPECT_EQ("Captain Sparrow, take the mill!", popupText("T_TEST_ORDERS"));
    EXPECT_EQ("Captain Mira, take {TARGET}!", popupText("T_TEST_ORDERS"));
}

TEST_F(PopupManagerTest, TheRankTextFollowsTheProfilesExperience)
{
    const struct {
        int xp;
        const char* rank;
    } cases[] = {{0, "Corporal"}, {Utility::getXpForRank(1), "Sergeant"}, {Utility::getXpForRank(6), "General"}};
    for (const auto& entry : cases) {
        profile->setXp(entry.xp);
        manager->addDefaultParameter();
        EXPECT_EQ(entry.rank, manager->getTextParameters().at("PLAYERRANK")) << entry.xp;
        EXPECT_EQ("Mira", manager->getTextParameters().at("PLAYERNAME"));
        // Without emptying the parameters after each case the first rank, "Corporal", would hold
        // its place and the later ranks would not be taken.
        manager->preparePopupText();
    }
}

TEST_F(PopupManagerTest, ASubtitleIsAScriptSubtitleOfTheFilledText)
{
    manager->addTextParameter("TARGET", "the ford");
    Subtitle* subtitle = manager->createSubtitle("T_TEST_ORDERS", 2);
    ASSERT_NE(nullptr, subtitle);
    EXPECT_EQ("Captain Mira, take the ford!", subtitle->getString());
    EXPECT_EQ(2, subtitle->getType());
    EXPECT_TRUE(manager->getTextParameters().empty());
    // A key without a text shows itself.
    EXPECT_EQ("T_TEST_MISSING", manager->createSubtitle("T_TEST_MISSING", 2)->getString());
}

} // namespace
} // namespace ashvale
