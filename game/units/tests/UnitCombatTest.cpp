#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/map/HexTile.h"
#include "game/units/AbstractAttack.h"
#include "game/model/SerializableUnit.h"
#include "game/units/UnitAttack.h"
#include "game/units/UnitAttackable.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Notes the combat's events with the unit ids they name.
class CombatLog : public IGameEventReceiver {
public:
    CombatLog()
    {
        for (GameEvent event : {kGameEventAttackStarted, kGameEventCombatEnded, kGameEventUnitDestroyed,
                                kGameEventOutOfAmmunition, kGameEventActionTargetsShown}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 5);
        }
    }
    ~CombatLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        std::string line = std::to_string(message.getEventID());
        if (const auto* about = dynamic_cast<const UnitMessage*>(&message)) {
            line += "(" + std::to_string(about->getUnit()->getID()) + ")";
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

// Tanks that deal 40 with a roll of 80 to 100 percent, lose half their strength with their
// health, and have one attack a turn; infantry without weapons.
class UnitCombatTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        UnitData& tank = sUnitData[test::kTank];
        tank.combat.maxAttacks = 1;
        tank.combat.damage = 40;
        tank.combat.damageRandomizationMin = 20;
        tank.combat.damageRandomizationMax = 20;
        tank.healthDamageRatio = 0.5f;
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.0f));
        Utility::getApplicationContext()->set("active.selection", nullptr);
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    static AbstractAttack* weapon(Unit* unit) { return dynamic_cast<AbstractAttack*>(unit->getCombatComp()); }

    static void attack(Unit* attacker, Unit* defender)
    {
        attacker->scheduleTask(CombatTaskData(kTaskAttack, attacker, defender, false, false));
    }

    // With animations off every continuation waits for one step.
    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            frame();
        }
    }
};

