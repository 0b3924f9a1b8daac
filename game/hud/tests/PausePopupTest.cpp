/*
 * Drives the pause popup inside a running match, through real touches and the back key, and checks
 * its pages, its focus links and what leaving or surrendering sets off. A test fills the level and
 * starts the match, opens the popup, taps its buttons and then reads three records: the popup
 * itself, the events noted by MatchEvents and the leave calls gathered in left. The popup changes
 * its buttons with its page, so they are fetched again after each page change. The faction table
 * at the end needs no match.
 */
#include "game/hud/PausePopup.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelProtocol.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/model/CampaignData.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/model/LevelData.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/hud/tests/HudMatchTest.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/scenes/EndScene.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/ui/BasicSettingsNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/VolumeSlider.h"
#include "game/units/Unit.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Notes the popup and match events; keeps its own balance of interface blocks, which must never
// go below 0 and end at 0.
class MatchEvents : public IGameEventReceiver {
public:
    // Being a member of the fixture, the recorder registers before SetUp and unregisters after
    // TearDown, so it also hears what the match sends while it starts and ends.
    MatchEvents()
    {
        for (GameEvent event : {10, 11, 30, 31, 32}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    // The dispatcher is shared and would otherwise keep a pointer to a recorder that is gone.
    ~MatchEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }

    void handleEvent(const Message& message) override
    {
        events.push_back(message.getEventID());
        if (message.getEventID() == 10) {
            ++blocks;
        } else if (message.getEventID() == 11) {
            --blocks;
            // The lowest balance is kept because a release without a block could be evened out
            // later: 11 followed by 10 ends at 0 but leaves -1 here.
            lowest = std::min(lowest, blocks);
        } else if (message.getEventID() == 30) {
            const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
            // Stays null if event 30 arrives as anything but a PlayerMessage, which the surrender
            // test would then report.
            surrendering = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        } else if (message.getEventID() == 32) {
            leaveArgument = message.getArg1();
        }
    }

    std::vector<int> events;
    int blocks = 0;
    int lowest = 0;
    Player* surrendering = nullptr;
    // -1 means that no event 32 has come.
    int leaveArgument = -1;
};

// A running match on the fixture map with the popup's frames, and the leaving of it noted.
class PausePopupTest : public test::HudMatchTest {
protected:
    void SetUp() override
    {
        HudMatchTest::SetUp();
        // The handler is static and captures this fixture, so TearDown has to clear it before the
        // fixture goes away.
        PausePopup::setLeaveMatchHandler([this](GameMode mode, int faction) { left.emplace_back(mode, faction); });
    }

    void TearDown() override
    {
        PausePopup::setLeaveMatchHandler(nullptr);
        HudMatchTest::TearDown();
    }

    // A campaign match of one German side, or a pass-and-play match of a German and a Soviet side.
    void startMatch(GameMode mode)
    {
        // Sides are appended to the level, not replaced. A test that starts a second match must
        // clear the player data first.
        level->getPlayerData().push_back({0, 0, PLAYER_FRACTION_GERMAN});
        if (mode == GAME_MODE_PASS_AND_PLAY) {
            level->getPlayerData().push_back({4, 4, PLAYER_FRACTION_SOVIET});
            // Each side keeps a unit: a pass-and-play side without one has lost, and the match's
            // game-over popup would take the pause popup's place.
            for (int owner = 0; owner < 2; ++owner) {
                LevelDataUnit unit;
                // The units get ids 3 and 4 and stand at 1, 1 and at 4, 4, so neither an id nor a
                // tile is shared.
                unit.unitId = 3 + owner;
                unit.unitType = test::kTank;
                unit.player = owner;
                unit.x = owner == 0 ? 1 : 4;
                unit.y = owner == 0 ? 1 : 4;
                level->getUnitData().push_back(unit);
            }
        }
        runMatch(mode, 0);
    }

    // Buttons may hang under different parents, so their own rectangles are brought into world
    // space before they are compared.
    static kite::KTRect worldArea(kite::KTNode* node)
    {
        const kite::KTSize& size = node->getContentSize();
        return kite::KTRectApplyAffineTransform(kite::KTRect(0, 0, size.width, size.height),
                                                node->nodeToWorldTransform());
    }

    // Runs 0.6 seconds after showing, so that the popup has time to come in before a test touches
    // it.
    PausePopup* open()
    {
        PausePopup* popup = PausePopup::create(false);
        EXPECT_NE(popup, nullptr);
        popup->show(false);
        advance(0.6f);
        return popup;
    }

