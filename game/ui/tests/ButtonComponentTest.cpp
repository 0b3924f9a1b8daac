/*
 * Checks the components that make a button show frames, scale and play sounds. Touches go through
 * the fixture's finger and tap helpers to a button in the scene, time moves by hand through
 * advance, and the displayed frame or scale is read back from the components. Tests that need no
 * touch handling call the button's focus and click methods directly. Frames must be registered
 * before a button is created from their names, which is why the set-up adds them first.
 */
#include <string>
#include <vector>

#include "engine/actions/KTScaleTo.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"
#include "game/ui/ScaleComponent.h"
#include "game/ui/SoundComponent.h"
#include "game/ui/SpriteFrameBehaveComponent.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/ui/tests/ButtonTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// The three frames have the same size, so a change of frame never changes the area that a touch
// has to hit.
class FrameComponentTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        addFrame("Plain", 40, 20);
        addFrame("PlainPressed", 40, 20);
        addFrame("PlainSelect", 40, 20);
    }

    // A sprite button centred at (150, 120), so it covers (130, 110) to (170, 130).
    MenuButtonSprite* spriteButton(const char* hoover, const char* selected)
    {
        // The second name is the frame shown while pressed and the third the one shown while the
        // button has the focus. With null for the second, the button scales when pressed instead.
        MenuButtonSprite* button = MenuButtonSprite::createWithFrame("Plain", hoover, selected, nullptr, nullptr);
        button->setPosition(kite::KTPoint(150, 120));
        scene->addChild(button);
        return button;
    }

    static bool shows(MenuButtonSprite* button, const char* name)
    {
        // Compares with the frame registered under the name, so it tells which of the equally
        // large, equally white frames is up.
        return button->getMainFrameComponent()->getSprite()->isFrameDisplayed(frame(name));
    }

    // Outlives the buttons, which the fixture's tear-down lets go.
    MenuButtonToggleSpriteGroup group;
};

TEST_F(FrameComponentTest, PressedFrameStaysAQuarterSecondAfterAClick)
{
    MenuButtonSprite* button = spriteButton("PlainPressed", "PlainSelect");
    // No size was given, so the button took the size of its default frame.
    EXPECT_EQ(kite::KTSize(40, 20), button->getContentSize());
    EXPECT_TRUE(shows(button, "Plain"));

    button->setHasFocus(true);
    EXPECT_TRUE(shows(button, "PlainSelect"));
    finger(SDL_FINGERDOWN, 150, 120);
    EXPECT_TRUE(shows(button, "PlainPressed"));
    finger(SDL_FINGERUP, 150, 120);
    // 0.2 s is still short of the quarter second. With the 0.1 s that follows, 0.3 s have passed,
    // which covers the 0.25 s and the one frame of about 0.017 s by which the timer starts late.
    advance(0.2f);
    EXPECT_TRUE(shows(button, "PlainPressed"));
    // The scheduler starts a timer's clock at the first frame after it was set.
    advance(0.1f);
    EXPECT_TRUE(shows(button, "Plain")) << "the reset shows the default frame, highlight or not";

    // A press within the quarter second cancels the pending reset.
    tap(150, 120);
    advance(0.2f);
    finger(SDL_FINGERDOWN, 150, 120);
    // The tap's reset would have come due within this half second, so the pressed frame still
    // standing afterwards shows that the second press cancelled it.
    advance(0.5f);
    EXPECT_TRUE(shows(button, "PlainPressed"));

    // Leaving the button shows the default frame at once.
    finger(SDL_FINGERMOTION, 300, 300);
    EXPECT_TRUE(shows(button, "Plain"));
    finger(SDL_FINGERUP, 300, 300);
}

TEST_F(FrameComponentTest, ToggleFramesFollowTheStateAndPreviewTheNextOne)
{
    CallbackLog log;
    auto* button =
        MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>("Plain", "PlainPressed", nullptr, nullptr, nullptr);
    log.watch(button, "t");
    button->setPosition(kite::KTPoint(150, 120));
    scene->addChild(button);
    // The frame component is the first in the button's list, and the cast relies on that order.
    kite::KTSprite* sprite = static_cast<SpriteFrameComponent*>(button->getButtonComponents()[0])->getSprite();

    EXPECT_TRUE(sprite->isFrameDisplayed(frame("Plain")));
    // While off the button shows the first frame and while on the second. A press previews the
    // frame of the state a click would lead to, a release inside makes it the real state, and
    // leaving the button puts back the frame of the state it still has.
    finger(SDL_FINGERDOWN, 150, 120);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("PlainPressed")));
    finger(SDL_FINGERUP, 150, 120);
    EXPECT_TRUE(button->isActive());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("PlainPressed")));
    finger(SDL_FINGERDOWN, 150, 120);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("Plain")));
    finger(SDL_FINGERMOTION, 300, 300);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("PlainPressed")));
    finger(SDL_FINGERUP, 300, 300);
    tap(150, 120);
    EXPECT_FALSE(button->isActive());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("Plain")));
    // Drops the lines of the clicks above, so that the check at the end sees what toggle alone
    // caused.
    log.take();

    button->toggle(false);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("Plain")));
    button->toggle(true);
    EXPECT_TRUE(button->isActive());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("PlainPressed")));
    EXPECT_EQ(std::vector<std::string>{}, log.take()) << "toggle runs no click callback";
}

