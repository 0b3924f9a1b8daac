/*
 * Checks what the task records carry, from the plain argument words up to zoom, combat, unload,
 * tap and save records. Each test builds records on the stack and reads them back through their
 * getters. The fixture supplies two units, and their retain counts show when a record takes and
 * drops its references.
 */
#include <cstring>

#include "game/core/CombatTaskData.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TargetedUnitInteractionTaskData.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/core/ZoomTaskData.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace test {
namespace {

// Copies the float's bytes into an int, since reading them through a cast pointer would break the
// aliasing rules. It relies on both types having the same size.
int bitsOf(float value)
{
    int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class TaskDataTest : public CoreTest {
protected:
    // The fixture owns one reference to each unit from `new`, so every record must be gone by now.
    void TearDown() override
    {
        attacker->release();
        defender->release();
        CoreTest::TearDown();
    }

    Unit* attacker = new Unit();
    Unit* defender = new Unit();
};

TEST_F(TaskDataTest, ArgumentWordsHoldIntsOrTheBitsOfFloats)
{
    TaskData plain(kTaskRefresh);
    EXPECT_EQ(plain.getTaskId(), kTaskRefresh);
    EXPECT_EQ(plain.getArg1(), 0);
    EXPECT_EQ(plain.getArg2(), 0);

    TaskData tile(kTaskTileTapped, 4, -2);
    EXPECT_EQ(tile.getArg1(), 4);
    EXPECT_EQ(tile.getArg2(), -2);

    // The float getters return the values, while getArg1 on the same record returns the raw bits
    // and not 120.
    TaskData gold(kTaskShowGold, 120.0f, 0.25f);
    EXPECT_EQ(gold.getFloatArg1(), 120.0f);
    EXPECT_EQ(gold.getFloatArg2(), 0.25f);
    EXPECT_EQ(gold.getArg1(), bitsOf(120.0f));
}

TEST_F(TaskDataTest, ZoomCarriesItsFactorAndCentre)
{
    ZoomTaskData zoom(1.5f, kite::KTPoint(240.0f, 160.0f));
    EXPECT_EQ(zoom.getTaskId(), 15);
    EXPECT_EQ(zoom.getFactor(), 1.5f);
    EXPECT_EQ(zoom.getCentre().x, 240.0f);
    EXPECT_EQ(zoom.getCentre().y, 160.0f);
    // A handler reading the first word as an int gets the factor's bit pattern.
    EXPECT_EQ(zoom.getArg1(), bitsOf(1.5f));
}

TEST_F(TaskDataTest, CombatFlagsAreTakenCounterAttackFirst)
{
    // The two flags are neighbouring bools, so swapped arguments would still compile. The two
    // records use opposite values to expose a swap.
    CombatTaskData counter(kTaskAttack, attacker, defender, true, false);
    EXPECT_TRUE(counter.getIsCounterAttack());
    EXPECT_FALSE(counter.getIsSplashAttack());
    EXPECT_EQ(counter.getActiveUnit(), attacker);
    EXPECT_EQ(counter.getPassiveUnit(), defender);

    CombatTaskData preview(kTaskAttackPreview, attacker, defender, false, true, 1, 7);
    EXPECT_FALSE(preview.getIsCounterAttack());
    EXPECT_TRUE(preview.getIsSplashAttack());
    EXPECT_EQ(preview.getArg1(), 1);
    EXPECT_EQ(preview.getArg2(), 7);
}

TEST_F(TaskDataTest, RecordsKeepTheirUnitsAliveWhileTheyLive)
{
    {
        // The tile goes into fields of its own: with 3 and 8 passed, the first argument word stays
        // 0.
        TargetedUnitInteractionTaskData unload(kTaskUnload, attacker, defender, 3, 8);
        EXPECT_EQ(attacker->retainCount(), 2u);
        EXPECT_EQ(defender->retainCount(), 2u);
        EXPECT_EQ(unload.getTargetTileX(), 3);
        EXPECT_EQ(unload.getTargetTileY(), 8);
        EXPECT_EQ(unload.getArg1(), 0);
    }
    // Back to the fixture's single reference once the record's scope has closed.
    EXPECT_EQ(attacker->retainCount(), 1u);
    EXPECT_EQ(defender->retainCount(), 1u);
    {
        ObjectTaskData tapped(kTaskObjectTapped, defender);
        EXPECT_EQ(tapped.getObject(), defender);
        EXPECT_EQ(defender->retainCount(), 2u);
    }
    EXPECT_EQ(defender->retainCount(), 1u);
}

TEST_F(TaskDataTest, RecordsWithoutUnitsDestroyCleanly)
{
    // Null units must survive both construction and the destructors at the end of the test.
    UnitInteractionTaskData supply(kTaskBeSupplied, nullptr, nullptr, -1, 0);
    EXPECT_EQ(supply.getActiveUnit(), nullptr);
    EXPECT_EQ(supply.getPassiveUnit(), nullptr);
    EXPECT_EQ(supply.getArg1(), -1);
    ObjectTaskData nothing(kTaskObjectTapped, nullptr);
    EXPECT_EQ(nothing.getObject(), nullptr);
    UnitSorageTaskData save(kTaskSaveState, nullptr);
    EXPECT_EQ(save.getSerializableUnit(), nullptr);
}

} // namespace
} // namespace test
} // namespace ashvale
