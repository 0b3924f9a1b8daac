/*
 * Tests how units board carriers and leave them again, including neutral buildings that change
 * owner with their occupant or by capture. Most tests drive the board with tasks for selection,
 * mode buttons and taps, or hand over a load or unload task directly, and then run a few frames.
 * They compare both ends of the link, the carrier's list and the passenger's carrier, tile and
 * parent, because these have to change together. TransportLog records which events were announced,
 * and in what order. The fixture points the shared type table at its own array, so a test can
 * change a type before placing a unit of it.
 */
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TapTaskData.h"
#include "game/core/TargetedUnitInteractionTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/map/HexTile.h"
#include "game/units/TransportComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitTransportable.h"
#include "game/units/UnitTransporter.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Counts the transport events: load and unload start and end, and shown unloads.
class TransportLog : public IGameEventReceiver {
public:
    TransportLog()
    {
        for (GameEvent event : {kGameEventLoadingStarted, kGameEventLoadingFinished, kGameEventUnloadingStarted,
                                kGameEventUnloadingFinished, kGameEventUnitUnloaded}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    ~TransportLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    // Only the event's number is kept, in order of arrival, so a test can compare the whole
    // sequence as well as count one kind.
    void handleEvent(const Message& message) override { events.push_back(message.getEventID()); }
    int count(GameEvent event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
    std::vector<int> events;
};

// Road everywhere but water along the last column. Trucks carry one unit; a bunker (a neutral
// building for one occupant) and a depot (a neutral building without room aboard, taken by
// capture) join the fixture's types.
class UnitTransportTest : public test::UnitTest {
protected:
    // The two added types take the first indices after the fixture's own, so the copied entries
    // keep their places in `types`.
    static const int kBunker = test::kFixtureTypeCount;
    static const int kDepot = kBunker + 1;

    void SetUp() override
    {
        UnitTest::SetUp();
        // The types are copied into the fixture's array because the table needs room for two more
        // entries. A sight range of 1 is given before the bunker and depot are derived from the
        // base, so they inherit it.
        for (int type = 0; type < test::kFixtureTypeCount; ++type) {
            types[type] = sUnitData[type];
            types[type].sightRange = 1;
        }
        types[test::kInfantry].canOccupy = true;
        types[kBunker] = types[test::kBase];
        // The bunker gives up the base's supply load and gets room for one unit. The depot below
        // is given no transport load, and for that reason has no transport component.
        types[kBunker].maxSupplyLoad = 0;
        types[kBunker].isOccupiable = true;
        types[kBunker].maxTransportLoad = 1;
        types[kDepot] = types[test::kBase];
        types[kDepot].isOccupiable = true;
        types[kDepot].isCapturable = true;
        // From here on units read `types`, so the array has to live as long as they do. The base
        // teardown clears the pointer before the fixture is destroyed.
        sUnitData = types;
        sUnitDataSize = kDepot + 1;
        setAnimationSpeed(0.0f);
        attachPlayersToMap();
    }

    // Zero is the default in these tests; a test sets 1 when it needs a walk or an unload that
    // would take visible time.
    static void setAnimationSpeed(float speed)
    {
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(speed));
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    // Null when the unit has no component of that name, as is the case for a unit that cannot
    // carry.
    static UnitTransporter* carrierOf(Unit* unit)
    {
        return dynamic_cast<UnitTransporter*>(unit->getComponent("transporter"));
    }
    static UnitTransportable* cargoOf(Unit* unit)
    {
        return dynamic_cast<UnitTransportable*>(unit->getComponent("transportable"));
    }
    // The unit must have a transport component: the cast does not check, and the depot has none.
    static const std::vector<Unit*>& aboard(Unit* carrier)
    {
        return static_cast<TransportComponent*>(carrier->getTransportComp())->getLoadedUnits();
    }

    // A tap on a unit or a tile while `selected` is the selected unit.
    static void tapUnit(Unit* selected, Unit* target)
    {
        selected->scheduleTask(ObjectTaskData(kTaskObjectTapped, target));
    }
    static void tapTile(Unit* selected, int x, int y)
    {
        selected->scheduleTask(TapTaskData(kTaskTileTapped, x, y));
    }

    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    // The player's way: select, turn the board mode on, and tap the other unit twice.
    static void loadByTaps(Unit* actor, Unit* target)
    {
        actor->scheduleTask(TaskData(kTaskSelected));
        actor->scheduleTask(TaskData(kTaskInteractionButton, 2, 0));
        frames(2);
        tapUnit(actor, target);
        tapUnit(actor, target);
        frames(200);
    }

    // A unit aboard a carrier stands nowhere and gives (-1, -1).
    static std::pair<int, int> at(Unit* unit) { return {unit->getMapPositionX(), unit->getMapPositionY()}; }

    UnitData types[kDepot + 1];
};

// The unit that was given the order does the walking, whichever side it is on, and the other one
// waits. Both ways have to end in the same state, so the checks after the branch are shared by all
// four cases.
TEST_F(UnitTransportTest, EitherSideLoadsWithTwoTapsAndTheActingUnitWalksNextToTheOther)
{
    struct Case {
        bool fromPassenger;
        int truckColumn;
        bool walks;
    };
    // Infantry at (0, 2); the truck one or two tiles away along the row.
    const Case cases[] = {{true, 1, false}, {false, 1, false}, {true, 2, true}, {false, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromPassenger) + " " + std::to_string(c.truckColumn));
        // Ten points are more than the short walk needs, so a value below 10 afterwards shows that
        // the actor walked.
        types[test::kInfantry].maxActionPoints = 10;
        types[test::kTruck].maxActionPoints = 10;
        Unit* infantry = place(Unit::getNextUnitID(), test::kInfantry, 0, 0, 2);
        Unit* truck = place(Unit::getNextUnitID(), test::kTruck, 0, c.truckColumn, 2);
        HexTile* start = map->getTile(0, 2);
        ASSERT_EQ(start->isNeighbourOf(map->getTile(c.truckColumn, 2)), !c.walks);
        // Created inside the loop, so the counts start from zero in each case.
        TransportLog log;

        Unit* actor = c.fromPassenger ? infantry : truck;
        Unit* waiting = c.fromPassenger ? truck : infantry;
        // Read before loading, because boarding wipes the passenger's position.
        const std::pair<int, int> waitingAt = at(waiting);
        loadByTaps(actor, c.fromPassenger ? truck : infantry);

        // For neighbours this also checks that boarding itself costs the actor no action points.
        EXPECT_EQ(actor->getCurrentActionPoints() < 10, c.walks);
        if (!c.fromPassenger) {
            // The truck walked next to the infantry's tile; the passenger waited there.
            EXPECT_TRUE(truck->getTile()->isNeighbourOf(start));
        } else {
            EXPECT_EQ(at(truck), waitingAt);
        }
        EXPECT_EQ(infantry->getTile(), nullptr);
        EXPECT_EQ(at(infantry), std::make_pair(-1, -1));
        EXPECT_EQ(infantry->getParent(), nullptr);
        EXPECT_EQ(infantry->getTransportingUnit(), truck);
        EXPECT_EQ(aboard(truck), std::vector<Unit*>{infantry});
        EXPECT_EQ(truck->getLoadedUnits(), std::vector<Unit*>{infantry});
        // The tile has to forget its unit too, or it would stay occupied by a passenger.
        EXPECT_FALSE(start->hasUnit(infantry));
        EXPECT_EQ(log.count(kGameEventLoadingStarted), 1);
        EXPECT_EQ(log.count(kGameEventLoadingFinished), 1);
        // An open cycle on either side would leave the pair waiting for a load that is already
        // over.
        EXPECT_FALSE(carrierOf(truck)->isLoadingCycleActive());
        EXPECT_FALSE(cargoOf(infantry)->isLoadingCycleActive());

        // Take the pair off the board for the next case.
        UnitFactory::sharedInstance()->destroyUnit(infantry);
        UnitFactory::sharedInstance()->destroyUnit(truck);
        frames(8);
    }
}

TEST_F(UnitTransportTest, AFullTransporterAndAUnitUnloadedThisTurnOfferNothing)
{
    Unit* truck = place(1, test::kTruck, 0, 2, 2);
    Unit* rider = place(2, test::kInfantry, 0, 1, 2);
    Unit* other = place(3, test::kInfantry, 0, 3, 2);
    // Both directions find a target while the truck is empty, so the refusals further down come
    // from the full hold and not from the positions.
    ASSERT_TRUE(carrierOf(truck)->calculateTransportableTargets(false, true));
    ASSERT_TRUE(cargoOf(other)->calculateTransporterTargets(false, true));

    loadByTaps(rider, truck);
    ASSERT_EQ(aboard(truck), std::vector<Unit*>{rider});
    EXPECT_FALSE(carrierOf(truck)->calculateTransportableTargets(false, true));
    EXPECT_FALSE(cargoOf(other)->calculateTransporterTargets(false, true));
    // Loaded past its capacity by hand, the hold refuses.
    EXPECT_FALSE(static_cast<TransportComponent*>(truck->getTransportComp())->loadUnit(other));

    // The rider returns to (1, 2), next to the truck with its free hold, so only the unload of
    // this turn can keep it from being offered again.
    truck->scheduleTask(TargetedUnitInteractionTaskData(kTaskUnload, truck, rider, 1, 2));
    frames(4);
    ASSERT_EQ(rider->getTile(), map->getTile(1, 2));
    EXPECT_FALSE(rider->canTransport());
    EXPECT_FALSE(cargoOf(rider)->calculateTransporterTargets(false, true));
    // Called to rebuild the candidate list; the result is ignored because `other` is still a valid
    // target.
    carrierOf(truck)->calculateTransportableTargets(false, false);
    const std::vector<Unit*>& offered = carrierOf(truck)->getLoadCandidates();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), rider), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), other), 1);
}

