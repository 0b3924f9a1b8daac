#include "game/ui/QuestPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTTouchDelegate.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/services/socialgaming/SocialGamingQuest.h"
#include "game/profile/QuestHandler.h"
#include "game/ui/NumberLabel.h"
#include "game/scenes/QuestPopupServices.h"
#include "game/ui/tests/ControllerSceneTest.h"
#include "game/ui/tests/SettingsTestSupport.h"

namespace ashvale {
namespace {

// Texts with their placeholders, as the string table gives them.
class TextServices : public test::ScreenServices {
public:
    // Two keys give a text with a placeholder, so a label reading "Done: Scout" proves that the
    // notice filled it in. Any other key comes back as itself, which lets a test look for the bare
    // key on a label.
    std::string getLanguageString(const std::string& key) override
    {
        if (key == "T_QUEST_COMPLETE") {
            return "Done: {QUESTNAME}";
        }
        if (key == "T_XPERIA_REWARDS_POPUP_BUTTON") {
            return "{GOLD} gold";
        }
        return key;
    }
};

// Counts the touches that get past the interface, as the map's delegate would.
class MapDelegate : public kite::KTTouchDelegate {
public:
    // Returning true claims the touch, as a delegate that handles it would. The count goes up once
    // per touch that begins here, whatever happens to the touch later.
    bool ktTouchBegan(kite::KTTouch*, kite::KTEvent*) override
    {
        ++touches;
        return true;
    }
    int touches = 0;
};

class QuestPopupTest : public test::SettingsSceneTest {
protected:
    // The base set-up runs first because the steps after it use what it prepares, such as the
    // profile. The 100 gold is the base amount that the payment sums in the tests start from.
    void SetUp() override
    {
        SettingsSceneTest::SetUp();
        Utility::setServices(&texts);
        addFrame("PopupLarge_01", 300, 24);
        addFrame("PopupLarge_02", 300, 40);
        addFrame("PopupLarge_04", 300, 24);
        addFrame("QuestIcon", 28, 28);
        addFrame("GoldIcon", 24, 24);
        profile->setGold(100);
    }

    // The handler goes before the quests, so that it is gone when the records it was given lose
    // the fixture's reference. The services pointer is cleared while the texts member still
    // exists, since Utility would otherwise keep the address of a destroyed object. The base is
    // torn down last, mirroring SetUp.
    void TearDown() override
    {
        QuestHandler::purgeInstance();
        QuestHandler::setServices(nullptr);
        // Gives back the reference that new left with the fixture for each record made by quest().
        for (qvutil::SocialGamingQuest* quest : quests) {
            quest->release();
        }
        Utility::setServices(nullptr);
        SettingsSceneTest::TearDown();
    }

    // Builds a record whose reward data has a length but no terminating zero, so whoever parses it
    // must go by the size passed along. The identifier comes from the number of records made so
    // far ("q0", then "q1"), which keeps identifiers distinct within one test. An empty reward is
    // fine: the array has zero length and memcpy copies nothing. The fixture holds the record
    // until TearDown, so callers must not release it.
    qvutil::SocialGamingQuest* quest(const std::string& name, const std::string& reward)
    {
        char* data = new char[reward.size()];
        std::memcpy(data, reward.data(), reward.size());
        auto* record = new qvutil::SocialGamingQuest("", "q" + std::to_string(quests.size()), name, "Win a battle.",
                                                     "", 0, 0, "", "", 0, 0, 0, reward.size(), data);
        quests.push_back(record);
        return record;
    }

    // Picks the QuestPopups out of the manager's children by dynamic_cast, so other kinds of node
    // are passed over, and a missing child array counts as no notices. The pointers are not
    // retained: use them before the next frame, which may remove a notice.
    static std::vector<QuestPopup*> shownNotices()
    {
        std::vector<QuestPopup*> shown;
        kite::KTArray* children = NotificationManager::sharedInstance()->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* notice = dynamic_cast<QuestPopup*>(children->objectAtIndex(i))) {
                shown.push_back(notice);
            }
        }
        return shown;
    }

