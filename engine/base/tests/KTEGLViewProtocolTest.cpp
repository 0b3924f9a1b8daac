/*
 * Checks how the base view class fits a design area into a window frame, without a window or GL. A
 * test sets the frame size first, then a design size with a policy, and reads back the scale, the
 * design size as adjusted and the viewport. Later tests cover the visible part of the design area,
 * the switch to a frame-filling area and back, and the view's name.
 */
#include "engine/base/KTEGLViewProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace {

// Its platform hooks are empty, so that the sizing code of the base class can run alone.
class PlainView : public KTEGLViewProtocol {
public:
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool, int) override {}
};

TEST(KTEGLViewProtocolTest, FrameSizeSetsTheDesignSizeToo)
{
    PlainView view;
    EXPECT_EQ(kResolutionUnKnown, view.getResolutionPolicy());
    EXPECT_FLOAT_EQ(1.0f, view.getScaleX());
    view.setFrameSize(960, 640);
    EXPECT_TRUE(view.getFrameSize().equals(KTSize(960, 640)));
    EXPECT_TRUE(view.getDesignResolutionSize().equals(KTSize(960, 640)));
}

TEST(KTEGLViewProtocolTest, DesignResolutionFitsThePolicy)
{
    struct Case {
        KTSize frame;
        KTSize design;
        ResolutionPolicy policy;
        float scaleX;
        float scaleY;
        // The fixed policies keep one side and work the other out: a frame of 1136 x 640 and a
        // height of 320 give a scale of 2 and a width of 1136 / 2 = 568.
        KTSize designAfter;
        // In frame pixels; the origin is negative where the area sticks out of the frame.
        KTRect viewPort;
    };
    // The frame 1024 x 768 offers scales of 1024 / 480 = 2.1333 and 768 / 320 = 2.4.
    // kResolutionShowAll takes the smaller, leaving bands of (768 - 682.67) / 2 = 42.67 above and
    // below. kResolutionNoBorder takes the larger, so (1152 - 1024) / 2 = 64 pixels are cut off on
    // the left and right. kResolutionExactFit uses both and stretches.
    const Case cases[] = {
        {{1136, 640}, {480, 320}, kResolutionFixedHeight, 2, 2, {568, 320}, {0, 0, 1136, 640}},
        {{960, 640}, {480, 320}, kResolutionFixedHeight, 2, 2, {480, 320}, {0, 0, 960, 640}},
        {{1024, 768}, {480, 320}, kResolutionShowAll, 2.1333333f, 2.1333333f, {480, 320},
         {0, 42.666667f, 1024, 682.66667f}},
        {{1024, 768}, {480, 320}, kResolutionNoBorder, 2.4f, 2.4f, {480, 320}, {-64, 0, 1152, 768}},
        {{1024, 768}, {480, 320}, kResolutionExactFit, 2.1333333f, 2.4f, {480, 320}, {0, 0, 1024, 768}},
        {{640, 1136}, {320, 480}, kResolutionFixedWidth, 2, 2, {320, 568}, {0, 0, 640, 1136}},
    };
    for (const Case& c : cases) {
        PlainView view;
        view.setFrameSize(c.frame.width, c.frame.height);
        view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        SCOPED_TRACE(c.policy);
        EXPECT_EQ(c.policy, view.getResolutionPolicy());
        EXPECT_NEAR(c.scaleX, view.getScaleX(), 1e-4);
        EXPECT_NEAR(c.scaleY, view.getScaleY(), 1e-4);
        EXPECT_NEAR(c.designAfter.width, view.getDesignResolutionSize().width, 1e-3);
        EXPECT_NEAR(c.designAfter.height, view.getDesignResolutionSize().height, 1e-3);
        const KTRect& viewPort = view.getViewPortRect();
        EXPECT_NEAR(c.viewPort.origin.x, viewPort.origin.x, 1e-2);
        EXPECT_NEAR(c.viewPort.origin.y, viewPort.origin.y, 1e-2);
        EXPECT_NEAR(c.viewPort.size.width, viewPort.size.width, 1e-2);
        EXPECT_NEAR(c.viewPort.size.height, viewPort.size.height, 1e-2);
    }
}

TEST(KTEGLViewProtocolTest, ZeroDesignSizeChangesNothing)
{
    PlainView view;
    view.setFrameSize(960, 640);
    view.setDesignResolutionSize(480, 320, kResolutionShowAll);
    // A zero on either side drops the whole call, policy included, so the scale stays at 960 / 480
    // = 2.
    view.setDesignResolutionSize(0, 320, kResolutionExactFit);
    view.setDesignResolutionSize(480, 0, kResolutionExactFit);
    EXPECT_EQ(kResolutionShowAll, view.getResolutionPolicy());
    EXPECT_FLOAT_EQ(2.0f, view.getScaleX());
}

