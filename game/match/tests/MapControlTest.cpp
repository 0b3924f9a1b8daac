#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/platform/KTSDLView.h"
#include "engine/platform/testing/KTVirtualMouse.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/ITaskHandler.h"
#include "game/core/NodeContainer.h"
#include "game/core/TaskData.h"
#include "game/hud/HUDComponent.h"
#include "game/map/MapControlComponent.h"
#include "game/map/MapMouseInputComponent.h"
#include "game/map/TouchTimer.h"
#include "game/core/ZoomTaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/UnitUtils.h"
#include "game/map/Path.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/units/BuyComponent.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

using kite::testing::KTVirtualMouse;

double hundredths(float value)
{
    return std::round(value * 100.0) / 100.0;
}

// Writes the map's camera tasks: "16(50,0)", "15(1.100@240,160)".
class CameraTaskLog : public ITaskHandler {
public:
    explicit CameraTaskLog(GameObject* object) : owner(object)
    {
        for (TaskIdentifier task : {kTaskDrag, kTaskDragEnded, kTaskPinchZoom, kTaskPanMap, kTaskGlideMap}) {
            owner->addTaskHandler(task, this);
        }
    }
    ~CameraTaskLog() override { owner->removeTaskHandler(this); }
    int getPriority() override { return 20; }
    void handleTask(const TaskData& task) override
    {
        char line[96];
        if (const auto* zoom = dynamic_cast<const ZoomTaskData*>(&task)) {
            std::snprintf(line, sizeof line, "%d(%.3f@%g,%g)", task.getTaskId(), zoom->getFactor(),
                          hundredths(zoom->getCentre().x), hundredths(zoom->getCentre().y));
        } else {
            std::snprintf(line, sizeof line, "%d(%g,%g)", task.getTaskId(), hundredths(task.getFloatArg1()),
                          hundredths(task.getFloatArg2()));
        }
        lines.push_back(line);
    }
    GameObject* owner;
    std::vector<std::string> lines;
};

// A pass-and-play match of German tanks at (1, 1) and (3, 1) against a Soviet tank at (4, 4).
class MapControlTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(1, test::kTank, 0, 1, 1);
        addUnit(2, test::kTank, 0, 3, 1);
        addUnit(3, test::kTank, 1, 4, 4);
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        frames(2);
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.1f));
        map = scene->getMap();
        control = map->getMapControlComponent();
        ASSERT_NE(control, nullptr);
    }

    // The window point (origin top left, in the window's points) of a screen point given with
    // its origin top left.
    static kite::KTPoint windowOf(float x, float y)
    {
        kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView();
        const float pixelsPerPoint = kite::KTSDLView::sharedEGLView()->contentScaleFactor();
        return kite::KTPoint((x * view->getScaleX() + view->getViewPortRect().origin.x) / pixelsPerPoint,
                             (y * view->getScaleY() + view->getViewPortRect().origin.y) / pixelsPerPoint);
    }
    static void mouseMove(float x, float y)
    {
        const kite::KTPoint window = windowOf(x, y);
        KTVirtualMouse::moveTo(static_cast<int>(window.x), static_cast<int>(window.y));
    }
    static void mouseButton(bool down, Uint8 button, float x, float y)
    {
        const kite::KTPoint window = windowOf(x, y);
        if (down) {
            KTVirtualMouse::press(button, static_cast<int>(window.x), static_cast<int>(window.y));
        } else {
            KTVirtualMouse::release(button, static_cast<int>(window.x), static_cast<int>(window.y));
        }
    }
    // The window point of a tile's centre.
    kite::KTPoint windowPoint(int column, int row) const
    {
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        const kite::KTPoint ui =
            director->convertToUI(map->convertToWorldSpace(map->getTile(column, row)->getPosition()));
        return windowOf(ui.x, ui.y);
    }
    kite::KTPoint glPoint(int column, int row) const
    {
        return map->convertToWorldSpace(map->getTile(column, row)->getPosition());
    }

    void click(int column, int row)
    {
        const kite::KTPoint point = windowPoint(column, row);
        KTVirtualMouse::click(static_cast<int>(point.x), static_cast<int>(point.y));
    }

    void tap(int column, int row)
    {
        const kite::KTPoint point = glPoint(column, row);
        map->scheduleTask(TaskData(kTaskTap, point.x, point.y));
    }

    static GameObject* selection()
    {
        return dynamic_cast<GameObject*>(Utility::getApplicationContext()->get("active.selection"));
    }

    HexTile* tile(int column, int row) const { return map->getTile(column, row); }

    HexMap* map = nullptr;
    MapControlComponent* control = nullptr;
};