TEST_F(UnitCombatTest, SeededRollsGiveTheSameDamageAndCounterAttacksEveryTime)
{
    struct Case {
        unsigned long seed;
        int defenderHealth;
        int attackerHealth;
    };
    // The attack rolls 80..100 % of 40; the counter-attack comes from a damaged tank, whose
    // strength falls by half its lost share.
    const Case cases[] = {{1, 64, 74}, {7, 60, 73}, {42, 64, 70}, {2024, 67, 69}};
    int id = 1;
    for (const Case& c : cases) {
        Utility::setRandomSeed(c.seed);
        Unit* attacker = place(id++, test::kTank, 0, 1, 1);
        Unit* defender = place(id++, test::kTank, 1, 2, 1);
        attack(attacker, defender);
        settle();
        EXPECT_EQ(defender->getCurrentHealth(), c.defenderHealth) << c.seed;
        EXPECT_EQ(attacker->getCurrentHealth(), c.attackerHealth) << c.seed;
        // One round and one attack each: the counter-attack is paid too.
        EXPECT_EQ(weapon(attacker)->getCurrentAmmunition(), 9);
        EXPECT_EQ(weapon(attacker)->getCurrentNumAttacks(), 0);
        EXPECT_EQ(weapon(defender)->getCurrentAmmunition(), 9);
        EXPECT_EQ(weapon(defender)->getCurrentNumAttacks(), 0);
        for (Unit* unit : {attacker, defender}) {
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        settle();
    }
}

TEST_F(UnitCombatTest, OnlyADefenderThatCanStrikeBackDoesAndNeverTwice)
{
    struct Case {
        const char* name;
        int defenderType;
        int defenderAttacks;
        int defenderAmmunition;
        bool counterAttack;
    };
    const Case cases[] = {
        {"armed", test::kTank, 1, 10, true},
        {"no attacks left", test::kTank, 0, 10, false},
        {"no ammunition left", test::kTank, 1, 0, false},
        {"unarmed", test::kInfantry, 0, 0, false},
    };
    int id = 1;
    for (const Case& c : cases) {
        Utility::setRandomSeed(3);
        CombatLog log;
        Unit* attacker = place(id++, test::kTank, 0, 1, 1);
        Unit* defender = place(id++, c.defenderType, 1, 2, 1);
        if (AbstractAttack* defence = weapon(defender)) {
            defence->setCurrentNumAttacks(c.defenderAttacks);
            defence->setCurrentAmmunition(c.defenderAmmunition);
        }
        // The forecast the computer and the preview weigh says beforehand what the exchange does.
        EXPECT_EQ(CombatRules::forecast(attacker, defender).counterAttack, c.counterAttack) << c.name;
        attack(attacker, defender);
        settle();
        EXPECT_EQ(attacker->getCurrentHealth() < 100, c.counterAttack) << c.name;
        EXPECT_LT(defender->getCurrentHealth(), 100) << c.name;
        // One attack start and one combat end, whether or not the defender struck back.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"33", "34"})) << c.name;
        for (Unit* unit : {attacker, defender}) {
            map->getTile(unit->getMapPositionX(), unit->getMapPositionY())->removeUnit(unit);
            UnitFactory::sharedInstance()->removeUnit(unit);
        }
        settle();
    }
}

TEST_F(UnitCombatTest, EveryTurnStartRefillsAttacksAndTheLastRoundStillFires)
{
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    weapon(attacker)->setCurrentAmmunition(1);
    // The last round is enough to attack, not to count as able to for the computer's queries.
    EXPECT_FALSE(attacker->canAttackEnemy(defender));
    attack(attacker, defender);
    settle();
    EXPECT_LT(defender->getCurrentHealth(), 100);
    EXPECT_EQ(weapon(attacker)->getCurrentAmmunition(), 0);
    EXPECT_EQ(weapon(attacker)->getCurrentNumAttacks(), 0);
    EXPECT_EQ(weapon(defender)->getCurrentNumAttacks(), 0);

    // The opponent's turn start gives both their attacks back, so the attacker can strike back.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 0, player(1)));
    EXPECT_EQ(weapon(attacker)->getCurrentNumAttacks(), 1);
    EXPECT_EQ(weapon(defender)->getCurrentNumAttacks(), 1);
    // Ammunition is not refilled by a turn.
    EXPECT_EQ(weapon(attacker)->getCurrentAmmunition(), 0);
}

TEST_F(UnitCombatTest, TheFirstTapPreviewsTheTargetAndTheSecondAttacksIt)
{
    CombatLog log;
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* defender = place(2, test::kTank, 1, 2, 1);
    attacker->scheduleTask(TaskData(kTaskTap));
    ASSERT_TRUE(attacker->getIsSelected());
    ASSERT_EQ(weapon(attacker)->getAttackableUnits(), std::vector<Unit*>{defender});

    defender->scheduleTask(TaskData(kTaskTap));
    EXPECT_EQ(weapon(attacker)->getTargetUnit(), defender);
    EXPECT_TRUE(attacker->getIsSelected());
    EXPECT_EQ(defender->getCurrentHealth(), 100);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"15(2)"}));

    defender->scheduleTask(TaskData(kTaskTap));
    settle();
    EXPECT_LT(defender->getCurrentHealth(), 100);
    EXPECT_TRUE(attacker->getIsSelected());
    // With its only attack spent, the tank has no targets left.
    EXPECT_TRUE(weapon(attacker)->getAttackableUnits().empty());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"15(2)", "33", "34"}));
}

TEST_F(UnitCombatTest, ADestroyedTransporterTakesItsCargoAlong)
{
    CombatLog log;
    Unit* attacker = place(1, test::kTank, 0, 1, 1);
    Unit* truck = place(2, test::kTruck, 1, 2, 1);
    Unit* cargo = place(3, test::kInfantry, 1, -1, -1);
    cargo->setTransportingUnit(truck);
    truck->setCurrentHealth(10);
    truck->setGoldDropRate();
    attacker->scheduleTask(TaskData(kTaskTap));
    ASSERT_TRUE(attacker->getIsSelected());

    attack(attacker, truck);
    // Destroyed by the hit, it stays on its tile until the combat ends a step later.
    for (int i = 0; i < 5 && truck->getCurrentHealth() > 0; ++i) {
        frame();
    }
    EXPECT_TRUE(map->getTile(2, 1)->hasUnit(truck));
    EXPECT_EQ(truck->getCurrentHealth(), 0);
    EXPECT_FALSE(truck->getIsAttackable());
    EXPECT_EQ(attacker->getKilledUnits(), 1);
    settle();
    EXPECT_EQ(Unit::getUnitByID(2), nullptr);
    EXPECT_EQ(Unit::getUnitByID(3), nullptr);
    EXPECT_EQ(cargo->getCurrentHealth(), 0);
    EXPECT_FALSE(map->getTile(2, 1)->hasUnits());
    EXPECT_EQ(attacker->getCurrentHealth(), 100);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"33", "22(3)", "22(2)", "34"}));
}

