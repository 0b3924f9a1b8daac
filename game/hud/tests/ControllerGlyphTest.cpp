/*
 * Checks which pad button a button's controller glyph binds and where the glyph is drawn, then the
 * labels of the pad's help picture. The fixture cuts its sprite frames from one red texture, so a
 * drawn glyph can be recognised by a red pixel on the black scene behind it. Tests make their
 * buttons through the button helper, plug in a pad where one matters, and run a step before
 * reading what changed.
 */
#include "game/ui/ControllerButtonComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "game/hud/ControllerPopupNode.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/tests/ButtonTestSupport.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

// Each call of button points component at the newest button's component, so a test with two
// buttons reads the second one's glyph through it.
class ControllerGlyphTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        ControllerSceneTest::SetUp();
        texture = new kite::KTTexture2D();
        std::vector<uint8_t> pixels(32 * 32 * 4, 0);
        // Four bytes a pixel: red and alpha go to 255, green and blue stay 0, which gives opaque
        // red.
        for (size_t index = 0; index < pixels.size(); index += 4) {
            pixels[index] = 255;
            pixels[index + 3] = 255;
        }
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 32, 32, kite::KTSize(32, 32));
        for (const char* name : {"hud_console_button_A.png", "hud_console_button_B.png"}) {
            addFrame(name, 8, 8);
        }
        // The handler joins the scene made by the base SetUp, which therefore has to run first.
        handler = ControlHandler::create(false);
        scene->addChild(handler);
    }

    void TearDown() override
    {
        // The cached frames refer to the texture, so they go before it is released. Emptying the
        // cache also lets the help picture's test start without its frames.
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
        ControllerSceneTest::TearDown();
    }

    void addFrame(const char* name, float width, float height)
    {
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name);
    }

    // A 40 x 40 button at (100, 100) with the component, registered with the handler.
    MenuButton* button(char letter, bool alwaysShown, float offsetX, float offsetY)
    {
        test::PlainButton* made = test::PlainButton::create(100.0f, 100.0f, 40.0f, 40.0f);
        component = new ControllerButtonComponent(made, letter, alwaysShown, offsetX, offsetY, false, 1.0f);
        made->addButtonComponent(component);
        scene->addChild(made);
        handler->registerButton(made);
        return made;
    }

    kite::KTTexture2D* texture = nullptr;
    ControlHandler* handler = nullptr;
    ControllerButtonComponent* component = nullptr;
};

TEST_F(ControllerGlyphTest, AFocusGlyphBindsAOnlyWhileFocusedAndDrawsNothing)
{
    MenuButton* made = button('a', false, 0.0f, 0.0f);
    plugPad();
    step();
    // A connected pad alone binds nothing: the button has no focus yet.
    EXPECT_EQ(0, made->getButtonKeycode());
    ASSERT_NE(nullptr, component->getGlyph());
    // The glyph exists but hangs in no parent, so it is not drawn.
    EXPECT_EQ(nullptr, component->getGlyph()->getParent());
    made->setHasFocus(true);
    EXPECT_EQ(qvutil::InputTypes::KEY_BUTTON_A, made->getButtonKeycode());
    made->setHasFocus(false);
    EXPECT_EQ(0, made->getButtonKeycode());
}

TEST_F(ControllerGlyphTest, AnAlwaysShownGlyphIsDrawnBesideTheButtonWhileAPadIsConnected)
{
    MenuButton* made = button('B', true, 0.0f, 0.0f);
    EXPECT_EQ(qvutil::InputTypes::KEY_BUTTON_B, made->getButtonKeycode()) << "bound without focus or pad";
    // With both offsets 0 the glyph goes beside the lower right corner: 40 + 8 / 2 = 44 across and
    // 8 / 2 = 4 up.
    EXPECT_TRUE(component->getGlyph()->getPosition().equals(kite::KTPoint(44.0f, 4.0f)));
    // The glyph's centre on the screen: the button's corner, its half size and the offset.
    frame();
    EXPECT_FALSE(pixelNear(at(144.0f, 104.0f), test::kRedPixel, 8));

    auto& pad = plugPad();
    step();
    EXPECT_TRUE(pixelNear(at(144.0f, 104.0f), test::kRedPixel, 8));
    pad.unplug();
    step();
    EXPECT_FALSE(pixelNear(at(144.0f, 104.0f), test::kRedPixel, 8));
}

TEST_F(ControllerGlyphTest, GivenOffsetsStayAndUnknownLettersBindNothing)
{
    button('B', true, 5.0f, 0.0f);
    // A given offset counts from the button's centre instead: 20 + 5 = 25 across, 20 + 0 = 20 up.
    // One offset other than 0 is enough for that.
    EXPECT_TRUE(component->getGlyph()->getPosition().equals(kite::KTPoint(25.0f, 20.0f)));
    MenuButton* other = button('Q', true, 0.0f, 0.0f);
    EXPECT_EQ(0, other->getButtonKeycode());
    // component now belongs to the second button, whose letter has no glyph.
    EXPECT_EQ(nullptr, component->getGlyph());
}

TEST_F(ControllerGlyphTest, TheHelpPictureNeedsItsFramesAndSqueezesLongLabels)
{
    // No frame of the picture is in the cache yet, so create answers null instead of a partial
    // picture.
    EXPECT_EQ(nullptr, ControllerPopupNode::create());
    addFrame("Controller2", 240, 160);
    addFrame("ControllerPartLeftbottomt", 40, 40);
    addFrame("ControllerPartLefttop", 40, 40);
    EXPECT_EQ(nullptr, ControllerPopupNode::create()) << "one part missing";
    addFrame("ControllerPartRight", 40, 80);
    ControllerPopupNode* picture = ControllerPopupNode::create();
    ASSERT_NE(nullptr, picture);

    std::vector<std::string> texts;
    kite::KTArray* children = picture->getChildren();
    for (unsigned int index = 0; index < children->count(); ++index) {
        if (auto* label = dynamic_cast<kite::KTLabelTTF*>(children->objectAtIndex(index))) {
            texts.push_back(label->getString());
            // The squeeze is a horizontal scale, so the width on screen is the content width times
            // that scale. The 0.01 allows for rounding.
            EXPECT_LE(label->getContentSize().width * label->getScaleX(), ControllerPopupNode::kLabelMaxWidth + 0.01f);
        }
    }
    ASSERT_EQ(9u, texts.size());
    // Labels are gathered in child order, and the sixth joins two strings with a slash. Adding or
    // reordering labels in the picture moves this index.
    EXPECT_EQ(qvutil::Language::getString("T_CONTROLLER_CONFIRM1") + "/" +
                  qvutil::Language::getString("T_CONTROLLER_CONFIRM2"),
              texts[5]);

    // Sixty letters are wider than 95 points, so the label is scaled to exactly that width. Right
    // alignment anchors it at its right end, from where it reaches to the left.
    kite::KTLabelTTF* wide =
        ControllerPopupNode::createLabel(std::string(60, 'W'), kite::kKTTextAlignmentRight, 95.0f);
    EXPECT_NEAR(95.0f, wide->getContentSize().width * wide->getScaleX(), 0.01f);
    EXPECT_TRUE(wide->getAnchorPoint().equals(kite::KTPoint(1.0f, 0.5f)));
    kite::KTLabelTTF* narrow = ControllerPopupNode::createLabel("W", kite::kKTTextAlignmentLeft, 95.0f);
    // A text that already fits keeps its scale: labels are shrunk, not stretched.
    EXPECT_EQ(1.0f, narrow->getScaleX());
}

} // namespace
} // namespace ashvale