// The expected tiles are worked out from the map and then compared with what the carrier offers.
// Neighbours off the board or in the water column are left out, the first remaining one is taken
// by a tank, and the others must be offered.
TEST_F(UnitTransportTest, UnloadingIsOfferedOnTheEnterableNeighboursOnly)
{
    // At (4, 2) the truck has water on its right; one neighbour is taken by a tank.
    Unit* truck = place(1, test::kTruck, 0, 4, 2);
    Unit* rider = place(2, test::kInfantry, 0, 3, 2);
    loadByTaps(rider, truck);
    ASSERT_EQ(aboard(truck), std::vector<Unit*>{rider});
    HexTile* own = map->getTile(4, 2);
    HexTile* blocked = nullptr;
    std::set<HexTile*> expected;
    for (int direction = 0; direction < 6; ++direction) {
        HexTile* next = own->getNeighbour(direction);
        if (next == nullptr || next->getMapPositionX() == test::kMapWidth - 1) {
            continue;
        }
        if (blocked == nullptr) {
            blocked = next;
            place(3, test::kTank, 0, next->getMapPositionX(), next->getMapPositionY());
            continue;
        }
        expected.insert(next);
    }
    ASSERT_NE(blocked, nullptr);
    // With fewer than two tiles the comparison would say little, and an empty set would make the
    // dereference of begin() below invalid.
    ASSERT_GE(expected.size(), 2u);

    truck->scheduleTask(TaskData(kTaskSelected));
    // Mode 7 opens unloading, as mode 2 opens loading.
    truck->scheduleTask(TaskData(kTaskInteractionButton, 7, HexTile::kSelectUnloadFirst));
    frames(2);
    const std::vector<HexTile*>& offered = carrierOf(truck)->getUnloadTileCandidates();
    // Compared as sets, since the order in which tiles are offered does not matter.
    EXPECT_EQ(std::set<HexTile*>(offered.begin(), offered.end()), expected);

    // The set is ordered by pointer, so this may be a different tile from run to run; the checks
    // below hold for whichever it is.
    HexTile* target = *expected.begin();
    TransportLog log;
    tapTile(truck, target->getMapPositionX(), target->getMapPositionY());
    // The first tap on a tile only remembers it, and the second one unloads there.
    EXPECT_EQ(carrierOf(truck)->getLastTileTarget(), target);
    tapTile(truck, target->getMapPositionX(), target->getMapPositionY());
    frames(4);
    EXPECT_EQ(rider->getTile(), target);
    EXPECT_TRUE(target->hasUnit(rider));
    EXPECT_EQ(rider->getTransportingUnit(), nullptr);
    EXPECT_EQ(rider->getParent(), map);
    // A unit set down has no action points left, so it cannot go on walking this turn.
    EXPECT_EQ(rider->getCurrentActionPoints(), 0);
    EXPECT_TRUE(aboard(truck).empty());
    EXPECT_TRUE(carrierOf(truck)->getUnloadTileCandidates().empty());
    EXPECT_FALSE(carrierOf(truck)->getInUnloadingMode());
    EXPECT_EQ(log.count(kGameEventUnitUnloaded), 1);
    EXPECT_EQ(log.count(kGameEventUnloadingFinished), 1);
}

