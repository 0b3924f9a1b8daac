#include "engine/base/KTEGLViewProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace kite {
namespace {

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
        KTSize designAfter;
        KTRect viewPort;
    };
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
    EXPECT_NEAR(1024 / 2.4f, view.getVisibleSize().width, 1e-3);
    EXPECT_NEAR(320.0f, view.getVisibleSize().height, 1e-3);
    EXPECT_NEAR((480 - 1024 / 2.4f) * 0.5f, view.getVisibleOrigin().x, 1e-3);
    EXPECT_NEAR(0.0f, view.getVisibleOrigin().y, 1e-3);
}

TEST(KTEGLViewProtocolTest, ViewNameIsCutToItsField)
{
    PlainView view;
    view.setViewName("main");
    EXPECT_STREQ("main", view.getViewName());
    view.setViewName("");
    view.setViewName(nullptr);
    EXPECT_STREQ("main", view.getViewName());
    std::string longName(80, 'n');
    view.setViewName(longName.c_str());
    EXPECT_EQ(std::string(KTEGLViewProtocol::kViewNameLength - 1, 'n'), view.getViewName());
}

}  // namespace
}  // namespace kite