    // Touches the middle of the button in world space, so the touch takes the normal way through
    // the dispatcher and a covered button would not get it. The half second afterwards lets a page
    // change finish; the button passed in may no longer be on the page by then.
    void tap(MenuButton* button)
    {
        const kite::KTSize size = button->getContentSize();
        const kite::KTPoint at = button->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, size.height * 0.5f));
        touch(test::Phase::Began, 1, at.x, at.y);
        touch(test::Phase::Ended, 1, at.x, at.y);
        advance(0.5f);
    }

    // Goes through the director's keypad dispatcher and not to the popup, so it also works while
    // no popup is open.
    void backKey()
    {
        kite::KTDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
        advance(0.5f);
    }

    // Searches the whole tree below the node, each child before its own children. The node itself
    // is not tested, so an icon has to be a descendant.
    static bool hasIcon(kite::KTNode* node, const char* icon)
    {
        kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(icon);
        kite::KTArray* children = node->getChildren();
        // A node without children may have no array at all, hence the null test in the condition.
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            auto* sprite = dynamic_cast<kite::KTSprite*>(child);
            if ((sprite != nullptr && sprite->isFrameDisplayed(frame)) || hasIcon(child, icon)) {
                return true;
            }
        }
        return false;
    }

    // Without a controller the selection waits until one connects.
    static MenuButton* selected(PausePopup* popup)
    {
        ControlHandler* handler = popup->getControlHandler();
        return handler->getSelection() != nullptr ? handler->getSelection() : handler->getPendingSelection();
    }

    // Gives the text of a page whose content is a single label. Other content, such as the main
    // page's mission log, gives an empty string.
    static std::string pageText(PausePopup* popup)
    {
        auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
        return label != nullptr ? label->getString() : std::string();
    }

    MatchEvents events;
    // Mode and faction of each call to the leave handler, in order; empty as long as the match has
    // not been left through it.
    std::vector<std::pair<int, int>> left;
};

TEST_F(PausePopupTest, ButtonsAndFocusFollowTheGameMode)
{
    struct Case {
        GameMode mode;
        size_t leftButtons;
        bool surrender;
    };
    // The campaign case comes first and adds one side; the pass-and-play case then adds its own
    // two.
    for (const Case& c : {Case{GAME_MODE_CAMPAIGN, 3, true}, Case{GAME_MODE_PASS_AND_PLAY, 2, false}}) {
        SCOPED_TRACE(c.mode);
        startMatch(c.mode);
        PausePopup* popup = open();
        EXPECT_EQ(popup->isSurrenderAllowed(), c.surrender);
        ASSERT_EQ(popup->getLeftButtons().size(), c.leftButtons);
        ASSERT_EQ(popup->getRightButtons().size(), 1u);
        MenuButton* resume = popup->getRightButtons()[0];
        // The order on the left edge is fixed: exit, settings and, where it is allowed, surrender.
        // The other tests tap by these indices.
        MenuButton* exit = popup->getLeftButtons()[0];
        MenuButton* settings = popup->getLeftButtons()[1];
        EXPECT_TRUE(hasIcon(resume, "IconCancel"));
        EXPECT_TRUE(hasIcon(exit, "IconMenu"));
        EXPECT_TRUE(hasIcon(settings, "IconSettings"));
        // Each icon says what it does on hover and on focus, in every language's table.
        for (const std::vector<MenuButtonSprite*>* side : {&popup->getLeftButtons(), &popup->getRightButtons()}) {
            for (MenuButton* button : *side) {
                EXPECT_FALSE(button->getHintKey().empty());
                EXPECT_NE(qvutil::Language::getString(button->getHintKey()), "");
            }
        }
        // A short objectives box must not stack the left edge's buttons over each other: a tap
        // meant for one would reach the other.
        for (size_t i = 0; i < c.leftButtons; ++i) {
            for (size_t j = i + 1; j < c.leftButtons; ++j) {
                const kite::KTRect a = worldArea(popup->getLeftButtons()[i]);
                const kite::KTRect b = worldArea(popup->getLeftButtons()[j]);
                // The lower top minus the higher bottom is the height two buttons share. Spans of
                // 10 to 50 and 40 to 80 share 10 and fail; a gap gives a negative number. One
                // point is allowed for touching edges.
                EXPECT_LE(std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY()), 1.0f)
                    << "buttons " << i << " and " << j << " overlap";
            }
        }
        // The popup opens with the button selected that does no more than close it.
        EXPECT_EQ(selected(popup), resume);
        EXPECT_EQ(resume->getNextFocusLeft(), settings);
        EXPECT_EQ(resume->getNextFocusRight(), settings);
        EXPECT_EQ(exit->getNextFocusLeft(), resume);
        EXPECT_EQ(exit->getNextFocusUp(), settings);
        EXPECT_EQ(settings->getNextFocusRight(), resume);
        EXPECT_EQ(settings->getNextFocusDown(), exit);
        // The left buttons form a ring. Going up leads from exit to settings, surrender and back
        // to exit, and going down runs the other way round. Without surrender the ring is just
        // exit and settings, so up and down lead to the same button.
        if (c.surrender) {
            MenuButton* surrender = popup->getLeftButtons()[2];
            EXPECT_TRUE(hasIcon(surrender, "IconSurrender"));
            EXPECT_EQ(surrender->getNextFocusUp(), exit);
            EXPECT_EQ(surrender->getNextFocusDown(), settings);
            EXPECT_EQ(surrender->getNextFocusLeft(), resume);
            EXPECT_EQ(exit->getNextFocusDown(), surrender);
            EXPECT_EQ(settings->getNextFocusUp(), surrender);
        } else {
            EXPECT_EQ(exit->getNextFocusDown(), settings);
            EXPECT_EQ(settings->getNextFocusUp(), exit);
        }
        // Continue closes the popup.
        tap(resume);
        EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
        EXPECT_EQ(events.blocks, 0);
        // The old match has to go before the next case starts. If its player data stayed, the
        // second match would have three sides instead of two.
        director->replaceScene(kite::KTScene::create());
        advance(0.2f);
        level->getPlayerData().clear();
    }
}