TEST_F(FrameComponentTest, ActivatingAGroupMemberTurnsTheOthersOffFirst)
{
    CallbackLog log;
    std::vector<MenuButtonToggleSprite*> buttons;
    for (const char* name : {"a", "b", "c"}) {
        auto* button =
            MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>("Plain", "PlainPressed", nullptr, nullptr, nullptr);
        log.watch(button, name);
        button->addToGroup(&group);
        // Added twice on purpose: the group must still hold each button once, so three buttons
        // give three members.
        button->addToGroup(&group);
        buttons.push_back(button);
    }
    ASSERT_EQ(3u, group.members.size());

    // The first click gives "a.click". The second turns a off, which runs a's callback again, and
    // then gives "b.click". So a member's callback also runs when another member switches it off,
    // and it has to read isActive to tell which way it went.
    buttons[0]->onClicked();
    buttons[1]->onClicked();
    EXPECT_EQ(std::vector<std::string>({"a.click", "a.click", "b.click"}), log.take());
    EXPECT_FALSE(buttons[0]->isActive());
    EXPECT_TRUE(buttons[1]->isActive());
    // Nobody else is on now, so a second click on b turns off b alone and adds one line.
    buttons[1]->onClicked();
    EXPECT_EQ(std::vector<std::string>({"b.click"}), log.take());
    EXPECT_FALSE(buttons[1]->isActive()) << "the group does not keep one member on";
}

TEST_F(FrameComponentTest, ADestroyedMemberLeavesItsGroup)
{
    auto* kept = MenuButtonSprite::createWithFrame<MenuButtonToggleSprite>("Plain", nullptr, nullptr, nullptr, nullptr);
    kept->addToGroup(&group);
    {
        // Made with new and released by hand, so it is destroyed here and not when the pool is
        // emptied at tear-down.
        auto* gone = new MenuButtonToggleSprite();
        gone->initWithFrame("Plain", nullptr, nullptr, nullptr, nullptr);
        gone->addToGroup(&group);
        // Makes it the active member. If the group still listed it after the release, the click on
        // the other button would try to turn off a destroyed object.
        gone->onClicked();
        gone->release();
    }
    kept->onClicked();
    EXPECT_EQ(1u, group.members.size());
}

TEST_F(FrameComponentTest, PressScaleReturnsToTheRestScaleEvenWhenRepressedMidway)
{
    MenuButtonSprite* button = spriteButton(nullptr, nullptr);
    // Set before the first press, so 0.5 is the rest scale. A press grows it by a fifth: 0.5 * 1.2
    // = 0.6.
    button->setScale(0.5f);

    finger(SDL_FINGERDOWN, 150, 120);
    advance(0.2f);
    EXPECT_FLOAT_EQ(0.6f, button->getScaleX());
    EXPECT_FLOAT_EQ(0.6f, button->getScaleY());
    finger(SDL_FINGERUP, 150, 120);
    advance(0.05f);
    EXPECT_LT(button->getScaleX(), 0.6f);
    EXPECT_GT(button->getScaleX(), 0.5f);
    // Pressed again while still shrinking. The target must be worked out from the rest scale:
    // taking a midway 0.55 as the base would give 0.66, and the button would grow with every quick
    // press.
    finger(SDL_FINGERDOWN, 150, 120);
    advance(0.2f);
    EXPECT_FLOAT_EQ(0.6f, button->getScaleX());
    finger(SDL_FINGERUP, 150, 120);
    advance(0.2f);
    EXPECT_FLOAT_EQ(0.5f, button->getScaleX());
    EXPECT_FLOAT_EQ(0.5f, button->getScaleY());
}

TEST_F(FrameComponentTest, HoverFramesReplaceTheScaling)
{
    MenuButtonSprite* button = spriteButton("PlainPressed", nullptr);
    finger(SDL_FINGERDOWN, 150, 120);
    // As long as a press takes to reach full scale in the test above, so a scale still at 1 means
    // that nothing is scaling.
    advance(0.2f);
    EXPECT_FLOAT_EQ(1.0f, button->getScaleX());
    finger(SDL_FINGERUP, 150, 120);
}