TEST_F(UnitTransportTest, AnUnseenUnloadTakesNoTimeAndIsNotAnnounced)
{
    Unit* truck = place(1, test::kTruck, 0, 2, 2);
    Unit* rider = place(2, test::kInfantry, 0, 1, 2);
    loadByTaps(rider, truck);
    ASSERT_EQ(aboard(truck), std::vector<Unit*>{rider});
    // Loading was done at zero speed. At speed 1 a shown unload would take time, so finishing
    // within two frames proves that it was skipped.
    setAnimationSpeed(1.0f);
    truck->setIsHiddenByFogOfWar(true, 0.0f);
    HexTile* target = map->getTile(3, 2);
    // The truck and the target tile are both put under fog, so no part of the unload is in sight.
    target->resetFogOfWar();
    ASSERT_TRUE(target->getHasFogOfWar());

    TransportLog log;
    truck->scheduleTask(TargetedUnitInteractionTaskData(kTaskUnload, truck, rider, 3, 2));
    frames(2);
    EXPECT_EQ(log.count(kGameEventUnloadingFinished), 1);
    // The end of the unload is still sent, so whoever waits for it can go on; only the event for a
    // shown unload is left out.
    EXPECT_EQ(log.count(kGameEventUnitUnloaded), 0);
    EXPECT_EQ(rider->getTile(), target);
}