struct FilterCase {
    const char* name;
    std::vector<std::vector<int>> tasks; // task, column, row
    std::vector<std::vector<int>> usable; // column, row, 1 usable / 0 not
    int allowedCount;
};

TEST_F(MapControlTest, ScriptTileFiltersDecideWhichTilesAreUsable)
{
    const std::vector<FilterCase> cases = {
        {"both lists empty", {}, {{0, 0, 1}, {5, 4, 1}, {2, 2, 1}}, 0},
        {"one allowed tile", {{102, 0, 0}, {103, 2, 2}}, {{2, 2, 1}, {1, 1, 0}, {3, 3, 0}}, 1},
        {"allowed and blocked", {{103, 2, 2}, {104, 2, 2}}, {{2, 2, 0}, {1, 1, 0}}, 1},
        {"unblock one", {{104, 1, 1}, {104, 2, 2}, {105, 1, 1}}, {{1, 1, 1}, {2, 2, 0}, {3, 3, 1}}, 0},
        {"unblock a tile never blocked", {{104, 2, 2}, {105, 3, 3}}, {{2, 2, 0}, {3, 3, 1}}, 0},
        {"unblock all", {{104, 1, 1}, {104, 2, 2}, {106, 0, 0}}, {{1, 1, 1}, {2, 2, 1}}, 0},
        {"duplicates are kept", {{104, 1, 1}, {104, 1, 1}, {105, 1, 1}}, {{1, 1, 0}}, 0},
        {"enable all clears the allowed list", {{103, 2, 2}, {103, 3, 3}, {102, 0, 0}}, {{1, 1, 1}}, 0},
    };
    for (const FilterCase& filter : cases) {
        map->scheduleTask(TaskData(kTaskEnableAllTiles));
        map->scheduleTask(TaskData(kTaskUnblockAllTiles));
        for (const std::vector<int>& task : filter.tasks) {
            map->scheduleTask(TaskData(static_cast<TaskIdentifier>(task[0]), task[1], task[2]));
        }
        for (const std::vector<int>& check : filter.usable) {
            EXPECT_EQ(control->findBlockingTile(tile(check[0], check[1])), check[2] == 1)
                << filter.name << " at " << check[0] << "," << check[1];
        }
        EXPECT_EQ(control->getAnzBlockingTiles(), filter.allowedCount) << filter.name;
    }
}

TEST_F(MapControlTest, OutsideTheAllowedTilesTapsOnlyUnselectAndLongPressesDoNothing)
{
    Unit* tank = Unit::getUnitByID(1);
    map->scheduleTask(TaskData(kTaskEnableAllTiles));
    map->scheduleTask(TaskData(kTaskEnableTile, 1, 1));
    tap(1, 1);
    ASSERT_EQ(selection(), tank);
    // A long press on the other tank's tile reaches nobody.
    const kite::KTPoint other = glPoint(3, 1);
    map->scheduleTask(TaskData(kTaskLongPress, other.x, other.y));
    EXPECT_EQ(selection(), tank);
    // A tap on a tile that is not allowed is no move target: it unselects.
    tap(2, 2);
    EXPECT_EQ(selection(), nullptr);
    EXPECT_EQ(dynamic_cast<Path*>(tank->getContext()->get("unit.path")), nullptr);
    // The controller's tap on a tile follows the same rules.
    map->scheduleTask(TaskData(kTaskSelectTile, 1, 1));
    EXPECT_EQ(selection(), tank);
    map->scheduleTask(TaskData(kTaskEnableAllTiles));
    map->scheduleTask(TaskData(kTaskSelectTile, 2, 2));
    EXPECT_EQ(selection(), tank);
    ASSERT_NE(dynamic_cast<Path*>(tank->getContext()->get("unit.path")), nullptr);
}