TEST(KTEGLViewProtocolTest, VisibleAreaIsTheDesignAreaUnlessCut)
{
    PlainView view;
    view.setFrameSize(1024, 768);
    view.setDesignResolutionSize(480, 320, kResolutionShowAll);
    EXPECT_TRUE(view.getVisibleSize().equals(KTSize(480, 320)));
    EXPECT_TRUE(view.getVisibleOrigin().equals(KTPointZero));

    view.setDesignResolutionSize(480, 320, kResolutionNoBorder);
    // The visible width is the frame in design units, 1024 / 2.4 = 426.67; the hidden 53.33 is
    // split evenly, which puts the origin at x = 26.67.
    EXPECT_NEAR(1024 / 2.4f, view.getVisibleSize().width, 1e-3);
    EXPECT_NEAR(320.0f, view.getVisibleSize().height, 1e-3);
    EXPECT_NEAR((480 - 1024 / 2.4f) * 0.5f, view.getVisibleOrigin().x, 1e-3);
    EXPECT_NEAR(0.0f, view.getVisibleOrigin().y, 1e-3);
}

// A scene laid out for any shape takes the whole frame: the design area keeps one side and grows
// the other to the frame's shape, and gives the banded area back as it was.
TEST(KTEGLViewProtocolTest, AFrameFillingAreaGrowsOneSideToTheFramesShapeAndGivesTheAreaBack)
{
    struct Case {
        KTSize frame;
        KTSize design;
        ResolutionPolicy policy;
        // Whether filling alters the area; where it doesn't, the flag stays off and both switching
        // calls return false.
        bool changes;
        KTSize filling;
        float scale;
        ResolutionPolicy fillingPolicy;
    };
    // The grown side is rounded up: 600 / 427 is 1.4052 and 960 / 1.4052 is 683.2, hence 684.
    const Case cases[] = {
        // Taller than 4:3: the width stays, the height grows to the frame's.
        {{800, 1000}, {427, 320}, kResolutionShowAll, true, {427, 534}, 800.0f / 427.0f, kResolutionFixedWidth},
        {{600, 960}, {427, 320}, kResolutionShowAll, true, {427, 684}, 600.0f / 427.0f, kResolutionFixedWidth},
        // Wider than 16:9: the height stays.
        {{2560, 800}, {569, 320}, kResolutionShowAll, true, {1024, 320}, 2.5f, kResolutionFixedHeight},
        // A design area that already takes the frame's shape stays as it is.
        {{1280, 720}, {480, 320}, kResolutionFixedHeight, false, {569, 320}, 2.25f, kResolutionFixedHeight},
        {{960, 640}, {480, 320}, kResolutionFixedHeight, false, {480, 320}, 2.0f, kResolutionFixedHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.frame.width)) + "x" + std::to_string(int(c.frame.height)));
        PlainView view;
        view.setFrameSize(c.frame.width, c.frame.height);
        view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        // Kept by value before the switch, to compare with what the view gives back.
        const KTSize design = view.getDesignResolutionSize();
        const KTRect viewPort = view.getViewPortRect();
        const float scale = view.getScaleX();
        EXPECT_TRUE(view.getFrameFillingSize().equals(c.filling));

        EXPECT_EQ(c.changes, view.setFillsFrame(true));
        EXPECT_EQ(c.changes, view.getFillsFrame());
        EXPECT_TRUE(view.getDesignResolutionSize().equals(c.filling));
        EXPECT_TRUE(view.getViewPortRect().equals(KTRect(0, 0, c.frame.width, c.frame.height)));
        EXPECT_NEAR(c.scale, view.getScaleX(), 1e-4);
        EXPECT_NEAR(c.scale, view.getScaleY(), 1e-4);
        EXPECT_EQ(c.fillingPolicy, view.getResolutionPolicy());
        EXPECT_FALSE(view.setFillsFrame(true)) << "a second time changes nothing";
        EXPECT_TRUE(view.getFrameFillingSize().equals(c.filling));

        EXPECT_EQ(c.changes, view.setFillsFrame(false));
        EXPECT_FALSE(view.getFillsFrame());
        EXPECT_TRUE(view.getDesignResolutionSize().equals(design));
        EXPECT_TRUE(view.getViewPortRect().equals(viewPort));
        // Compared exactly: the old scale must come back to the bit.
        EXPECT_EQ(scale, view.getScaleX());
        EXPECT_EQ(c.policy, view.getResolutionPolicy());
    }
}

TEST(KTEGLViewProtocolTest, ViewNameIsCutToItsField)
{
    PlainView view;
    view.setViewName("main");
    EXPECT_STREQ("main", view.getViewName());
    // Empty and null names are ignored, so the earlier name stays.
    view.setViewName("");
    view.setViewName(nullptr);
    EXPECT_STREQ("main", view.getViewName());
    // 80 characters are more than the field takes; one place of kViewNameLength goes to the
    // terminating zero.
    std::string longName(80, 'n');
    view.setViewName(longName.c_str());
    EXPECT_EQ(std::string(KTEGLViewProtocol::kViewNameLength - 1, 'n'), view.getViewName());
}

}  // namespace
}  // namespace kite