TEST_F(PausePopupTest, TheMainPageShowsTheStartedObjectives)
{
    startMatch(GAME_MODE_CAMPAIGN);
    MissionManager* missions = MissionManager::sharedInstance();
    missions->createAndAddMission(1, true, "Hold the bridge");
    missions->createAndAddMission(2, true, "Take the town");
    // Both states are set before the popup is created. The finished mission has to be listed
    // beside the running one, each with its own icon.
    missions->getMissionById(1)->setStatus(SCRIPT_MISSION_IN_PROGRESS);
    missions->getMissionById(2)->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    PausePopup* popup = open();
    auto* log = dynamic_cast<MissionLog*>(popup->getCurrentContentNode());
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(hasIcon(log, "MissionProgress"));
    EXPECT_TRUE(hasIcon(log, "MissionDone"));
    // The log tags a mission's top frame with the mission id plus kTagTopFrame, so this is the
    // frame of mission 1.
    auto* top = dynamic_cast<kite::KTSprite*>(log->getChildByTag(1 + MissionLog::kTagTopFrame));
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isFrameDisplayed(
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("MissionFrameGoldTop2")));
}

// A pass-and-play match has no mission script: its objectives box names what wins it instead of
// standing empty.
TEST_F(PausePopupTest, APassAndPlayMatchNamesItsGoalInTheObjectivesBox)
{
    // Puts the text into the language table, so that the goal can be told from its bare key
    // further down.
    qvutil::Language::sharedInstance.parserCallback("T_PAUSE_GOAL_DESTROY_ALL", "Destroy every enemy unit.");
    startMatch(GAME_MODE_PASS_AND_PLAY);
    PausePopup* popup = open();
    auto* log = dynamic_cast<MissionLog*>(popup->getCurrentContentNode());
    ASSERT_NE(log, nullptr);
    std::vector<std::string> texts;
    // A std::function, because the lambda has to call itself by name for the children. Asking for
    // the label protocol finds labels of other classes than KTLabelTTF too.
    std::function<void(kite::KTNode*)> read = [&](kite::KTNode* node) {
        if (auto* label = dynamic_cast<kite::KTLabelProtocol*>(node)) {
            texts.push_back(label->getString());
        }
        kite::KTArray* children = node->getChildren();
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            read(static_cast<kite::KTNode*>(children->objectAtIndex(i)));
        }
    };
    read(log);
    const std::string goal = qvutil::Language::getString("T_PAUSE_GOAL_DESTROY_ALL");
    EXPECT_NE(goal, "T_PAUSE_GOAL_DESTROY_ALL");
    // The loop below would pass without a single text, so an empty box is ruled out here.
    ASSERT_FALSE(texts.empty());
    // The goal has to be the only wording in the box; a stray heading or mission title would fail.
    for (const std::string& text : texts) {
        EXPECT_EQ(text, goal);
    }
}