TEST_F(MapControlTest, PinchStepsApplyThreeQuartersAndStayWithinTheLimits)
{
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const float narrowest = (window.width - 100.0f) / (map->getMapWidth() * map->getTileWidth());
    ASSERT_LT(narrowest, 1.0f);
    const kite::KTPoint centre(window.width / 2.0f, window.height / 2.0f);

    map->setScale(1.0f);
    map->scheduleTask(ZoomTaskData(1.0f, centre));
    EXPECT_FLOAT_EQ(map->getScale(), 1.0f);
    map->scheduleTask(ZoomTaskData(1.2f, centre));
    EXPECT_FLOAT_EQ(map->getScale(), 1.15f);
    map->setScale(1.0f);
    map->scheduleTask(ZoomTaskData(2.0f, centre));
    EXPECT_FLOAT_EQ(map->getScale(), 1.5f);
    // Zoomed out past the narrow-map limit, the map fills the window less 100 points.
    map->scheduleTask(ZoomTaskData(0.1f, centre));
    EXPECT_FLOAT_EQ(map->getScale(), narrowest);
    // The point under the centre stays there.
    map->setScale(1.0f);
    const kite::KTPoint before = map->convertToNodeSpace(centre);
    map->scheduleTask(ZoomTaskData(1.2f, centre));
    const kite::KTPoint after = map->convertToNodeSpace(centre);
    EXPECT_NEAR(before.x, after.x, 0.01f);
    EXPECT_NEAR(before.y, after.y, 0.01f);
}

TEST_F(MapControlTest, TheGlideTravelsTenTimesTheLastPanByWholePixelsAndAPanStopsIt)
{
    map->setScale(1.5f);
    frames(1);
    const kite::KTPoint start = map->getPosition();
    map->scheduleTask(TaskData(kTaskPanMap, -2.0f, 1.0f));
    EXPECT_FLOAT_EQ(map->getPositionX(), start.x - 2.0f);
    EXPECT_FLOAT_EQ(map->getPositionY(), start.y + 1.0f);
    const kite::KTPoint panned = map->getPosition();
    const kite::KTPoint target =
        map->alignTargetPositionToMapBorder(kite::KTPoint(panned.x - 20.0f, panned.y + 10.0f), map->getScale());
    map->scheduleTask(TaskData(kTaskGlideMap, 0.0f, 0.0f));
    ASSERT_NE(map->getActionByTag(MapControlComponent::kGlideActionTag), nullptr);
    // On its way the map stands whole pixels of the window (the viewport's pixels over the
    // window's points) from where the glide began, so that its ground can be copied from the
    // still picture rather than drawn tile by tile.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float pixelsPerPoint =
        static_cast<float>(viewport[2]) / kite::KTDirector::sharedDirector()->getWinSize().width;
    ASSERT_GT(pixelsPerPoint, 0.0f);
    auto wholePixels = [pixelsPerPoint](float points) {
        const float pixels = points * pixelsPerPoint;
        return std::abs(pixels - std::round(pixels)) < 1.0e-3f;
    };
    for (int i = 0; i < 10; ++i) {
        frames(1);
        EXPECT_TRUE(wholePixels(map->getPositionX() - panned.x)) << "frame " << i;
        EXPECT_TRUE(wholePixels(map->getPositionY() - panned.y)) << "frame " << i;
    }
    // Eased out: more than half of the way after a third of the time.
    EXPECT_GT(std::abs(map->getPositionX() - panned.x), std::abs(target.x - panned.x) * 0.5f);
    frames(12);
    EXPECT_NEAR(map->getPositionX(), target.x, 0.01f);
    EXPECT_NEAR(map->getPositionY(), target.y, 0.01f);

    // A glide of a drag without pans reuses the last pan; a pan interrupts it.
    map->scheduleTask(TaskData(kTaskGlideMap, 0.0f, 0.0f));
    ASSERT_NE(map->getActionByTag(MapControlComponent::kGlideActionTag), nullptr);
    map->scheduleTask(TaskData(kTaskPanMap, 1.0f, 0.0f));
    EXPECT_EQ(map->getActionByTag(MapControlComponent::kGlideActionTag), nullptr);
}

