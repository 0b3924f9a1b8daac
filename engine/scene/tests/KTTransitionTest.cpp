/*
 * Runs scene transitions through the director and checks the hand-over: the order of scene
 * callbacks, the scene stack, the touch switch and the state the incoming scene is left in. One
 * parameterised test puts each entry of a table through the same run, while the others cover zero
 * duration, pushing and popping, fades judged by pixels, and a request made during a running
 * transition. Tests advance the frames themselves, because a requested scene change takes effect
 * only on a later frame.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/KTGridBase.h"
#include "engine/scene/KTTransition.h"
#include "engine/scene/KTTransitionCrossFade.h"
#include "engine/scene/KTTransitionPageTurn.h"
#include "engine/scene/KTTransitionProgress.h"
#include "engine/base/KTArray.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/tests/SceneFixture.h"

namespace kite {
namespace test {
namespace {

using Factory = std::function<KTTransitionScene*(float, KTScene*)>;

struct TransitionCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    Factory create;
};

// Fits classes whose create can do with a duration and a scene. Entries that pass an orientation,
// a colour or a direction write their own lambda.
template <typename T>
Factory plain()
{
    return [](float t, KTScene* scene) -> KTTransitionScene* { return T::create(t, scene); };
}

const std::vector<TransitionCase>& allTransitions()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised.
    static const std::vector<TransitionCase> cases = {
        {"RotoZoom", plain<KTTransitionRotoZoom>()},
        {"JumpZoom", plain<KTTransitionJumpZoom>()},
        {"MoveInL", plain<KTTransitionMoveInL>()},
        {"MoveInR", plain<KTTransitionMoveInR>()},
        {"MoveInT", plain<KTTransitionMoveInT>()},
        {"MoveInB", plain<KTTransitionMoveInB>()},
        {"SlideInL", plain<KTTransitionSlideInL>()},
        {"SlideInR", plain<KTTransitionSlideInR>()},
        {"SlideInT", plain<KTTransitionSlideInT>()},
        {"SlideInB", plain<KTTransitionSlideInB>()},
        {"ShrinkGrow", plain<KTTransitionShrinkGrow>()},
        {"FlipX", plain<KTTransitionFlipX>()},
        {"FlipY", plain<KTTransitionFlipY>()},
        {"FlipAngular", plain<KTTransitionFlipAngular>()},
        {"ZoomFlipX", plain<KTTransitionZoomFlipX>()},
        {"ZoomFlipY", plain<KTTransitionZoomFlipY>()},
        {"ZoomFlipAngular", plain<KTTransitionZoomFlipAngular>()},
        {"FlipXLeftOver",
         [](float t, KTScene* s) -> KTTransitionScene* {
             return KTTransitionFlipX::create(t, s, kKTTransitionOrientationLeftOver);
         }},
        {"FlipYDownOver",
         [](float t, KTScene* s) -> KTTransitionScene* {
             return KTTransitionZoomFlipY::create(t, s, kKTTransitionOrientationDownOver);
         }},
        {"Fade", plain<KTTransitionFade>()},
        {"FadeWhite",
         [](float t, KTScene* s) -> KTTransitionScene* { return KTTransitionFade::create(t, s, ktWHITE); }},
        {"TurnOffTiles", plain<KTTransitionTurnOffTiles>()},
        {"SplitCols", plain<KTTransitionSplitCols>()},
        {"SplitRows", plain<KTTransitionSplitRows>()},
        {"FadeTR", plain<KTTransitionFadeTR>()},
        {"FadeBL", plain<KTTransitionFadeBL>()},
        {"FadeUp", plain<KTTransitionFadeUp>()},
        {"FadeDown", plain<KTTransitionFadeDown>()},
        {"CrossFade", plain<KTTransitionCrossFade>()},
        {"Progress", plain<KTTransitionProgress>()},
        {"ProgressRadialCCW", plain<KTTransitionProgressRadialCCW>()},
        {"ProgressRadialCW", plain<KTTransitionProgressRadialCW>()},
        {"ProgressHorizontal", plain<KTTransitionProgressHorizontal>()},
        {"ProgressVertical", plain<KTTransitionProgressVertical>()},
        {"ProgressInOut", plain<KTTransitionProgressInOut>()},
        {"ProgressOutIn", plain<KTTransitionProgressOutIn>()},
        {"PageTurn",
         [](float t, KTScene* s) -> KTTransitionScene* { return KTTransitionPageTurn::create(t, s, false); }},
        {"PageTurnBack",
         [](float t, KTScene* s) -> KTTransitionScene* { return KTTransitionPageTurn::create(t, s, true); }},
    };
    return cases;
}

class KTTransitionTest : public SceneFixture {
protected:
    void TearDown() override
    {
        // Pairs each retain made in keep. A scene kept here can be inspected even after the
        // director has let go of it.
        for (KTObject* object : kept) {
            object->release();
        }
        SceneFixture::TearDown();
    }

    // Scenes made ahead of their use would go with the first frame's pool drain.
    template <typename T>
    T* keep(T* object)
    {
        object->retain();
        kept.push_back(object);
        return object;
    }

    std::vector<KTObject*> kept;

    // The scene callbacks of the log, without draws and swaps.
    SceneLog takeCallbacks()
    {
        // takeLog empties the log, so a call sees only what happened since the last one, and the
        // draws and swaps dropped here cannot be fetched later.
        SceneLog callbacks;
        for (const std::string& entry : takeLog()) {
            if (entry != "swap" && entry.find(".draw") == std::string::npos) {
                callbacks.push_back(entry);
            }
        }
        return callbacks;
    }

    bool touchesOn() { return director->getTouchDispatcher()->isDispatchEvents(); }

    std::vector<KTScene*> sceneStack()
    {
        // Bottom of the stack first: after B is pushed over A the result is {A, B}. The pointers
        // are borrowed and serve for comparison only.
        std::vector<KTScene*> stack;
        KTArray* scenes = director->getSceneStack();
        for (unsigned int i = 0; i < scenes->count(); ++i) {
            stack.push_back(static_cast<KTScene*>(scenes->objectAtIndex(i)));
        }
        return stack;
    }

    // Frames of 1/60 s until `done` or `limit` frames; the number of frames run.
    int framesUntil(const std::function<bool()>& done, int limit)
    {
        int frames = 0;
        // The condition is tested before each frame, so one that already holds gives 0. A result
        // equal to the limit may mean that it never came true, which is why callers that care
        // check for less.
        while (!done() && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
};

// Adds the table entry as a parameter, so that the plain tests of the base fixture don't run once
// per transition.
class KTTransitionTableTest : public KTTransitionTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(KTTransitionTableTest, RunsBothScenesThenHandsOverWithTouchesBackOn)
{
    RecordingScene* a = keep(RecordingScene::create("A", &log));
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    director->runWithScene(a);
    frame();
    // Drops A's own entry into the running state, so that the first comparison below sees only
    // what the transition caused.
    takeLog();

    // A must be running by now, since the transition takes its outgoing scene from the director
    // when it is created.
    KTTransitionScene* transition = GetParam().create(1.0f, b);
    ASSERT_NE(nullptr, transition);
    EXPECT_EQ(a, transition->getOutScene());
    EXPECT_EQ(b, transition->getInScene());
    director->replaceScene(transition);
    EXPECT_EQ(a, director->getRunningScene()) << "a scene change waits for the next frame";

    // Start: the transition runs, the out scene starts leaving and the in scene enters.
    frame();
    EXPECT_EQ(transition, director->getRunningScene());
    // B's onEnterTransitionDidFinish must not appear yet; it belongs to the hand-over.
    EXPECT_EQ((SceneLog{"A.onExitTransitionDidStart", "B.onEnter"}), takeCallbacks());
    EXPECT_FALSE(touchesOn());
    EXPECT_EQ(std::vector<KTScene*>{transition}, sceneStack());

    // Middle: still running, nothing handed over. The actions' first step does not count its time.
    frame();
    // Brings a transition of one second to about its middle, well clear of both the start and the
    // hand-over.
    frame(0.5);
    EXPECT_EQ(transition, director->getRunningScene());
    EXPECT_EQ(SceneLog{}, takeCallbacks());
    EXPECT_FALSE(touchesOn());

    // End: the in scene takes over, the out scene leaves and is cleaned up.
    const int frames = framesUntil([&] { return director->getRunningScene() == b; }, 120);
    EXPECT_LT(frames, 120) << "the transition never handed over";
    EXPECT_EQ(b, director->getRunningScene());
    // The order matters: A stops before B is told that the transition is over, and A is cleaned up
    // last. The cleanup is due because A was replaced, not covered by a push.
    EXPECT_EQ((SceneLog{"A.onExit", "B.onEnterTransitionDidFinish", "A.cleanup"}), takeCallbacks());
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(std::vector<KTScene*>{b}, sceneStack());
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
    // The transitions in the table move, scale, turn, hide or grid the scene on the way. Whatever
    // they did, B has to end at its resting values, as it goes on being used.
    EXPECT_EQ(KTPointZero.x, b->getPosition().x);
    EXPECT_EQ(KTPointZero.y, b->getPosition().y);
    EXPECT_FLOAT_EQ(1.0f, b->getScale());
    EXPECT_FLOAT_EQ(0.0f, b->getRotation());
    // A grid object may stay behind on the scene as long as it is no longer active.
    EXPECT_TRUE(b->getGrid() == nullptr || !b->getGrid()->isActive());

    frame();
    EXPECT_EQ(SceneLog{}, takeCallbacks()) << "the in scene is not entered a second time";
}

INSTANTIATE_TEST_SUITE_P(AllTransitions, KTTransitionTableTest, ::testing::ValuesIn(allTransitions()),
                         [](const ::testing::TestParamInfo<TransitionCase>& info) { return info.param.name; });

TEST_F(KTTransitionTest, ZeroDurationTakesOverWithinAFewFrames)
{
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    // Needs no keep, as the director takes it before the first frame ends. B is made ahead of its
    // use and would not last.
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    director->replaceScene(KTTransitionMoveInL::create(0.0f, b));
    // The limit of 10 only stops a hang; the demand is that B runs after at most 4 frames.
    EXPECT_LE(framesUntil([&] { return director->getRunningScene() == b; }, 10), 4);
    EXPECT_EQ(b, director->getRunningScene());
}

TEST_F(KTTransitionTest, WithoutARunningSceneTheOutSceneIsANewEmptyScene)
{
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    KTTransitionScene* transition = KTTransitionFade::create(0.5f, b);
    // The transition still needs something to leave, so it makes up a scene of its own instead of
    // holding null.
    ASSERT_NE(nullptr, transition->getOutScene());
    EXPECT_NE(b, transition->getOutScene());
    // Started with runWithScene, since there is no scene to replace.
    director->runWithScene(transition);
    framesUntil([&] { return director->getRunningScene() == b; }, 60);
    EXPECT_EQ(b, director->getRunningScene());
}

TEST_F(KTTransitionTest, PushedTransitionKeepsItsOutSceneUncleaned)
{
    RecordingScene* a = keep(RecordingScene::create("A", &log));
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    director->runWithScene(a);
    frame();
    // A push leaves A on the stack under the transition, to be returned to later, so it may exit
    // but must not be cleaned up.
    director->pushScene(KTTransitionFade::create(0.5f, b));
    framesUntil([&] { return director->getRunningScene() == b; }, 60);
    SceneLog callbacks = takeCallbacks();
    EXPECT_EQ(callbacks.end(), std::find(callbacks.begin(), callbacks.end(), "A.cleanup"));
    // B takes the place the transition held, and no trace of the transition stays on the stack.
    EXPECT_EQ((std::vector<KTScene*>{a, b}), sceneStack());
}

TEST_F(KTTransitionTest, SceneOrderAndDefaultOrientations)
{
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    // None of these transitions is run. The order is settled during creation, so it can be read at
    // once.
    EXPECT_TRUE(KTTransitionFade::create(1, b)->isInSceneOnTop());
    EXPECT_FALSE(KTTransitionSlideInL::create(1, b)->isInSceneOnTop());
    EXPECT_TRUE(KTTransitionSlideInR::create(1, b)->isInSceneOnTop());
    EXPECT_FALSE(KTTransitionSlideInT::create(1, b)->isInSceneOnTop());
    EXPECT_TRUE(KTTransitionSlideInB::create(1, b)->isInSceneOnTop());
    EXPECT_FALSE(KTTransitionTurnOffTiles::create(1, b)->isInSceneOnTop());
    EXPECT_FALSE(KTTransitionFadeDown::create(1, b)->isInSceneOnTop());
    // Fails if the backwards flag is stored after the base initialisation, because the order would
    // then be taken from the default, false.
    EXPECT_TRUE(KTTransitionPageTurn::create(1, b, true)->isInSceneOnTop());
    EXPECT_FALSE(KTTransitionPageTurn::create(1, b, false)->isInSceneOnTop());
    EXPECT_EQ(kKTTransitionOrientationRightOver, KTTransitionFlipX::create(1, b)->getOrientation());
    EXPECT_EQ(kKTTransitionOrientationRightOver, KTTransitionZoomFlipAngular::create(1, b)->getOrientation());
    EXPECT_EQ(kKTTransitionOrientationUpOver, KTTransitionFlipY::create(1, b)->getOrientation());
    EXPECT_EQ(kKTTransitionOrientationUpOver, KTTransitionZoomFlipY::create(1, b)->getOrientation());
    const ktColor4B colour = KTTransitionFade::create(1, b, ktColor3B{10, 20, 30})->getColor();
    // The fade keeps the three channels it was given and starts with an alpha of 0, fully clear.
    // Vectors of int let one comparison cover all four.
    EXPECT_EQ((std::vector<int>{10, 20, 30, 0}), (std::vector<int>{colour.r, colour.g, colour.b, colour.a}));
}

TEST_F(KTTransitionTest, PopWithAFadeShowsTheSceneBeneath)
{
    RecordingScene* a = keep(RecordingScene::create("A", &log));
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    director->runWithScene(a);
    frame();
    director->pushScene(b);
    frame();
    takeLog();
    // The director builds this transition itself, with the scene beneath as the incoming one. That
    // is why the test has to pick it up as the running scene after the next frame.
    director->popSceneWithTransition<KTTransitionFade>(0.5f);
    frame();
    auto* fade = dynamic_cast<KTTransitionFade*>(director->getRunningScene());
    ASSERT_NE(nullptr, fade);
    EXPECT_EQ(a, fade->getInScene());
    EXPECT_EQ(b, fade->getOutScene());
    framesUntil([&] { return director->getRunningScene() == a; }, 60);
    // The popped scene and the fade are both gone from the stack, and A is there once, not pushed
    // anew.
    EXPECT_EQ(std::vector<KTScene*>{a}, sceneStack());
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(a->isRunning());
}

TEST_F(KTTransitionTest, RotoZoomLeavesTheAnchorItGaveAndResetsTheRest)
{
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    director->replaceScene(KTTransitionShrinkGrow::create(0.25f, b));
    framesUntil([&] { return director->getRunningScene() == b; }, 60);
    // The transition gives the incoming scene this anchor for its scaling and does not set it
    // back, while the scale does return to 1. The test pins that down: a scene shown this way
    // keeps the changed anchor.
    EXPECT_FLOAT_EQ(2 / 3.0f, b->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(0.5f, b->getAnchorPoint().y);
    EXPECT_FLOAT_EQ(1.0f, b->getScale());
}

TEST_F(KTTransitionTest, TouchesGivenDuringATransitionAreNotDelivered)
{
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    director->runWithScene(RecordingScene::create("A", &log));
    frame();
    EXPECT_TRUE(touchesOn());
    director->replaceScene(KTTransitionFade::create(0.25f, b));
    frame();
    // The dispatcher's switch stands for delivery here: off from the transition's first frame, on
    // again at the hand-over.
    EXPECT_FALSE(touchesOn());
    framesUntil([&] { return director->getRunningScene() == b; }, 60);
    EXPECT_TRUE(touchesOn());
}

// A solid scene of one colour over the whole window.
KTScene* colourScene(const ktColor4B& colour)
{
    KTScene* scene = KTScene::create();
    // Without a size of its own the layer takes the window size in force at this moment, so the
    // area set while a scene is built decides how much of the window it covers.
    scene->addChild(KTLayerColor::create(colour));
    return scene;
}

TEST_F(KTTransitionTest, FadeCoversBothScenesWithItsColourAtTheMidpoint)
{
    struct Case {
        ktColor3B fade;
        testing::Pixel expected;
    };
    for (const Case& c : {Case{ktBLACK, {0, 0, 0, 255}}, Case{ktColor3B{255, 0, 0}, {255, 0, 0, 255}}}) {
        KTScene* a = keep(colourScene(ktColor4B{0, 0, 255, 255}));
        KTScene* b = keep(colourScene(ktColor4B{0, 255, 0, 255}));
        // In the second round the first round's B is still running, so the new scene has to
        // replace it.
        if (director->getRunningScene()) {
            director->replaceScene(a);
        } else {
            director->runWithScene(a);
        }
        frame();
        // Pixel (480, 320) is the middle of the surface of 960 by 640.
        EXPECT_TRUE(pixelNear(readPixel(480, 320), {0, 0, 255, 255}));
        director->replaceScene(KTTransitionFade::create(2.0f, b, c.fade));
        frame();
        // Early on the out scene shows through the nearly clear colour.
        EXPECT_TRUE(pixelNear(readPixel(480, 320), {0, 0, 255, 255}, 12));
        // The fade shows the incoming scene at the moment its colour covers everything, so B
        // turning visible marks the midpoint without counting frames.
        framesUntil([&] { return b->isVisible(); }, 120);
        EXPECT_TRUE(pixelNear(readPixel(480, 320), c.expected, 6)) << "midpoint of a fade";
        framesUntil([&] { return director->getRunningScene() == b; }, 120);
        frame();
        EXPECT_TRUE(pixelNear(readPixel(480, 320), {0, 255, 0, 255}));
    }
}

// A tall window shows a 4:3 scene with bands above and below it; a scene that fills the window
// is built and shown in an area of the window's own shape. The director gives each its area
// while it shows, a fade switching at its middle under a colour that covers both.
TEST_F(KTTransitionTest, AWindowFillingSceneShowsInTheWindowsShapeFromTheMiddleOfAFade)
{
    // 480 x 600 pixels of the surface for a 240 x 180 design: scaled by 2, bands of 60 points.
    view->setFrameSize(480.0f, 600.0f);
    view->setDesignResolutionSize(240.0f, 180.0f, kResolutionShowAll);
    const KTSize banded(240.0f, 180.0f);
    // The scale is the smaller of 480 / 240 = 2 and 600 / 180 = 3.33. At 2 the window is 600 / 2 =
    // 300 points tall, and the 120 points beyond the design's 180 make the two bands.
    const KTSize filling(240.0f, 300.0f);
    KTScene* menu = keep(colourScene(ktColor4B{0, 0, 255, 255}));
    director->runWithScene(menu);
    frame();
    EXPECT_TRUE(director->getWinSize().equals(banded));
    // The top band is the scene's nothing.
    EXPECT_TRUE(pixelNear(readPixel(240, 590), {0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(240, 300), {0, 0, 255, 255}));

    KTScene* match = nullptr;
    {
        // Switches the window size to the filling area for as long as it lives and puts the design
        // area back at the end of the block. The scene must be built inside the block, because its
        // layer takes its size from the area in force.
        const KTFrameFillingDesign building;
        EXPECT_TRUE(director->getWinSize().equals(filling));
        match = keep(colourScene(ktColor4B{0, 255, 0, 255}));
    }
    // Marks the scene for the director, which then gives it the whole window while it shows.
    // Building it in the larger area does not do that by itself.
    match->setFillsWindow(true);
    EXPECT_TRUE(director->getWinSize().equals(banded)) << "the design area is back once the match is built";
    EXPECT_TRUE(match->getContentSize().equals(filling));

    director->replaceScene(KTTransitionFade::create(1.0f, match));
    frame();
    EXPECT_TRUE(director->getWinSize().equals(banded)) << "the menu fades out in its own area";
    framesUntil([&] { return match->isVisible(); }, 120);
    // One more frame after the switch, so that the pixels read below are drawn in the new area.
    frame();
    EXPECT_TRUE(director->getWinSize().equals(filling));
    EXPECT_TRUE(pixelNear(readPixel(240, 590), {0, 0, 0, 255}, 12)) << "the fade's colour covers the whole window";
    framesUntil([&] { return director->getRunningScene() == match; }, 120);
    frame();
    EXPECT_TRUE(director->getWinSize().equals(filling));
    // Two rows near the edges and one in the middle: a band left at the top or the bottom would
    // show as black.
    for (const int y : {2, 300, 597}) {
        EXPECT_TRUE(pixelNear(readPixel(240, y), {0, 255, 0, 255})) << "row " << y;
    }

    // Goes back without a transition, so the area has to change with the plain replacement too,
    // and the bands must be black again and not keep the match's green.
    director->replaceScene(menu);
    frame();
    EXPECT_TRUE(director->getWinSize().equals(banded));
    EXPECT_TRUE(pixelNear(readPixel(240, 590), {0, 0, 0, 255}));
    EXPECT_TRUE(pixelNear(readPixel(240, 300), {0, 0, 255, 255}));
}

TEST_F(KTTransitionTest, TransitionRequestedWhileAnotherRunsWaitsForItsHandOver)
{
    RecordingScene* a = keep(RecordingScene::create("A", &log));
    RecordingScene* b = keep(RecordingScene::create("B", &log));
    RecordingScene* c = keep(RecordingScene::create("C", &log));
    director->runWithScene(a);
    frame();
    takeLog();
    KTTransitionScene* first = KTTransitionFade::create(0.5f, b);
    director->replaceScene(first);
    // Starts the first transition, so that the next request arrives while it is under way.
    frame(0.1);
    KTTransitionScene* second = KTTransitionMoveInR::create(0.5f, c);
    director->replaceScene(second);
    frame();
    // The request alone must not cut the running transition short; B would then never get its
    // hand-over.
    EXPECT_EQ(first, director->getRunningScene());

    framesUntil([&] { return director->getRunningScene() != first; }, 120);
    // The first hands over to B; the waiting one starts next, taking B as its outgoing scene.
    framesUntil([&] { return director->getRunningScene() == second; }, 5);
    EXPECT_EQ(second, director->getRunningScene());
    // This transition was created while the first one was the running scene, so its outgoing scene
    // has to be settled when it starts.
    EXPECT_EQ(b, second->getOutScene());
    EXPECT_FALSE(touchesOn());

    const int frames = framesUntil([&] { return director->getRunningScene() == c; }, 120);
    // Holds only if the second transition gets its own start after waiting; otherwise its actions
    // would never reach the end.
    EXPECT_LT(frames, 120) << "the second transition froze";
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(std::vector<KTScene*>{c}, sceneStack());
    const SceneLog callbacks = takeCallbacks();
    // B enters under the first transition and leaves under the second. Each callback must come
    // exactly once over the whole chain, though two transitions handled the scene.
    EXPECT_EQ(1, std::count(callbacks.begin(), callbacks.end(), "B.onEnter"));
    EXPECT_EQ(1, std::count(callbacks.begin(), callbacks.end(), "B.onExit"));
    EXPECT_EQ(1, std::count(callbacks.begin(), callbacks.end(), "C.onEnter"));
    EXPECT_EQ(1, std::count(callbacks.begin(), callbacks.end(), "C.onEnterTransitionDidFinish"));
    // The log was emptied after A's first entry, so any entry found here would be a second one.
    EXPECT_EQ(0, std::count(callbacks.begin(), callbacks.end(), "A.onEnter"));
}

} // namespace
} // namespace test
} // namespace kite
