/*
 * Checks the main menu by reading back the pixels it draws, by its timers and focus links, and by
 * the modes it hands to a scene factory. Most tests put the menu on stage with `show` and let time
 * pass with `advance`; a few create it without a stage and call `update` by hand, where exact
 * times matter. The drawing tests render the same moment twice, once by its changes or clipped and
 * once whole, and compare the pictures. The fixture gives each test its own data folder and
 * empties the shared singletons afterwards, since profile, notification layer and UI block count
 * outlive a single menu.
 */
#include "game/scenes/MainMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTArray.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Platform.h"
#include "game/cloud/CloudSyncSettingsPopup.h"
#include "game/cloud/InitialCloudsyncPopup.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/MainMenuButton.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ProductData.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/BackdropCache.h"
#include "game/ui/ControlHandler.h"
#include "game/scenes/QuestPopupServices.h"
#include "game/ui/FoldingMenu.h"
#include "game/ui/Popup.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/ScissorNode.h"
#include "game/scenes/tests/MainMenuTestFrames.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

using test::kForeground;
using test::kSky;
using test::MenuFrames;
using test::Pixel;

// `colour` under the menu's edge shading at the pixel that `at(x, y)` reads.
Pixel shaded(const Pixel& colour, float y)
{
    // The window has two pixels to a point, so this is the middle of the pixel row that is read,
    // counted from the bottom: y = 5 gives 11.5 and y = 270 gives 541.5.
    const float centre = std::floor(y * 2.0f + 1.0f) + 0.5f;
    // Rounded to a step of 1/255, as a colour channel of eight bits holds it; the unrounded
    // constant would give slightly different expectations.
    const float edge = std::lround(255.0f * EdgeShade::kEdgeDarkening) / 255.0f;
    // The shade is zero at half height, row 320 of 640, and grows evenly to its full strength at
    // the top and bottom edges. At y = 5 the distance is 308.5 rows, so about 96% of the full
    // darkening applies.
    const float keep = 1.0f - edge * std::fabs(centre - 320.0f) / 320.0f;
    // Applied to the three colours and not to alpha, which the shade leaves as it is.
    auto darken = [keep](GLubyte value) { return static_cast<GLubyte>(std::lround(value * keep)); };
    return Pixel{darken(colour.r), darken(colour.g), darken(colour.b), colour.a};
}

// A popup that only sits on the notification layer.
class PlainPopup : public Popup {
public:
    static PlainPopup* create()
    {
        // Follows the engine's two-step creation: construct, init, then autorelease. The caller
        // gets no reference of its own, so the popup lives on only if something retains it, as its
        // parent does.
        auto* popup = new PlainPopup();
        popup->init();
        popup->autorelease();
        return popup;
    }
};

// The menu on stage with the game's controller stack, pads plugged in by the test.
class MainMenuTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's final name
        // into it.
        char pattern[] = "/tmp/ashvale-menu-XXXXXX";
        root = mkdtemp(pattern);
        // Set before the base's SetUp and the first use of the profile, so that whatever looks up
        // the data folder finds the temporary one and not the user's own.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        ControllerSceneTest::SetUp();
        // Paths found earlier may still point to another folder, so the file helper is made anew
        // after the variable has changed.
        kite::KTFileUtils::purgeFileUtils();
        Utility::resetBlockCount();
        frames = new MenuFrames();
        ProductData::fillSharedData();
        // Past the first start, so a mode button starts its mode without asking for a name.
        PlayerProfile::sharedInstance()->save();
        // Keeps the controller help from opening over the menu, where it would take the taps and
        // the focus the tests look at.
        PlayerProfile::sharedInstance()->disableControllerPopup();
        // Notes the requested mode and returns an empty scene, so no real loading runs. The lambda
        // captures the fixture and is therefore taken out in TearDown.
        MainMenu::setModeSceneFactory([this](int mode) {
            modes.push_back(mode);
            return kite::KTScene::create();
        });
    }

    void TearDown() override
    {
        // The menu has to leave the stage first, which takes a frame, because the managers and
        // frames destroyed below are still used by a running menu.
        director->replaceScene(kite::KTScene::create());
        frame();
        MainMenu::setModeSceneFactory(nullptr);
        // The notification layer is emptied before its manager is purged, so popups left open by a
        // test do not reach the next one.
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        PlayerProfile::purgeInstance();
        Utility::resetBlockCount();
        delete frames;
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        // Removed after the profile, user defaults and file helper are purged, so that none of
        // them still works on the folder.
        std::filesystem::remove_all(root);
        ControllerSceneTest::TearDown();
        unsetenv("XDG_DATA_HOME");
    }

    MainMenu* show(bool skipIntro)
    {
        MainMenu* menu = MainMenu::create(false, skipIntro);
        EXPECT_NE(nullptr, menu);
        director->replaceScene(menu);
        frame();
        return menu;
    }

    // Runs frames of 1/60 s. The small remainder in the condition absorbs float rounding: 0.1 s
    // gives 6 frames, where comparing with zero could add a seventh.
    void advance(float seconds)
    {
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
        }
    }

    // A node's position is given in its parent's space, so the parent converts it to the world
    // point that is touched. The node needs a parent for this.
    void tap(kite::KTNode* node)
    {
        const kite::KTPoint at = node->getParent()->convertToWorldSpace(node->getPosition());
        touch(test::Phase::Began, 1, at.x, at.y);
        touch(test::Phase::Ended, 1, at.x, at.y);
    }

    // Temporary data folder of the running test, removed in TearDown.
    std::string root;
    // Owned by the fixture: made in SetUp and deleted in TearDown once no scene uses the frames.
    MenuFrames* frames = nullptr;
    // Modes the menu asked the factory for, in order; it stays empty as long as no mode was
    // started.
    std::vector<int> modes;
};