TEST_F(MapControlTest, WheelRightDragAndKeysSendTheGesturesTasks)
{
    CameraTaskLog log(map);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const kite::KTSize window = director->getWinSize();
    kite::KTKeypadDispatcher* keys = director->getKeypadDispatcher();

    // The wheel zooms about the pointer, one task a step.
    mouseMove(50, 30);
    KTVirtualMouse::wheel(1);
    KTVirtualMouse::wheel(-2);
    const float y = window.height - 30.0f;
    char in[64];
    char out[64];
    std::snprintf(in, sizeof in, "15(1.100@50,%g)", y);
    std::snprintf(out, sizeof out, "15(0.909@50,%g)", y);
    EXPECT_EQ(log.lines, (std::vector<std::string>{in, out, out}));

    // A right drag pans like a finger, in GL directions, and glides when let go.
    log.lines.clear();
    mouseButton(true, SDL_BUTTON_RIGHT, 50, 50);
    mouseMove(60, 45);
    mouseMove(70, 45);
    mouseButton(false, SDL_BUTTON_RIGHT, 70, 45);
    const float dragY = window.height - 45.0f;
    char drag[64];
    std::snprintf(drag, sizeof drag, "13(60,%g)", dragY);
    char drag2[64];
    std::snprintf(drag2, sizeof drag2, "13(70,%g)", dragY);
    EXPECT_EQ(log.lines, (std::vector<std::string>{drag, "16(10,5)", drag2, "16(10,0)", "14(0,0)", "17(0,0)"}));
    // A middle click that does not move sends nothing.
    log.lines.clear();
    KTVirtualMouse::press(SDL_BUTTON_MIDDLE, 50, 50);
    KTVirtualMouse::release(SDL_BUTTON_MIDDLE, 50, 50);
    EXPECT_TRUE(log.lines.empty());

    // +/- zoom about the window's centre; the arrows are the cursor's and leave the map as it is.
    for (int key : {kite::kKTKeyLeft, kite::kKTKeyRight, kite::kKTKeyUp, kite::kKTKeyDown, kite::kKTKeyPlus,
                    kite::kKTKeyMinus}) {
        keys->dispatchKeypadDown(key);
    }
    char centreIn[64];
    char centreOut[64];
    std::snprintf(centreIn, sizeof centreIn, "15(1.100@%g,%g)", window.width / 2.0f, window.height / 2.0f);
    std::snprintf(centreOut, sizeof centreOut, "15(0.909@%g,%g)", window.width / 2.0f, window.height / 2.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{centreIn, centreOut}));

    // While the interface is blocked nothing reaches the map.
    log.lines.clear();
    Utility::incrementBlockCount();
    KTVirtualMouse::wheel(1);
    keys->dispatchKeypadDown(kite::kKTKeyPlus);
    KTVirtualMouse::press(SDL_BUTTON_RIGHT, 100, 100);
    KTVirtualMouse::moveTo(140, 100);
    KTVirtualMouse::release(SDL_BUTTON_RIGHT, 140, 100);
    Utility::decrementBlockCount();
    EXPECT_TRUE(log.lines.empty());
    // Off the stage the map hears nothing either.
    scene->onExit();
    KTVirtualMouse::wheel(1);
    keys->dispatchKeypadDown(kite::kKTKeyPlus);
    scene->onEnter();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(MapControlTest, TwoClicksOfTheMouseMoveAUnit)
{
    Unit* tank = Unit::getUnitByID(1);
    click(1, 1);
    ASSERT_EQ(selection(), tank);
    click(0, 2);
    auto* path = dynamic_cast<Path*>(tank->getContext()->get("unit.path"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getTargetTile(), tile(0, 2));
    click(0, 2);
    // Clicks wait while the unit walks.
    click(3, 1);
    EXPECT_EQ(selection(), tank);
    frames(30);
    EXPECT_TRUE(tile(0, 2)->hasUnit(tank));
    EXPECT_EQ(tank->getMapPositionX(), 0);
    EXPECT_EQ(tank->getMapPositionY(), 2);
    EXPECT_EQ(Utility::getUIBlockCount(), 0);
    // The walk is over: the next click selects the other tank.
    click(3, 1);
    EXPECT_EQ(selection(), Unit::getUnitByID(2));
}

TEST_F(MapControlTest, AHeldClickIsALongPressOnTheUnitAndItsReleaseGoesToIt)
{
    Unit* tank = Unit::getUnitByID(1);
    const kite::KTPoint point = windowPoint(1, 1);
    KTVirtualMouse::press(SDL_BUTTON_LEFT, static_cast<int>(point.x), static_cast<int>(point.y));
    frames(20);
    EXPECT_EQ(selection(), tank);
    EXPECT_TRUE(TouchTimer::sharedInstance()->isLongPressEventHandled());
    EXPECT_EQ(TouchTimer::sharedInstance()->getDelegatedTouchReceiver(), tank);
    KTVirtualMouse::release(SDL_BUTTON_LEFT, static_cast<int>(point.x), static_cast<int>(point.y));
    // No tap followed: the tank is still selected.
    EXPECT_EQ(selection(), tank);
    EXPECT_EQ(TouchTimer::sharedInstance()->getDelegatedTouchReceiver(), nullptr);
}

} // namespace
} // namespace ashvale