TEST_F(UnitCombatTest, AttackAndImpactTimesFollowTheDistanceAndTheOutcome)
{
    UnitData& tank = sUnitData[test::kTank];
    tank.combat.firingRange = 3;
    tank.combat.attackDurationMin = 0.4f;
    tank.combat.attackDurationMax = 0.8f;
    Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.5f));
    Unit* attacker = place(1, test::kTank, 0, 0, 2);
    auto* attack = dynamic_cast<UnitAttack*>(weapon(attacker));
    ASSERT_NE(attack, nullptr);
    struct Case {
        int column;
        float seconds;
    };
    // The near end takes the shortest time, the far end the longest, between them in steps.
    int id = 2;
    for (const Case& c : {Case{1, 0.2f}, Case{2, 0.3f}, Case{3, 0.4f}}) {
        Unit* defender = place(id++, test::kTank, 1, c.column, 2);
        EXPECT_FLOAT_EQ(attack->calculateAttackDuration(attacker, defender, true), c.seconds) << c.column;
        EXPECT_EQ(attack->calculateAttackDuration(attacker, defender, false), 0.0f);
    }

    // A survivor's impact: a whole step when it strikes back, a quarter otherwise.
    Unit* defender = Unit::getUnitByID(2);
    UnitAttackable* hit = nullptr;
    for (Component* component : defender->getComponents()) {
        hit = hit != nullptr ? hit : dynamic_cast<UnitAttackable*>(component);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->calculateImpactDuration(attacker, defender, true, true, true), 0.5f);
    EXPECT_FLOAT_EQ(hit->calculateImpactDuration(attacker, defender, true, false, true), 0.125f);
    EXPECT_EQ(hit->calculateImpactDuration(attacker, defender, false, true, true), 0.0f);
    // No explosion frames are loaded here: a destroyed unit's impact takes no time.
    EXPECT_EQ(hit->calculateImpactDuration(attacker, defender, true, false, false), 0.0f);
}

TEST_F(UnitCombatTest, AnUnrolledSingleExplosionHitsTheSpotOfItsRoll)
{
    // Rolls run from 100 - min to 100; stronger rolls hit farther spots; no spread, no division.
    EXPECT_EQ(UnitAttackable::spotForRoll(100, 20, 5), 4);
    EXPECT_EQ(UnitAttackable::spotForRoll(80, 20, 5), 0);
    EXPECT_EQ(UnitAttackable::spotForRoll(90, 20, 5), 2);
    EXPECT_EQ(UnitAttackable::spotForRoll(100, 0, 5), 4);
    EXPECT_EQ(UnitAttackable::spotForRoll(100, 0, 0), 0);
}