TEST_F(MainMenuTest, FullWidthLayersGrowWithAWideWindowButNeverShrink)
{
    struct Case {
        float width;
        // Expected scale of the full-width layers, width / 480 but at least 1: 960 gives 2, while
        // 300 would give 0.625 and is held at 1.
        float fitted;
    };
    for (const Case& c : {Case{960.0f, 2.0f}, Case{300.0f, 1.0f}, Case{480.0f, 1.0f}}) {
        kite::KTNode* node = kite::KTNode::create();
        node->setContentSize(kite::KTSize(c.width, 320.0f));
        MainMenu::addMenuBackground(node, true, 1, true, true);
        std::map<std::string, kite::KTSprite*> byFrame;
        for (const char* name : {"artworkForeground", "artworkForest", "artworkGround", "artworkMountains",
                                 "artworkBackground", "artworkWreck"}) {
            // The sprites are recognised by the frame they display, since the helper that adds
            // them hands back no pointers.
            kite::KTSpriteFrame* wanted = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
            for (kite::KTObject* child : *node->getChildren()) {
                auto* sprite = dynamic_cast<kite::KTSprite*>(child);
                if (sprite != nullptr && sprite->isFrameDisplayed(wanted)) {
                    byFrame[name] = sprite;
                }
            }
            ASSERT_NE(nullptr, byFrame[name]) << name;
        }
        for (const char* name : {"artworkForeground", "artworkForest", "artworkGround", "artworkMountains"}) {
            EXPECT_FLOAT_EQ(c.fitted, byFrame[name]->getScale()) << name << " at width " << c.width;
        }
        // The background is stretched across by its own rule, without the lower limit of 1: 1.5 *
        // 960 / 64 = 22.5 for the wide window and about 7.03 for the narrow one.
        EXPECT_FLOAT_EQ(1.5f * c.width / 64.0f, byFrame["artworkBackground"]->getScaleX());
        // The wreck keeps its size at each width, unlike the layers around it.
        EXPECT_FLOAT_EQ(1.0f, byFrame["artworkWreck"]->getScale());
        // Tank, fog, clouds and the logo join the six layers.
        EXPECT_EQ(6u + 2u + 3u + 3u + 1u, node->getChildrenCount());
    }
}

TEST_F(MainMenuTest, TheBackdropIsDrawnBehindTheMenu)
{
    show(true);
    advance(0.1f);
    // The point lies in the foreground's band near the bottom, where the edge shade is strong, so
    // the plain frame colour would not match. The tolerance of 8 leaves room for rounding in
    // blending.
    EXPECT_TRUE(pixelNear(shaded(kForeground, 5.0f), at(20.0f, 5.0f), 8)) << at(20.0f, 5.0f);
    EXPECT_TRUE(pixelNear(shaded(kSky, 270.0f), at(100.0f, 270.0f), 8)) << at(100.0f, 270.0f);
    // With the intro skipped, the logo is in place at once.
    EXPECT_TRUE(pixelNear(Pixel{250, 210, 40, 255}, at(240.0f, 0.73f * 320.0f), 8));

    // Lightning washes the sky white at opacity 150 and is gone 0.3 s later.
    MainMenu* menu = static_cast<MainMenu*>(director->getRunningScene());
    menu->startLightning(0.0f);
    // Actions take their first step in the frame after they start.
    frame();
    frame();
    const Pixel lit = at(100.0f, 270.0f);
    const Pixel sky = shaded(kSky, 270.0f);
    // The flash is compared with the shaded sky and has to exceed it clearly, by more than the
    // tolerance of 8 used for an unchanged colour.
    EXPECT_GT(lit.r, sky.r + 30) << lit;
    EXPECT_GT(lit.g, sky.g + 30) << lit;
    // Runs past the 0.3 s of the flash, so that the sky must be back at its shaded colour.
    advance(0.4f);
    EXPECT_TRUE(pixelNear(sky, at(100.0f, 270.0f), 8)) << at(100.0f, 270.0f);
    // The flash leaves the shaded bottom edge as dark as it was.
    EXPECT_TRUE(pixelNear(shaded(kForeground, 5.0f), at(20.0f, 5.0f), 8)) << at(20.0f, 5.0f);
}

// The fog banks are clipped above the foreground's opaque band, where they would only be covered:
// the picture is the one they give unclipped.
TEST_F(MainMenuTest, FogClippedAboveTheForegroundLeavesThePictureAsItWas)
{
    MainMenu* menu = show(true);
    // The fog needs time to drift into place before the clip has something to cut.
    advance(2.5f);
    ostrevia::ScissorNode* clip = menu->getFogClip();
    ASSERT_NE(nullptr, clip);
    // The clip's lower edge in points, which is the height up to which the foreground covers the
    // fog.
    const float cover = clip->getPositionY();
    EXPECT_GT(cover, 40.0f);
    // Precondition of the comparison: if no bank reached below the edge, clipped and unclipped
    // pictures would agree without the clip having done anything.
    bool reachesUnder = false;
    for (kite::KTSprite* bank : menu->getFog()) {
        reachesUnder = reachesUnder || bank->getPositionY() < cover;
    }
    EXPECT_TRUE(reachesUnder) << "no bank reaches under the foreground";

    // In window pixels, two to a point, and 40 points beyond the edge, so that the rows on both
    // sides of the cut are compared. An edge at 50 points gives 180 rows.
    const int height = static_cast<int>(2.0f * (cover + 40.0f));
    const std::vector<Pixel> clipped = readPixels(0, 0, 960, height);
    // With all four sides excepted the clip cuts nothing, which gives the unclipped picture
    // without rebuilding the menu.
    clip->setScissorException(ostrevia::ScissorNode::ExtendLeft | ostrevia::ScissorNode::ExtendRight |
                              ostrevia::ScissorNode::ExtendUp | ostrevia::ScissorNode::ExtendDown);
    // A frame of zero length draws the same moment again; with time passing, the drifting fog
    // would differ by itself.
    frame(0.0);
    const std::vector<Pixel> whole = readPixels(0, 0, 960, height);
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A difference of 1 is allowed as rounding; anything larger counts as a changed pixel.
        differing += pixelNear(clipped[i], whole[i], 1) ? 0 : 1;
    }
    EXPECT_EQ(0, differing);
}

