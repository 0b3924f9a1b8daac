/*
 * Checks the geometry and frame switching of several kinds of menu button, most of them put
 * together from a body, a left edge and a mirrored right edge with a label or icon on top. The
 * fixture registers frames of known sizes and pins the label's width, so that expected positions
 * can be worked out by hand. Tests build a button, reach its parts by child index and drive it
 * through focus, clicks or a simulated finger. They depend on the order in which a button adds its
 * children.
 */
#include <string>
#include <vector>

#include "engine/text/KTLabelTTF.h"
#include "framework/extensions/KTOutlineLabelTTF.h"
#include "game/ui/MenuButtonLabel.h"
#include "game/ui/MenuButtonSpriteWithFrames.h"
#include "game/ui/MenuButtonSpriteWithLabel.h"
#include "game/ui/MenuButtonSpriteWithLabelAndIcon.h"
#include "game/ui/MenuButtonSpriteWithLabelAndToggleIcon.h"
#include "game/ui/SoundComponent.h"
#include "game/ui/tests/ButtonTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// Edges 10 wide (select edges 14), bodies 20 x 30, icons 16 x 16; labels 40 points wide.
class VariantTest : public ButtonTest {
protected:
    void SetUp() override
    {
        ButtonTest::SetUp();
        addFrame("Edge", 10, 30);
        addFrame("Body", 20, 30);
        // Select edges are 4 points wider than the others, and this is the width that counts in a
        // button's size: two edges take 28 points, not 20. Changing it shifts the expected widths
        // 98, 68 and 78 below.
        addFrame("EdgeSelect", 14, 30);
        addFrame("BodySelect", 20, 30);
        addFrame("EdgePressed", 10, 30);
        addFrame("BodyPressed", 20, 30);
        addFrame("Icon", 16, 16);
        addFrame("IconPressed", 16, 16);
        // Bare has no BarePressed beside it, unlike Icon, On and Off, and so stands for an icon
        // without a pressed picture.
        addFrame("Bare", 16, 16);
        addFrame("On", 16, 16);
        addFrame("OnPressed", 16, 16);
        addFrame("Off", 16, 16);
        addFrame("OffPressed", 16, 16);
    }

    static kite::KTLabelTTF* label()
    {
        kite::KTLabelTTF* text = kite::KTLabelTTF::create("Go", "fonts/Merriweather-Bold.ttf", 12);
        // Replaces the size measured from the font, so the layout sums rest on 40 x 12 and not on
        // glyph metrics.
        text->setContentSize(kite::KTSize(40, 12));
        return text;
    }

    static MenuButtonSpriteWithLabelAndIcon* iconButton(const char* icon, IconAlignment alignment)
    {
        return MenuButtonSpriteWithLabelAndIcon::createWithFrameAndLabelAndIcon(
            "Edge", "Body", "EdgeSelect", "BodySelect", "EdgePressed", "BodyPressed", label(), icon, alignment,
            nullptr, nullptr);
    }

    // The cast is unchecked and the index follows the order of adding: 0 is the body, 1 the right
    // edge, 2 the left edge, and the toggle icon is at 4.
    static kite::KTSprite* child(MenuButton* button, unsigned index)
    {
        return static_cast<kite::KTSprite*>(button->getChildren()->objectAtIndex(index));
    }
};

// Expected places in a button 98 wide. On the left, the 16-point icon starts at 11 and ends at 27,
// and the label has its middle at 57. The right layout is the mirror image: 98 - 11 = 87 and 98 -
// 57 = 41.
struct IconLayout {
    IconAlignment alignment;
    float labelX;
    float iconX;
    float iconAnchorX;
};

TEST_F(VariantTest, IconButtonLayoutFollowsTheAlignment)
{
    // W = 16 + 40 + 3 x 14 = 98, H = 30; body 98 - 28 - 2 = 68 wide; edges 1 point inside.
    const IconLayout layouts[] = {
        {ICON_ALIGNMENT_LEFT, 57.0f, 11.0f, 0.0f},
        {ICON_ALIGNMENT_RIGHT, 41.0f, 87.0f, 1.0f},
        {static_cast<IconAlignment>(7), 41.0f, 87.0f, 1.0f},
    };
    // The row with 7 stands for a value that is neither left nor right; it must be laid out like
    // right.
    for (const IconLayout& layout : layouts) {
        SCOPED_TRACE(layout.alignment);
        MenuButtonSpriteWithLabelAndIcon* button = iconButton("Icon", layout.alignment);
        EXPECT_EQ(kite::KTSize(98, 30), button->getContentSize());
        EXPECT_EQ(kite::KTPoint(0.5f, 0.5f), button->getAnchorPoint());
        kite::KTSprite* body = child(button, 0);
        kite::KTSprite* right = child(button, 1);
        kite::KTSprite* left = child(button, 2);
        EXPECT_EQ(kite::KTPoint(49, 15), body->getPosition());
        // 68 / 20 = 3.4. Centred on 49, the body runs from 15 to 83 and so meets select edges that
        // start 1 point inside and are 14 wide.
        EXPECT_FLOAT_EQ(3.4f, body->getScaleX());
        EXPECT_EQ(kite::KTPoint(97, 15), right->getPosition());
        // Edges are anchored at their outer side, so a change from the 10-point to the 14-point
        // frame grows inwards and leaves the outline alone.
        EXPECT_EQ(kite::KTPoint(1, 0.5f), right->getAnchorPoint());
        EXPECT_TRUE(right->isFlipX());
        EXPECT_EQ(kite::KTPoint(1, 15), left->getPosition());
        EXPECT_EQ(kite::KTPoint(0, 0.5f), left->getAnchorPoint());
        EXPECT_FLOAT_EQ(layout.labelX, button->getLabel()->getPosition().x);
        EXPECT_FLOAT_EQ(30 * 0.53f, button->getLabel()->getPosition().y);
        EXPECT_FLOAT_EQ(layout.iconX, button->getIconSprite()->getPosition().x);
        EXPECT_FLOAT_EQ(30 * 0.55f, button->getIconSprite()->getPosition().y);
        EXPECT_FLOAT_EQ(layout.iconAnchorX, button->getIconSprite()->getAnchorPoint().x);
    }
}