namespace ashvale {
namespace {

// Notes where the taps on tiles reach a selected unit: "column,row".
class TileTapLog : public ITaskHandler {
public:
    explicit TileTapLog(GameObject* object) : owner(object) { owner->addTaskHandler(kTaskTileTapped, this); }
    ~TileTapLog() override { owner->removeTaskHandler(this); }
    int getPriority() override { return -10; }
    void handleTask(const TaskData& task) override
    {
        lines.push_back(std::to_string(task.getArg1()) + "," + std::to_string(task.getArg2()));
    }
    GameObject* owner;
    std::vector<std::string> lines;
};

// German tanks at (1, 1) and (2, 1) of a pass-and-play match whose markers are wide enough for
// the two to overlap: the triangles are 80 x 40 points over tiles 64 points apart. The icons a
// tap uses, on units and on tiles, are red squares of 16 points.
class MarkerTapTest : public test::GameSceneTest {
protected:
    static constexpr const char* kTileIconFrames[] = {
        "iconUnboardInfantryActive", "iconUnboardATInfantryActive", "iconUnboardArtileryActive",
        "iconUnboardAntiAirActive",  "iconUnboardTankActive",       "iconUnboardTruckActive",
        "iconLandActive"};

    void SetUp() override
    {
        GameSceneTest::SetUp();
        std::vector<kite::testing::Pixel> pixels(80 * 40, kite::testing::Pixel{0, 160, 0, 255});
        auto* texture = new kite::KTTexture2D();
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 80, 40, kite::KTSize(80, 40));
        texture->autorelease();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* side : {"German", "Soviet"}) {
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 80, 40)),
                                  (std::string("triangle") + side).c_str());
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 40, 30)),
                                  (std::string("enemy") + side).c_str());
        }
        std::vector<kite::testing::Pixel> red(16 * 16, kite::testing::Pixel{255, 0, 0, 255});
        auto* icons = new kite::KTTexture2D();
        icons->initWithData(red.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 16, 16, kite::KTSize(16, 16));
        icons->autorelease();
        std::vector<std::string> iconFrames(std::begin(kTileIconFrames), std::end(kTileIconFrames));
        for (const char* name : {"iconAttackActive", "iconSupplyActive", "iconCaptureActive", "iconBoardActive",
                                 "iconBoardBunkerActive"}) {
            iconFrames.push_back(name);
        }
        for (const std::string& name : iconFrames) {
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(icons, kite::KTRect(0, 0, 16, 16)),
                                  name.c_str());
        }
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnits();
        start(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false));
        frames(2);
        map = scene->getMap();
        for (const auto& entry : Unit::getUnitList()) {
            // Still markers: the bobbing would move them between the computation and the tap.
            if (HUDComponent* hud = marker(entry.second)) {
                hud->stopIdleAnimation(false);
            }
        }
    }

    virtual void addUnits()
    {
        addUnit(1, test::kTank, 0, 1, 1);
        addUnit(2, test::kTank, 0, 2, 1);
        addUnit(3, test::kTank, 1, 5, 4);
    }

    static HUDComponent* marker(Unit* unit) { return dynamic_cast<HUDComponent*>(unit->getComponent("hud")); }

    // The world point of a point given in a node's own space, for a node drawn where its unit
    // draws it (a marker element) or for one of the scene graph (a sprite).
    static kite::KTPoint markerPoint(Unit* unit, const kite::KTPoint& inTriangle)
    {
        HUDComponent* hud = marker(unit);
        kite::KTNode* container = hud->getContainer();
        kite::KTPoint point = container->convertToNodeSpace(hud->getTriangle()->convertToWorldSpace(inTriangle));
        point = __KTPointApplyAffineTransform(point, container->nodeToParentTransform());
        return unit->convertToWorldSpace(point);
    }

    HexTile* tileAt(const kite::KTPoint& world) const
    {
        const kite::KTPoint coordinates = map->getTileCoordinates(map->convertToNodeSpace(world).x,
                                                                  map->convertToNodeSpace(world).y);
        return map->getTile(static_cast<int>(coordinates.x), static_cast<int>(coordinates.y));
    }

    kite::KTPoint centreOf(const HexTile* tile) const { return map->convertToWorldSpace(tile->getPosition()); }

    // An empty neighbour of the unit whose centre the unit's marker, grown like a selected unit's
    // wide one, covers.
    HexTile* coveredNeighbour(Unit* unit) const
    {
        marker(unit)->getTriangle()->setScale(3.0f);
        frames(30);
        for (int direction = 0; direction < 6; ++direction) {
            HexTile* next = unit->getTile()->getNeighbour(direction);
            if (next != nullptr && !next->hasUnits() && marker(unit)->containsWindowPoint(centreOf(next))) {
                return next;
            }
        }
        return nullptr;
    }

    // Whether the map draws red at the world point.
    bool drawsRedAt(const kite::KTPoint& world)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        return pixelNear(pointPixel(world.x, world.y), kite::test::kRed, 8);
    }

    void tapAt(const kite::KTPoint& world)
    {
        map->scheduleTask(TaskData(kTaskTap, world.x, world.y));
        frames(2);
    }

    // A tap with nothing selected before it.
    void tapWithNothingSelected(const kite::KTPoint& world)
    {
        if (GameObject* selected = selection()) {
            selected->scheduleTask(TaskData(kTaskTap));
        }
        ASSERT_EQ(selection(), nullptr);
        tapAt(world);
    }

    static GameObject* selection()
    {
        return dynamic_cast<GameObject*>(Utility::getApplicationContext()->get("active.selection"));
    }

    HexMap* map = nullptr;
};

