/*
 * Tests how aircraft spend fuel, warn, land and crash, how sprite, shadow and propeller follow
 * them, and how a bomber's attack runs. A fixture builds a small map with airfields and sets the
 * aircraft data; a second one adds art and a bomb weapon on top. Tests then place units, send
 * tasks or turn-start messages and step the frames by hand, so waiting times appear as frame
 * counts. The data tables, application context and animation cache are shared, so they have to be
 * set before the units that depend on them are placed.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Component.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/match/HumanPlayer.h"
#include "game/units/AirplaneAnimation.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/AirplaneShadowModifier.h"
#include "game/units/BomberAttack.h"
#include "game/model/SerializableUnit.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// A side the computer plays.
class ComputerSide : public HumanPlayer {
public:
    bool getIsAI() override { return true; }
};

// Notes the warning tasks a unit receives.
class WarningLog : public Component {
public:
    bool initForObject(GameObject* object, int priority, const char* identifier) override
    {
        if (!Component::initForObject(object, priority, identifier)) {
            return false;
        }
        // The log registers for these two tasks alone, so a test can compare the whole list
        // without filtering out other tasks.
        object->addTaskHandler(kTaskShowFuelWarning, this);
        object->addTaskHandler(kTaskClearFuelWarning, this);
        return true;
    }
    void handleTask(const TaskData& task) override { tasks.push_back(task.getTaskId()); }

    std::vector<int> tasks;
};

// A map of 10 x 5 road tiles with airfields at (1, 1), (1, 2) and (1, 3); aircraft fly with
// 6 action points and 3 turns of fuel, the fixture's animation "Bombs" has two frames of 0.05 s.
class AircraftTest : public test::UnitTest {
protected:
    static const int kWidth = 10;

    std::vector<unsigned char> levelFile() const override
    {
        // The tiles given 1 here become airfields only through the sTileCategoryData[1] entry that
        // SetUp changes.
        return test::fixtureLevelFile(kWidth, test::kMapHeight,
                                      [](int x, int y) { return x == 1 && y >= 1 && y <= 3 ? 1 : 0; });
    }

    void SetUp() override
    {
        // The base comes first because the lines below change the tables and players it has
        // prepared.
        UnitTest::SetUp();
        attachPlayersToMap();
        sTileCategoryData[1].isAirfield = true;
        UnitData& plane = sUnitData[test::kAircraft];
        plane.maxActionPoints = 6;
        plane.maxFuel = 3;
        // Speed 0 makes animations finish at once, so a test that wants to watch one has to raise
        // it itself.
        setSpeed(0.0f);
        Utility::getApplicationContext()->set("active.selection", nullptr);
    }

    void TearDown() override
    {
        // The cache is shared between tests. Left in place, these animations would also be found
        // by the test that needs an aircraft without its art. This runs for tests that never added
        // them too.
        kite::KTAnimationCache* animations = kite::KTAnimationCache::sharedAnimationCache();
        animations->removeAnimationByName("Propeller-RedUnit");
        animations->removeAnimationByName("Bombs");
        UnitTest::TearDown();
    }

    // The propeller, shadow and bomb pictures, cut from the fixture's unit frames.
    static void addAircraftArt()
    {
        // The red and blue unit pictures stand in for the aircraft's art, registered under the
        // names it looks up. Tests call this before placing the aircraft.
        kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* red = frames->spriteFrameByName("RedUnit");
        kite::KTSpriteFrame* blue = frames->spriteFrameByName("BlueUnit");
        frames->addSpriteFrame(blue, "RedUnit Shadow");
        frames->addSpriteFrame(red, "propellerStill RedUnit");
        kite::KTArray* spinning = kite::KTArray::create();
        spinning->addObject(red);
        spinning->addObject(blue);
        kite::KTAnimationCache* animations = kite::KTAnimationCache::sharedAnimationCache();
        // Two frames of 0.05 s give a loop of 0.1 s.
        animations->addAnimation(kite::KTAnimation::createWithSpriteFrames(spinning, 0.05f), "Propeller-RedUnit");
        animations->addAnimation(kite::KTAnimation::createWithSpriteFrames(spinning, 0.05f), "Bombs");
    }

    // The speed is a factor on durations, so a larger value is slower: the bomb run of 2.25 s
    // takes 4.5 s at 2.0 and no time at 0.
    static void setSpeed(float speed)
    {
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
    }

    // The caller picks the id, so a test can look the unit up again later, when its pointer may no
    // longer be valid.
    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    static AirplaneComponent* airplane(Unit* unit)
    {
        return dynamic_cast<AirplaneComponent*>(unit->getAirplaneComp());
    }

    static AirplaneAnimation* look(Unit* unit)
    {
        return dynamic_cast<AirplaneAnimation*>(unit->getComponent("airplane_animation"));
    }

    static kite::KTNode* spriteOf(Unit* unit)
    {
        // The cast is used unchecked, so the unit must have a drawable component.
        return dynamic_cast<BaseVisualComponent*>(unit->getComponent("drawable"))->getDrawable();
    }

    static WarningLog* logWarnings(Unit* unit)
    {
        // The log starts empty and hears what is sent from here on; warnings given earlier are not
        // in it.
        WarningLog* log = Component::createComponentForObject<WarningLog>(unit, 5, nullptr);
        unit->addComponent(log);
        return log;
    }

    // A resumed value of 1 marks a turn start that comes from resuming a match, which must cost no
    // fuel.
    static void startTurn(Player* side, int resumed = 0)
    {
        GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, resumed, 0, side));
    }

    // A frame is 1/60 s, so frames(120) lets two seconds pass.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
};

// Runs two own turn starts for aircraft in the air and on an airfield. The base gives side 0 the
// airfields, so column 1 means landed and column 6 airborne.
TEST_F(AircraftTest, FuelIsSpentInTheAirAtEachOwnTurnStartUntilTheCrash)
{
    place(1, test::kBase, 0, 0, 2);
    struct Case {
        const char* name;
        bool landed;
        int turnsLeft;
        // Turns left, warned and marked for the crash after each of two own turn starts.
        int turns[2];
        bool warned[2];
        bool marked[2];
        int actionPoints;
    };
    // With 1 turn left in the air, the first start leaves 0 and warns, and the second leaves -1
    // and marks the crash. On the airfield the count stands still, but an aircraft with no turns
    // gets 0 action points instead of 6.
    const Case cases[] = {
        {"airborne, 1 turn", false, 1, {0, -1}, {true, true}, {false, true}, 6},
        {"airborne, 3 turns", false, 3, {2, 1}, {false, false}, {false, false}, 6},
        {"landed, 1 turn", true, 1, {1, 1}, {false, false}, {false, false}, 6},
        {"landed, no turns", true, 0, {0, 0}, {false, false}, {false, false}, 0},
    };
    int id = 10;
    for (const Case& c : cases) {
        Unit* plane = place(id++, test::kAircraft, 0, c.landed ? 1 : 6, 2);
        ASSERT_NE(airplane(plane), nullptr) << c.name;
        ASSERT_EQ(airplane(plane)->isLanded(), c.landed) << c.name;
        EXPECT_EQ(airplane(plane)->getTurnsLeft(), 3) << c.name;
        airplane(plane)->setTurnsLeft(c.turnsLeft);
        for (int turn = 0; turn < 2; ++turn) {
            startTurn(player(0));
            const std::vector<Unit*>& doomed = player(0)->getSelfDestroyUnits();
            // The crash may still be waiting in the player's list or may already have killed the
            // aircraft, so either one counts as marked.
            const bool marked = std::find(doomed.begin(), doomed.end(), plane) != doomed.end() || plane->isDead();
            EXPECT_EQ(airplane(plane)->getTurnsLeft(), c.turns[turn]) << c.name << " turn " << turn;
            EXPECT_EQ(airplane(plane)->alreadyWarned(), c.warned[turn]) << c.name << " turn " << turn;
            EXPECT_EQ(marked, c.marked[turn]) << c.name << " turn " << turn;
            if (!marked) {
                EXPECT_EQ(plane->getCurrentActionPoints(), c.actionPoints) << c.name << " turn " << turn;
            }
        }
        // The other side's turns and a resumed match cost nothing.
        const int left = airplane(plane)->getTurnsLeft();
        startTurn(player(1));
        startTurn(player(0), 1);
        EXPECT_EQ(airplane(plane)->getTurnsLeft(), left) << c.name;
        // Two seconds let a marked aircraft finish crashing. The rest are removed by hand so that
        // the next case finds the tile empty; the pointer is compared with the lookup before it is
        // used, since the aircraft may be gone.
        frames(120);
        if (Unit::getUnitByID(id - 1) == plane) {
            UnitFactory::sharedInstance()->removeUnit(plane);
        }
    }
}

TEST_F(AircraftTest, TheCrashedAircraftLeavesTheMapInItsSidesSelfDestruction)
{
    Unit* plane = place(1, test::kAircraft, 0, 6, 2);
    airplane(plane)->setTurnsLeft(0);
    // Starting from 0 the count drops below zero, so the aircraft is dead as soon as the message
    // has been sent, while its removal takes some frames more.
    startTurn(player(0));
    EXPECT_TRUE(plane->isDead());
    frames(120);
    // The lookup goes by id because the pointer may be dangling by now.
    EXPECT_EQ(Unit::getUnitByID(1), nullptr);
}

TEST_F(AircraftTest, ComputerAircraftAreRefilledAtEveryTurnStart)
{
    kite::KTArray* players = kite::KTArray::create();
    players->addObject(player(0));
    auto* computer = Player::createWithFraction<ComputerSide>(PLAYER_FRACTION_SOVIET, 1, 1000, 0, 0);
    // The array order gives the player index, so the computer side must be added second to own the
    // aircraft placed for owner 1.
    players->addObject(computer);
    Utility::getApplicationContext()->set("player.list", players);
    Unit* plane = place(1, test::kAircraft, 1, 6, 2);
    airplane(plane)->setTurnsLeft(0);
    // For a human side this turn start would mean the crash. Here the count returns to maxFuel,
    // although the aircraft is in the air and no base has been placed.
    startTurn(computer);
    EXPECT_EQ(airplane(plane)->getTurnsLeft(), 3);
    EXPECT_FALSE(plane->isDead());
    EXPECT_FALSE(airplane(plane)->alreadyWarned());
}

TEST_F(AircraftTest, WarningsComeFromTheNearestFreeLandingTile)
{
    // Two bases share the airfields; the one with the lower id lists (1, 2) and (1, 3) only.
    place(1, test::kBase, 0, 2, 4);
    // The second base brings in (1, 1), which becomes the answer only once both tiles of the first
    // base are taken.
    place(2, test::kBase, 0, 0, 2);
    Unit* plane = place(3, test::kAircraft, 0, 8, 2);
    for (int row = 1; row <= 3; ++row) {
        // The tie is asserted first because the expectations below rest on list order, not on
        // distance.
        ASSERT_EQ(PathFinder::getDistance(8, 2, 1, row), 7) << row;
    }
    AirplaneComponent* fuel = airplane(plane);
    fuel->setTurnsLeft(1);
    // One turn left does not warn as long as no airfield has been looked up.
    EXPECT_FALSE(fuel->shouldWarn());

    // Equal distances: the first base in the unit list, then its first landing tile.
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfield(), map->getTile(1, 2));
    EXPECT_EQ(fuel->getNearestFriendlyAirfield(), map->getTile(1, 2));
    // The reported distance is one more than the 7 tiles measured above.
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfieldDistance(), 8);
    EXPECT_TRUE(fuel->shouldWarn());
    // The limit fits a distance of 8 and 6 action points for the one turn left: with 2 points now,
    // 2 + 6 only equals 8 and there is no way back, while 3 + 6 is enough.
    for (int points = 0; points <= 4; ++points) {
        plane->setCurrentActionPoints(points);
        EXPECT_EQ(fuel->isPointOfNoReturn(), points <= 2) << points;
    }
    // Two turns of 6 points cover the distance of 8, one turn does not, so the warning goes away
    // with 2 and would return with 1.
    fuel->setTurnsLeft(2);
    EXPECT_FALSE(fuel->shouldWarn());
    fuel->setTurnsLeft(1);

    // Aircraft and bases take a landing tile; other units do not.
    Unit* parked = place(4, test::kAircraft, 0, 1, 2);
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfield(), map->getTile(1, 3));
    // The truck stands on the tile that is the current answer, so a wrong count of it as an
    // occupant would change the result.
    Unit* truck = place(5, test::kTruck, 0, 1, 3);
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfield(), map->getTile(1, 3));
    UnitFactory::sharedInstance()->removeUnit(truck);
    place(6, test::kAircraft, 0, 1, 3);
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfield(), map->getTile(1, 1));
    place(7, test::kAircraft, 0, 1, 1);
    // None left: 501, and the last one found is kept.
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfield(), nullptr);
    EXPECT_EQ(fuel->getNearestFriendlyAirfield(), map->getTile(1, 1));
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfieldDistance(), 501);
    EXPECT_TRUE(airplane(parked)->isLanded());

    // Another side's airfields are no help.
    UnitFactory::sharedInstance()->removeUnit(parked);
    plane->setPlayer(player(1));
    EXPECT_EQ(fuel->recalculateNearestFriendlyAirfieldDistance(), 501);
}

TEST_F(AircraftTest, MovesLandOnOwnAirfieldsAndTakeOffAgain)
{
    place(1, test::kBase, 0, 0, 2);
    Unit* plane = place(2, test::kAircraft, 0, 4, 2);
    WarningLog* log = logWarnings(plane);
    EXPECT_EQ(plane->getLayer(), 7);

    // A move that ends on an own airfield lands; landing clears the warning.
    airplane(plane)->warn();
    // The move is made by hand. The unit has to leave its tile before its position changes,
    // because getTile is asked for the old tile.
    plane->getTile()->removeUnit(plane);
    plane->setMapPosition(1, 2);
    map->getTile(1, 2)->addUnit(plane);
    // Calling warn() above may have logged a task, and the comparison below expects the clearing
    // task alone.
    log->tasks.clear();
    // The finished move is what makes the aircraft land; changing its position did not. Layer 5 is
    // the landed layer and 7 the flying one.
    plane->scheduleTask(TaskData(kTaskMovementFinished));
    EXPECT_TRUE(airplane(plane)->isLanded());
    EXPECT_FALSE(airplane(plane)->alreadyWarned());
    EXPECT_EQ(plane->getLayer(), 5);
    EXPECT_EQ(log->tasks, (std::vector<int>{kTaskClearFuelWarning}));

    // Leaving the airfield takes off.
    plane->scheduleTask(TaskData(kTaskMovementStarted));
    EXPECT_FALSE(airplane(plane)->isLanded());
    EXPECT_EQ(plane->getLayer(), 7);

    // Far out with one turn left a finished move or an entered tile warns.
    airplane(plane)->setTurnsLeft(0);
    airplane(plane)->recalculateNearestFriendlyAirfield();
    for (int task : {kTaskEnteredTile, kTaskRefresh}) {
        log->tasks.clear();
        plane->scheduleTask(TaskData(task));
        // Just the last entry is compared, so other warning tasks before it do not matter.
        ASSERT_FALSE(log->tasks.empty()) << task;
        EXPECT_EQ(log->tasks.back(), kTaskShowFuelWarning) << task;
    }

    // The snapshot keeps the turns; a loaded aircraft is landed exactly on an own airfield.
    airplane(plane)->setTurnsLeft(2);
    SerializableUnit record = plane->toSerializable();
    EXPECT_EQ(record.turnsLeft, 2);
    // Setting another count first proves that the 2 found after loading comes from the record.
    airplane(plane)->setTurnsLeft(3);
    // The record is the same except for its column. Column 4 is open ground and column 1 an
    // airfield, so the landed state must follow from the position.
    record.column = 4;
    plane->fromSerializable(record);
    EXPECT_EQ(airplane(plane)->getTurnsLeft(), 2);
    EXPECT_FALSE(airplane(plane)->isLanded());
    EXPECT_EQ(plane->getLayer(), 7);
    record.column = 1;
    plane->fromSerializable(record);
    EXPECT_TRUE(airplane(plane)->isLanded());
    EXPECT_EQ(plane->getLayer(), 5);
}

TEST_F(AircraftTest, LandAndTakeOffSwitchThePoseAtOnceWhenNotAnimated)
{
    addAircraftArt();
    Unit* plane = place(1, test::kAircraft, 0, 4, 2);
    AirplaneAnimation* animation = look(plane);
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->getShadowSprite(), nullptr);
    // The unit's fade-in at its creation takes the shadow along.
    frames(60);
    kite::KTNode* sprite = spriteOf(plane);
    // On the ground the sprite sits at half its height; in the air it is 16 points higher.
    const float half = sprite->getContentSize().height / 2;
    EXPECT_EQ(animation->getShadowSprite()->getParent(), plane);
    EXPECT_EQ(animation->getShadowSprite()->getZOrder(), -1);
    EXPECT_EQ(animation->getPropellerSprite()->getParent(), sprite);
    // The small addition to the upper bound allows for float rounding.
    EXPECT_GE(animation->getHoverPeriod(), 0.45f);
    EXPECT_LE(animation->getHoverPeriod(), 0.54f + 1e-5f);
    // Made in the air: lifted and hovering over a faint, breathing shadow.
    EXPECT_NEAR(sprite->getPositionY(), half + 16.0f, 2.01f);
    EXPECT_GE(animation->getShadowSprite()->getOpacity(), 95);
    EXPECT_LE(animation->getShadowSprite()->getOpacity(), 104);

    struct Case {
        const char* name;
        float speed;
        bool hidden;
    };
    // Either condition alone must skip the animation: speed 0 on a visible aircraft, or a hidden
    // one at speed 1.
    for (const Case& c : {Case{"speed 0", 0.0f, false}, Case{"hidden", 1.0f, true}}) {
        setSpeed(c.speed);
        plane->setIsHiddenByFogOfWar(c.hidden, 0.0f);
        plane->scheduleTask(TaskData(kTaskAirplaneLands));
        EXPECT_FLOAT_EQ(sprite->getPositionY(), half) << c.name;
        // The altitude part goes to 255 and back to 100 even while hidden; the shadow then shows 0
        // because the visibility part is 0.
        EXPECT_EQ(animation->getAltitudeModifier()->getOpacity(), 255) << c.name;
        // A hidden aircraft's shadow is faded out with it.
        EXPECT_EQ(animation->getShadowSprite()->getOpacity(), c.hidden ? 0 : 255) << c.name;
        plane->scheduleTask(TaskData(kTaskAirplaneTakesOff));
        EXPECT_FLOAT_EQ(sprite->getPositionY(), half + 16.0f) << c.name;
        EXPECT_EQ(animation->getAltitudeModifier()->getOpacity(), 100) << c.name;
    }

    // Animated, the landing takes a second.
    setSpeed(1.0f);
    plane->setIsHiddenByFogOfWar(false, 0.0f);
    plane->scheduleTask(TaskData(kTaskAirplaneLands));
    // After 2 frames the sprite is still coming down, and after 64, a little over one second, it
    // must have arrived.
    frames(2);
    EXPECT_GT(sprite->getPositionY(), half);
    frames(62);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), half);
    EXPECT_EQ(animation->getAltitudeModifier()->getOpacity(), 255);

    // The shadow shows the floored product of both opacities.
    AirplaneShadowModifier* visibility = animation->getVisibilityModifier();
    AirplaneShadowModifier* altitude = animation->getAltitudeModifier();
    // 128 x 100 / 255 is 50.2 and shows as 50. With 95 it is 47.7 and shows as 47, which tells
    // flooring from rounding.
    visibility->setOpacity(128);
    altitude->setOpacity(100);
    EXPECT_EQ(animation->getShadowSprite()->getOpacity(), 50);
    altitude->setOpacity(95);
    EXPECT_EQ(animation->getShadowSprite()->getOpacity(), 47);
    visibility->setOpacity(255);
    EXPECT_EQ(animation->getShadowSprite()->getOpacity(), 95);
    // Both parts keep their own value; the product goes to the shadow alone, so one part can
    // change later without losing the other.
    EXPECT_EQ(visibility->getOpacity(), 255);
    EXPECT_EQ(altitude->getOpacity(), 95);
}

TEST_F(AircraftTest, FadesAndTheDeathDropTakeShadowAndPropellerAlong)
{
    addAircraftArt();
    Unit* plane = place(1, test::kAircraft, 0, 4, 2);
    AirplaneAnimation* animation = look(plane);
    frames(60);
    kite::KTSprite* shadow = animation->getShadowSprite();
    kite::KTSprite* propeller = animation->getPropellerSprite();

    // Fades of no time act at once; a propeller's fade-out may wait.
    plane->scheduleTask(TaskData(kTaskFadeOut, 0.0f, 0.5f));
    EXPECT_EQ(animation->getVisibilityModifier()->getOpacity(), 0);
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_EQ(propeller->getOpacity(), 0);
    plane->scheduleTask(TaskData(kTaskFadeIn, 0.0f, 0.0f));
    EXPECT_EQ(shadow->getOpacity(), animation->getAltitudeModifier()->getOpacity());
    EXPECT_EQ(propeller->getOpacity(), 255);
    // After 20 frames, 0.33 s, the shadow's 0.25 s are over while the propeller still waits. After
    // 50 frames, 0.83 s, wait and fade together, 0.75 s, are over too.
    plane->scheduleTask(TaskData(kTaskFadeOut, 0.25f, 0.5f));
    frames(20);
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_EQ(propeller->getOpacity(), 255);
    frames(30);
    EXPECT_EQ(propeller->getOpacity(), 0);
    EXPECT_FALSE(propeller->isVisible());
    plane->scheduleTask(TaskData(kTaskFadeIn, 0.25f, 0.0f));
    frames(20);
    EXPECT_EQ(propeller->getOpacity(), 255);
    EXPECT_TRUE(propeller->isVisible());

    // Shot down: it sinks to the ground and fades with its shadow; the propeller is left alone.
    setSpeed(1.0f);
    // kTaskKilled puts the impact duration into the unit's context, and kTaskDying is sent after
    // it to start the drop.
    plane->scheduleTask(TaskData(kTaskKilled));
    EXPECT_FLOAT_EQ(plane->getContext()->getFloat(Context::CONTEXT_KEY_IMPACT_DURATION), 1.35f);
    plane->scheduleTask(TaskData(kTaskDying));
    frames(70);
    kite::KTNode* sprite = spriteOf(plane);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), sprite->getContentSize().height / 2);
    EXPECT_EQ(dynamic_cast<kite::KTSprite*>(sprite)->getOpacity(), 0);
    EXPECT_EQ(shadow->getOpacity(), 0);
    EXPECT_EQ(propeller->getOpacity(), 0);
    // A landing after death must not bring the propeller back into view.
    setSpeed(0.0f);
    plane->scheduleTask(TaskData(kTaskAirplaneLands));
    EXPECT_EQ(propeller->getOpacity(), 0);
}

// addAircraftArt is not called here, so the shadow and propeller sprites stay null. Landing,
// take-off and fade still have to run, and the landing still has to lower the sprite.
TEST_F(AircraftTest, AnAircraftWithoutItsArtFliesWithoutThosePieces)
{
    Unit* plane = place(1, test::kAircraft, 0, 4, 2);
    AirplaneAnimation* animation = look(plane);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getShadowSprite(), nullptr);
    EXPECT_EQ(animation->getPropellerSprite(), nullptr);
    EXPECT_EQ(spriteOf(plane)->getChildrenCount(), 0u);
    setSpeed(1.0f);
    plane->scheduleTask(TaskData(kTaskAirplaneLands));
    frames(70);
    EXPECT_FLOAT_EQ(spriteOf(plane)->getPositionY(), spriteOf(plane)->getContentSize().height / 2);
    plane->scheduleTask(TaskData(kTaskAirplaneTakesOff));
    plane->scheduleTask(TaskData(kTaskFadeOut, 0.5f, 0.0f));
    frames(70);
    EXPECT_TRUE(airplane(plane) != nullptr && !airplane(plane)->isLanded());
}

// Turns the fixture's aircraft into a bomber with three bombs. Tests that need other weapon data
// change the table before they place the bomber.
class BomberTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        addAircraftArt();
        UnitData& bomber = sUnitData[test::kAircraft];
        bomber.attackMode = 2;
        // Ammunition for two attacks but one attack a turn, so a test that attacks twice calls
        // fillNumAttacks in between.
        bomber.combat.maxAmmunition = 2;
        bomber.combat.maxAttacks = 1;
        bomber.combat.damage = 10;
        // Range 3 just reaches a target at column 7 from column 4.
        bomber.combat.firingRange = 3;
        bomber.combat.attackAnimation = "Bombs";
        bomber.combat.strongAgainst = std::vector<float>(UNIT_CATEGORY_COUNT, 1.0f);
        sUnitData[test::kTank].combat.maxAttacks = 1;
    }

    static BomberAttack* bombs(Unit* unit) { return dynamic_cast<BomberAttack*>(unit->getCombatComp()); }

    static void attack(Unit* attacker, Unit* defender)
    {
        attacker->scheduleTask(CombatTaskData(kTaskAttack, attacker, defender, false, false));
    }

    // Seconds until each bomb shows, in frames of 1/60 s.
    std::vector<float> bombTimes(BomberAttack* weapon, int limit)
    {
        // -1 means not shown yet, and it stays there for a bomb that does not appear within the
        // limit.
        std::vector<float> times(BomberAttack::kBombCount, -1.0f);
        for (int i = 1; i <= limit; ++i) {
            frame();
            for (int b = 0; b < BomberAttack::kBombCount; ++b) {
                // The time is taken when a bomb is fully opaque, and only the first such frame
                // counts.
                if (times[static_cast<size_t>(b)] < 0.0f && weapon->getAttackSprite(b)->getOpacity() == 255) {
                    times[static_cast<size_t>(b)] = static_cast<float>(i) / 60.0f;
                }
            }
        }
        return times;
    }
};

TEST_F(BomberTest, ABomberFliesOverItsTargetWithThreeBombsAtAnyDistance)
{
    Unit* bomber = place(1, test::kAircraft, 0, 4, 2);
    Unit* near = place(2, test::kTank, 1, 5, 2);
    Unit* far = place(3, test::kTank, 1, 7, 2);
    BomberAttack* weapon = bombs(bomber);
    ASSERT_NE(weapon, nullptr);
    for (float speed : {0.5f, 1.0f, 2.0f}) {
        // The duration depends on the speed but not on the distance: at 0.5 both targets take
        // 1.125 s. With false as the last argument the attack takes no time.
        setSpeed(speed);
        EXPECT_FLOAT_EQ(weapon->calculateAttackDuration(bomber, near, true), 2.25f * speed) << speed;
        EXPECT_FLOAT_EQ(weapon->calculateAttackDuration(bomber, far, true), 2.25f * speed) << speed;
        EXPECT_FLOAT_EQ(weapon->calculateAttackDuration(bomber, far, false), 0.0f) << speed;
    }
    setSpeed(0.0f);
    EXPECT_FLOAT_EQ(weapon->calculateAttackDuration(bomber, far, true), 0.0f);

    // The first bomb after 0.375 s, whatever the speed; the others 0.3 and 0.6 x the speed later.
    setSpeed(2.0f);
    const kite::KTPoint home = bomber->getPosition();
    attack(bomber, far);
    EXPECT_EQ(bomber->getLayer(), 10);
    // At speed 2 the flight lasts 4.5 s and its middle third runs from 1.5 to 3 s, so frame 120,
    // at 2 s, falls inside it.
    frames(120);
    // Held 30 points above the target for the middle third of the flight.
    EXPECT_NEAR(bomber->getPositionX(), far->getPositionX(), 0.01f);
    EXPECT_NEAR(bomber->getPositionY(), far->getPositionY() + 30.0f, 0.01f);
    // 360 frames in total are 6 s, well past the end of the flight.
    frames(240);
    EXPECT_NEAR(bomber->getPositionX(), home.x, 0.01f);
    EXPECT_NEAR(bomber->getPositionY(), home.y, 0.01f);
    EXPECT_EQ(bomber->getLayer(), 7);
    for (int b = 0; b < BomberAttack::kBombCount; ++b) {
        EXPECT_EQ(weapon->getAttackSprite(b)->getParent(), nullptr) << b;
    }
    EXPECT_FALSE(weapon->isAttacking());
    EXPECT_LT(far->getCurrentHealth(), 100);

    // The first attack used up the single attack allowed, so the second needs a refill.
    weapon->fillNumAttacks();
    attack(bomber, near);
    const std::vector<float> shown = bombTimes(weapon, 200);
    // A fade of no time still takes its two frames.
    EXPECT_NEAR(shown[0], 0.375f, 3.0f / 60.0f);
    // At speed 2 the gaps of 0.3 and 0.6 become 0.6 and 1.2 s. Comparing with the first bomb
    // cancels the frames its own fade takes.
    EXPECT_NEAR(shown[1] - shown[0], 0.6f, 1.5f / 60.0f);
    EXPECT_NEAR(shown[2] - shown[0], 1.2f, 1.5f / 60.0f);
}

// With nobody to see either unit the whole run must be over within a few frames, even though the
// speed is 1.
TEST_F(BomberTest, WithBothUnitsHiddenTheBombsTakeNoTime)
{
    Unit* bomber = place(1, test::kAircraft, 0, 4, 2);
    Unit* target = place(2, test::kTank, 1, 6, 2);
    setSpeed(1.0f);
    bomber->setIsHiddenByFogOfWar(true, 0.0f);
    target->setIsHiddenByFogOfWar(true, 0.0f);
    const kite::KTPoint home = bomber->getPosition();
    bombs(bomber)->startAttackAnimation(bomber, target, true);
    const std::vector<float> shown = bombTimes(bombs(bomber), 3);
    // A bomb that did not show within the 3 frames would still hold -1 and fail here.
    for (float time : shown) {
        EXPECT_GT(time, 0.0f);
    }
    frames(12);
    EXPECT_EQ(bomber->getLayer(), 7);
    EXPECT_NEAR(bomber->getPositionX(), home.x, 0.01f);
    EXPECT_NEAR(bomber->getPositionY(), home.y, 0.01f);
}

TEST_F(BomberTest, ABomberWithoutItsAnimationStillReturnsToItsLayer)
{
    // The name has to change before the bomber is placed, so that its weapon is made without the
    // animation.
    sUnitData[test::kAircraft].combat.attackAnimation = "NotInTheCache";
    Unit* bomber = place(1, test::kAircraft, 0, 4, 2);
    Unit* target = place(2, test::kTank, 1, 6, 2);
    setSpeed(1.0f);
    attack(bomber, target);
    EXPECT_EQ(bomber->getLayer(), 10);
    // Three seconds cover the flight of 2.25 s. Layer, attack state and damage must come out as
    // they do with bombs.
    frames(180);
    EXPECT_EQ(bomber->getLayer(), 7);
    EXPECT_FALSE(bombs(bomber)->isAttacking());
    EXPECT_LT(target->getCurrentHealth(), 100);
}

TEST_F(BomberTest, ASkippedAttackEndsAtOnceWithTheBomberBackOnItsTile)
{
    Unit* bomber = place(1, test::kAircraft, 0, 4, 2);
    Unit* target = place(2, test::kTank, 1, 6, 2);
    setSpeed(1.0f);
    const kite::KTPoint home = bomber->getPosition();
    attack(bomber, target);
    // At 0.67 s the bomber is well away from its tile, so the skip really has a movement to undo.
    frames(40);
    EXPECT_GT(std::abs(bomber->getPositionX() - home.x), 10.0f);
    bomber->scheduleTask(TaskData(kTaskFinishInstantly));
    // The attack is over as soon as the task returns, while the position is checked one frame
    // later.
    EXPECT_FALSE(bombs(bomber)->isAttacking());
    frame();
    EXPECT_NEAR(bomber->getPositionX(), home.x, 0.01f);
    EXPECT_NEAR(bomber->getPositionY(), home.y, 0.01f);
    EXPECT_EQ(bomber->getLayer(), 7);
    // No action may be left running, since a late one could move the bomber again.
    EXPECT_EQ(bomber->numberOfRunningActions(), 0u);
    for (int b = 0; b < BomberAttack::kBombCount; ++b) {
        EXPECT_EQ(bombs(bomber)->getAttackSprite(b)->getParent(), nullptr) << b;
    }
    // Skipping shortens the animation but not the outcome: the damage is still dealt.
    EXPECT_LT(target->getCurrentHealth(), 100);
}

TEST_F(BomberTest, ARemovedBomberComponentHearsNoLateBomb)
{
    Unit* bomber = place(1, test::kAircraft, 0, 4, 2);
    Unit* target = place(2, test::kTank, 1, 6, 2);
    setSpeed(1.0f);
    BomberAttack* weapon = bombs(bomber);
    weapon->startAttackAnimation(bomber, target, true);
    kite::KTNode* sprite = spriteOf(bomber);
    // Half a second in, the first bomb has been dropped and the others are still waiting, so
    // removal has pending steps to cancel.
    frames(30);
    weapon->removeComponent();
    EXPECT_EQ(weapon->getAttackSprite(2), nullptr);
    // The one child left is the propeller, so the bombs must have been detached from the sprite.
    EXPECT_EQ(sprite->getChildrenCount(), 1u);
    // Five seconds go well past the normal end of the run, so a callback that survived the removal
    // would have shown itself.
    frames(300);
    // The bombs' end would have put it back on layer 7.
    EXPECT_EQ(bomber->getLayer(), 10);
}

} // namespace
} // namespace ashvale