TEST_F(UnitCombatTest, TheSnapshotCarriesTheUnitThereAndBack)
{
    Unit* tank = place(4, test::kTank, 0, 1, 1);
    Unit* truck = place(5, test::kTruck, 1, 3, 2);
    tank->setCurrentHealth(55);
    tank->setCurrentFuel(17);
    tank->setCurrentActionPoints(2);
    tank->setKilledUnits(3);
    tank->setMissionID(9);
    tank->setSquadId(6);
    tank->removeReinforcements(12);
    weapon(tank)->setCurrentAmmunition(4);
    weapon(tank)->setCurrentNumAttacks(0);
    SerializableUnit saved = tank->toSerializable();
    tank->scheduleTask(UnitSorageTaskData(kTaskSaveState, &saved));
    EXPECT_EQ(saved.unitId, 4);
    EXPECT_EQ(saved.playerIndex, 0);
    EXPECT_EQ(saved.carrierId, -1);
    EXPECT_EQ(saved.column, 1);
    EXPECT_EQ(saved.row, 1);
    EXPECT_EQ(saved.ammunition, 4);
    EXPECT_EQ(saved.numAttacks, 0);
    EXPECT_EQ(saved.scriptTileColumn, -1);

    // Everything changes, then the record puts it back: values, owner and tile.
    tank->setCurrentHealth(100);
    tank->setCurrentFuel(50);
    tank->setCurrentActionPoints(4);
    weapon(tank)->fillAmmunition();
    weapon(tank)->fillNumAttacks();
    map->getTile(1, 1)->removeUnit(tank);
    tank->setMapPosition(4, 3);
    map->getTile(4, 3)->addUnit(tank);
    SerializableUnit enemy = saved;
    enemy.playerIndex = 1;
    tank->fromSerializable(enemy);
    EXPECT_EQ(tank->getPlayer(), player(1));
    tank->fromSerializable(saved);
    EXPECT_EQ(tank->getPlayer(), player(0));
    EXPECT_EQ(tank->getCurrentHealth(), 55);
    EXPECT_EQ(tank->getCurrentFuel(), 17);
    EXPECT_EQ(tank->getCurrentActionPoints(), 2);
    EXPECT_EQ(weapon(tank)->getCurrentAmmunition(), 4);
    EXPECT_EQ(weapon(tank)->getCurrentNumAttacks(), 0);
    EXPECT_TRUE(map->getTile(1, 1)->hasUnit(tank));
    EXPECT_FALSE(map->getTile(4, 3)->hasUnit(tank));
    EXPECT_TRUE(tank->getPosition().equals(map->getTile(1, 1)->getPosition()));
    SerializableUnit again = tank->toSerializable();
    tank->scheduleTask(UnitSorageTaskData(kTaskSaveState, &again));
    EXPECT_EQ(again.health, saved.health);
    EXPECT_EQ(again.killedUnits, 3);
    EXPECT_EQ(again.missionId, 9);
    EXPECT_EQ(again.squadId, 6);
    EXPECT_EQ(again.removedReinforcements, std::vector<int32_t>{12});

    // A record of a carried unit takes it off the map.
    SerializableUnit carried = truck->toSerializable();
    carried.carrierId = 4;
    truck->fromSerializable(carried);
    EXPECT_EQ(truck->getParent(), nullptr);
    EXPECT_EQ(truck->getMapPositionX(), -1);
    EXPECT_EQ(truck->getMapPositionY(), -1);
    EXPECT_FALSE(map->getTile(3, 2)->hasUnit(truck));
    // Without owner.
    SerializableUnit neutral = truck->toSerializable();
    neutral.playerIndex = -1;
    neutral.carrierId = -1;
    neutral.column = 3;
    neutral.row = 2;
    truck->fromSerializable(neutral);
    EXPECT_EQ(truck->getPlayer(), nullptr);
    EXPECT_EQ(truck->getParent(), map);
    EXPECT_TRUE(map->getTile(3, 2)->hasUnit(truck));
}

TEST_F(UnitCombatTest, RulesOfTheUnitAnswerForItsSurroundings)
{
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    Unit* enemy = place(2, test::kTank, 1, 2, 1);
    Unit* far = place(3, test::kTank, 1, 4, 4);
    EXPECT_TRUE(tank->canAttackEnemy(enemy));
    EXPECT_FALSE(tank->canAttackEnemy(far));
    EXPECT_TRUE(tank->canAttackEnemyInRange());
    // One round left is not enough for these questions.
    weapon(tank)->setCurrentAmmunition(1);
    EXPECT_FALSE(tank->canAttackEnemy(enemy));
    EXPECT_FALSE(tank->canAttackEnemyInRange());
    EXPECT_TRUE(tank->nextTo(enemy));
    EXPECT_FALSE(tank->nextTo(far));
    EXPECT_TRUE(tank->getIsSurrounded(false, true));
    EXPECT_FALSE(tank->getIsSurrounded(true, true));

    // An own aircraft in the air next to it counts only when flying ones are not skipped.
    Unit* plane = place(4, test::kAircraft, 0, 0, 1);
    test::TestAirplane flying;
    plane->setAirplaneComp(&flying);
    EXPECT_FALSE(tank->getIsSurrounded(true, true));
    EXPECT_TRUE(tank->getIsSurrounded(true, false));
    plane->setAirplaneComp(nullptr);

    // The alert: little ammunition or a fifth of the fuel, on the owner's turn only.
    EXPECT_TRUE(tank->checkForAlert());
    weapon(tank)->fillAmmunition();
    tank->setCurrentFuel(11);
    EXPECT_FALSE(tank->checkForAlert());
    tank->setCurrentFuel(10);
    EXPECT_TRUE(tank->checkForAlert());
    EXPECT_FALSE(enemy->checkForAlert());
    EXPECT_TRUE(tank->checkForSupplyAvailability(false));
    tank->refillEverything();
    EXPECT_FALSE(tank->checkForSupplyAvailability(false));

    // The controller's neighbours.
    EXPECT_EQ(Unit::getNextTileX(4, 2), 5);
    EXPECT_EQ(Unit::getNextTileY(6, 2), 6);
    EXPECT_EQ(Unit::getNextTileX(4, 7), 3);
    EXPECT_EQ(Unit::getNextTileY(6, 7), 7);
}