TEST_F(UnitTransportTest, ABunkerBelongsToItsOccupantUntilItLeaves)
{
    Unit* bunker = place(1, kBunker, -1, 2, 2);
    Unit* rider = place(2, test::kInfantry, 0, 1, 2);
    ASSERT_EQ(bunker->getPlayer(), nullptr);
    // Selected, the infantry finds the neutral bunker on its own.
    rider->scheduleTask(TaskData(kTaskSelected));
    // The list is filled by the selection alone, with no mode button pressed, so the two taps can
    // follow at once.
    EXPECT_EQ(cargoOf(rider)->getBoardCandidates(), std::vector<Unit*>{bunker});
    tapUnit(rider, bunker);
    tapUnit(rider, bunker);
    frames(4);
    EXPECT_EQ(aboard(bunker), std::vector<Unit*>{rider});
    EXPECT_EQ(bunker->getPlayer(), player(0));
    EXPECT_EQ(bunker->getOccupiedBy(), rider);

    // Leaving undoes what entering did: the owner and the occupant are both cleared, and the
    // bunker is neutral again.
    bunker->scheduleTask(TargetedUnitInteractionTaskData(kTaskUnload, bunker, rider, 1, 2));
    frames(4);
    EXPECT_EQ(bunker->getPlayer(), nullptr);
    EXPECT_EQ(rider->getTile(), map->getTile(1, 2));
    EXPECT_EQ(bunker->getOccupiedBy(), nullptr);
}