// Left alone, the menu draws only what changed: every frame (drifting clouds, fog and smoke, the
// tank's shots and the explosions lighting the sky behind the title and buttons) shows what the
// same frame drawn whole shows, and asks GL almost nothing (the state it draws with is known).
TEST_F(MainMenuTest, ItsRestFramesDrawnByTheirChangesShowTheFramesDrawnWhole)
{
    // A window whose back buffer keeps its pixels, drawn by its changes.
    kite::test::KeepingView keeping(&log);
    director->setOpenGLView(&keeping);
    // The projection is set again for the view that has just been put in.
    director->setProjection(kite::kKTDirectorProjection2D);
    show(true);
    advance(2.5f);
    director->setDrawsChangesOnly(true);
    // One frame is drawn after the switch and before counting starts, so the first picture drawn
    // in the new mode is not part of the measurement.
    frame();
    const unsigned int partialBefore = director->getPartialFrames();
    int differingFrames = 0;
    // Eight seconds at the resting rate: shots at three and at five seconds, explosions between.
    for (int i = 0; i < 96; ++i) {
        // Read directly around the frame under test. The whole redraw further down also asks GL,
        // and its queries must not be counted.
        const unsigned long queriesBefore = kite::ktGLStateQueries();
        frame(1.0 / 12);
        EXPECT_LT(kite::ktGLStateQueries() - queriesBefore, 10u) << "GL state queries in frame " << i;
        // The pixels have to be read before the redraw below, which replaces them in the same
        // buffer.
        const std::vector<Pixel> drawnByChanges = readPixels(0, 0, 960, 640);
        // Marks the whole window as changed, so the zero-length frame that follows draws the same
        // moment completely and serves as the reference.
        director->invalidateScreen();
        frame(0.0);
        const std::vector<Pixel> drawnWhole = readPixels(0, 0, 960, 640);
        int differing = 0;
        for (size_t p = 0; p < drawnWhole.size(); ++p) {
            const Pixel& a = drawnWhole[p];
            const Pixel& b = drawnByChanges[p];
            // Compared without tolerance, since a stale pixel may differ only slightly. Alpha is
            // left out because it does not show in the window.
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
        EXPECT_EQ(0, differing) << "frame " << i;
        differingFrames += differing > 0 ? 1 : 0;
        // Stops at the fourth differing frame, so that one fault does not fill the log with 96
        // failures.
        if (differingFrames > 3) {
            break;
        }
    }
    // Without this the test would also pass if each frame were drawn whole. More than 40 of the 96
    // measured frames have to be partial ones.
    EXPECT_GT(director->getPartialFrames() - partialBefore, 40u) << "the frames drew only their changes";
    director->setDrawsChangesOnly(false);
    // The fixture's view goes back in before the local one is destroyed at the end of the scope.
    director->setOpenGLView(view);
}

// A window whose back buffer keeps its pixels and that notes the boxes each frame sends.
class PresentingView : public kite::test::KeepingView {
public:
    using KeepingView::KeepingView;
    // Each frame's boxes replace those of the frame before, so they must be read before the next
    // frame is drawn.
    void presentChanges(const std::vector<kite::KTScreenBox>& boxes) override { presented = boxes; }
    // A full swap is noted as one box far larger than the window. Cut to the window it covers all
    // 614400 pixels, so a frame sent whole cannot pass for one sent by cells.
    void swapBuffers() override { presented.assign(1, kite::KTScreenBox{0, 0, 1 << 20, 1 << 20}); }

    // Boxes sent by the last frame, in window pixels and not yet cut to the window.
    std::vector<kite::KTScreenBox> presented;
};

// The frames a flash of lightning changes are drawn by the cells it lights (and what else
// moved), not as one box around the sky: each is drawn in part, sends no more than the lit cells
// and a margin, and shows what the same frame drawn whole shows, pixel for pixel.
TEST_F(MainMenuTest, ItsLightFramesAreDrawnByTheCellsTheLightChanges)
{
    PresentingView presenting(&log);
    director->setOpenGLView(&presenting);
    director->setProjection(kite::kKTDirectorProjection2D);
    MainMenu* menu = show(true);
    advance(2.5f);
    BackdropCache* backdrop = menu->getBackdrop();
    ASSERT_NE(nullptr, backdrop);
    director->setDrawsChangesOnly(true);
    frame();
    menu->startLightning(0.0f);
    const double window = 960.0 * 640.0;
    int litFrames = 0;
    // Read after the flash is started but before a frame is drawn, so the loop below notices the
    // first change of the light.
    int lastOpacity = backdrop->lightOpacity();
    // Ends after six lit frames, or after 40 frames if the light changes less often.
    for (int i = 0; i < 40 && litFrames < 6; ++i) {
        const unsigned int partialBefore = director->getPartialFrames();
        frame(1.0 / 60);
        const int opacity = backdrop->lightOpacity();
        // A frame in which the light did not change redraws only the scenery, so it says nothing
        // about the lit cells and is passed over.
        if (opacity == lastOpacity) {
            continue;
        }
        lastOpacity = opacity;
        ++litFrames;
        const std::string when = "frame " + std::to_string(i) + ", light at " + std::to_string(opacity);
        // The counter must rise by exactly one: this frame was drawn in part and was neither whole
        // nor skipped.
        EXPECT_EQ(partialBefore + 1, director->getPartialFrames()) << when << ": drawn by its changes";
        long presentedArea = 0;
        for (const kite::KTScreenBox& box : presenting.presented) {
            // Boxes may reach beyond the window, so each is cut to it before its area counts.
            presentedArea += box.cutTo(kite::KTScreenBox{0, 0, 960, 640}).area();
        }
        // The lit cells in window pixels: the picture's texels are the design's points times
        // the content scale, drawn over the 480 x 320 points of the window.
        const double pixelsPerTexel = 960.0 / (480.0 * static_cast<double>(director->getContentScaleFactor()));
        // Areas grow with the square of the scale: at a content scale of 2 a texel is one window
        // pixel, at 1 it is two pixels wide and a cell's area counts four times.
        double litArea = 0.0;
        for (const kite::KTScreenBox& cell : backdrop->getLitRects()) {
            litArea += static_cast<double>(cell.area()) * pixelsPerTexel * pixelsPerTexel;
        }
        // Guards the limit below, which would mean little if no cell were lit.
        EXPECT_GT(litArea, 0.0);
        // Cells that the buttons and the title hide are left out; nothing is joined in beyond a
        // margin for what else moved.
        EXPECT_LE(static_cast<double>(presentedArea), litArea + 0.08 * window) << when;
        // One box around the lit sky could still stay within the area limit, so the number of
        // boxes is checked as well.
        EXPECT_GT(presenting.presented.size(), 1u) << when << ": the cells, not one box around them";

        // The recorded boxes have been used by now; the whole redraw that follows records its own
        // over them.
        const std::vector<Pixel> drawnByCells = readPixels(0, 0, 960, 640);
        director->invalidateScreen();
        frame(0.0);
        const std::vector<Pixel> drawnWhole = readPixels(0, 0, 960, 640);
        ASSERT_EQ(drawnWhole.size(), drawnByCells.size());
        int differing = 0;
        for (size_t p = 0; p < drawnWhole.size(); ++p) {
            const Pixel& a = drawnWhole[p];
            const Pixel& b = drawnByCells[p];
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
        EXPECT_EQ(0, differing) << when;
    }
    // Makes sure the checks in the loop really ran; with no lit frame they would all be skipped
    // and the test would pass empty.
    EXPECT_GE(litFrames, 3);
    director->setDrawsChangesOnly(false);
    director->setOpenGLView(view);
}

TEST_F(MainMenuTest, TheTankFiresAtThreeSecondsThenByTheTable)
{
    // Never put on stage, so no frame moves its timers and the calls to update below are the only
    // time it sees.
    MainMenu* menu = MainMenu::create(false, false);
    ASSERT_NE(nullptr, menu);
    std::vector<float> shots;
    float previous = menu->getFireTimer();
    float elapsed = 0.0f;
    while (shots.size() < 10) {
        // Quarter seconds are exact in binary floating point, so the sums have no rounding error
        // and the shot times can be compared for equality.
        menu->update(0.25f);
        elapsed += 0.25f;
        // The timer runs down between shots and is wound up again by firing, so a rise marks a
        // shot in this step.
        if (menu->getFireTimer() > previous) {
            shots.push_back(elapsed);
        }
        previous = menu->getFireTimer();
    }
    // The gaps are 3, 2, 4, 6, 3, 5, 4, 6, 4 and 2 seconds; ten shots show the order of the table
    // and not just its first entry.
    const std::vector<float> expected = {3, 5, 9, 15, 18, 23, 27, 33, 37, 39};
    EXPECT_EQ(expected, shots);
    // The menu never ran as a scene, so nothing has called its exit; cleanup stops the actions and
    // schedules it queued when it was created.
    menu->cleanup();
}

TEST_F(MainMenuTest, AnExplosionPlaysOnceAndTakesItselfAway)
{
    MainMenu* menu = show(true);
    frame();
    ASSERT_NE(nullptr, menu->getBackdrop());
    // Both counts are taken first, because the explosion adds one node to the menu and one to the
    // backdrop, and each has to remove itself.
    const unsigned int before = menu->getChildrenCount();
    const unsigned int backdropBefore = menu->getBackdrop()->getChildrenCount();
    menu->startExplosion(0.0f);
    // The blast sprite on the menu, the lightning layer over the sky, behind the mountains.
    EXPECT_EQ(before + 1, menu->getChildrenCount());
    EXPECT_EQ(backdropBefore + 1, menu->getBackdrop()->getChildrenCount());
    // Long enough for the blast and the lightning to end; a node that stayed would pile up with
    // each further explosion.
    advance(0.5f);
    EXPECT_EQ(before, menu->getChildrenCount());
    EXPECT_EQ(backdropBefore, menu->getBackdrop()->getChildrenCount());
}

TEST_F(MainMenuTest, ARecycledCloudReentersLeftOfTheLeftmostOne)
{
    MainMenu* menu = MainMenu::create(false, false);
    ASSERT_NE(nullptr, menu);
    const std::vector<kite::KTSprite*>& clouds = menu->getClouds();
    // From -w in steps of 0.8 w while below 480 + w: -480, -96, 288, 672.
    ASSERT_EQ(4u, clouds.size());
    kite::KTSprite* last = clouds.back();
    EXPECT_FLOAT_EQ(672.0f, last->getPositionX());
    // A step of zero length recycles without drift, so the new place can be checked exactly: the
    // leftmost cloud stands at -480, and 0.8 * 480 = 384 further left is -864.
    menu->update(0.0f);
    EXPECT_FLOAT_EQ(-480.0f - 0.8f * 480.0f, last->getPositionX());
    // The height is chosen anew within a band of five points, so the test checks its limits and
    // not a value.
    EXPECT_GE(last->getPositionY(), 320.0f);
    EXPECT_LE(last->getPositionY(), 325.0f);
    // Drift follows time, not frames: one second is 60 frames' worth at either rate.
    const float before = clouds[0]->getPositionX();
    // One long step instead of 60 short ones: 0.08 points for each sixtieth of a second make 4.8
    // points.
    menu->update(1.0f);
    EXPECT_NEAR(before + 0.08f * 60.0f, clouds[0]->getPositionX(), 1e-3f);
    menu->cleanup();
}

// Resting at 12 frames a second the clouds drift 0.4 points (0.8 window pixels) a frame: each
// frame shows a cloud within a window pixel of its place, and on every other frame the clouds
// stay where they were drawn.
TEST_F(MainMenuTest, RestingCloudsShowTheirPlaceWithinAWindowPixelAndMoveEveryOtherFrame)
{
    MainMenu* menu = MainMenu::create(false, true);
    ASSERT_NE(nullptr, menu);
    const std::vector<kite::KTSprite*>& clouds = menu->getClouds();
    ASSERT_FALSE(clouds.empty());
    // The size of a window pixel in points, which is the largest error a cloud's place may show.
    const float pixel = MainMenu::pointsPerWindowPixel();
    ASSERT_GT(pixel, 0.0f);
    kite::KTSprite* cloud = clouds.front();
    const float start = cloud->getPositionX();
    // One frame at the resting rate of 12 a second, which is five sixtieths.
    const float frame = 5.0f / 60.0f;
    int still = 0;
    // The place the cloud was last seen at, against which a frame without movement is recognised.
    float shown = start;
    const int frames = 24;
    for (int i = 1; i <= frames; ++i) {
        menu->update(frame);
        // The true place, worked out from the start and not from the last shown one, so errors
        // cannot add up unseen. With 0.4 points a frame it is 0.4 after the first frame and 0.8
        // after the second, when a cloud still at its start would be more than half a point off.
        const float place = start + MainMenu::kCloudDrift * 5.0f * static_cast<float>(i);
        EXPECT_LT(std::fabs(cloud->getPositionX() - place), pixel) << "frame " << i;
        // Exact equality is meant here: a cloud that rests keeps its stored position and is not
        // moved by a tiny amount.
        if (cloud->getPositionX() == shown) {
            ++still;
        } else {
            EXPECT_NEAR(place, cloud->getPositionX(), 1e-3f) << "moved to its place, frame " << i;
        }
        shown = cloud->getPositionX();
    }
    // Every other of 24 frames would be 12 still ones; one fewer is accepted for the way the
    // sequence begins or ends.
    EXPECT_GE(still, frames / 2 - 1);
    EXPECT_NEAR(start + MainMenu::kCloudDrift * 5.0f * frames, cloud->getPositionX(), pixel);
    menu->cleanup();
}

TEST_F(MainMenuTest, MainMenuButtonTextShadowAndFocus)
{
    struct Case {
        const char* text;
        bool scaled;
    };
    for (const Case& c : {Case{"Go", false}, Case{"A campaign title far too long for its plate", true}}) {
        MainMenuButton* button = MainMenuButton::createMainMenuButton(c.text, "IconSinglePlayer", nullptr, nullptr);
        ASSERT_NE(nullptr, button);
        kite::KTLabelTTF* label = button->getLabel();
        kite::KTLabelTTF* shadow = button->getShadowLabel();
        // The label may take 64% of the plate's 200 points, which is 128. A longer text is scaled
        // down to exactly that width, a short one keeps scale 1.
        const float limit = 0.64f * 200.0f;
        if (c.scaled) {
            EXPECT_NEAR(limit, label->getContentSize().width * label->getScale(), 0.01f);
        } else {
            EXPECT_FLOAT_EQ(1.0f, label->getScale());
        }
        EXPECT_FLOAT_EQ(label->getScale(), shadow->getScale());
        // The shadow lies one point below the label and shares its scale, or the two would drift
        // apart on long titles.
        EXPECT_FLOAT_EQ(shadow->getPositionY() + 1.0f, label->getPositionY());
        // The text is centred in what the icon's 45 points leave of the plate: (200 + 45) / 2 =
        // 122.5.
        EXPECT_FLOAT_EQ((200.0f + 45.0f) / 2.0f, shadow->getPositionX());
        ASSERT_NE(nullptr, button->getIconSprite());
    }

    MainMenuButton* button = MainMenuButton::createMainMenuButton("Go", "", nullptr, nullptr);
    EXPECT_EQ(nullptr, button->getIconSprite());
    struct Fade {
        unsigned char opacity;
        unsigned char shadow;
    };
    // The shadow follows the button's opacity up to 102, which is 40% of 255, and stays there: at
    // 60 both are 60, at 200 the label has 200 and the shadow 102.
    for (const Fade& f : {Fade{0, 0}, Fade{60, 60}, Fade{102, 102}, Fade{200, 102}, Fade{255, 102}}) {
        button->setOpacity(f.opacity);
        EXPECT_EQ(f.opacity, button->getLabel()->getOpacity());
        EXPECT_EQ(f.shadow, button->getShadowLabel()->getOpacity());
    }
    const float rest = button->getLabel()->getPositionY();
    // Focus moves the label down by one point, to where the shadow stood, and hides the shadow, so
    // the text looks pressed in. Losing the focus has to undo both.
    button->onFocusGained();
    EXPECT_FLOAT_EQ(rest - 1.0f, button->getLabel()->getPositionY());
    EXPECT_FALSE(button->getShadowLabel()->isVisible());
    button->onFocusLost(false);
    EXPECT_FLOAT_EQ(rest, button->getLabel()->getPositionY());
    EXPECT_TRUE(button->getShadowLabel()->isVisible());
}

// Quests are loaded again after the last quest notice only while the main menu runs.
TEST_F(MainMenuTest, TheQuestServicesSeeWhetherTheMainMenuRuns)
{
    QuestPopupServices* services = QuestPopupServices::sharedInstance();
    // Asked before a menu exists, so the true answer below comes from showing the menu.
    EXPECT_FALSE(services->isMainMenuRunning());
    show(true);
    EXPECT_TRUE(services->isMainMenuRunning());
    director->replaceScene(kite::KTScene::create());
    // The replacement takes effect in a frame; until then the menu still counts as running.
    frame();
    EXPECT_FALSE(services->isMainMenuRunning());
}

TEST_F(MainMenuTest, IntroEnablesTheMenuAfterOneAndAHalfSeconds)
{
    for (bool skip : {false, true}) {
        MainMenu* menu = show(skip);
        // With the intro the buttons start invisible and fade in; skipped, they are opaque from
        // the first frame. In both cases the screen starts out blocked.
        EXPECT_EQ(skip ? 255 : 0, menu->getCampaignButton()->getOpacity());
        EXPECT_EQ(1, Utility::getUIBlockCount());
        advance(1.4f);
        // The skipped intro gives its block back after a quarter second.
        EXPECT_EQ(skip ? 0 : 1, Utility::getUIBlockCount());
        EXPECT_EQ(255, menu->getCampaignButton()->getOpacity());
        EXPECT_FLOAT_EQ(1.0f, menu->getPassAndPlayButton()->getScale());
        // Together with the 1.4 s above this passes the 1.5 s mark, so the block has to fall
        // between the two checks.
        advance(0.2f);
        EXPECT_EQ(0, Utility::getUIBlockCount());
        EXPECT_TRUE(menu->getControlHandler()->getIsStarted());
        // The focus is only pending at this point, since keys begin to act some time after the
        // menu has started.
        EXPECT_EQ(menu->getCampaignButton(), menu->getControlHandler()->getPendingSelection());
        // The links form the column of mode buttons from top to bottom, with the side column
        // reached to the right.
        EXPECT_EQ(menu->getOnlineButton(), menu->getCampaignButton()->getNextFocusDown());
        EXPECT_EQ(menu->getPassAndPlayButton(), menu->getOnlineButton()->getNextFocusDown());
        EXPECT_EQ(menu->getInfoButton(), menu->getCampaignButton()->getNextFocusRight());
        EXPECT_FLOAT_EQ(480.0f, menu->getSettingsButton()->getPositionX());
    }
}

// Left alone, the menu rests at its lower rate while nothing but its scenery moves; its entrance,
// a blocked screen or a notification gets a restful scene's usual rate.
TEST_F(MainMenuTest, OnlyTheSceneryMovingTheMenuRestsAtItsLowerRate)
{
    MainMenu* menu = show(false);
    EXPECT_TRUE(menu->isRestful());
    EXPECT_EQ(kite::KTScene::kDefaultRestInterval, director->restInterval()) << "during the entrance";
    advance(1.6f);
    EXPECT_EQ(MainMenu::kSceneryRestInterval, director->restInterval());
    // A longer interval means fewer frames, so this confirms that the scenery's rate really is the
    // lower one.
    EXPECT_GT(MainMenu::kSceneryRestInterval, kite::KTScene::kDefaultRestInterval);

    Utility::incrementBlockCount();
    // The interval is read after a new frame following each change, when the menu has had the
    // chance to see the block.
    frame();
    EXPECT_EQ(kite::KTScene::kDefaultRestInterval, director->restInterval()) << "while the screen is blocked";
    Utility::decrementBlockCount();
    frame();
    EXPECT_EQ(MainMenu::kSceneryRestInterval, director->restInterval());

    Popup* popup = PlainPopup::create();
    NotificationManager::sharedInstance()->displayPopup(popup);
    // A popup on the layer must bring back the usual rate even though no block unit was taken for
    // it.
    frame();
    EXPECT_EQ(kite::KTScene::kDefaultRestInterval, director->restInterval()) << "under a notification";
    NotificationManager::sharedInstance()->removeChild(popup, true);
    frame();
    EXPECT_EQ(MainMenu::kSceneryRestInterval, director->restInterval());
}

TEST_F(MainMenuTest, AModeButtonWaitsForTheNotificationLayerThenStartsItsMode)
{
    MainMenu* menu = show(false);
    advance(1.6f);
    Popup* popup = PlainPopup::create();
    NotificationManager::sharedInstance()->displayPopup(popup);
    ASSERT_TRUE(NotificationManager::sharedInstance()->isActive());
    tap(menu->getPassAndPlayButton());
    // Longer than the time a mode takes to start, so a tap that had been accepted would show in
    // `modes` by now.
    advance(1.0f);
    EXPECT_TRUE(modes.empty());
    // The mode the menu holds before a button is taken; the ignored tap must not have changed it,
    // nor begun to fade the button.
    EXPECT_EQ(GAME_MODE_ONLINE, menu->getSelectedGameMode());
    EXPECT_EQ(255, menu->getPassAndPlayButton()->getOpacity());

    NotificationManager::sharedInstance()->removeChild(popup, true);
    ASSERT_FALSE(NotificationManager::sharedInstance()->isActive());
    tap(menu->getPassAndPlayButton());
    EXPECT_EQ(GAME_MODE_PASS_AND_PLAY, menu->getSelectedGameMode());
    EXPECT_EQ(1, Utility::getUIBlockCount());
    // The press winds the tank's timer up to 5 s. It stood near 0.4 s after 2.6 s of a 3 s wait,
    // so without this a shot would fall into the 0.6 s in which the menu leaves.
    EXPECT_FLOAT_EQ(5.0f, menu->getFireTimer());
    advance(0.4f);
    EXPECT_TRUE(modes.empty());
    // The start comes between 0.4 s and 0.6 s after the tap; until then the screen stays blocked,
    // so a second tap cannot start another mode.
    advance(0.2f);
    EXPECT_EQ(std::vector<int>{1}, modes);
    EXPECT_EQ(0, Utility::getUIBlockCount());
    frame();
    EXPECT_NE(static_cast<kite::KTScene*>(menu), director->getRunningScene());
}

// Online play is one tap on the menu away: its button opens the submenu, whose Start button leads
// to the online level selection and whose Back button brings the mode buttons back.
TEST_F(MainMenuTest, TheOnlineButtonOpensItsSubmenuWhoseStartLeadsToTheOnlineSelection)
{
    MainMenu* menu = show(true);
    // Past the quarter second for which a skipped intro still blocks the screen, so the taps below
    // are taken.
    advance(0.5f);
    MainMenuButton* online = menu->getOnlineButton();
    ASSERT_NE(nullptr, online);
    EXPECT_GT(menu->getCampaignButton()->getPositionY(), online->getPositionY());
    EXPECT_GT(online->getPositionY(), menu->getPassAndPlayButton()->getPositionY());
    EXPECT_EQ(255, online->getOpacity());

    tap(online);
    // The submenu's movement blocks the screen until it is over, so the next tap has to wait for
    // it.
    advance(0.8f);
    kite::KTNode* submenu = menu->getOnlineSubmenu();
    ASSERT_NE(nullptr, submenu);
    auto* resume = dynamic_cast<MenuButton*>(submenu->getChildByTag(MainMenu::kContinueTag));
    ASSERT_NE(nullptr, resume);
    // Start and Back are reached through the focus links, which also checks the order of the
    // column from Continue downwards.
    MenuButton* start = resume->getNextFocusDown();
    ASSERT_NE(nullptr, start);
    MenuButton* back = start->getNextFocusDown();
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(online->getPositionY(), start->getPositionY()) << "Start takes the online button's place";
    EXPECT_FALSE(online->getIsEnabled());

    tap(back);
    advance(0.8f);
    EXPECT_EQ(nullptr, menu->getOnlineSubmenu());
    EXPECT_TRUE(online->getIsEnabled());
    // Opening and closing the submenu alone must not start a mode.
    EXPECT_TRUE(modes.empty());

    tap(online);
    advance(0.8f);
    ASSERT_NE(nullptr, menu->getOnlineSubmenu());
    // The buttons are looked up again because opening builds a new submenu; the earlier pointers
    // belong to the closed one.
    start = dynamic_cast<MenuButton*>(menu->getOnlineSubmenu()->getChildByTag(MainMenu::kContinueTag))
                ->getNextFocusDown();
    tap(start);
    advance(0.6f);
    EXPECT_EQ(std::vector<int>{2}, modes);
}

TEST_F(MainMenuTest, AFirstStartAsksForANameThenStartsThePressedMode)
{
    // SetUp has already saved a profile. The singleton is dropped and the folder emptied, in that
    // order, so the next profile finds no file and counts as a first start.
    PlayerProfile::purgeInstance();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    ASSERT_TRUE(PlayerProfile::sharedInstance()->isFirstAppStart());
    // The setting went with the old profile, so the new one has to be told again not to raise the
    // controller help.
    PlayerProfile::sharedInstance()->disableControllerPopup();
    MainMenu* menu = show(true);
    advance(0.5f);
    tap(menu->getCampaignButton());
    advance(0.5f);
    auto* rename = dynamic_cast<RenamePlayerPopup*>(NotificationManager::sharedInstance()->getTopPopup());
    ASSERT_NE(nullptr, rename);
    // The mode waits for the name; the press is kept and carried out after the popup is confirmed.
    EXPECT_TRUE(modes.empty());
    // The first start is over as soon as the name is asked for, even before the player confirms
    // one.
    EXPECT_FALSE(PlayerProfile::sharedInstance()->isFirstAppStart());

    // The popup has to close before the mode starts, so more time is given here than after a plain
    // tap.
    rename->getOkButton()->onClicked();
    advance(1.0f);
    EXPECT_EQ(std::vector<int>{0}, modes);
}

// The help picture names the keyboard's keys as well as the pad's: its button stands in the
// column between the settings and the information whether or not a pad is connected.
TEST_F(MainMenuTest, TheHelpButtonStandsInTheColumnWithOrWithoutAPad)
{
    MainMenu* menu = show(true);
    advance(0.5f);
    MenuButton* help = menu->getGamepadHelpButton();
    MenuButton* info = menu->getInfoButton();
    MenuButton* settings = menu->getSettingsButton();
    // The same checks run in three situations, so the place and the links in the column must not
    // depend on a pad. Focus is checked in both directions, as a one-way link would trap the
    // player.
    const auto expectInTheColumn = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(help->getIsEnabled());
        EXPECT_FLOAT_EQ(settings->getPositionX(), help->getPositionX());
        EXPECT_FLOAT_EQ(settings->getPositionX(), info->getPositionX());
        EXPECT_LT(help->getPositionY(), settings->getPositionY());
        EXPECT_LT(info->getPositionY(), help->getPositionY());
        EXPECT_EQ(help, settings->getNextFocusDown());
        EXPECT_EQ(info, help->getNextFocusDown());
        EXPECT_EQ(help, info->getNextFocusUp());
        EXPECT_EQ(settings, help->getNextFocusUp());
    };
    expectInTheColumn("without a pad");
    plugPad();
    step();
    // Leaves time for a rearrangement to play out, should plugging the pad in cause one.
    advance(0.7f);
    expectInTheColumn("with a pad");
    pads.clear();
    step();
    advance(0.7f);
    expectInTheColumn("after the pad left");
}

TEST_F(MainMenuTest, TheAButtonOfAPadStartsTheFocusedMode)
{
    // Connected before the menu is shown, so the menu finds the pad when its focus starts.
    plugPad();
    step();
    MainMenu* menu = show(false);
    // The menu opens 1.5 s after it enters; keys act half a second after its focus starts.
    advance(2.1f);
    ASSERT_EQ(menu->getCampaignButton(), menu->getControlHandler()->getSelection());
    // Pressed only once the selection is real; while it is still pending the button would have no
    // effect.
    tapButton(*pads.back(), SDL_CONTROLLER_BUTTON_A);
    advance(0.6f);
    EXPECT_EQ(std::vector<int>{0}, modes);
}

TEST_F(MainMenuTest, OnlyConfiguredWebAddressesGetASocialButtonAndFocusLinksThem)
{
    qvinternal::Platform::setConfigurationKey("social.facebook", "https://example.org/ashvale");
    // An address that is not a web address must be dropped like a missing one, so three entries
    // give two buttons.
    qvinternal::Platform::setConfigurationKey("social.youtube", "file:///etc/passwd");
    qvinternal::Platform::setConfigurationKey("social.instagram", "https://example.org/ashvale-pictures");
    // The addresses are set before this, because the column is built along with the menu.
    MainMenu* menu = show(true);
    const std::vector<MenuButton*> left = menu->getLeftButtons();
    ASSERT_EQ(2u, left.size());
    MenuButton* campaign = menu->getCampaignButton();
    // The bottom button of the column is the one the campaign button leads to, and pressing down
    // on it returns there.
    EXPECT_EQ(left[1], menu->getBottomLeftButton());
    EXPECT_EQ(left[1], campaign->getNextFocusLeft());
    EXPECT_EQ(left[1], left[0]->getNextFocusDown());
    EXPECT_EQ(left[0], left[1]->getNextFocusUp());
    EXPECT_EQ(campaign, left[1]->getNextFocusDown());
    for (MenuButton* button : left) {
        EXPECT_EQ(campaign, button->getNextFocusRight());
    }
    // The first sits one row below the top edge, the Instagram button in the third row.
    const float h = left[0]->getContentSize().height;
    // Rows are h - 1 points apart, so neighbours overlap by one point, and h / 2 leads to the
    // button's middle. With an h of 31, for example, the first would sit at 295.5 and the one in
    // the third row at 235.5. The dropped address leaves its row empty; the others do not move up.
    EXPECT_FLOAT_EQ(310.0f - (h - 1.0f) + h / 2.0f, left[0]->getPositionY());
    EXPECT_FLOAT_EQ(310.0f - 3.0f * (h - 1.0f) + h / 2.0f, left[1]->getPositionY());
    advance(0.3f);
    EXPECT_EQ(255, static_cast<MenuButtonSprite*>(left[0])->getOpacity());
    // The configuration belongs to the process, so the keys are cleared for tests that expect an
    // empty column.
    for (const char* key : {"social.facebook", "social.youtube", "social.instagram"}) {
        qvinternal::Platform::setConfigurationKey(key, "");
    }
}

TEST_F(MainMenuTest, WithoutAddressesTheLeftColumnStaysEmpty)
{
    MainMenu* menu = show(false);
    EXPECT_TRUE(menu->getLeftButtons().empty());
    // With no button on that side the link has to be null and not point to a button that was never
    // added.
    EXPECT_EQ(nullptr, menu->getCampaignButton()->getNextFocusLeft());
}

TEST_F(MainMenuTest, TheFourthGameServicesEntryOffersCloudSavingThenOpensItsSettings)
{
    // The two cloud popups use frames that the menu's own set does not contain, so they are added
    // before either popup is opened.
    for (const char* name : {"IconCloudSave", "IconCloudSavePressed", "SpinnerInner", "SpinnerOuter", "CloudSaved",
                             "cloudsaveBackground", "cloudsaveIconDate", "cloudsaveIconTime", "cloudsaveIconGold",
                             "cloudsaveIconDevice", "cloudsaveIconRank", "ButtonLongEdge", "ButtonLongEdgeSelect",
                             "ButtonLongEdgePressed", "ButtonLongBody", "ButtonLongBodySelect",
                             "ButtonLongBodyPressed"}) {
        frames->add(name, 24, 24, {255, 255, 255, 255});
    }
    for (const char* name : {"PopupLarge_01", "PopupLarge_02", "PopupLarge_03", "PopupLarge_04"}) {
        frames->add(name, 400, 40, {200, 200, 200, 255});
    }
    // Tells whether the notification layer holds a child of one type. The argument is a null
    // pointer whose value is not used; its type alone names the class for the dynamic_cast.
    auto layerHas = [](auto* kind) {
        kite::KTArray* children = NotificationManager::sharedInstance()->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            if (dynamic_cast<decltype(kind)>(children->objectAtIndex(i)) != nullptr) {
                return true;
            }
        }
        return false;
    };
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // While cloud saving is off the entry leads to the offer; it is switched on further down to
    // reach the settings.
    profile->setCloudSaveEnabled(false);
    MainMenu* menu = show(true);
    advance(1.6f);
    ASSERT_EQ(5u, menu->getFoldingMenu()->getButtons().size()) << "game centre, achievements, leaderboard, cloud, quests";
    MenuButton* cloud = menu->getFoldingMenu()->getButtons()[3];
    // Noted before the click, so that afterwards the test can ask for the former state, whichever
    // it was.
    const bool navigating = menu->getControlHandler()->getIsActive();

    cloud->onClicked();
    ASSERT_TRUE(layerHas(static_cast<InitialCloudsyncPopup*>(nullptr)));
    // The menu's own navigation must rest while the popup is open, or keys would move the focus
    // underneath it.
    EXPECT_FALSE(menu->getControlHandler()->getIsActive());
    advance(0.3f);
    Popup* offer = nullptr;
    kite::KTArray* children = NotificationManager::sharedInstance()->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* popup = dynamic_cast<Popup*>(children->objectAtIndex(i))) {
            // Later children overwrite earlier ones, so the popup found last in the layer is kept,
            // which is the one added last.
            offer = popup;
        }
    }
    ASSERT_NE(nullptr, offer);
    offer->onCancelClicked(nullptr);
    EXPECT_TRUE(profile->getCloudSaveEnabledPopupShown());
    EXPECT_FALSE(profile->getCloudSaveEnabled());
    // The popup takes time to close, and the layer, the navigation and the block count return to
    // normal only after that.
    advance(1.0f);
    EXPECT_FALSE(NotificationManager::sharedInstance()->isActive());
    EXPECT_EQ(navigating, menu->getControlHandler()->getIsActive());
    EXPECT_EQ(0, Utility::getUIBlockCount());

    profile->setCloudSaveEnabled(true);
    // The same button, now with cloud saving on, must open the settings and not the offer again.
    cloud->onClicked();
    EXPECT_TRUE(layerHas(static_cast<CloudSyncSettingsPopup*>(nullptr)));
}

} // namespace
} // namespace ashvale