TEST_F(MarkerTapTest, ATapOnASpriteOrAMarkerSelectsItsUnitWhereverTheTileLies)
{
    Unit* left = Unit::getUnitByID(1);
    Unit* right = Unit::getUnitByID(2);
    ASSERT_FLOAT_EQ(map->getRotation(), 10.0f);

    // The top of the left tank's upright sprite reaches into another tile.
    kite::KTNode* sprite = left->getPrimaryDrawable()->getDrawable();
    const kite::KTSize size = sprite->getContentSize();
    const kite::KTPoint spriteTop = sprite->convertToWorldSpace(kite::KTPoint(size.width * 0.5f, size.height * 0.95f));
    ASSERT_NE(tileAt(spriteTop), left->getTile());
    tapWithNothingSelected(spriteTop);
    EXPECT_EQ(selection(), left);

    // The left tank's marker floats over another tile, where the right tank's sprite does not reach.
    const kite::KTPoint markerLeftEdge = markerPoint(left, kite::KTPoint(8.0f, 20.0f));
    ASSERT_NE(tileAt(markerLeftEdge), left->getTile());
    tapWithNothingSelected(markerLeftEdge);
    EXPECT_EQ(selection(), left);

    // Where the two markers overlap, the one drawn later, on top, takes the tap. With nothing
    // selected both markers show.
    left->scheduleTask(TaskData(kTaskTap));
    ASSERT_EQ(selection(), nullptr);
    frames(30);
    map->sortAllChildren();
    kite::KTArray* children = map->getChildren();
    const bool rightOnTop = children->indexOfObject(marker(right)->getContainer()) >
                            children->indexOfObject(marker(left)->getContainer());
    const kite::KTPoint overlap = markerPoint(left, kite::KTPoint(76.0f, 20.0f));
    ASSERT_TRUE(marker(right)->containsWindowPoint(overlap));
    ASSERT_TRUE(marker(left)->containsWindowPoint(overlap));
    tapWithNothingSelected(overlap);
    EXPECT_EQ(selection(), rightOnTop ? right : left);

    // Empty ground is picked by tile: a tap far from both selects nothing.
    tapWithNothingSelected(map->convertToWorldSpace(map->getTile(0, 4)->getPosition()));
    EXPECT_EQ(selection(), nullptr);
}