TEST_F(PausePopupTest, ExitAsksFirstAndBackReturnsToTheMainPage)
{
    startMatch(GAME_MODE_CAMPAIGN);
    PausePopup* popup = open();
    tap(popup->getLeftButtons()[0]);
    EXPECT_FALSE(popup->isOnMainPage());
    EXPECT_EQ(pageText(popup), "T_CONFIRM_EXIT");
    ASSERT_EQ(popup->getLeftButtons().size(), 1u);
    MenuButton* confirm = popup->getLeftButtons()[0];
    EXPECT_TRUE(hasIcon(confirm, "IconConfirm"));
    // Exit selects its confirming button, unlike surrender, which selects the button on the right.
    EXPECT_EQ(selected(popup), confirm);
    EXPECT_EQ(confirm->getNextFocusLeft(), popup->getRightButtons()[0]);

    // On a question page the back key goes one page back, and the popup stays open.
    backKey();
    EXPECT_TRUE(popup->isOnMainPage());
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), popup);
    EXPECT_EQ(popup->getLeftButtons().size(), 3u);

    // Two different buttons: the first tap opens the question, and index 0 is then the confirming
    // button of the new page.
    tap(popup->getLeftButtons()[0]);
    tap(popup->getLeftButtons()[0]);
    // A German campaign leaves with faction 3, as in the table of the faction test.
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_EQ(events.leaveArgument, 1);
    // Closing the popup and leaving the match must not both release the interface. A second event
    // 11 would take the balance to -1.
    EXPECT_EQ(std::count(events.events.begin(), events.events.end(), 11), 1);
    EXPECT_EQ(events.blocks, 0);
    EXPECT_EQ(events.lowest, 0);
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
}

TEST_F(PausePopupTest, ConfirmedSurrenderEndsTheMatchWithTheLostMusic)
{
    startMatch(GAME_MODE_CAMPAIGN);
    MissionManager* missions = MissionManager::sharedInstance();
    missions->createAndAddMission(1, true, "Hold the bridge");
    missions->createAndAddMission(2, false, "Take the town");
    missions->getMissionById(1)->setStatus(SCRIPT_MISSION_IN_PROGRESS);
    missions->getMissionById(2)->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    PausePopup* popup = open();
    tap(popup->getLeftButtons()[2]);
    EXPECT_EQ(pageText(popup), "T_CONFIRM_SURRENDER");
    // Once the page has swapped in, the question is shown whole inside the panel.
    kite::KTNode* question = popup->getCurrentContentNode();
    // The bounding box below is in the parent's coordinates, so the limits of 0 and the frame's
    // width and height hold only if the parent is the frame node.
    EXPECT_EQ(question->getParent(), popup->getFrameNode());
    EXPECT_TRUE(question->isVisible());
    EXPECT_FLOAT_EQ(question->getScale(), 1.0f);
    const kite::KTRect box = question->boundingBox();
    // An empty box would lie within any limits, so it must have an area.
    EXPECT_GT(box.size.width * box.size.height, 0.0f);
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), float(popup->getFrameWidth()));
    EXPECT_GE(box.getMinY(), 0.0f);
    EXPECT_LE(box.getMaxY(), float(popup->getFrameHeight()));
    // A careless press of the confirm key must not give up the match, so the selection rests on
    // the other side.
    EXPECT_EQ(selected(popup), popup->getRightButtons()[0]);
    tap(popup->getLeftButtons()[0]);
    EXPECT_TRUE(SoundSystem::sharedInstance()->isBackgroundLoopPlaying("music_game_lost"));
    // The order matters: the popup blocks the interface with 10 and releases it with 11 before the
    // surrender goes out as 30, followed by 31. Event 32 is absent, because a surrender does not
    // leave the match the way exit does.
    const std::vector<int> expected = {10, 11, 30, 31};
    EXPECT_EQ(events.events, expected);
    ASSERT_NE(events.surrendering, nullptr);
    EXPECT_EQ(events.surrendering->getFraction(), PLAYER_FRACTION_GERMAN);
    EXPECT_EQ(events.blocks, 0);
    EXPECT_EQ(Utility::getApplicationContext()->getInt("game.state"), 2);
    EXPECT_TRUE(left.empty());
    // The match's end fails what was still open.
    EXPECT_EQ(missions->getMissionById(1)->getStatus(), SCRIPT_MISSION_FAILED);
    EXPECT_EQ(missions->getMissionById(2)->getStatus(), SCRIPT_MISSION_ACCOMPLISHED);
    // The campaign's result screen follows through its short transition.
    advance(0.7f);
    EXPECT_NE(dynamic_cast<EndScene*>(director->getRunningScene()), nullptr);
}

