/*
 * Checks a menu whose buttons fold out sideways from behind the first one: where the parts lie,
 * which tab a touch reaches, what a gamepad can select and what is drawn. The fixture registers
 * plain white frames of known width, so each expected position is simple arithmetic. The frames
 * have to be registered before makeMenu, which wires the buttons to a log of callback names. A
 * test then starts a fold with moveOut or moveIn, lets settle run it to its end, and compares
 * positions, selection, log or pixels.
 */
#include "game/ui/FoldingMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/SpriteFrameBehaveComponent.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

constexpr float kButtonWidth = 24.0f;
constexpr float kRearWidth = 10.0f;

// Each callback appends its own word, so comparing the whole list checks the order and also that
// nothing else was called.
class Clicks : public kite::KTObject {
public:
    void first(MenuButton*) { lines.push_back("first"); }
    void second(MenuButton*) { lines.push_back("second"); }
    void third(MenuButton*) { lines.push_back("third"); }
    void movedDown() { lines.push_back("down"); }
    std::vector<std::string> lines;
};

class FoldingMenuTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        ControllerSceneTest::SetUp();
        texture = new kite::KTTexture2D();
        // Every byte is 255, which makes opaque white: where a button is drawn the pixel test
        // reads a bright value, and where it is cut away a dark one.
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 64, kite::KTSize(64, 64));
        // Two parts times three states give six names, such as ButtonRight1SelectEdge. The joined
        // string is a temporary that lives until addFrame returns, so its c_str may be passed on.
        for (const char* part : {"Front", "Edge"}) {
            for (const char* state : {"ButtonRight1", "ButtonRightPressed1", "ButtonRight1Select"}) {
                addFrame((std::string(state) + part).c_str(), kButtonWidth, 40);
            }
        }
        for (const char* name : {"ButtonRight1Rear", "ButtonRightPressed1Rear", "ButtonRight1SelectRear"}) {
            addFrame(name, kRearWidth, 40);
        }
        for (const char* name : {"IconA", "IconB", "IconC"}) {
            addFrame(name, 16, 16);
        }
    }

    void TearDown() override
    {
        // The menu leaves the scene before the frame cache is purged and before the fixture gives
        // up its own reference to the texture, which it has held since the new in SetUp.
        scene->removeAllChildrenWithCleanup(true);
        ControllerSceneTest::TearDown();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
    }

    // All frames start at the texture's corner and differ only in size, so neither side may exceed
    // the 64 pixels of the texture.
    void addFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    // Each callback goes with three icon names, here the same one three times. The result may be
    // null, so callers assert on it before use. The position (300, 100) is the origin from which
    // the clipping test works out its sample points.
    FoldingMenu* makeMenu()
    {
        FoldingMenu* menu = FoldingMenu::create(
            {"IconA", "IconA", "IconA", "IconB", "IconB", "IconB", "IconC", "IconC", "IconC"},
            {SEL_MenuButton(&Clicks::first), SEL_MenuButton(&Clicks::second), SEL_MenuButton(&Clicks::third)},
            &clicks, kite::SEL_CallFunc(&Clicks::movedDown));
        if (menu != nullptr) {
            menu->setPosition(kite::KTPoint(300, 100));
            scene->addChild(menu);
        }
        return menu;
    }

    // A missing component and a hidden sprite both give false. The check for true after moveOut
    // shows that the tag does find a component.
    static bool firstEdgeShown(FoldingMenu* menu)
    {
        auto* edge = dynamic_cast<SpriteFrameComponent*>(
            menu->getFirstButton()->getButtonComponentByTag(FoldingMenu::kEdgeTag));
        return edge != nullptr && edge->getSprite()->isVisible();
    }

    // The rear is recognised by its component type, not by a tag, so the same question can be put
    // to the first and to the last button.
    static bool holdsRear(MenuButton* button)
    {
        const auto& components = button->getButtonComponents();
        return std::any_of(components.begin(), components.end(), [](ButtonComponent* component) {
            return dynamic_cast<SpriteFrameBehaveComponent*>(component) != nullptr;
        });
    }

    // Past a fold: an action's first frame only starts it.
    void settle()
    {
        // After the frame that starts the action, two steps of 0.2 are left, so a fold has to be
        // over within 0.4 seconds.
        for (int i = 0; i < 3; ++i) {
            step(0.2);
        }
    }

    // A selection that is not among the menu's buttons gives -1, which no test expects, so losing
    // the selection fails the comparison.
    int selectedIndex(FoldingMenu* menu) const
    {
        const auto& buttons = menu->getButtons();
        auto found = std::find(buttons.begin(), buttons.end(), menu->getControlHandler()->getSelection());
        return found == buttons.end() ? -1 : int(found - buttons.begin());
    }

    Clicks clicks;
    kite::KTTexture2D* texture = nullptr;
};