TEST_F(MarkerTapTest, EveryTargetIconDrawsAndTakesTheTapAboveANeighboursMarker)
{
    Unit* left = Unit::getUnitByID(1);
    Unit* right = Unit::getUnitByID(2);
    // The left tank's marker, grown like a selected unit's wide one, reaches over the right
    // tank's centre, where the right tank shows itself as a target.
    marker(left)->getTriangle()->setScale(3.0f);
    for (HUDInteractionIcon kind : {HUD_ICON_ATTACK, HUD_ICON_SUPPLY, HUD_ICON_CAPTURE, HUD_ICON_BOARD,
                                    HUD_ICON_BOARD_BUNKER}) {
        SCOPED_TRACE(kind);
        if (GameObject* selected = selection()) {
            selected->scheduleTask(TaskData(kTaskTap));
        }
        kite::KTSprite* icon = marker(right)->getActionTargetIcon(kind);
        marker(right)->showActionTargetIcon(kind);
        frames(30);
        const kite::KTPoint iconCentre = right->convertToWorldSpace(icon->getPosition());
        ASSERT_TRUE(marker(left)->containsWindowPoint(iconCentre));
        EXPECT_TRUE(drawsRedAt(iconCentre));

        tapWithNothingSelected(iconCentre);
        EXPECT_EQ(selection(), right);
        marker(right)->hideActionTargetIcon(kind);
        frames(30);
    }
}

