/*
 * Checks that UnitFactory builds units with the right components, layer, owner and start values,
 * and that units, their global list and the spawn pool keep their rules afterwards. The UnitTest
 * fixture supplies map, player() and frame(); the unit types give each unit at most 4 action
 * points and 100 health. The factory, the event dispatcher and the unit list are shared state, so
 * literal ids such as 1, 2, 3 hold only when a test starts with an empty list. UnitEventLog and
 * componentKinds() turn events and components into strings, so that a whole result is compared in
 * one step.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Component.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitMessage.h"
#include "game/hud/FractionFlag.h"
#include "game/hud/HUDComponent.h"
#include "game/map/HexTile.h"
#include "game/units/CalculateFireRange.h"
#include "game/units/CalculateSightRange.h"
#include "game/map/InteractionRange.h"
#include "game/units/HandleNewMapSelection.h"
#include "game/units/AirplaneAnimation.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/BomberAttack.h"
#include "game/units/BuyComponent.h"
#include "game/units/DeathAnimation.h"
#include "game/units/DeathSound.h"
#include "game/units/InfantryDeath.h"
#include "game/units/ReorderComponent.h"
#include "game/units/SingleSpriteComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/TransportComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitAttack.h"
#include "game/units/UnitAttackable.h"
#include "game/units/UnitDeath.h"
#include "game/units/UnitMovement.h"
#include "game/units/UnitSelection.h"
#include "game/units/UnitSpawnPool.h"
#include "game/units/UnitSupplier.h"
#include "game/units/UnitSupplyable.h"
#include "game/units/UnitTransport.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using test::UnitTest;

// Notes the units of the unit events it receives.
class UnitEventLog : public IGameEventReceiver {
public:
    // Only events sent after this point are noted, so a test has to create the log before the
    // units whose creation it wants to see.
    UnitEventLog()
    {
        for (GameEvent event : {kGameEventUnitCreated, kGameEventUnitDestroyed, kGameEventUnitRemoved}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    // The dispatcher was given a bare pointer to this object, and a log lives on a test's stack,
    // so it has to be taken out before it goes out of scope.
    ~UnitEventLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        // The cast gives null for a message that is not a UnitMessage; the entry then ends in 0
        // instead of reading through a null pointer.
        const auto* about = dynamic_cast<const UnitMessage*>(&message);
        // The id is copied into text while the event is handled, so the entry stays valid after
        // the unit is gone. The creation of unit 2 becomes "21:2".
        events.push_back(std::to_string(message.getEventID()) + ":" +
                         std::to_string(about != nullptr && about->getUnit() != nullptr ? about->getUnit()->getID() : 0));
    }
    // Entries stand in order of arrival, and comparing the vector checks that order too.
    std::vector<std::string> events;
};

// Turns a unit's components into sorted labels, one per component, so a missing, extra or doubled
// component or a changed priority shows up as a difference between two vectors.
std::vector<std::string> componentKinds(Unit* unit)
{
    std::vector<std::string> kinds;
    for (Component* component : unit->getComponents()) {
        // The first matching cast decides the label. A component class derived from one tested
        // earlier in this chain would get the earlier label, so a more derived class has to be
        // tested before its base.
        if (dynamic_cast<SingleSpriteComponent*>(component) != nullptr) {
            // Drawable, reorder and supply labels carry no priority, so a change of priority in
            // these three goes unnoticed by the comparison.
            kinds.push_back("drawable:" + component->getComponentIdentifier());
        } else if (dynamic_cast<ReorderComponent*>(component) != nullptr) {
            kinds.push_back("reorder");
        } else if (dynamic_cast<SupplyComponent*>(component) != nullptr) {
            kinds.push_back("supply:" + component->getComponentIdentifier());
        } else if (dynamic_cast<UnitSupplier*>(component) != nullptr) {
            kinds.push_back("supplier:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitSupplyable*>(component) != nullptr) {
            kinds.push_back("supplyable:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<CalculateSightRange*>(component) != nullptr) {
            kinds.push_back("sight:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<CalculateFireRange*>(component) != nullptr) {
            kinds.push_back("fire:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<InteractionRange*>(component) != nullptr) {
            kinds.push_back("interaction:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitMovement*>(component) != nullptr) {
            kinds.push_back("movement:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitSelection*>(component) != nullptr) {
            kinds.push_back("selection:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<HandleNewMapSelection*>(component) != nullptr) {
            kinds.push_back("tiletaps:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitAttack*>(component) != nullptr) {
            kinds.push_back("attack:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitAttackable*>(component) != nullptr) {
            kinds.push_back("hit:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<DeathSound*>(component) != nullptr) {
            kinds.push_back("deathsound:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<UnitDeath*>(component) != nullptr) {
            kinds.push_back("death:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<DeathAnimation*>(component) != nullptr) {
            kinds.push_back("explosion:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<InfantryDeath*>(component) != nullptr) {
            kinds.push_back("falling:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<BomberAttack*>(component) != nullptr) {
            kinds.push_back("bomber:" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<BuyComponent*>(component) != nullptr) {
            // The label is built from the component's own identifier, not from a fixed word, so
            // renaming the identifier changes the result as well, for example "buy:0".
            kinds.push_back(component->getComponentIdentifier() + ":" + std::to_string(component->getPriority()));
        } else if (dynamic_cast<TransportComponent*>(component) != nullptr ||
                   dynamic_cast<AirplaneComponent*>(component) != nullptr ||
                   dynamic_cast<AirplaneAnimation*>(component) != nullptr ||
                   dynamic_cast<UnitTransport*>(component) != nullptr ||
                   dynamic_cast<HUDComponent*>(component) != nullptr ||
                   dynamic_cast<FractionFlag*>(component) != nullptr) {
            // These types share one branch because their identifiers already tell them apart:
            // "hud:0", "transport:0" and "airplane_animation:2" all come from here.
            kinds.push_back(component->getComponentIdentifier() + ":" + std::to_string(component->getPriority()));
        } else {
            // No expected list contains "other", so a component type unknown to this chain makes
            // the comparison fail until a branch is added for it.
            kinds.push_back("other");
        }
    }
    // Equal priorities keep no fixed order.
    std::sort(kinds.begin(), kinds.end());
    // Vectors compare element by element, so an expected list has to be sorted in the same way.
    return kinds;
}

using UnitFactoryTest = UnitTest;

// Builds one unit per category through the same factory call and compares it with a table row. A
// new component on a category has to be added to that row, or to the common list if each category
// gets it.
TEST_F(UnitFactoryTest, EachCategoryGetsItsComponentsLayerAndFilledValues)
{
    struct Case {
        int type;
        int layer;
        int z;
        std::vector<std::string> kinds;
    };
    // Every unit is selectable, takes hits, can be supplied and dies; all but buildings move.
    const std::vector<std::string> common = {"death:0",     "deathsound:0", "drawable:drawable", "hit:0",       "hud:0",
                                             "reorder",     "selection:0",  "sight:-1",          "supplyable:0", "tiletaps:1"};
    // Takes its argument by value so that it can append the common labels and sort in place.
    // Sorting is needed because componentKinds() returns sorted labels: for the tank, "attack:0"
    // ends up before "death:0", and "movement:0" between "interaction:1" and "reorder".
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.end(), common.begin(), common.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    // Layer 5 for units, 2 for buildings, which draw under the fog and do not move, 7 for
    // aircraft in the air. Armed units with a range outline and compute their fire range.
    const Case cases[] = {
        {test::kTank, 5, 0, with({"attack:0", "explosion:0", "fire:0", "interaction:1", "movement:0"})},
        {test::kInfantry, 5, 0, with({"falling:2", "movement:0", "transportable:0"})},
        {test::kBase, 2, 0, with({"buy:0", "explosion:0", "fraction_flag:0", "supplier:0", "supply:supply"})},
        {test::kAircraft, 7, 0, with({"airplane:0", "airplane_animation:2", "explosion:0", "movement:0"})},
        {test::kTruck, 5, 0, with({"explosion:0", "movement:0", "transport:0", "transporter:0"})}};
    // Each unit gets its own tile in row 1, columns 0 to 4, which stays clear of the water in
    // column 5.
    int column = 0;
    for (const Case& c : cases) {
        // The last two arguments, 3 and 2, are the squad id and the AI state read back below; they
        // differ so that a swap would be noticed.
        Unit* unit = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), c.type, 0,
                                                                                     column, 1, 3, 2);
        // ASSERT leaves the test on failure, which keeps the checks below from using a null unit.
        ASSERT_NE(unit, nullptr) << c.type;
        EXPECT_EQ(componentKinds(unit), c.kinds) << c.type;
        EXPECT_EQ(unit->getComponent("drawable"), unit->getPrimaryDrawable());
        EXPECT_EQ(unit->getLayer(), c.layer) << c.type;
        // The expected order is calculated from tile and layer, so a unit put on the right layer
        // but sorted for another one still fails.
        EXPECT_EQ(unit->getZOrder(), map->calculateZOrderForTile(column, 1, c.layer)) << c.type;
        EXPECT_EQ(unit->getParent(), map);
        EXPECT_EQ(unit->getTile(), map->getTile(column, 1));
        EXPECT_TRUE(unit->getTile()->hasUnit(unit));
        EXPECT_EQ(unit->getRotation(), -10.0f);
        EXPECT_EQ(unit->getPlayer(), player(0));
        // The unit's context hangs below its owner's context, not beside it.
        EXPECT_EQ(unit->getContext()->getParent(), player(0)->getContext());
        EXPECT_EQ(unit->getSquadId(), 3);
        EXPECT_EQ(unit->getAiState(), 2);
        EXPECT_EQ(unit->getCurrentActionPoints(), 4);
        EXPECT_EQ(unit->getCurrentHealth(), 100);
        // The tank starts with 50 and the truck with 30, the maximum of their types.
        EXPECT_EQ(unit->getCurrentFuel(), sUnitData[c.type].maxFuel);
        EXPECT_EQ(unit->getContext()->getInt("unit.interactionmode"), -1);
        EXPECT_EQ(unit->getContext()->getString(Context::CONTEXT_KEY_MOVEMENT_SOUND), "move_tank");
        EXPECT_EQ(unit->getContext()->getString(Context::CONTEXT_KEY_DEATH_SOUND), "death_tank");
        ++column;
    }
    // The five cases all name owner 0, so each creation has to have been counted for that player.
    EXPECT_EQ(player(0)->countUnits(), 5);
}

// Separates input that still yields a usable unit (no sprite, no owner, no tile) from an unknown
// type, which yields null.
TEST_F(UnitFactoryTest, TypesWithoutASpriteOrOffTheMapOrOwnerlessAreHandledAsTheyShouldBe)
{
    // A sprite no sheet has: the drawable is missing, the rest of the unit is there.
    Unit* missing = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kNoSprite, 5, 0, 0, 0, 0);
    ASSERT_NE(missing, nullptr);
    // Code that uses the drawable of such a unit has to expect null from both getters.
    EXPECT_EQ(missing->getComponent("drawable"), nullptr);
    EXPECT_EQ(missing->getPrimaryDrawable(), nullptr);
    // An owner index outside "player.list" gives no owner.
    EXPECT_EQ(missing->getPlayer(), nullptr);

    // Coordinates of -1 create the unit off the map, so it has neither a parent node nor a tile.
    Unit* carried = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(2, test::kInfantry, -1, -1, -1, 0, 0);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->getParent(), nullptr);
    EXPECT_EQ(carried->getTile(), nullptr);
    EXPECT_EQ(carried->getPlayer(), nullptr);

    // The type table has six entries, 0 to 5, so 99 is out of range.
    EXPECT_EQ(UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(3, 99, 0, 0, 0, 0, 0), nullptr);
    // The refused creation leaves nothing behind under the id it was given.
    EXPECT_EQ(Unit::getUnitByID(3), nullptr);
}

// Follows three units through creation, destroyUnit() for the first, removeUnit() for the second
// and later disposal, while the third stays in play for comparison.
TEST_F(UnitFactoryTest, TheGlobalListNumbersUnitsAndForgetsThemWhenTheyEnd)
{
    // Has to exist before the loop below, or the three "21" entries would be missing.
    UnitEventLog log;
    UnitFactory* factory = UnitFactory::sharedInstance();
    std::vector<Unit*> units;
    for (int i = 0; i < 3; ++i) {
        units.push_back(factory->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), test::kTank, 1, i, 0, 0, 0));
    }
    EXPECT_EQ(units[0]->getID(), 1);
    EXPECT_EQ(units[2]->getID(), 3);
    EXPECT_EQ(Unit::getUnitByID(2), units[1]);
    EXPECT_EQ(Unit::getUnitList().size(), 3u);

    // The tiles are fetched while both units still stand on them; a removed unit leaves its tile
    // at once.
    HexTile* destroyedTile = units[0]->getTile();
    HexTile* removedTile = units[1]->getTile();
    factory->destroyUnit(units[0]);
    factory->removeUnit(units[1]);
    // No frame has run yet, so the events reach their receivers ahead of disposal. Destroying
    // reports 22 and removing reports 24, so a receiver can tell them apart.
    EXPECT_EQ(log.events, (std::vector<std::string>{"21:1", "21:2", "21:3", "22:1", "24:2"}));
    // Nulled entries stay; their ids are never handed out again.
    EXPECT_EQ(Unit::getUnitByID(1), nullptr);
    EXPECT_EQ(Unit::getUnitByID(2), nullptr);
    EXPECT_EQ(Unit::getUnitList().size(), 3u);
    // With three entries, two of them null, the next id is still 4, not 1 or 2.
    EXPECT_EQ(Unit::getNextUnitID(), 4);
    // A destroyed unit stays on its tile for its death; a removed one leaves at once.
    EXPECT_TRUE(destroyedTile->hasUnit(units[0]));
    EXPECT_FALSE(removedTile->hasUnit(units[1]));
    // Their owner lets go of both.
    EXPECT_EQ(player(1)->countUnits(), 1);

    // Disposal waits for the queued event, one per frame.
    units[0]->retain();
    // The extra references keep both units alive through disposal, so that their emptied state can
    // be read afterwards.
    units[1]->retain();
    EXPECT_FALSE(units[0]->getComponents().empty());
    // Two units wait for disposal at one event per frame, hence two frames.
    frame();
    frame();
    EXPECT_TRUE(units[0]->getComponents().empty());
    EXPECT_TRUE(units[1]->getComponents().empty());
    // Disposal also drops the context, so code that still holds a reference to an ended unit
    // cannot count on getContext().
    EXPECT_EQ(units[0]->getContext(), nullptr);
    EXPECT_FALSE(units[2]->getComponents().empty());
    // Balances the two retains above; the units must not be used after this.
    units[0]->release();
    units[1]->release();

    // Starts the numbering again at 1, so ids from before the reset can come up a second time.
    Unit::resetUnitList();
    EXPECT_TRUE(Unit::getUnitList().empty());
    EXPECT_EQ(Unit::getNextUnitID(), 1);
}

// Uses retain counts to tell who owns a unit: a listed unit counts as free when the pool holds its
// sole reference.
TEST_F(UnitFactoryTest, TheSpawnPoolHandsOutOnlyFreeUnitsAndEachOnce)
{
    auto* pool = new UnitSpawnPool();
    ASSERT_TRUE(pool->initPool());
    EXPECT_EQ(pool->getAndRemove(test::kTank), nullptr);

    UnitFactory* factory = UnitFactory::sharedInstance();
    // The caller owns one reference to a new pool unit, and add() takes another. Both units
    // therefore stand at 2 until free is released and drops to 1.
    Unit* held = factory->createPoolUnitWithUnitTemplate(test::kTank);
    Unit* free = factory->createPoolUnitWithUnitTemplate(test::kTank);
    pool->add(held);
    pool->add(free);
    free->release();
    // Held elsewhere: not free.
    EXPECT_EQ(pool->getAndRemove(test::kInfantry), nullptr);
    Unit* handed = pool->getAndRemove(test::kTank);
    // The unit held was added first and is passed over, so availability decides and not the order
    // of adding.
    EXPECT_EQ(handed, free);
    // The pool passes its reference on instead of adding one, so the receiver has to release the
    // unit, as is done below.
    EXPECT_EQ(handed->retainCount(), 1u);
    EXPECT_EQ(pool->getAndRemove(test::kTank), nullptr);
    handed->release();

    // The pool lets go of what it still lists exactly once.
    EXPECT_EQ(held->retainCount(), 2u);
    // Drops the test's reference to the pool; held falls from 2 to 1, the reference the test still
    // owns.
    pool->release();
    EXPECT_EQ(held->retainCount(), 1u);
    held->release();

    // The factory's own pool: prepared units go into play first.
    factory->prepareNewUnits(test::kInfantry, 1);
    Unit* unit = factory->createPlayerUnitWithUnitTemplate(1, test::kInfantry, 0, 2, 2, 0, 0);
    ASSERT_NE(unit, nullptr);
    // An empty pool after the spawn shows that the prepared unit was used and not a second one
    // built.
    EXPECT_EQ(factory->getSpawnPool()->getAndRemove(test::kInfantry), nullptr);
    // A prepared unit takes its id when it enters play.
    EXPECT_EQ(unit->getID(), 1);
}

// Fills the map in two calls, so the second has to work around the tiles taken by the first and
// return fewer units than asked for.
TEST_F(UnitFactoryTest, AGroupSpawnFillsTheTileAndThenTheRingsAndStopsWhenTheMapIsFull)
{
    UnitFactory* factory = UnitFactory::sharedInstance();
    std::vector<Unit*> group = factory->createPlayerUnitsWithUnitTemplate(3, test::kTank, 0, 2, 2, 0, 0);
    ASSERT_EQ(group.size(), 3u);
    // The wanted tile, then the first free tiles of the ring in its order: (1, 2), (3, 2).
    EXPECT_EQ(group[0]->getTile(), map->getTile(2, 2));
    EXPECT_EQ(group[1]->getTile(), map->getTile(1, 2));
    EXPECT_EQ(group[2]->getTile(), map->getTile(3, 2));
    EXPECT_EQ(group[2]->getID(), 3);

    // Water (column 5) takes no tank: 25 road tiles in all, 3 taken.
    std::vector<Unit*> rest = factory->createPlayerUnitsWithUnitTemplate(30, test::kTank, 1, 0, 0, 0, 0);
    // 5 columns by 5 rows give 25 road tiles; less the 3 taken, 22 of the 30 wanted tanks find a
    // place. The result can be shorter than the request, so callers have to go by its size.
    EXPECT_EQ(rest.size(), 22u);
    for (int y = 0; y < test::kMapHeight; ++y) {
        EXPECT_FALSE(map->getTile(5, y)->hasUnits());
    }
    // A full map gives an empty vector, not one with null entries.
    EXPECT_TRUE(factory->createPlayerUnitsWithUnitTemplate(1, test::kTank, 1, 0, 0, 0, 0).empty());
}

// Spawns one unit for each side, and the outcome differs by owner: player 1's unit is hidden,
// player 0's is shown.
TEST_F(UnitFactoryTest, SpawnedUnitsStayHiddenUnderFogUnlessItIsTheirOwnersTurn)
{
    UnitFactory* factory = UnitFactory::sharedInstance();
    ASSERT_TRUE(map->getTile(1, 1)->getHasFogOfWar());
    // at(0) throws if the group is empty, which fails the test instead of reading past the end.
    Unit* enemy = factory->createPlayerUnitsWithUnitTemplate(1, test::kTank, 1, 1, 1, 0, 0).at(0);
    EXPECT_TRUE(enemy->getIsHiddenByFogOfWar());
    EXPECT_FALSE(enemy->getPrimaryDrawable()->getDrawable()->isVisible());
    Unit* own = factory->createPlayerUnitsWithUnitTemplate(1, test::kTank, 0, 2, 1, 0, 0).at(0);
    EXPECT_FALSE(own->getIsHiddenByFogOfWar());
    EXPECT_TRUE(own->getPrimaryDrawable()->getDrawable()->isVisible());
}

// Sets and clears the reasons one at a time and checks the sprite after each step. A length of 0
// lets the sprite's visibility be read right after the call.
TEST_F(UnitFactoryTest, HiddenReasonsAddUpAndAnActionShowsTheUnitForItsLength)
{
    Unit* unit = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 1, 1, 0, 0);
    kite::KTNode* sprite = unit->getPrimaryDrawable()->getDrawable();
    unit->setIsHiddenByFogOfWar(true, 0.0f);
    unit->setIsHiddenByCamouflage(true, 0.0f);
    EXPECT_FALSE(sprite->isVisible());
    // Camouflage is still set, so clearing the fog alone must not show the unit.
    unit->setIsHiddenByFogOfWar(false, 0.0f);
    EXPECT_TRUE(unit->getIsHidden());
    EXPECT_FALSE(sprite->isVisible());

    // Overrides the reasons without clearing them: the camouflage hides the unit again once this
    // is switched off.
    unit->setIsVisibleForTask(true, 0.0f);
    EXPECT_FALSE(unit->getIsHidden());
    EXPECT_TRUE(sprite->isVisible());
    frame();
    frame();
    // The cast is unchecked and relies on the drawable's node being a KTSprite.
    EXPECT_EQ(static_cast<kite::KTSprite*>(sprite)->getOpacity(), 255);
    unit->setIsVisibleForTask(false, 0.0f);
    EXPECT_FALSE(sprite->isVisible());

    unit->setIsHiddenByCamouflage(false, 0.0f);
    EXPECT_FALSE(unit->getIsHidden());
    EXPECT_TRUE(sprite->isVisible());

    // A carrier hides its load at once, without a fade.
    Unit* carrier = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(2, test::kTruck, 0, 2, 1, 0, 0);
    unit->setTransportingUnit(carrier);
    EXPECT_TRUE(unit->getIsHiddenInTransporter());
    EXPECT_TRUE(sprite->isVisible());
}

// Hiding a building changes its layer and leaves its sprite visible: 2 under fog, 5 when seen.
TEST_F(UnitFactoryTest, ABuildingUnderFogMovesBelowTheFogInsteadOfFading)
{
    Unit* base = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kBase, 0, 1, 1, 0, 0);
    // Clearing the flag first makes the next call a real change from seen to hidden.
    base->setIsHiddenByFogOfWar(false, 0.0f);
    base->setIsHiddenByFogOfWar(true, 0.0f);
    EXPECT_EQ(base->getLayer(), 2);
    EXPECT_TRUE(base->getPrimaryDrawable()->getDrawable()->isVisible());
    // The z-order has to follow the layer, or the building would keep its old place in the drawing
    // order.
    EXPECT_EQ(base->getZOrder(), map->calculateZOrderForTile(1, 1, 2));
    base->setIsHiddenByFogOfWar(false, 0.0f);
    EXPECT_EQ(base->getLayer(), 5);
    EXPECT_EQ(base->getZOrder(), map->calculateZOrderForTile(1, 1, 5));
}

// Health is capped at the top but not at zero, while fuel is held between 0 and the type's
// maximum.
TEST_F(UnitFactoryTest, HealthFuelAndActionPointsKeepTheirBounds)
{
    Unit* own = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 1, 1, 0, 0);
    own->setCurrentHealth(500);
    EXPECT_EQ(own->getCurrentHealth(), 100);
    own->reduceHealth(130);
    // 100 less 130 gives -30, so a dead unit can have negative health and a test for exactly 0
    // would miss it.
    EXPECT_EQ(own->getCurrentHealth(), -30);
    EXPECT_TRUE(own->isDead());
    EXPECT_FALSE(own->canMove());
    own->setCurrentFuel(-5);
    EXPECT_EQ(own->getCurrentFuel(), 0);
    own->setCurrentFuel(80);
    EXPECT_EQ(own->getCurrentFuel(), 50);

    // A side played by the computer: the same call that emptied the tank above leaves it at 50
    // here.
    test::TestSide* computer = new test::TestSide();
    computer->ai = true;
    own->setPlayer(computer);
    own->setCurrentFuel(-5);
    EXPECT_EQ(own->getCurrentFuel(), 50);
    // The owner is put back before the test gives up its reference to the computer side, and the
    // turn checks below use a unit of player 0 again.
    own->setPlayer(player(0));
    computer->release();

    // Turn start refills action points and transports, but not a resumed match's.
    own->reduceActionPoints(3);
    own->increaseNumTransports();
    // The first argument, 1, marks a resumed match, so the unit keeps 4 - 3 = 1 action point.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 1, 0, player(1)));
    EXPECT_EQ(own->getCurrentActionPoints(), 1);
    // With 0 the points go back to 4. The message carries player(1) although the unit belongs to
    // player(0), so the refill does not need the owner in the message.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, player(1)));
    EXPECT_EQ(own->getCurrentActionPoints(), 4);
    EXPECT_TRUE(own->canTransport());
}

// Swaps in a TestAirplane whose state the test sets directly, so flying, landed and landed with
// turns left can be checked on one unit.
TEST_F(UnitFactoryTest, AircraftSeeFartherInTheAirAndStayGroundedWithoutTurnsLeft)
{
    Unit* plane = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kAircraft, 0, 1, 1, 0, 0);
    test::TestAirplane airplane;
    plane->setAirplaneComp(&airplane);
    EXPECT_EQ(plane->getSightRange(), 7);
    plane->fillActionPoints();
    EXPECT_EQ(plane->getCurrentActionPoints(), 4);

    airplane.landed = true;
    // Landed, the plane sees the 3 tiles of its type instead of 7.
    EXPECT_EQ(plane->getSightRange(), 3);
    plane->fillActionPoints();
    // Filling sets the points to 0 here; it does not merely leave the earlier 4 in place.
    EXPECT_EQ(plane->getCurrentActionPoints(), 0);
    airplane.turnsLeft = 2;
    plane->fillActionPoints();
    EXPECT_EQ(plane->getCurrentActionPoints(), 4);
    // The airplane is a local variable and the unit outlives it, so the pointer has to be cleared
    // before the test returns.
    plane->setAirplaneComp(nullptr);
}

} // namespace
} // namespace ashvale
