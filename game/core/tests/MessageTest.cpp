/*
 * Checks that message objects hand back the values they were built with and hold a reference to
 * the objects they carry for as long as they live. The fixture owns one unit and one player, each
 * starting at a retain count of 1, so a test can read a message's effect straight from that count.
 * Inner scopes end the messages before the counts are checked again. The last test covers the
 * pointer wrapper, which must give both the typed pointer and the game object.
 */
#include "engine/base/KTDictionary.h"
#include "game/core/GameObjectPointer.h"
#include "game/core/MessageEx.h"
#include "game/core/MissionMessage.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TargetedUnitInteractionMessage.h"
#include "game/core/TwoPlayerMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/match/HumanPlayer.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace test {
namespace {

class MessageTest : public CoreTest {
protected:
    void TearDown() override
    {
        // Gives back the reference that came from new in the member initializers. By now the
        // messages of the test body are gone, so this is the last one the tests here account for.
        unit->release();
        player->release();
        CoreTest::TearDown();
    }

    Unit* unit = new Unit();
    Player* player = new HumanPlayer();
};

TEST_F(MessageTest, TargetedInteractionReadsBackWithBothArgumentsZero)
{
    // The order is event, active unit, passive unit, tile x, tile y, meta. No arguments are
    // passed, so both must read back as 0.
    TargetedUnitInteractionMessage message(kGameEventUnloadingFinished, unit, nullptr, 3, 7, 1);
    EXPECT_EQ(message.getEventID(), 48);
    EXPECT_EQ(message.getTargetTileX(), 3);
    EXPECT_EQ(message.getTargetTileY(), 7);
    EXPECT_EQ(message.getMeta(), 1);
    EXPECT_EQ(message.getArg1(), 0);
    EXPECT_EQ(message.getArg2(), 0);
    EXPECT_EQ(message.getActiveUnit(), unit);
    EXPECT_EQ(message.getPassiveUnit(), nullptr);
}

TEST_F(MessageTest, MessagesKeepTheirObjectsAliveWhileTheyLive)
{
    {
        UnitMessage unitMessage(kGameEventUnitCreated, 4, 5, unit);
        PlayerMessage playerMessage(kGameEventTurnStarted, -1, 3, player);
        // The same player in both slots is counted twice: 1 from the fixture, 1 from playerMessage
        // and 2 from here make 4.
        TwoPlayerMessage twoPlayers(kGameEventReplayStarted, 0, 0, player, player);
        EXPECT_EQ(unit->retainCount(), 2u);
        EXPECT_EQ(player->retainCount(), 4u);
        EXPECT_EQ(unitMessage.getUnit(), unit);
        EXPECT_EQ(unitMessage.getArg1(), 4);
        EXPECT_EQ(playerMessage.getPlayer(), player);
        EXPECT_EQ(playerMessage.getArg2(), 3);
        EXPECT_EQ(twoPlayers.getPlayer1(), player);
        EXPECT_EQ(twoPlayers.getPlayer2(), player);
    }
    EXPECT_EQ(unit->retainCount(), 1u);
    EXPECT_EQ(player->retainCount(), 1u);
}

TEST_F(MessageTest, MessagesWithoutObjectsDestroyCleanly)
{
    UnitMessage unitMessage(kGameEventSelectionChanged, 0, 0, nullptr);
    PlayerMessage playerMessage(kGameEventGameOver, 1, 0, nullptr);
    TwoPlayerMessage twoPlayers(kGameEventReplayStarted, 0, 0, nullptr, player);
    MissionMessage mission(kGameEventMissionStatusChanged, nullptr);
    MessageEx extended(kGameEventMatchStarted, 0, 0, nullptr);
    EXPECT_EQ(unitMessage.getUnit(), nullptr);
    EXPECT_EQ(playerMessage.getPlayer(), nullptr);
    EXPECT_EQ(twoPlayers.getPlayer1(), nullptr);
    EXPECT_EQ(mission.getMission(), nullptr);
    EXPECT_EQ(mission.getArg1(), 0);
    EXPECT_EQ(extended.getDictionary(), nullptr);
}

TEST_F(MessageTest, MessageExKeepsItsDictionary)
{
    kite::KTDictionary* dictionary = kite::KTDictionary::create();
    // The test's own reference: create leaves 1, this makes 2, and the message raises it to 3
    // until its scope ends.
    dictionary->retain();
    {
        MessageEx message(kGameEventMatchStarted, 1, 2, dictionary);
        EXPECT_EQ(message.getDictionary(), dictionary);
        EXPECT_EQ(dictionary->retainCount(), 3u);
    }
    EXPECT_EQ(dictionary->retainCount(), 2u);
    dictionary->release();
}

// A carried class whose game object is not its first base, so the two pointers differ.
class CarriedObjectFirstBase {
public:
    virtual ~CarriedObjectFirstBase() = default;
    int word = 0;
};
class CarriedObject : public CarriedObjectFirstBase, public GameObject {
};
class DerivedCarriedObject : public CarriedObject {
};

TEST_F(MessageTest, PointersToCarriedObjectsKeepTheTypedPointerAndTheGameObjectOfTheSameObject)
{
    auto* object = new DerivedCarriedObject();
    {
        const GameObjectPointer<CarriedObject> fromDerived = object;
        EXPECT_EQ(fromDerived.get(), static_cast<CarriedObject*>(object));
        EXPECT_EQ(fromDerived.getGameObject(), static_cast<GameObject*>(object));
        // Without the casts to void the compiler would convert one pointer to the other's type and
        // they would compare equal; the raw addresses differ.
        EXPECT_NE(static_cast<void*>(fromDerived.getGameObject()), static_cast<void*>(fromDerived.get()));
    }
    object->release();

    const GameObjectPointer<CarriedObject> empty = nullptr;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.getGameObject(), nullptr);
    // A typed null takes the derived-to-base conversion, which must yield null and not a shifted
    // address.
    CarriedObject* none = nullptr;
    const GameObjectPointer<CarriedObject> fromNull = none;
    EXPECT_EQ(fromNull.get(), nullptr);
    EXPECT_EQ(fromNull.getGameObject(), nullptr);
}

} // namespace
} // namespace test
} // namespace ashvale