TEST_F(FoldingMenuTest, FoldsOutByTheHiddenButtonsAndBackAgain)
{
    FoldingMenu* menu = makeMenu();
    ASSERT_NE(nullptr, menu);
    const auto& buttons = menu->getButtons();
    ASSERT_EQ(3u, buttons.size());
    // Three buttons overlapping by 3, the end cap, less the overlaps of the layout.
    const float width = 3 * kButtonWidth + kRearWidth - (3 * 3 + 3);
    // With the widths above this is 3 * 24 + 10 - 12 = 70. Folded, the first button stands at 70 -
    // 24 = 46, and the others at 21 and 42.
    EXPECT_FLOAT_EQ(width, menu->getContentSize().width);
    EXPECT_FLOAT_EQ(40.0f, menu->getContentSize().height);
    MenuButton* first = menu->getFirstButton();
    EXPECT_FLOAT_EQ(width - kButtonWidth, first->getPosition().x);
    EXPECT_FLOAT_EQ(kButtonWidth - 3, buttons[1]->getPosition().x);
    EXPECT_FLOAT_EQ(2 * (kButtonWidth - 3), buttons[2]->getPosition().x);
    // The last button is a child of the first, so its 42 counts from the first button and it
    // travels along when that one moves.
    EXPECT_EQ(first, buttons[2]->getParent());
    EXPECT_EQ(2, buttons[2]->getTag());
    EXPECT_NEAR(width - 0.1f, menu->getEndCap()->getPosition().x, 1e-4);
    EXPECT_FALSE(firstEdgeShown(menu));
    EXPECT_TRUE(holdsRear(first));
    EXPECT_FALSE(menu->isActive());

    menu->moveOut();
    EXPECT_TRUE(menu->isActive());
    EXPECT_TRUE(menu->isMoving());
    EXPECT_TRUE(firstEdgeShown(menu));
    // The rear changes owner as soon as the fold starts: the last button carries it while the menu
    // is out, the first while it is in.
    EXPECT_TRUE(holdsRear(buttons[2]));
    EXPECT_FALSE(holdsRear(first));
    settle();
    EXPECT_FALSE(menu->isMoving());
    // The first button moves left by 2 * 21 = 42, from 46 to 4. The last one's right edge is then
    // at 4 + 42 + 24 = 70, against an end cap at 69.9, hence the tolerance of 0.11 below.
    EXPECT_FLOAT_EQ(width - kButtonWidth - 2 * (kButtonWidth - 3), first->getPosition().x);
    // The last button's right edge meets the end cap.
    EXPECT_NEAR(menu->getEndCap()->getPosition().x,
                first->getPosition().x + buttons[2]->getPosition().x + kButtonWidth, 0.11f);

    menu->moveIn();
    // The menu counts as inactive from the call on, while the edge is only expected to be hidden
    // once the movement is over.
    EXPECT_FALSE(menu->isActive());
    EXPECT_TRUE(holdsRear(first));
    settle();
    EXPECT_FALSE(menu->isMoving());
    EXPECT_FLOAT_EQ(width - kButtonWidth, first->getPosition().x);
    EXPECT_FALSE(firstEdgeShown(menu));
}