// A size request and its outcome; a zero in the given size leaves that dimension to the button.
struct StretchedSize {
    const char* name;
    kite::KTSize given;
    kite::KTSize expected;
    float bodyScale;
};

// Without a given width the button takes 40 + 2 x 14 = 68. The body fills what two select edges
// leave: (68 - 28) / 20 = 2, (200 - 28) / 20 = 8.6, (100 - 28) / 20 = 3.6. There is no 1-point
// inset here, so the edges sit at 0 and at the full width.
TEST_F(VariantTest, LabelButtonIsAsWideAsItsLabelUnlessGivenASize)
{
    const StretchedSize sizes[] = {
        {"label size", kite::KTSize(0, 0), kite::KTSize(68, 30), 2.0f},
        {"given width", kite::KTSize(200, 0), kite::KTSize(200, 30), 8.6f},
        {"given both", kite::KTSize(100, 50), kite::KTSize(100, 50), 3.6f},
    };
    for (const StretchedSize& size : sizes) {
        SCOPED_TRACE(size.name);
        MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
            "Edge", "Body", "EdgeSelect", "BodySelect", "EdgePressed", "BodyPressed", label(), nullptr, nullptr,
            size.given);
        EXPECT_EQ(size.expected, button->getContentSize());
        EXPECT_FLOAT_EQ(size.bodyScale, child(button, 0)->getScaleX());
        EXPECT_EQ(kite::KTPoint(size.expected.width, size.expected.height / 2), child(button, 1)->getPosition());
        EXPECT_EQ(kite::KTPoint(0, size.expected.height / 2), child(button, 2)->getPosition());
        EXPECT_FLOAT_EQ(size.expected.width / 2, button->getLabel()->getPosition().x);
    }

    // This kind gets its inner width as a number: 50 + 2 x 14 = 78 in all, with the body 2 points
    // narrower than the 50.
    MenuButtonSpriteWithFrames* frames = new MenuButtonSpriteWithFrames();
    frames->initWithFrames("Edge", "Body", "EdgeSelect", "BodySelect", "EdgePressed", "BodyPressed", 50, nullptr,
                           nullptr);
    EXPECT_EQ(kite::KTSize(78, 30), frames->getContentSize());
    EXPECT_FLOAT_EQ(48.0f / 20.0f, child(frames, 0)->getScaleX());
    frames->release();
}

TEST_F(VariantTest, LabelButtonShowsPressedSelectAndDefaultFrames)
{
    MenuButtonSpriteWithLabel* button = MenuButtonSpriteWithLabel::createWithFrameAndLabel(
        "Edge", "Body", "EdgeSelect", "BodySelect", "EdgePressed", "BodyPressed", label(), nullptr, nullptr,
        kite::KTSize(0, 0));
    button->setPosition(kite::KTPoint(150, 120));
    scene->addChild(button);
    kite::KTSprite* body = child(button, 0);
    kite::KTSprite* left = child(button, 2);

    finger(SDL_FINGERDOWN, 150, 120);
    EXPECT_TRUE(body->isFrameDisplayed(frame("BodyPressed")));
    EXPECT_TRUE(left->isFrameDisplayed(frame("EdgePressed")));
    // Lifting the finger leads back to the default frames, not to the select ones.
    finger(SDL_FINGERUP, 150, 120);
    EXPECT_TRUE(body->isFrameDisplayed(frame("Body")));
    button->setHasFocus(true);
    EXPECT_TRUE(body->isFrameDisplayed(frame("BodySelect")));
    EXPECT_TRUE(left->isFrameDisplayed(frame("EdgeSelect")));
    button->setHasFocus(false);
    EXPECT_TRUE(body->isFrameDisplayed(frame("Body")));

    kite::KTLabelTTF* replacement = label();
    // Three frame pieces and one label make 4 children; a fifth would mean that the old label
    // stayed. Null takes the label away and leaves the 3 pieces.
    button->setLabel(replacement);
    EXPECT_EQ(button, replacement->getParent());
    EXPECT_EQ(4u, button->getChildrenCount());
    button->setLabel(nullptr);
    EXPECT_EQ(nullptr, button->getLabel());
    EXPECT_EQ(3u, button->getChildrenCount());
}

