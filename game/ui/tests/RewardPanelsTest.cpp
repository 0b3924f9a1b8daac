/*
 * Plays the part of the screens that open the consent, device reward and like panels, and checks
 * what each answer leaves behind. Caller opens a panel in a popup, wires its buttons to the
 * gamepad and receives the callbacks, in which it updates the profile. The tests press pad buttons
 * or click directly, wait for the popup to close, then compare counters, the gold and a profile
 * read back from disk. A fake clock decides when the like offer is due, and a temporary directory
 * holds the profile file. Much of the state is process-wide, so the fixture sets it before use and
 * resets it afterwards.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/KTFileUtils.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/Context.h"
#include "game/core/tests/HeardEvents.h"
#include "game/ui/AnalyticsNode.h"
#include "game/ui/FacebookLikeNode.h"
#include "game/profile/SpecialRewards.h"
#include "game/ui/SpecialRewardsNode.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/scenes/NotificationManager.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/ControllerSceneTest.h"
#include "game/ui/tests/PopupTestFrames.h"

namespace ashvale {
namespace test {
namespace {

using Strings = std::vector<std::string>;

// Fixed device facts that SpecialRewards accepts as a rewardable machine, so the result does not
// depend on the computer running the tests.
class FakeDevice : public SpecialRewards::DeviceFacts {
public:
    std::string getVendorName() override { return "Sony Corporation"; }
    std::string getDeviceName() override { return "x86_64"; }
};

// What the main menu and the end-of-mission screen do around the panels: open them in popups
// with the gamepad wired up, and record the answers.
class Caller : public kite::KTObject {
public:
    // Saves at once, because the tests read the answer back from the file and not from the profile
    // in memory.
    void onConsentAccept()
    {
        ++accepted;
        PlayerProfile::sharedInstance()->setAnalyticsPopupState(true);
        PlayerProfile::sharedInstance()->save();
    }
    void onConsentDecline()
    {
        ++declined;
        PlayerProfile::sharedInstance()->setAnalyticsPopupState(false);
        PlayerProfile::sharedInstance()->save();
    }
    // The panel only reports back; the payment is made here, by rewardPlayer.
    void onSpecialReward()
    {
        ++done;
        SpecialRewards::rewardPlayer();
    }
    // Serves both the like button and the cancel button. It gives back the block count that
    // offerLike took and stamps the time from which the next offer is counted, so it must run once
    // for each offer.
    void onLikeFinished()
    {
        ++done;
        Utility::decrementBlockCount();
        PlayerProfile::sharedInstance()->updateLastFacebookLike();
    }

    // Registers the panel's buttons with the popup's control handler, without which the gamepad
    // could not reach them. The back key is routed to the panel, so that it counts as an answer
    // and does not just close the popup. The first button, accept, is selected after the popup is
    // shown, so pressing A at once means yes. A null target is allowed and leaves the answer
    // unreported.
    Popup* showConsent(kite::KTObject* target)
    {
        AnalyticsNode* node = AnalyticsNode::create(target, static_cast<kite::SEL_CallFunc>(&Caller::onConsentAccept),
                                                    static_cast<kite::SEL_CallFunc>(&Caller::onConsentDecline));
        Popup* popup = Popup::createWithNodeLarge(node);
        for (MenuButton* button : node->getButtons()) {
            popup->getControlHandler()->registerButton(button);
        }
        popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&AnalyticsNode::onBackKey), node);
        popup->show(true);
        popup->getControlHandler()->setSelection(node->getButtons().front());
        return popup;
    }

    // Works like showConsent for a panel with a single button. The back key goes to the panel here
    // too, and the reward is paid either way.
    Popup* showSpecialReward()
    {
        SpecialRewardsNode* node =
            SpecialRewardsNode::create(this, static_cast<kite::SEL_CallFunc>(&Caller::onSpecialReward));
        Popup* popup = Popup::createWithNode(node);
        popup->getControlHandler()->registerButton(node->getButtons().front());
        popup->setBackKeyBehaviour(static_cast<kite::SEL_CallFunc>(&SpecialRewardsNode::onBackKey), node);
        popup->show(true);
        popup->getControlHandler()->setSelection(node->getButtons().front());
        return popup;
    }

    // Null when the prompt is not due or another popup is up.
    Popup* offerLike()
    {
        if (!PlayerProfile::sharedInstance()->showFacebookLikePopup() ||
            NotificationManager::sharedInstance()->hasActivePopups()) {
            return nullptr;
        }
        // Taken only once the offer is certain, after the early return. Both ways out of the popup
        // lead to onLikeFinished, which lowers the count again, so the tests expect 0 at the end.
        Utility::incrementBlockCount();
        FacebookLikeNode* node =
            FacebookLikeNode::create(this, static_cast<kite::SEL_CallFunc>(&Caller::onLikeFinished));
        Popup* popup = Popup::createWithNodeLarge(node);
        MenuButton* cancel = popup->addCancelButton(this, static_cast<kite::SEL_CallFunc>(&Caller::onLikeFinished));
        // Makes the back key take the path of the cancel button, callback included.
        popup->setHandleBackKeyLikeCancel(true);
        MenuButton* like = node->getButtons().front();
        popup->getControlHandler()->registerButton(like);
        // Each button is the other's neighbour on both sides, so left and right both switch
        // between the two.
        like->setNextFocusLeft(cancel);
        like->setNextFocusRight(cancel);
        cancel->setNextFocusLeft(like);
        cancel->setNextFocusRight(like);
        popup->show(true);
        popup->getControlHandler()->setSelection(like);
        return popup;
    }

    int accepted = 0;
    int declined = 0;
    int done = 0;
};

class RewardPanelsTest : public ControllerSceneTest {
protected:
    // The environment and the clock are set before the base set-up and before the profile is
    // fetched, so that the profile is neither read from the user's own data nor stamped with real
    // time. The art is made of plain frames under the names the popups and buttons ask for, so no
    // bundle has to be loaded.
    void SetUp() override
    {
        char pattern[] = "/tmp/ashvale-panels-XXXXXX";
        // mkdtemp fills in the local array and returns a pointer to it. The string keeps a copy
        // that outlives this function.
        root = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        // The like button opens the page: a program that does nothing stands in for the browser.
        setenv("ASHVALE_URL_OPENER", "true", 1);
        PlayerProfile::setClock(&clock);
        ControllerSceneTest::SetUp();
        Utility::resetBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        Utility::getApplicationContext()->setInt("game.tutorial", 0);
        frames = std::make_unique<PopupTestFrames>();
        for (const char* name : {"PopupLarge_01", "PopupLarge_04"}) {
            frames->addFrame(name, 300, 20);
        }
        frames->addFrame("PopupLarge_02", 300, 40);
        frames->addFrame("PopupLarge_03", 300, 40);
        // The look is added to the frame's name, giving for example "ButtonMiddle",
        // "ButtonMiddlePressed" and "ButtonMiddleSelect".
        for (const char* frame : {"ButtonMiddleGreen", "ButtonMiddle"}) {
            for (const char* look : {"", "Pressed", "Select"}) {
                frames->addFrame((std::string(frame) + look).c_str(), 50, 24);
            }
        }
        // Long buttons are put together from an edge and a body piece, and the look comes after
        // the piece: "ButtonLongEdgeSelect".
        for (const char* family : {"ButtonLong", "ButtonGreenLong"}) {
            for (const char* look : {"", "Select", "Pressed"}) {
                frames->addFrame((std::string(family) + "Edge" + look).c_str(), 10, 30);
                frames->addFrame((std::string(family) + "Body" + look).c_str(), 20, 30);
            }
        }
        frames->addFrame("GoldIcon", 20, 20);
        frames->addFrame("iconLike", 20, 20);
        SpecialRewards::setDeviceFacts(&device);
        profile = PlayerProfile::sharedInstance();
    }

    // Popups are cleaned up first, while the frames and the profile they may use still exist. The
    // clock and device pointers are cleared because both objects are members of the fixture and
    // die with it. The directory and its variable go last, so that nothing torn down before can
    // fall back to the user's own data directory.
    void TearDown() override
    {
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        frames.reset();
        ControllerSceneTest::TearDown();
        valeshare::SharedData::purgeInstance();
        PlayerProfile::purgeInstance();
        PlayerProfile::setClock(nullptr);
        SpecialRewards::setDeviceFacts(nullptr);
        SpecialRewards::purge();
        Utility::purgeApplicationContext();
        Utility::resetBlockCount();
        PauseOverlay::setIgnoreFlag(false);
        std::filesystem::remove_all(root);
        unsetenv("ASHVALE_URL_OPENER");
        unsetenv("XDG_DATA_HOME");
    }

    // Opening takes 0.3 s and keys act half a second after the popup's handler started.
    void waitOpen()
    {
        for (int i = 0; i < 50; ++i) {
            step();
        }
    }
    // Gives the closing animation time to run out, after which the popup must be off the manager's
    // stack.
    void waitClosed()
    {
        for (int i = 0; i < 30; ++i) {
            step();
        }
    }
    Popup* topPopup() { return NotificationManager::sharedInstance()->getTopPopup(); }
    // Loads a second, separate profile from disk. A change that was made in memory but not saved
    // therefore does not show up in it.
    PlayerProfile* saved()
    {
        PlayerProfile* stored = PlayerProfile::create();
        stored->loadPresets();
        return stored;
    }
    std::string profileFile() const
    {
        return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav";
    }

    std::string root;
    FakeClock clock;
    FakeDevice device;
    std::unique_ptr<PopupTestFrames> frames;
    // Points at the shared instance. A test that purges that instance has to fetch it again, or
    // this pointer dangles.
    PlayerProfile* profile = nullptr;
    Caller caller;
};

// The cases share one popup flow and differ in the keys pressed. Accept is selected on opening,
// one step right reaches decline, and the back key counts as declining.
TEST_F(RewardPanelsTest, ConsentIsRecordedFromEitherButtonOrTheBackKey)
{
    struct Case {
        const char* name;
        std::vector<SDL_GameControllerButton> keys;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"A on the selected green button", {SDL_CONTROLLER_BUTTON_A}, true},
        {"right, then A", {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A}, false},
        {"back key", {SDL_CONTROLLER_BUTTON_B}, false},
    };
    auto& pad = plugPad();
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caller.accepted = caller.declined = 0;
        // Starts from the opposite of the expected answer, so a callback that does nothing cannot
        // pass.
        profile->setAnalyticsPopupState(!c.accepted);
        // Moves the clock on in each round, so the answer time in the file can only match if this
        // round wrote it.
        clock.now += 100;
        caller.showConsent(&caller);
        waitOpen();
        for (SDL_GameControllerButton key : c.keys) {
            tapButton(pad, key);
        }
        waitClosed();
        EXPECT_EQ(c.accepted ? 1 : 0, caller.accepted);
        EXPECT_EQ(c.accepted ? 0 : 1, caller.declined);
        EXPECT_EQ(nullptr, topPopup());
        PlayerProfile* stored = saved();
        EXPECT_EQ(c.accepted, stored->isAnalyticsEnabled());
        EXPECT_EQ(clock.now, stored->getAnalyticsAnswerTime());
    }
}

// A presses the selected accept button, but there is nobody to tell. The popup must still close,
// and since saving is done in Caller's callbacks, no profile file may appear.
TEST_F(RewardPanelsTest, ConsentWithoutTargetOnlyCloses)
{
    auto& pad = plugPad();
    step();
    caller.showConsent(nullptr);
    waitOpen();
    tapButton(pad, SDL_CONTROLLER_BUTTON_A);
    waitClosed();
    EXPECT_EQ(nullptr, topPopup());
    EXPECT_EQ(0, caller.accepted + caller.declined);
    EXPECT_FALSE(std::filesystem::exists(profileFile()));
}

// The panels hang directly in the scene, so there is no popup for them to close. Each button must
// still call back once, and the panel must keep its parent.
TEST_F(RewardPanelsTest, APanelOutsideAPopupCallsBackAndStays)
{
    AnalyticsNode* consent = AnalyticsNode::create(&caller, static_cast<kite::SEL_CallFunc>(&Caller::onConsentAccept),
                                                   static_cast<kite::SEL_CallFunc>(&Caller::onConsentDecline));
    FacebookLikeNode* like =
        FacebookLikeNode::create(&caller, static_cast<kite::SEL_CallFunc>(&Caller::onLikeFinished));
    scene->addChild(consent);
    scene->addChild(like);
    consent->getButtons()[1]->onClicked();
    like->getButtons().front()->onClicked();
    step();
    EXPECT_EQ(1, caller.declined);
    EXPECT_EQ(1, caller.done);
    EXPECT_EQ(scene, consent->getParent());
    EXPECT_EQ(scene, like->getParent());
}

// Made with new instead of create, so their buttons have not been built. The lists must then be
// empty and not contain null pointers, since callers register whatever they get.
TEST_F(RewardPanelsTest, PanelsWithoutBuiltButtonsListNone)
{
    kite::KTObject* nodes[] = {new AnalyticsNode(), new SpecialRewardsNode(), new FacebookLikeNode()};
    EXPECT_TRUE(static_cast<AnalyticsNode*>(nodes[0])->getButtons().empty());
    EXPECT_TRUE(static_cast<SpecialRewardsNode*>(nodes[1])->getButtons().empty());
    EXPECT_TRUE(static_cast<FacebookLikeNode*>(nodes[2])->getButtons().empty());
    for (kite::KTObject* node : nodes) {
        // Drops the reference that came with new; these panels were never given to a parent.
        node->release();
    }
}

TEST_F(RewardPanelsTest, ConsentButtonsSitSideBySideAndPointAtEachOther)
{
    AnalyticsNode* node = AnalyticsNode::create(nullptr, nullptr, nullptr);
    ASSERT_EQ(2u, node->getButtons().size());
    MenuButton* accept = node->getButtons()[0];
    MenuButton* decline = node->getButtons()[1];
    // The button centres lie 50 + 14 = 64 to each side of the middle, 128 apart, whatever the
    // panel's width.
    const float middle = node->getContentSize().width / 2.0f;
    EXPECT_FLOAT_EQ(middle - 50.0f - 14.0f, accept->getPosition().x);
    EXPECT_FLOAT_EQ(middle + 50.0f + 14.0f, decline->getPosition().x);
    EXPECT_FLOAT_EQ(20.0f, accept->getPosition().y);
    EXPECT_FLOAT_EQ(1.25f, accept->getScale());
    EXPECT_EQ(decline, accept->getNextFocusLeft());
    EXPECT_EQ(decline, accept->getNextFocusRight());
    EXPECT_EQ(accept, decline->getNextFocusLeft());
    EXPECT_EQ(accept, decline->getNextFocusRight());
    EXPECT_EQ(node, accept->getParent());
}

// Either key must pay, so each round starts from a new profile with 40 gold and no reward
// received. The reward of 5000 brings it to 5040, read from the saved file along with the flag.
TEST_F(RewardPanelsTest, DevicePanelPaysOnAQualifyingMachineByButtonOrBackKey)
{
    auto& pad = plugPad();
    step();
    for (SDL_GameControllerButton key : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B}) {
        SCOPED_TRACE(key);
        // The instance is purged before the files are deleted, so that the next call builds a
        // profile which finds nothing on disk.
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
        profile = PlayerProfile::sharedInstance();
        profile->setGold(40);
        caller.done = 0;
        ASSERT_TRUE(SpecialRewards::isRewardableDevice());
        caller.showSpecialReward();
        waitOpen();
        tapButton(pad, key);
        waitClosed();
        EXPECT_EQ(1, caller.done);
        EXPECT_EQ(nullptr, topPopup());
        EXPECT_EQ(5040, saved()->getGold());
        EXPECT_TRUE(saved()->hasReceivedSpecialReward());
    }
}

TEST_F(RewardPanelsTest, RewardPanelsStackTheirTextsAboveTheButton)
{
    SpecialRewards::isRewardableDevice();
    kite::KTNode* panels[] = {SpecialRewardsNode::create(nullptr, nullptr), FacebookLikeNode::create(nullptr, nullptr)};
    for (kite::KTNode* panel : panels) {
        kite::KTArray* children = panel->getChildren();
        // The casts below rely on this order of children: header, body, button.
        ASSERT_EQ(3u, children->count());
        auto* header = static_cast<kite::KTLabelTTF*>(children->objectAtIndex(0));
        auto* body = static_cast<kite::KTLabelTTF*>(children->objectAtIndex(1));
        auto* button = static_cast<kite::KTNode*>(children->objectAtIndex(2));
        const kite::KTSize size = panel->getContentSize();
        ASSERT_GT(header->getContentSize().width, 0.0f);
        ASSERT_GT(body->getContentSize().height, 0.0f);
        EXPECT_FLOAT_EQ(header->getContentSize().width + 20.0f, size.width);
        // The panel's height adds up the header, the body with a gap of 10, and the button. The
        // middle part is cut to a whole number: a body 33.6 high gives 43.6, which counts as 43.
        EXPECT_FLOAT_EQ(header->getContentSize().height + float(int(body->getContentSize().height + 10.0f)) +
                            button->getContentSize().height,
                        size.height);
        EXPECT_FLOAT_EQ(size.height + 5.0f, header->getPosition().y);
        // The header's height less 5 is cut to a whole number before 10 is added. For a header
        // 17.5 high, 12.5 becomes 12, and the body sits 22 below the panel's top.
        EXPECT_FLOAT_EQ(size.height - (float(int(header->getContentSize().height - 5.0f)) + 10.0f),
                        body->getPosition().y);
        EXPECT_FLOAT_EQ(size.width / 2.0f, button->getPosition().x);
        EXPECT_FLOAT_EQ(-3.0f, button->getPosition().y);
        for (kite::KTLabelTTF* text : {header, body}) {
            const kite::ktColor3B& color = text->getColor();
            EXPECT_EQ(80 * 3, color.r + color.g + color.b);
        }
    }
}

// In both cases 250 gold grows by 1000 to 1250 and is saved. Only the events differ: during the
// tutorial the payment happens silently and the log stays empty.
TEST_F(RewardPanelsTest, LikePanelPaysOnceAndTellsTheShopOutsideTheTutorial)
{
    struct Case {
        int tutorial;
        Strings events;
    };
    const std::vector<Case> cases = {
        {0, {"80 1250 1250", "93 0 0"}},
        {1, {}},
    };
    auto& pad = plugPad();
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tutorial);
        // Without a new profile, the second round would find the reward already received and get
        // no offer.
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
        profile = PlayerProfile::sharedInstance();
        profile->setGold(250);
        Utility::getApplicationContext()->setInt("game.tutorial", c.tutorial);
        // Reset in each round, because a like leaves the flag set and the check below would
        // otherwise pass on the last round's value.
        PauseOverlay::setIgnoreFlag(false);
        caller.done = 0;
        // Starts listening after the gold has been set, so the log holds only what the like itself
        // sends.
        HeardEvents heard{kGameEventGoldChanged, kGameEventPurchaseFinished};

        EXPECT_EQ(nullptr, caller.offerLike()) << "not due before the timeout has passed";
        // The timeout is multiplied by 60 to get from minutes to the seconds of the clock.
        // Reaching it exactly is enough for the offer.
        clock.now += int64_t(profile->getFacebookLikeTimeout()) * 60;
        ASSERT_NE(nullptr, caller.offerLike());
        waitOpen();
        tapButton(pad, SDL_CONTROLLER_BUTTON_A);
        waitClosed();
        EXPECT_EQ(c.events, heard.log);
        EXPECT_EQ(1, caller.done);
        EXPECT_EQ(0, Utility::getUIBlockCount());
        EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
        EXPECT_EQ(nullptr, topPopup());
        EXPECT_EQ(1250, saved()->getGold());
        EXPECT_TRUE(saved()->hasReceivedFacebookLikeReward());
        EXPECT_EQ(nullptr, caller.offerLike()) << "never offered again once paid";
    }
}

TEST_F(RewardPanelsTest, ASecondLikePaysNothing)
{
    profile->setGold(250);
    // Marks the reward as already paid. The click must then change no gold and send no event,
    // though the callback and the page still follow.
    profile->setReceivedFacebookLikeReward();
    HeardEvents heard{kGameEventGoldChanged, kGameEventPurchaseFinished};
    FacebookLikeNode* like =
        FacebookLikeNode::create(&caller, static_cast<kite::SEL_CallFunc>(&Caller::onLikeFinished));
    Popup* popup = Popup::createWithNodeLarge(like);
    // Done by hand because this popup does not come from offerLike, while onLikeFinished lowers
    // the count all the same.
    Utility::incrementBlockCount();
    popup->show(true);
    waitOpen();
    like->getButtons().front()->onClicked();
    waitClosed();
    EXPECT_TRUE(heard.log.empty());
    EXPECT_EQ(250, profile->getGold());
    EXPECT_EQ(1, caller.done);
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag()) << "the page opens all the same";
    EXPECT_EQ(nullptr, topPopup());
}

TEST_F(RewardPanelsTest, CancellingTheLikePanelPostponesTheNextOffer)
{
    auto& pad = plugPad();
    step();
    profile->setGold(250);
    const int64_t timeout = int64_t(profile->getFacebookLikeTimeout()) * 60;
    clock.now += timeout;
    ASSERT_NE(nullptr, caller.offerLike());
    waitOpen();
    // B reaches the cancel path, so the callback runs once, but nothing is paid and no page opens.
    tapButton(pad, SDL_CONTROLLER_BUTTON_B);
    waitClosed();
    EXPECT_EQ(1, caller.done);
    EXPECT_EQ(nullptr, topPopup());
    EXPECT_EQ(250, profile->getGold());
    EXPECT_FALSE(profile->hasReceivedFacebookLikeReward());
    EXPECT_FALSE(PauseOverlay::getIgnoreFlag());
    EXPECT_EQ(0, Utility::getUIBlockCount());

    // Tests the edge of the wait, which starts again at the cancel: one second short of the
    // timeout gives no offer, the full timeout does.
    clock.now += timeout - 1;
    EXPECT_EQ(nullptr, caller.offerLike());
    clock.now += 1;
    EXPECT_NE(nullptr, caller.offerLike());
}

} // namespace
} // namespace test
} // namespace ashvale