TEST_F(MarkerTapTest, EveryTileIconDrawsAndTakesTheTapAboveTheSelectedUnitsMarker)
{
    Unit* tank = Unit::getUnitByID(1);
    HexTile* covered = coveredNeighbour(tank);
    ASSERT_NE(covered, nullptr);
    const kite::KTPoint centre = centreOf(covered);
    const std::string coveredName =
        std::to_string(covered->getMapPositionX()) + "," + std::to_string(covered->getMapPositionY());
    TileTapLog log(tank);
    std::vector<int> kinds;
    for (int kind = HexTile::kSelectUnloadFirst; kind <= HexTile::kSelectUnloadLast; ++kind) {
        kinds.push_back(kind);
    }
    kinds.push_back(HexTile::kSelectLandingField);
    ASSERT_EQ(kinds.size(), std::size(kTileIconFrames));
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        tapWithNothingSelected(centreOf(tank->getTile()));
        ASSERT_EQ(selection(), tank);
        covered->select(kind);
        frames(30);
        ASSERT_TRUE(marker(tank)->containsWindowPoint(centre));
        EXPECT_TRUE(drawsRedAt(centre));

        // The tap goes to the selected tank as one on the icon's tile, not to the tank's marker,
        // which would have unselected it.
        log.lines.clear();
        tapAt(centre);
        EXPECT_EQ(selection(), tank);
        EXPECT_EQ(log.lines, std::vector<std::string>{coveredName});
        covered->deselect(kind);
        frames(60);
    }
    // With the icon gone the tank's marker takes the tap again.
    tapAt(centre);
    EXPECT_EQ(selection(), nullptr);
}

// A German truck at (1, 1) carrying infantry and a German base at (3, 3).
class CoveredIconTapTest : public MarkerTapTest {
protected:
    void addUnits() override
    {
        addUnit(1, test::kTruck, 0, 1, 1, test::kInfantry);
        addUnit(2, test::kBase, 0, 3, 3);
        addUnit(3, test::kTank, 1, 5, 4);
    }

    void TearDown() override
    {
        UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_GERMAN, {});
        MarkerTapTest::TearDown();
    }
};

TEST_F(CoveredIconTapTest, TheTruckUnloadsOnAnIconItsOwnMarkerCovers)
{
    Unit* truck = Unit::getUnitByID(1);
    ASSERT_EQ(truck->getLoadedUnits().size(), 1u);
    Unit* rider = truck->getLoadedUnits().front();
    HexTile* covered = coveredNeighbour(truck);
    ASSERT_NE(covered, nullptr);
    tapWithNothingSelected(centreOf(truck->getTile()));
    ASSERT_EQ(selection(), truck);
    truck->scheduleTask(TaskData(kTaskInteractionButton, 7, HexTile::kSelectUnloadFirst));
    frames(30);
    ASSERT_TRUE(marker(truck)->containsWindowPoint(centreOf(covered)));
    EXPECT_TRUE(drawsRedAt(centreOf(covered)));

    tapAt(centreOf(covered));
    tapAt(centreOf(covered));
    frames(60);
    EXPECT_EQ(rider->getTile(), covered);
    EXPECT_TRUE(truck->getLoadedUnits().empty());
}

TEST_F(CoveredIconTapTest, TheBasePlacesAPurchaseOnAnIconItsOwnMarkerCovers)
{
    Unit* base = Unit::getUnitByID(2);
    HexTile* covered = coveredNeighbour(base);
    ASSERT_NE(covered, nullptr);
    tapWithNothingSelected(centreOf(base->getTile()));
    ASSERT_EQ(selection(), base);
    // The German side of this pass-and-play match may buy the fixture's infantry.
    UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_GERMAN, {test::kInfantry});
    base->scheduleTask(TaskData(kTaskInteractionButton, BuyComponent::kFirstReinforcementTag, test::kInfantry));
    frames(30);
    ASSERT_TRUE(marker(base)->containsWindowPoint(centreOf(covered)));
    EXPECT_TRUE(drawsRedAt(centreOf(covered)));

    tapAt(centreOf(covered));
    frames(30);
    ASSERT_TRUE(covered->hasUnits());
    auto* bought = dynamic_cast<Unit*>(covered->getFirstUnit());
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->getTemplateID(), test::kInfantry);
    EXPECT_EQ(bought->getPlayer(), base->getPlayer());
}

} // namespace
} // namespace ashvale