// Unfolded, neighbouring tabs overlap by three points for their slanted edge; a tap on the strip
// goes to the tab drawn over it, never to the one below.
TEST_F(FoldingMenuTest, TheOverlapOfNeighbouringTabsTouchesTheUpperTab)
{
    FoldingMenu* menu = makeMenu();
    ASSERT_NE(nullptr, menu);
    menu->moveOut();
    settle();
    const auto& buttons = menu->getButtons();
    ASSERT_EQ(3u, buttons.size());
    const std::vector<std::string> expected[2] = {{"second"}, {"third"}};
    for (size_t i = 1; i < buttons.size(); ++i) {
        // The box is in the coordinates of the button's parent, so the parent has to convert the
        // point. 1.5 is the middle of the three points of overlap.
        const kite::KTRect upper = buttons[i]->boundingBox();
        const kite::KTPoint strip =
            buttons[i]->getParent()->convertToWorldSpace(kite::KTPoint(upper.getMinX() + 1.5f, upper.getMidY()));
        clicks.lines.clear();
        touch(test::Phase::Began, 1, strip.x, strip.y);
        touch(test::Phase::Ended, 1, strip.x, strip.y);
        EXPECT_EQ(expected[i - 1], clicks.lines) << "the strip between tabs " << i - 1 << " and " << i;
    }
}

TEST_F(FoldingMenuTest, GamepadReachesOnlyTheButtonsThatShow)
{
    FoldingMenu* menu = makeMenu();
    ASSERT_NE(nullptr, menu);
    auto& pad = plugPad();
    step();
    menu->startControlHandler();
    step(0.6);
    ControlHandler* handler = menu->getControlHandler();
    EXPECT_EQ(1u, handler->getButtons().size());
    EXPECT_EQ(0, selectedIndex(menu));
    // Folded, the handler knows a single button, so a press to the right has nowhere to go and the
    // selection stays at 0.
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(0, selectedIndex(menu));

    menu->moveOut();
    settle();
    EXPECT_EQ(3u, handler->getButtons().size());
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(1, selectedIndex(menu));
    step(0.35);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(2, selectedIndex(menu));
    step(0.35);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(1, selectedIndex(menu));

    // Folded back, the hidden buttons leave the navigation and the focus returns to the first.
    menu->moveIn();
    // The selection was at 1, a button that is hidden again after this fold.
    settle();
    EXPECT_EQ(0, selectedIndex(menu));
    EXPECT_EQ(1u, handler->getButtons().size());
    step(0.35);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(0, selectedIndex(menu));

    step(0.35);
    tapButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    // The whole log is compared, so this also shows that none of the earlier presses or folds
    // called a callback.
    EXPECT_EQ(std::vector<std::string>{"down"}, clicks.lines);
    menu->stopControlHandler();
    EXPECT_FALSE(handler->getIsActive());
}

TEST_F(FoldingMenuTest, HiddenButtonsAreClippedButTheEndCapIsDrawnWhole)
{
    FoldingMenu* menu = makeMenu();
    ASSERT_NE(nullptr, menu);
    step();
    // The right edge is at 300 + 70 = 370. The first button covers 346 to 370 and is sampled at
    // 360. The last one would cover 388 to 412, so 400 hits its middle. The end cap begins at
    // 369.9 and is sampled at 375.
    const float right = 300.0f + menu->getContentSize().width;
    // The first button shows; the last one lies beyond the menu and is cut away.
    EXPECT_GT(at(right - 10.0f, 120.0f).r, 200);
    EXPECT_LT(at(right + 30.0f, 120.0f).r, 20);
    // The end cap reaches past the menu's edge and is not cut.
    EXPECT_GT(at(right + 5.0f, 120.0f).r, 200);
}

TEST_F(FoldingMenuTest, FewerThanThreeButtonsAreRefused)
{
    // Six icons for two callbacks keep the ratio of three to one, so it is the number of buttons
    // that gets the menu refused.
    EXPECT_EQ(nullptr, FoldingMenu::create({"IconA", "IconA", "IconA", "IconB", "IconB", "IconB"},
                                           {SEL_MenuButton(&Clicks::first), SEL_MenuButton(&Clicks::second)},
                                           &clicks));
}

} // namespace
} // namespace ashvale