TEST_F(VariantTest, IconButtonShowsThePressedIconOnlyWhenThereIsOne)
{
    MenuButtonSpriteWithLabelAndIcon* withTwin = iconButton("Icon", ICON_ALIGNMENT_LEFT);
    MenuButtonSpriteWithLabelAndIcon* bare = iconButton("Bare", ICON_ALIGNMENT_LEFT);
    // Focus gives the body its select frame but the icon its pressed one. Where no such frame is
    // registered, the icon keeps the picture it has.
    for (MenuButtonSpriteWithLabelAndIcon* button : {withTwin, bare}) {
        button->onFocusGained();
        EXPECT_TRUE(child(button, 0)->isFrameDisplayed(frame("BodySelect")));
    }
    EXPECT_TRUE(withTwin->getIconSprite()->isFrameDisplayed(frame("IconPressed")));
    EXPECT_TRUE(bare->getIconSprite()->isFrameDisplayed(frame("Bare")));
    // A click alone ends the focused look, with no onFocusLost needed.
    withTwin->onClicked();
    EXPECT_TRUE(withTwin->getIconSprite()->isFrameDisplayed(frame("Icon")));
    EXPECT_TRUE(child(withTwin, 0)->isFrameDisplayed(frame("Body")));

    // Colour and opacity set on the button have to be passed on to its parts; the label is sampled
    // for the one and the body for the other.
    withTwin->setColor(kite::ktColor3B{1, 2, 3});
    withTwin->setOpacity(50);
    EXPECT_EQ(3, withTwin->getColor().b);
    EXPECT_EQ(3, withTwin->getLabel()->getColor().b);
    EXPECT_EQ(50, child(withTwin, 0)->getOpacity());
    EXPECT_EQ(50, withTwin->getDisplayedOpacity());
}

TEST_F(VariantTest, ToggleIconShowsTheStateTheCallerSets)
{
    auto* button = new MenuButtonSpriteWithLabelAndToggleIcon();
    button->initWithFrameAndLabelAndToggleIcon("Edge", "Body", "EdgeSelect", "BodySelect", "EdgePressed",
                                               "BodyPressed", label(), "On", "Off", nullptr, nullptr);
    kite::KTSprite* icon = child(button, 4);
    EXPECT_EQ(kite::KTSize(98, 30), button->getContentSize());
    // Same x as a right-aligned icon, but the height is the plain middle, 30 / 2 = 15, instead of
    // 30 x 0.55.
    EXPECT_EQ(kite::KTPoint(87, 15), icon->getPosition());
    EXPECT_TRUE(button->isActive());
    EXPECT_TRUE(icon->isFrameDisplayed(frame("On")));

    button->onFocusGained();
    EXPECT_TRUE(icon->isFrameDisplayed(frame("OnPressed")));
    // The state changes while the button has focus, so the picture must move to the pressed Off
    // frame at once.
    button->setActive(false);
    EXPECT_TRUE(icon->isFrameDisplayed(frame("OffPressed")));
    button->onClicked();
    button->onFocusLost(true);
    EXPECT_FALSE(button->isActive()) << "a click leaves the state to the caller";
    EXPECT_TRUE(icon->isFrameDisplayed(frame("Off")));
    EXPECT_TRUE(child(button, 0)->isFrameDisplayed(frame("Body")));
    button->release();
}

TEST_F(VariantTest, TextButtonTakesItsLabelsSizeAndScalesWhenPressed)
{
    auto* button = new MenuButtonLabel();
    const kite::ktColor3B outline = {1, 2, 3};
    button->initWithString("Go", "fonts/Merriweather-Bold.ttf", 12, 1, &outline, nullptr, nullptr);
    const kite::KTSize size = button->getLabel()->getContentSize();
    EXPECT_GT(size.width, 0.0f);
    // No edges or margins are added here. The sizes are compared with each other because the font
    // decides them.
    EXPECT_EQ(size, button->getContentSize());
    EXPECT_EQ(kite::KTPoint(size.width / 2, size.height / 2), button->getLabel()->getPosition());
    EXPECT_EQ(3, button->getLabel()->getOutlineColor().b);
    // One component left after the removal means that initWithString had put in its own, and that
    // removal goes by kind instead of emptying the list.
    button->addButtonComponent(new SoundComponent(0));
    button->removeSoundButtonComponents();
    EXPECT_EQ(1u, button->getButtonComponents().size()) << "the scale component stays";
    button->release();
}

} // namespace
} // namespace test
} // namespace ashvale