TEST_F(UnitTransportTest, ANeutralBuildingWithoutRoomIsNotOfferedForBoardingButCapturedByTwoTaps)
{
    // Set before the infantry is placed; without it the two taps would have nothing to do at the
    // depot.
    types[test::kInfantry].canCapture = true;
    Unit* depot = place(1, kDepot, -1, 2, 2);
    Unit* rider = place(2, test::kInfantry, 0, 1, 2);
    ASSERT_EQ(depot->getTransportComp(), nullptr);
    rider->scheduleTask(TaskData(kTaskSelected));
    EXPECT_TRUE(cargoOf(rider)->getBoardCandidates().empty());
    // No carrier may be found here either, since a boarding target would compete with the capture
    // for the same taps.
    EXPECT_FALSE(cargoOf(rider)->calculateTransporterTargets(true, true));

    // The two taps the interface asks for take the building; no load is tried.
    TransportLog log;
    tapUnit(rider, depot);
    tapUnit(rider, depot);
    frames(8);
    EXPECT_EQ(depot->getPlayer(), player(0));
    // Capturing leaves the infantry on its own tile, unlike entering the bunker.
    EXPECT_EQ(rider->getTile(), map->getTile(1, 2));
    EXPECT_EQ(rider->getTransportingUnit(), nullptr);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(UnitTransportTest, ALoadThatNeverStartedIsForgottenAndASkippedWalkStillBoards)
{
    // One action point does not cover the way from column 0 to a tile next to the truck in column
    // 4, so the load is dropped as soon as it is ordered.
    types[test::kInfantry].maxActionPoints = 1;
    Unit* truck = place(1, test::kTruck, 0, 4, 2);
    Unit* far = place(2, test::kInfantry, 0, 0, 2);
    TransportLog log;
    far->scheduleTask(UnitInteractionTaskData(kTaskLoad, far, truck));
    EXPECT_FALSE(cargoOf(far)->isLoadingCycleActive());
    // A skip finishes pending work, so a load that was refused but remembered would put the unit
    // aboard here.
    far->scheduleTask(TaskData(kTaskFinishInstantly));
    frames(4);
    EXPECT_EQ(far->getTile(), map->getTile(0, 2));
    EXPECT_TRUE(aboard(truck).empty());
    EXPECT_TRUE(log.events.empty());

    // Two tiles away with the walk under way, a skip ends the walk and then boards.
    types[test::kInfantry].maxActionPoints = 10;
    Unit* near = place(3, test::kInfantry, 0, 2, 2);
    setAnimationSpeed(1.0f);
    near->scheduleTask(UnitInteractionTaskData(kTaskLoad, near, truck));
    // One frame at normal speed sets the walk going without finishing it, so the skip meets a
    // cycle that is still active.
    frame();
    ASSERT_TRUE(cargoOf(near)->isLoadingCycleActive());
    near->scheduleTask(TaskData(kTaskFinishInstantly));
    // Checked with no frame in between: ending the walk and boarding both happen inside the skip.
    EXPECT_EQ(aboard(truck), std::vector<Unit*>{near});
    EXPECT_EQ(near->getTile(), nullptr);
    EXPECT_EQ(at(near), std::make_pair(-1, -1));
    // Two more seconds give a leftover step of the walk the chance to put the passenger back on
    // the board, for instance on (3, 2) between it and the truck.
    frames(120);
    EXPECT_EQ(near->getTile(), nullptr);
    EXPECT_FALSE(map->getTile(3, 2)->hasUnit(near));
    EXPECT_EQ(near->getParent(), nullptr);
    // The log spans both halves of the test, so these two events also show that the refused load
    // announced nothing.
    EXPECT_EQ(log.events, (std::vector<int>{kGameEventLoadingStarted, kGameEventLoadingFinished}));
}

// The group is spawned on the truck's own tile. The truck has room for one, so the first infantry
// goes aboard and the second is set on a neighbouring tile.
TEST_F(UnitTransportTest, AGroupSpawnFillsTheCarrierAndPutsTheRestOnTheRings)
{
    Unit* truck = place(1, test::kTruck, 0, 2, 2);
    std::vector<Unit*> spawned =
        UnitFactory::sharedInstance()->createPlayerUnitsWithUnitTemplate(2, test::kInfantry, 0, 2, 2, 0, 0);
    // Both units are returned, including the one that never stood on the map, and the checks below
    // rely on their order.
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(aboard(truck), std::vector<Unit*>{spawned[0]});
    EXPECT_EQ(spawned[0]->getTransportingUnit(), truck);
    EXPECT_EQ(spawned[1]->getTransportingUnit(), nullptr);
    ASSERT_NE(spawned[1]->getTile(), nullptr);
    EXPECT_TRUE(spawned[1]->getTile()->isNeighbourOf(map->getTile(2, 2)));
}

} // namespace
} // namespace ashvale
