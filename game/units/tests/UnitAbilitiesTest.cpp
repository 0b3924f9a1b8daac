/*
 * Plays capture, fortification and camouflage through taps and tasks, and checks the units' state,
 * the events sent and what is drawn. With animations off, part of an ability takes effect inside
 * the scheduleTask call and the rest over the following frames, so a check made before settle()
 * means something else than one made after it. An AbilityLog keeps the events in order as text.
 * The looping capture and camouflage tests place fresh units for each case and remove them again,
 * because map, factory, dispatcher and application context are shared between the cases.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTDelayTime.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/model/CombatRules.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/map/HexTile.h"
#include "game/profile/GameServiceReports.h"
#include "game/model/SerializableUnit.h"
#include "game/model/TileCategory.h"
#include "game/units/SingleSpriteComponent.h"
#include "game/units/UnitCamouflage.h"
#include "game/units/UnitCaptor.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitFortify.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Notes capture, fortification and camouflage events: "43", "44:1" (with the meta value).
class AbilityLog : public IGameEventReceiver {
public:
    // Registers for two unbroken runs of event numbers, 43 and 44 for capture and 49 to 56 for the
    // other two abilities, so events between those runs do not reach the log.
    AbilityLog()
    {
        for (GameEvent event = kGameEventCaptureStarted; event <= kGameEventCaptureEnded; ++event) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
        for (GameEvent event = kGameEventFortificationStarted; event <= kGameEventCamouflageRemoved; ++event) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    // The dispatcher is shared and would otherwise go on calling a log that no longer exists.
    ~AbilityLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        std::string line = std::to_string(message.getEventID());
        // Messages of another type are noted by number alone. For capture the value tells the
        // outcome: "44:1" is a finished one and "44:0" a cancelled one.
        if (const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message)) {
            line += ":" + std::to_string(interaction->getMeta());
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

class UnitAbilitiesTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        // The ability pictures are cut from the fixture's own texture, so the tests need no
        // further image files.
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTTexture2D* texture = cache->spriteFrameByName("RedUnit")->getTexture();
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 34, 10)),
                              "FortifyFront");
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 34, 16)),
                              "FortifyBelow");
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(160, 0, 96, 96)),
                              "RedUnitCamouflage");
        UnitData& infantry = sUnitData[test::kInfantry];
        infantry.canCapture = true;
        infantry.canFortify = true;
        UnitData& base = sUnitData[test::kBase];
        base.isCapturable = true;
        UnitData& tank = sUnitData[test::kTank];
        tank.canFortify = true;
        tank.canCamouflage = true;
        tank.combat.maxAttacks = 1;
        tank.combat.damage = 40;
        Context* context = Utility::getApplicationContext();
        context->set("animation.speed", Float::createWithValue(0.0f));
        context->set("active.selection", nullptr);
    }

    // `owner` is a player index, or -1 for a unit that belongs to no side. The looping tests count
    // the ids up, so no two units of a test share one.
    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    static UnitCaptor* captorOf(Unit* unit) { return dynamic_cast<UnitCaptor*>(unit->getComponent("capture_captor")); }

    static void tap(Unit* unit) { unit->scheduleTask(TaskData(kTaskTap)); }

    // Sets just the context entry; a test that wants units to react to the new turn sends
    // kTaskNewTurn itself.
    void setActivePlayer(int index) const { Utility::getApplicationContext()->set("active.player", player(index)); }

    // With animations off every continuation waits for a step; queued events one a frame.
    void settle()
    {
        // Each link of a chain such as walk, capture start and capture end can cost a frame;
        // twelve cover the longest chain in these tests.
        for (int i = 0; i < 12; ++i) {
            frame();
        }
    }
};

// A tap on the captor lists its targets, a tap on the building picks it and changes nothing yet,
// and a second tap on it gives the order. The captor stands at (1, 1), so a base in column 2 is
// already adjacent, while columns 3 and 4 call for a walk first.
TEST_F(UnitAbilitiesTest, TwoTapsCaptureAReachableBuildingAndAnInterruptedWalkCancels)
{
    enum Walk { kAdjacent, kTwoAway, kInterrupted, kSkippedMidWalk, kSkippedWhileBusy };
    struct Case {
        const char* name;
        Walk walk;
        int baseColumn;
        bool captured;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"adjacent", kAdjacent, 2, true, {"43:1", "44:1"}},
        {"two tiles away", kTwoAway, 3, true, {"43:1", "44:1"}},
        {"walk interrupted", kInterrupted, 4, false, {"44:0"}},
        {"skipped mid-walk", kSkippedMidWalk, 4, true, {"43:1", "44:1"}},
        // Another timed action of the captor (a hit's wait) shares the capture's action tag.
        {"skipped while another action runs", kSkippedWhileBusy, 2, true, {"43:1", "44:1"}},
    };
    int id = 1;
    for (const Case& c : cases) {
        AbilityLog log;
        Unit* captor = place(id++, test::kInfantry, 0, 1, 1);
        Unit* base = place(id++, test::kBase, 1, c.baseColumn, 1);
        Player* formerOwner = base->getPreviousPlayer();
        tap(captor);
        ASSERT_EQ(captorOf(captor)->getCaptureTargets(), std::vector<Unit*>{base}) << c.name;
        tap(base);
        EXPECT_EQ(captorOf(captor)->getTargetUnit(), base) << c.name;
        EXPECT_EQ(base->getPlayer(), player(1)) << c.name;
        kite::KTAction* other = kite::KTDelayTime::create(30.0f);
        // The wait is made in each case but runs in the busy one alone. Its thirty seconds have to
        // outlast the frames below, so that it is still found afterwards.
        other->setTag(3);
        if (c.walk == kSkippedWhileBusy) {
            captor->runAction(other);
        }
        if (c.walk == kInterrupted || c.walk == kSkippedMidWalk || c.walk == kSkippedWhileBusy) {
            // The order and the stop or skip follow each other without a frame between them, so
            // the second task meets a walk or capture that has not finished by itself.
            captor->scheduleTask(UnitInteractionTaskData(kTaskCapture, captor, base));
            captor->scheduleTask(TaskData(c.walk == kInterrupted ? kTaskStopMovement : kTaskFinishInstantly));
        } else {
            tap(base);
        }
        if (c.walk == kAdjacent) {
            // No walk: the capture starts on the next frame.
            EXPECT_EQ(captor->getCurrentActionPoints(), 4) << c.name;
            EXPECT_TRUE(log.lines.empty()) << c.name;
        }
        for (int i = 0; i < 12; ++i) {
            frame();
            // Checked after each frame, because a dip below 0 on the way could be hidden by the 0
            // expected at the end.
            EXPECT_GE(captor->getCurrentActionPoints(), 0) << c.name;
        }
        EXPECT_EQ(log.lines, c.events) << c.name;
        EXPECT_FALSE(captorOf(captor)->isCapturing()) << c.name;
        // Tag 3 is shared, so this says two things: a capture leaves no action of its own behind,
        // and ending one leaves the unrelated wait running.
        EXPECT_EQ(captor->getActionByTag(3) != nullptr, c.walk == kSkippedWhileBusy) << c.name;
        captor->stopAllActions();
        if (c.captured) {
            EXPECT_EQ(base->getPlayer(), player(0)) << c.name;
            EXPECT_EQ(base->getPreviousPlayer(), player(1)) << c.name;
            EXPECT_EQ(captor->getCurrentActionPoints(), 0) << c.name;
            EXPECT_TRUE(captor->nextTo(base)) << c.name;
        } else {
            EXPECT_EQ(base->getPlayer(), player(1)) << c.name;
            EXPECT_EQ(base->getPreviousPlayer(), formerOwner) << c.name;
        }
        for (Unit* unit : {captor, base}) {
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        Utility::getApplicationContext()->set("active.selection", nullptr);
        // Runs while this case's log still exists, so late events do not end up in the next one's.
        settle();
    }
}

// Notes the quest events the hooks send.
class QuestReports : public GameServiceReports {
public:
    void sendQuestEvent(const std::string& eventId, int) override { events.push_back(eventId); }
    std::vector<std::string> events;
};

TEST_F(UnitAbilitiesTest, ACapturedBaseCountsAndReachesTheQuestsOnlyOutsideAReplay)
{
    QuestReports reports;
    GameServiceReports::install(&reports);
    bool replaying = false;
    // The lambda holds a reference to the local flag, so flipping the flag in the loop is enough
    // to switch the mode. For the same reason the query, like the local reports object, is taken
    // out again before the test ends.
    GameServiceReports::setReplayQuery([&replaying]() { return replaying; });
    int id = 1;
    for (bool replay : {false, true}) {
        replaying = replay;
        reports.events.clear();
        // The player's count carries over from one pass to the next, so it is compared with its
        // value before the capture: up by 1 in the first pass, unchanged in the second.
        const int before = player(0)->getCapturedBuildings();
        Unit* captor = place(id++, test::kInfantry, 0, 1, 1);
        Unit* base = place(id++, test::kBase, 1, 2, 1);
        // A building with a supply component is a base; the supply itself plays no part here.
        Component* supply = Component::createComponentForObject<Component>(base, 0, "supply");
        base->addComponent(supply);
        base->setSupplyComp(supply);
        ASSERT_TRUE(base->isBase());
        captor->scheduleTask(UnitInteractionTaskData(kTaskCapture, captor, base));
        settle();
        EXPECT_EQ(base->getPlayer(), player(0)) << replay;
        EXPECT_EQ(player(0)->getCapturedBuildings(), before + (replay ? 0 : 1)) << replay;
        EXPECT_EQ(reports.events.size(), replay ? 0U : 1U) << replay;
        for (Unit* unit : {captor, base}) {
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        settle();
    }
    GameServiceReports::install(nullptr);
    GameServiceReports::setReplayQuery(nullptr);
}

TEST_F(UnitAbilitiesTest, ASurroundedBuildingIsNeitherListedNorAnAttackTargetANeutralOneIs)
{
    sUnitData[test::kTank].canCapture = true;
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    // Both buildings are two tiles from the tank. The infantry beside this one, from the
    // building's own side, is what keeps it off the list; the capture test above lists an enemy
    // base at that distance without such a neighbour.
    Unit* guarded = place(2, test::kBase, 1, 1, 3);
    place(3, test::kInfantry, 1, 1, 4);
    Unit* neutral = place(4, test::kBase, -1, 3, 1);
    UnitCaptor* captor = captorOf(tank);
    ASSERT_NE(captor, nullptr);
    tap(tank);
    EXPECT_EQ(captor->getCaptureTargets(), std::vector<Unit*>{neutral});
    // A listed target may be two tiles away, but an attack target must be adjacent, so the neutral
    // building does not count yet.
    EXPECT_FALSE(captor->checkForAttackableUnits());

    // Next to the neutral building it is an attack target too; the guarded one never is.
    map->getTile(1, 1)->removeUnit(tank);
    tank->setMapPosition(2, 1);
    map->getTile(2, 1)->addUnit(tank);
    EXPECT_TRUE(captor->checkForAttackableUnits());
    (void)guarded;
}

TEST_F(UnitAbilitiesTest, AFortifiedDefenderTakesAQuarterLessUntilItMovesOrBoards)
{
    Unit* attacker = place(1, test::kTank, 1, 1, 1);
    Unit* defender = place(2, test::kTank, 0, 2, 1);
    ASSERT_EQ(CombatRules::calculateDamage(attacker, defender), 40);
    AbilityLog log;
    // Given a value other than -1, so that the return to -1 at the cycle's end can be seen.
    defender->getContext()->setInt("unit.interactionmode", 0);
    defender->scheduleTask(TaskData(kTaskFortify));
    EXPECT_TRUE(defender->getIsFortified());
    // The protection holds from the order on: 40 less a quarter is 30 before a single frame has
    // run.
    EXPECT_EQ(CombatRules::calculateDamage(attacker, defender), 30);
    auto* fortify = dynamic_cast<UnitFortify*>(defender->getComponent("fortify"));
    ASSERT_NE(fortify, nullptr);
    kite::KTNode* drawable = defender->getPrimaryDrawable()->getDrawable();
    const unsigned int bare = drawable->getChildrenCount();
    settle();
    // The earthworks appear at the cycle's end, which leaves the fortify mode.
    EXPECT_EQ(drawable->getChildrenCount(), bare + 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"49", "50"}));
    EXPECT_EQ(defender->getContext()->getInt("unit.interactionmode"), -1);

    struct Case {
        const char* name;
        TaskData leave;
        std::vector<std::string> events;
    };
    // How the unit leaves decides what is announced: moving off reports the end alone, boarding
    // with its value of 1 reports nothing, and an order runs the full cycle with a start and an
    // end.
    const Case cases[] = {
        {"move", TaskData(kTaskMovementStarted), {"52"}},
        {"board", TaskData(kTaskLeaveFortification, 1, 0), {}},
        {"ordered", TaskData(kTaskLeaveFortification, 0, 0), {"51", "52"}},
    };
    for (const Case& c : cases) {
        defender->scheduleTask(TaskData(kTaskFortify));
        settle();
        log.lines.clear();
        defender->scheduleTask(c.leave);
        EXPECT_FALSE(defender->getIsFortified()) << c.name;
        settle();
        EXPECT_EQ(log.lines, c.events) << c.name;
        EXPECT_EQ(drawable->getChildrenCount(), bare) << c.name;
        EXPECT_EQ(CombatRules::calculateDamage(attacker, defender), 40) << c.name;
    }

    // A loaded save shows the earthworks at once, without a cycle.
    log.lines.clear();
    SerializableUnit record = defender->toSerializable();
    // The last case left the defender unfortified, so the flag is set by hand. No frame runs
    // between the task and the checks.
    record.isFortified = true;
    defender->scheduleTask(UnitSorageTaskData(kTaskLoadState, &record));
    EXPECT_EQ(drawable->getChildrenCount(), bare + 2);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(UnitAbilitiesTest, CamouflageHidesFromTheOtherSideUntilItsUnitStandsNextToIt)
{
    enum Kind { kPlain, kAutomatic, kSpottedBefore };
    struct Case {
        const char* name;
        bool ownersTurn;
        bool neighbour;
        Kind kind;
        bool hidden;
        bool camouflaged;
        size_t spotters;
    };
    // The unit is hidden on the other side's turn if that side has no unit next to it and has not
    // spotted it before. A neighbour uncovers an unspotted unit, and with automatic camouflage its
    // side is noted as a spotter as well. A unit already spotted keeps its camouflage but is not
    // hidden. On the owner's turn nothing changes.
    const Case cases[] = {
        {"own turn, alone, plain", true, false, kPlain, false, true, 0},
        {"own turn, alone, automatic", true, false, kAutomatic, false, true, 0},
        {"own turn, alone, spotted", true, false, kSpottedBefore, false, true, 1},
        {"own turn, neighbour, plain", true, true, kPlain, false, true, 0},
        {"own turn, neighbour, automatic", true, true, kAutomatic, false, true, 0},
        {"own turn, neighbour, spotted", true, true, kSpottedBefore, false, true, 1},
        {"their turn, alone, plain", false, false, kPlain, true, true, 0},
        {"their turn, alone, automatic", false, false, kAutomatic, true, true, 0},
        {"their turn, alone, spotted", false, false, kSpottedBefore, false, true, 1},
        {"their turn, neighbour, plain", false, true, kPlain, false, false, 0},
        {"their turn, neighbour, automatic", false, true, kAutomatic, false, false, 1},
        {"their turn, neighbour, spotted", false, true, kSpottedBefore, false, true, 1},
    };
    int id = 1;
    for (const Case& c : cases) {
        sUnitData[test::kTank].autoCamouflage = c.kind != kPlain;
        setActivePlayer(0);
        AbilityLog log;
        Unit* neighbour = c.neighbour ? place(id++, test::kInfantry, 1, 2, 1) : nullptr;
        Unit* hider = place(id++, test::kTank, 0, 1, 1);
        if (c.kind == kSpottedBefore) {
            hider->setIsSpottedByPlayer(player(1));
        }
        hider->scheduleTask(TaskData(kTaskCamouflage, 0, 1));
        // Looked at before a frame runs: the silent order changes the picture at once.
        auto* sprite = dynamic_cast<kite::KTSprite*>(hider->getPrimaryDrawable()->getDrawable());
        EXPECT_EQ(sprite->displayFrame(), kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(
                                              "RedUnitCamouflage"))
            << c.name;
        settle();
        // The side on turn is set before the task, since what the unit does at a turn start
        // depends on whose turn it is.
        setActivePlayer(c.ownersTurn ? 0 : 1);
        hider->scheduleTask(TaskData(kTaskNewTurn));
        settle();
        EXPECT_EQ(hider->getIsHiddenByCamouflage(), c.hidden) << c.name;
        EXPECT_EQ(hider->getIsCamouflaged(), c.camouflaged) << c.name;
        EXPECT_EQ(hider->getSpottedByPlayers().size(), c.spotters) << c.name;
        // Every cycle here is silent.
        EXPECT_TRUE(log.lines.empty()) << c.name;
        for (Unit* unit : {hider, neighbour}) {
            if (unit != nullptr) {
                map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
                UnitFactory::sharedInstance()->removeUnit(unit);
            }
        }
        settle();
    }
}

TEST_F(UnitAbilitiesTest, AnOrderedCamouflageReportsItsCyclesAndASideIsNotedOnce)
{
    sUnitData[test::kTank].autoCamouflage = true;
    // The button's order is given where the ground lets the unit hide.
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        sTileCategoryData[category].canCamouflage = true;
    }
    Unit* hider = place(1, test::kTank, 0, 1, 1);
    AbilityLog log;
    hider->scheduleTask(TaskData(kTaskInteractionButton, 1, 0));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"53"}));
    // Ends the cycle without a frame, so 54 has to come from this call.
    hider->scheduleTask(TaskData(kTaskFinishInstantly));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"53", "54"}));
    EXPECT_EQ(hider->getContext()->getInt("unit.interactionmode"), -1);

    // The other side walks up twice; it is noted once however often it uncovers the unit.
    place(2, test::kInfantry, 1, 2, 1);
    setActivePlayer(1);
    for (int i = 0; i < 2; ++i) {
        hider->scheduleTask(TaskData(kTaskCamouflage, 0, 1));
        // The side is noted again in each round, yet the list must keep a single entry for it.
        hider->setIsSpottedByPlayer(player(1));
        hider->scheduleTask(TaskData(kTaskNewTurn));
        settle();
    }
    EXPECT_EQ(hider->getSpottedByPlayers(), std::vector<int>{1});

    // An ordered uncamouflage reports both ends; the default picture comes back.
    log.lines.clear();
    hider->scheduleTask(TaskData(kTaskLeaveCamouflage, 0, 0));
    settle();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"55", "56"}));
    auto* visual = dynamic_cast<SingleSpriteComponent*>(hider->getPrimaryDrawable());
    auto* sprite = dynamic_cast<kite::KTSprite*>(visual->getDrawable());
    EXPECT_EQ(sprite->displayFrame(), visual->getDefaultSpriteFrame());

    // A loaded save shows the camouflage picture at once, without a cycle.
    log.lines.clear();
    SerializableUnit record = hider->toSerializable();
    record.isCamouflaged = true;
    // The unit takes over the record first; the task then has the loaded state shown.
    hider->fromSerializable(record);
    hider->scheduleTask(UnitSorageTaskData(kTaskLoadState, &record));
    EXPECT_EQ(sprite->displayFrame(),
              kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("RedUnitCamouflage"));
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
} // namespace ashvale