TEST_F(PausePopupTest, SettingsChainTheSlidersAndLetThemGoOnTheWayBack)
{
    startMatch(GAME_MODE_PASS_AND_PLAY);
    PausePopup* popup = open();
    tap(popup->getLeftButtons()[1]);
    BasicSettingsNode* settings = popup->getSettingsNode();
    ASSERT_NE(settings, nullptr);
    // A copy, since the settings node and its own list are gone once the page is left.
    const std::vector<VolumeSlider*> sliders = settings->getSliders();
    // The checks below index the second slider. With exactly two, it is also the last one.
    ASSERT_GE(sliders.size(), 2u);
    MenuButton* cancel = popup->getRightButtons()[0];
    EXPECT_EQ(selected(popup), cancel);
    // The cancel button closes the chain: left and up enter it at the first slider, down at the
    // last, and both ends lead back to cancel.
    EXPECT_EQ(cancel->getNextFocusLeft(), sliders.front());
    EXPECT_EQ(cancel->getNextFocusUp(), sliders.front());
    EXPECT_EQ(cancel->getNextFocusDown(), sliders.back());
    EXPECT_EQ(sliders.front()->getNextFocusUp(), cancel);
    EXPECT_EQ(sliders.front()->getNextFocusDown(), sliders[1]);
    EXPECT_EQ(sliders[1]->getNextFocusUp(), sliders.front());
    EXPECT_EQ(sliders.back()->getNextFocusDown(), cancel);
    const std::vector<MenuButton*>& registered = popup->getControlHandler()->getButtons();
    EXPECT_NE(std::find(registered.begin(), registered.end(), sliders.front()), registered.end());

    // The right button closes the popup on the main page, but here it only goes back.
    tap(cancel);
    EXPECT_TRUE(popup->isOnMainPage());
    EXPECT_EQ(popup->getSettingsNode(), nullptr);
    const std::vector<MenuButton*>& after = popup->getControlHandler()->getButtons();
    // The slider may be destroyed by now, so its address is compared and never followed. Left
    // registered, it could still be given the focus.
    EXPECT_EQ(std::find(after.begin(), after.end(), sliders.front()), after.end());
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), popup);
}

TEST_F(PausePopupTest, EscapeInAMatchOpensThePausePopupAndEscapeAgainClosesIt)
{
    startMatch(GAME_MODE_CAMPAIGN);
    advance(1.0f);
    // A popup already on top would receive the key in place of the match.
    ASSERT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
    backKey();
    auto* popup = dynamic_cast<PausePopup*>(NotificationManager::sharedInstance()->getTopPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isOnMainPage());
    backKey();
    advance(0.5f);
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr);
}

// Uses no fixture, as the choice is a static function of its three arguments.
TEST(PausePopupFactionTest, LeavingChoosesTheFactionOfTheLevelSelection)
{
    struct Case {
        GameMode mode;
        bool tutorial;
        int firstFaction;
        int expected;
    };
    // The first side counts only in a campaign: German gives 3, Soviet 2 and neutral 0. A tutorial
    // gives 1 even with a German side, and the other two modes give 0 whatever the side.
    const Case cases[] = {
        {GAME_MODE_CAMPAIGN, false, PLAYER_FRACTION_GERMAN, 3},
        {GAME_MODE_CAMPAIGN, false, PLAYER_FRACTION_SOVIET, 2},
        {GAME_MODE_CAMPAIGN, false, PLAYER_FRACTION_NEUTRAL, 0},
        {GAME_MODE_CAMPAIGN, true, PLAYER_FRACTION_GERMAN, 1},
        {GAME_MODE_PASS_AND_PLAY, false, PLAYER_FRACTION_GERMAN, 0},
        {GAME_MODE_ONLINE, false, PLAYER_FRACTION_SOVIET, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PausePopup::getSelectedFaction(c.mode, c.tutorial, c.firstFaction), c.expected) << c.mode;
    }
}

} // namespace
} // namespace ashvale