TEST_F(FrameComponentTest, AGivenButtonSizeIsKeptAndTheSpriteCentredInIt)
{
    auto* button = PlainButton::create(0, 0, 100, 60);
    // The button already has a size, so the 40 x 20 frame does not replace it. The sprite goes to
    // the middle: 100 / 2 = 50 and 60 / 2 = 30.
    SpriteFrameComponent* component = SpriteFrameComponent::createFromSpriteFrameName(button, 0, "Plain", nullptr, nullptr);
    button->addButtonComponent(component);
    EXPECT_EQ(kite::KTSize(100, 60), button->getContentSize());
    EXPECT_EQ(kite::KTPoint(50, 30), component->getSprite()->getPosition());
    EXPECT_EQ(button, component->getSprite()->getParent());
}

TEST_F(FrameComponentTest, MissingFramesAreLoggedAndLeaveAnEmptySprite)
{
    // The names are reported while the buttons are being created, so the capture has to start
    // before that.
    testing::internal::CaptureStdout();
    MenuButtonSprite* button = spriteButton("NoSuchPressed", nullptr);
    MenuButtonSprite* unknown = MenuButtonSprite::createWithFrame("NoSuchFrame", nullptr, nullptr, nullptr, nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("NoSuchPressed"));
    EXPECT_NE(std::string::npos, output.find("NoSuchFrame"));

    // Runs a whole press, release and reset with the pressed frame missing. The default frame must
    // be up at the end.
    tap(150, 120);
    advance(0.3f);
    EXPECT_TRUE(shows(button, "Plain"));
    EXPECT_EQ(kite::KTSize(0, 0), unknown->getContentSize());
    // Called directly, because a button of size 0 x 0 outside the scene has no area to touch.
    unknown->onFocusGained();
    unknown->onClicked();
    unknown->onFocusLost(true);
    // The button never joined the scene: stop what its focus and click started, as leaving a scene would.
    unknown->cleanup();
}

TEST_F(FrameComponentTest, BehaveComponentsDrawNothingThemselvesAndResetWhenLetGo)
{
    auto* button = PlainButton::create(0, 0, 10, 10);
    SpriteFrameBehaveComponent* component =
        SpriteFrameBehaveComponent::createFromSpriteFrameName(0, "Plain", "PlainPressed", nullptr);
    button->addButtonComponent(component);
    EXPECT_EQ(nullptr, component->getSprite()->getParent());
    button->onFocusGained();
    EXPECT_TRUE(component->getSprite()->isFrameDisplayed(frame("PlainPressed")));
    // The pressed frame is up at this point, so the default frame afterwards comes from the
    // removal itself.
    button->removeBehaveComponent(component);
    EXPECT_TRUE(component->getSprite()->isFrameDisplayed(frame("Plain")));
    EXPECT_TRUE(button->getButtonComponents().empty());
    // Removal leaves the component alive, as the check of its sprite needs, and the test then
    // gives up its reference.
    component->release();
}

TEST_F(FrameComponentTest, SpriteButtonColourReachesItsFrames)
{
    MenuButtonSprite* button = spriteButton(nullptr, nullptr);
    button->setColor(kite::ktColor3B{10, 20, 30});
    button->setOpacity(100);
    // Each check reads a different channel with its own value, so swapped channels would be
    // noticed.
    EXPECT_EQ(30, button->getMainFrameComponent()->getColor().b);
    EXPECT_EQ(100, button->getMainFrameComponent()->getOpacity());
    EXPECT_EQ(20, button->getDisplayedColor().g);
}

TEST_F(FrameComponentTest, ClickSoundsPlayThroughTheSoundSystem)
{
    EXPECT_EQ("x", SoundComponent(0, "x", 0).getSoundFile());
    MenuButtonSprite* button = spriteButton(nullptr, nullptr);
    button->addButtonComponent(new SoundComponent(0));
    // What the click prints is captured and dropped, which keeps it out of the test's output.
    testing::internal::CaptureStdout();
    tap(150, 120);
    testing::internal::GetCapturedStdout();

    std::vector<std::string> playing;
    for (qvutil::AudioPlayer* player : qvutil::SoundEngine::sharedInstance()->getPlayingPlayers()) {
        playing.push_back(player->getSoundFile());
    }
    // Comparing the whole list also shows that one tap starts one sound and not several. The
    // component was given no file name, so this is its default.
    EXPECT_EQ(std::vector<std::string>({"sfx_button_small_2"}), playing);

    button->removeSoundButtonComponents();
    EXPECT_EQ(2u, button->getButtonComponents().size()) << "frame and scale components stay";
    SoundSystem::purgeInstance();
    qvutil::Framework::processFrameworkUpdates();
}

} // namespace
} // namespace test
} // namespace ashvale