    // Looks at direct children only and compares the whole text, so a label nested deeper or one
    // with extra words does not match.
    static bool hasLabel(kite::KTNode* node, const std::string& text)
    {
        for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
            auto* label = dynamic_cast<kite::KTLabelTTF*>(node->getChildren()->objectAtIndex(i));
            if (label != nullptr && text == label->getString()) {
                return true;
            }
        }
        return false;
    }

    // Runs whole frames of 0.05 s, so a time that is no multiple of that is rounded up. The small
    // tolerance absorbs the error of repeated float subtraction: 0.25 s takes five frames, not a
    // sixth for a tiny remainder.
    void advanceBy(float seconds)
    {
        for (; seconds > 1e-4f; seconds -= 0.05f) {
            frame(0.05);
        }
    }

    TextServices texts;
    std::vector<qvutil::SocialGamingQuest*> quests;
};

// The notices here are created but never shown, so the checks also pin down that the gold is paid
// when the notice is built.
TEST_F(QuestPopupTest, RewardIsClampedAndPaidOnlyWithAVersion)
{
    // The label's amount and the paid amount are kept apart because they can differ. A reward of 0
    // becomes 1250, 1499 stays as it is and 2000 is cut to 1500. Without a version line the notice
    // still shows 1400 but pays nothing.
    struct Case {
        const char* data;
        int shown;
        int paid;
    };
    const Case cases[] = {
        {"version:1\ngoldReward:0", 1250, 1250},
        {"version:1\ngoldReward:1499", 1499, 1499},
        {"version:1\ngoldReward:2000", 1500, 1500},
        {"goldReward:1400", 1400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Read anew in each round because the payments add up: 100 grows to 1350, 2849 and 4349,
        // and stays there in the last case.
        const int before = profile->getGold();
        QuestPopup* notice = QuestPopup::createQuestRewardPopup(quest("Sharpshooter", c.data));
        ASSERT_NE(nullptr, notice);
        EXPECT_EQ(QUEST_POPUP_COMPLETED, notice->getPopupType());
        EXPECT_EQ(before + c.paid, profile->getGold());
        EXPECT_TRUE(hasLabel(notice, "Done: Sharpshooter"));
        // The expected number goes through the same grouping function as the game's labels, so the
        // test does not depend on the separator.
        EXPECT_TRUE(hasLabel(notice, NumberLabel::groupedText(c.shown) + " gold"));
        EXPECT_GE(notice->getMoveScale(), QuestPopup::kMinMoveScale);
        EXPECT_LE(notice->getMoveScale(), QuestPopup::kMaxMoveScale);
    }
}

TEST_F(QuestPopupTest, NoticesAreNumberedAndKeepTheirMoveScaleInRange)
{
    QuestPopup* announcement = QuestPopup::createNewQuestRecievedPopup(false);
    ASSERT_NE(nullptr, announcement);
    EXPECT_FLOAT_EQ(0.6f, announcement->getMoveScale());
    EXPECT_FLOAT_EQ(3.0f, announcement->getDisplayTime());
    // TextServices has no text for this key, so the label carries the key itself.
    EXPECT_TRUE(hasLabel(announcement, "T_QUEST_NEW_MULTIPLE"));
    EXPECT_FLOAT_EQ(375.0f, announcement->getContentSize().width);
    EXPECT_FLOAT_EQ(64.0f, announcement->getContentSize().height);

    QuestPopup* details = QuestPopup::createNewQuestPopup(quest("Scout", ""));
    ASSERT_NE(nullptr, details);
    // Compared with the other notice's number instead of a fixed one, since earlier tests may
    // already have used some. Both kinds of notice draw from the same count.
    EXPECT_EQ(announcement->getId() + 1, details->getId());
    EXPECT_FLOAT_EQ(7.0f, details->getDisplayTime());
    EXPECT_TRUE(hasLabel(details, "Scout"));
    EXPECT_TRUE(hasLabel(details, "Win a battle."));
    EXPECT_GE(details->getMoveScale(), 0.6f);
    EXPECT_LE(details->getMoveScale(), 0.9f);

    // The setter clamps instead of refusing: 0.2 ends at the lower bound 0.6 and 2.0 at the upper
    // bound 0.9.
    details->setMoveScale(0.2f);
    EXPECT_FLOAT_EQ(0.6f, details->getMoveScale());
    details->setMoveScale(2.0f);
    EXPECT_FLOAT_EQ(0.9f, details->getMoveScale());
}

// A touch beside the risen notice is not the notice's: it reaches what lies there (here the map)
// and the notice stays. A touch on it dismisses it at once and goes no further.
TEST_F(QuestPopupTest, OnlyATouchOnTheNoticeDismissesItAndNoneBesideItIsTaken)
{
    MapDelegate map;
    // Registered as a swallowing delegate at priority 10. The notice has to be asked before it, or
    // the second tap below would raise the count to two.
    director->getTouchDispatcher()->addTargetedDelegate(&map, 10, true);
    QuestPopup* notice = QuestPopup::createNewQuestRecievedPopup(true);
    notice->show();
    // A notice on screen does not make the manager active, unlike what one might expect after
    // show().
    EXPECT_FALSE(NotificationManager::sharedInstance()->isActive());
    // Runs a little past the slide, so the height read next is the resting height and can be
    // compared exactly later on.
    advanceBy(QuestPopup::kSlideTime + 0.1f);
    const float height = notice->getPosition().y;
    EXPECT_GT(height, 0.0f);
    // Far above the notice, where a menu's button stands.
    touch(test::Phase::Began, 1, 240, 300);
    touch(test::Phase::Ended, 1, 240, 300);
    EXPECT_EQ(1, map.touches) << "the tap goes to what lies there";
    advanceBy(0.25f);
    EXPECT_FLOAT_EQ(notice->getPosition().y, height) << "and the notice stays";

    // On the notice: the middle of its plate.
    const kite::KTPoint middle = notice->convertToWorldSpace(
        kite::KTPoint(notice->getContentSize().width * 0.5f, notice->getContentSize().height * 0.8f));
    touch(test::Phase::Began, 2, middle.x, middle.y);
    touch(test::Phase::Ended, 2, middle.x, middle.y);
    EXPECT_EQ(1, map.touches);
    // After 0.25 s the notice must have started down, which shows that the tap cut its display
    // time short. The next half second is enough for it to finish and leave the manager.
    advanceBy(0.25f);
    EXPECT_LT(notice->getPosition().y, height);
    advanceBy(0.5f);
    EXPECT_TRUE(shownNotices().empty());
    // The dispatcher holds a pointer to a local variable, so the delegate has to be taken out
    // before the test returns.
    director->getTouchDispatcher()->removeDelegate(&map);
}

// The quest sheet closed: the notices on screen leave with the ones chained after them, and the
// quests the sheet showed are taken on without a notice of their own.
TEST_F(QuestPopupTest, NoticesLeaveWhenTheQuestSheetClosesAndItsQuestsGetNone)
{
    // Gives the handler the services through which it makes and shows notices. TearDown purges the
    // handler before clearing them.
    QuestHandler::setServices(QuestPopupServices::sharedInstance());
    QuestHandler* handler = QuestHandler::sharedInstance();
    qvutil::SocialGamingQuest* scout = quest("Scout", "");
    qvutil::SocialGamingQuest* sharpshooter = quest("Sharpshooter", "");
    for (qvutil::SocialGamingQuest* offered : {scout, sharpshooter}) {
        offered->state = qvutil::SocialGamingQuest::QUEST_OPEN;
    }
    handler->onQuestsReceived("", {scout, sharpshooter});
    // Covers the handler's delay before the first notice, the slide up and a margin of four
    // frames.
    advanceBy(QuestHandler::kPopupDelay + QuestPopup::kSlideTime + 0.2f);
    ASSERT_EQ(shownNotices().size(), 1u) << "the first of a chain of three";

    // One call has two effects to check: the notice on screen slides out, and those still waiting
    // in the chain are dropped.
    handler->questsSeenOnSheet();
    advanceBy(QuestPopup::kSlideTime + 0.2f);
    EXPECT_TRUE(shownNotices().empty());
    qvutil::SocialGamingQuest* marksman = quest("Marksman", "");
    marksman->state = qvutil::SocialGamingQuest::QUEST_OPEN;
    handler->onQuestsReceived("", {marksman});
    // Twenty seconds outlast the display times of 3 s and 7 s, which leaves room for a forgotten
    // notice to come up. Checking after each frame catches even one that shows briefly.
    for (float t = 0.0f; t < 20.0f; t += 0.05f) {
        frame(0.05);
        ASSERT_TRUE(shownNotices().empty()) << "no notice of the chain or of the sheet's quests at " << t;
    }
    EXPECT_FALSE(handler->arePopupsActive());
    EXPECT_TRUE(handler->getNewQuests().empty());
}

// Risen, a notice shows whole: its plate closes with its bottom edge above the window's edge, and
// its texts stand on the plate.
TEST_F(QuestPopupTest, ARisenNoticeShowsWholeAboveTheWindowsEdge)
{
    // Holds factories, not notices, so that each notice is built in its own round, after the one
    // before has left the screen.
    const std::function<QuestPopup*()> notices[] = {
        [] { return QuestPopup::createNewQuestRecievedPopup(false); },
        [this] { return QuestPopup::createNewQuestPopup(quest("Scout", "")); },
        [this] { return QuestPopup::createQuestRewardPopup(quest("Sharpshooter", "version:1\ngoldReward:1000")); }};
    for (const auto& create : notices) {
        QuestPopup* notice = create();
        ASSERT_NE(nullptr, notice);
        SCOPED_TRACE(notice->getPopupType());
        notice->show();
        advanceBy(QuestPopup::kSlideTime + 0.1f);
        // The extremes start far outside the window, so the first box measured replaces them.
        float plateBottom = 1e9f;
        float plateTop = -1e9f;
        float lowestText = 1e9f;
        for (unsigned int i = 0; i < notice->getChildrenCount(); ++i) {
            auto* child = static_cast<kite::KTNode*>(notice->getChildren()->objectAtIndex(i));
            if (!child->isVisible()) {
                continue;
            }
            // The child's own rectangle is carried into world space, so the position and scale of
            // the notice and of the child both count.
            const kite::KTRect box =
                kite::KTRectApplyAffineTransform(kite::KTRect(0, 0, child->getContentSize().width,
                                                              child->getContentSize().height),
                                                 child->nodeToWorldTransform());
            if (dynamic_cast<kite::KTLabelTTF*>(child) != nullptr) {
                lowestText = std::min(lowestText, box.getMinY());
            } else if (child->getZOrder() < 0) {
                // Pieces of the plate are told from the other sprites by their negative z order.
                // Labels were sorted out before this, whatever their order.
                plateBottom = std::min(plateBottom, box.getMinY());
                plateTop = std::max(plateTop, box.getMaxY());
            }
        }
        EXPECT_GT(plateBottom, 0.0f) << "the plate's bottom edge shows";
        EXPECT_GE(lowestText, plateBottom);
        EXPECT_LT(plateTop, 320.0f);
        // Lets the notice slide out fully, so the next one is measured alone.
        notice->dismiss();
        advanceBy(QuestPopup::kSlideTime + 0.1f);
    }
}

TEST_F(QuestPopupTest, ClaimedQuestsShowAsAChainOneAfterAnother)
{
    QuestHandler::setServices(QuestPopupServices::sharedInstance());
    QuestHandler* handler = QuestHandler::sharedInstance();
    for (const char* name : {"First", "Second", "Third"}) {
        handler->onQuestClaimed("", quest(name, "version:1\ngoldReward:1000"));
    }
    // One frame is enough for the handler to build and pay all three, yet too short for the first
    // to be shown.
    frame(0.05);
    EXPECT_TRUE(handler->arePopupsActive());
    // All three are paid as they are built.
    EXPECT_EQ(100 + 3 * 1000, profile->getGold());
    EXPECT_TRUE(shownNotices().empty());

    std::vector<std::string> order;
    // Remembers the notice seen last, so one that stays up for many frames is recorded once.
    // Comparing pointers is enough because all three notices are built before the first is shown
    // and so have different addresses.
    QuestPopup* last = nullptr;
    for (float t = 0.0f; t < 40.0f; t += 0.05f) {
        frame(0.05);
        const std::vector<QuestPopup*> shown = shownNotices();
        ASSERT_LE(shown.size(), 1u) << "two notices at once at " << t;
        if (!shown.empty() && shown.front() != last) {
            last = shown.front();
            for (const char* name : {"First", "Second", "Third"}) {
                if (hasLabel(last, std::string("Done: ") + name)) {
                    order.push_back(name);
                }
            }
        }
    }
    EXPECT_EQ((std::vector<std::string>{"First", "Second", "Third"}), order);
    EXPECT_TRUE(shownNotices().empty());
    EXPECT_FALSE(handler->arePopupsActive());
}

} // namespace
} // namespace ashvale