// Asking whether a unit may attack changes nothing of the match: no task, no tile marked as in
// range, no fire range in the unit's context. A strike reads the ground of the cell each unit
// stands on, wherever its picture is drawn.
TEST_F(UnitCombatTest, AskingTheRulesChangesNothingAndAStrikeReadsTheCellsNotThePictures)
{
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    Unit* enemy = place(2, test::kTank, 1, 2, 1);
    test::EventLog tasks;
    test::RecordingComponent asked;
    asked.log = &tasks;
    tank->addTaskHandler(kTaskFireRange, &asked);
    EXPECT_TRUE(tank->mayAttack(enemy));
    EXPECT_TRUE(CombatRules::canAttack(tank, enemy));
    EXPECT_EQ(CombatRules::forecast(tank, enemy).damage, CombatRules::calculateDamage(tank, enemy));
    EXPECT_TRUE(tasks.empty()) << test::joined(tasks);
    EXPECT_EQ(tank->getContext()->get("fire.range"), nullptr);
    for (int x = 0; x < test::kMapWidth; ++x) {
        for (int y = 0; y < test::kMapHeight; ++y) {
            EXPECT_FALSE(map->getTile(x, y)->getIsWithinCurrentInteractionRange()) << x << "," << y;
        }
    }
    tank->removeTaskHandler(&asked);

    // Water that doubles a hit: the enemy's picture drawn over it takes nothing from its cell.
    sTileCategoryData[3].damageInMultiplier = 2.0f;
    const int onRoad = CombatRules::calculateDamage(tank, enemy);
    enemy->setPosition(map->getPixelCoordinates(5.0f, 1.0f));
    EXPECT_EQ(CombatRules::calculateDamage(tank, enemy), onRoad);
}

TEST_F(UnitCombatTest, TheControllerStepsThroughTheEnemiesInRange)
{
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    Unit* first = place(2, test::kTank, 1, 2, 1);
    place(3, test::kTank, 1, 4, 4);
    Unit* second = place(4, test::kTank, 1, 1, 2);
    EXPECT_EQ(player(1)->getNextAttackableUnit(tank, 0), first);
    EXPECT_EQ(player(1)->getNextAttackableUnit(tank, 0), second);
    EXPECT_EQ(player(1)->getNextAttackableUnit(tank, 0), first);
    // The pick is tapped, which selects it here as nothing else is selected.
    tank->selectNextUnitToAttack(tank, 0);
    EXPECT_TRUE(second->getIsSelected());
}

TEST_F(UnitCombatTest, GoldDropsWithinItsChanceAndRange)
{
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    struct Case {
        int chance;
        int minimum;
        int maximum;
    };
    for (const Case& c : {Case{0, 10, 20}, Case{100, 10, 10}, Case{100, 10, 20}}) {
        UnitData& type = sUnitData[test::kTank];
        type.goldDropChance = c.chance;
        type.goldDropMin = c.minimum;
        type.goldDropMax = c.maximum;
        tank->setGoldDropRate();
        for (int i = 0; i < 200; ++i) {
            const int gold = CombatRules::drawGoldDrop(tank->getGoldDrop(), [](int low, int high) {
                return random.inRange(low, high);
            });
            if (c.chance == 0) {
                ASSERT_EQ(gold, 0);
            } else if (c.minimum == c.maximum) {
                ASSERT_EQ(gold, c.minimum);
            } else {
                ASSERT_GE(gold, c.minimum);
                ASSERT_LT(gold, c.maximum);
            }
        }
    }
}

} // namespace
} // namespace ashvale
