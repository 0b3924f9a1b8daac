/*
 * Checks how a player keeps gold, experience, units and turn events, and how its save record is
 * written and read back. Each test starts from a fresh pair, a human at index 0 and a computer at
 * index 1, put into the application context as player list and active player. The tests drive the
 * players through setters and through messages on the shared dispatcher, then compare getters and
 * the logged events. The dispatcher, unit list, profile and unit data table are shared state, so
 * tests that change them put them back. The save tests write a record to a temporary file, read
 * its bytes and feed them, whole or damaged, to the reader.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/IAttackStats.h"
#include "game/core/PlayerMessage.h"
#include "game/model/UnitData.h"
#include "game/core/UnitMessage.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/match/HumanPlayer.h"
#include "game/match/tests/MatchTestSupport.h"
#include "game/profile/PlayerProfile.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

using test::ComputerPlayer;

// Logs "event(first,second)" of every player event it hears.
class GoldLog : public IGameEventReceiver {
public:
    // Registers for each event by itself, so an event absent from this list leaves no line in the
    // log. The destructor takes the receiver off the shared dispatcher again, which would
    // otherwise keep pointing at an object local to a finished test.
    GoldLog()
    {
        for (GameEvent event : {kGameEventGoldChanged, kGameEventLocalGoldChanged, kGameEventAutoSequenceStarted,
                                kGameEventAutoSequenceEnded, kGameEventStartAiCalculation, kGameEventTurnEnded}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 50);
        }
    }
    ~GoldLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        lines.push_back(std::to_string(message.getEventID()) + "(" + std::to_string(message.getArg1()) + "," +
                        std::to_string(message.getArg2()) + ")");
    }
    std::vector<std::string> lines;
};

class PlayerTest : public test::CoreTest {
protected:
    // The unit list is emptied before the players exist, so units left by an earlier test cannot
    // mix with theirs. The list and the active player go into the application context before a
    // test sends its first message.
    void SetUp() override
    {
        CoreTest::SetUp();
        Unit::resetUnitList();
        // The trailing 3 and 4 are the camera position; the save tests read them back as x and y.
        human = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_GERMAN, 0, 1000, 3, 4);
        computer = Player::createWithFraction<ComputerPlayer>(PLAYER_FRACTION_SOVIET, 1, 1000, 0, 0);
        ASSERT_NE(human, nullptr);
        ASSERT_NE(computer, nullptr);
        kite::KTArray* players = kite::KTArray::create();
        players->addObject(human);
        players->addObject(computer);
        Utility::getApplicationContext()->set("player.list", players);
        Utility::getApplicationContext()->set("active.player", human);
        // The game scene hangs the players under the match's context.
        human->getContext()->setParent(Utility::getApplicationContext());
        computer->getContext()->setParent(Utility::getApplicationContext());
    }

    // A unit of the player, announced as the factory announces it.
    Unit* unitOf(Player* owner)
    {
        // Owner and id are set before the message goes out, because the receivers take the unit as
        // it is at that moment: the owner puts it in its own list and hangs the unit's context
        // under its own.
        Unit* unit = Unit::create();
        unit->setPlayer(owner);
        unit->setID(Unit::getNextUnitID());
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitCreated, -1, -1, unit));
        return unit;
    }

    Player* human = nullptr;
    Player* computer = nullptr;
};

// Expected lines, in order: setting local gold to 100 gives 81(100,100). Adding -150 announces the
// raw result, 81(-50,100), before local gold is raised to 0 and the debt of 50 leaves the gold,
// 80(450,500). The setters send the new value twice, the adders the new and the old one. The
// silent setter leaves no line.
TEST_F(PlayerTest, GoldChangesAreAnnouncedAndADebtIsTakenFromTheGold)
{
    GoldLog log;
    human->setGoldSilent(500);
    human->setLocalGold(100);
    human->addLocalGold(-150);
    EXPECT_EQ(human->getLocalGold(), 0);
    EXPECT_EQ(human->getGold(), 450);
    EXPECT_EQ(human->getSpentGold(), 150);
    human->addLocalGold(30);
    human->setGold(300);
    human->addGold(-20);
    // 280 gold and 30 local gold make 310. Spent gold stays at the 150 taken through addLocalGold:
    // neither lowering the gold with setGold nor addGold(-20) counts as spending.
    EXPECT_EQ(human->getCombinedGold(), 310);
    EXPECT_EQ(human->getSpentGold(), 150);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"81(100,100)", "81(-50,100)", "80(450,500)", "81(30,0)",
                                                   "80(300,300)", "80(280,300)"}));

    human->setXp(40);
    // A lower value is ignored, so experience can rise but not fall through this setter.
    human->setXp(25);
    EXPECT_EQ(human->getXp(), 40);
}

TEST_F(PlayerTest, UnitsJoinTheirOwnerAndKillsCountOnlyEnemies)
{
    Unit* own = unitOf(human);
    Unit* enemy = unitOf(computer);
    EXPECT_EQ(human->countUnits(), 1);
    EXPECT_EQ(own->getContext()->getParent(), human->getContext());
    EXPECT_EQ(enemy->getContext()->getParent(), computer->getContext());
    EXPECT_EQ(human->getOpponent(), computer);
    EXPECT_EQ(computer->getOpponent(), human);

    // Both players hear the same message: the owner drops the unit from its list, the other side
    // counts a kill. The removal event below also drops the unit, but gives nobody a kill.
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitDestroyed, 0, 0, enemy));
    EXPECT_EQ(human->getKills(), 1);
    EXPECT_EQ(computer->getKills(), 0);
    EXPECT_EQ(computer->countUnits(), 0);
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitRemoved, 0, 0, own));
    EXPECT_EQ(human->countUnits(), 0);
    EXPECT_EQ(computer->getKills(), 0);
    EXPECT_TRUE(human->noUnitsLeft());
    EXPECT_TRUE(human->hasNoMoveableUnitsLeft());
    EXPECT_FALSE(human->checkForAtleastOneUnitOfCategory(-1));
}

// The setting is turned round on its way to the context: 1 - 0.25 = 0.75. The turn start itself
// logs nothing. The first frame starts the timer's clock, the second fires it and gives 7(0,0),
// and the third adds nothing because the timer runs once.
TEST_F(PlayerTest, ATurnStartSetsTheAnimationSpeedAndStartsTheCalculationOneFrameLater)
{
    GoldLog log;
    // The setting is how much faster the person wants the match: delays scale by the rest.
    PlayerProfile::sharedInstance()->setAnimationSpeed(0.25f);
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 1, human));
    EXPECT_FLOAT_EQ(Utility::getApplicationContext()->getFloat("animation.speed"), 0.75f);
    // The profile is a shared instance, so the setting goes back to zero at once. The value in the
    // context was checked before this.
    PlayerProfile::sharedInstance()->setAnimationSpeed(0.0f);
    EXPECT_TRUE(log.lines.empty());
    // The scheduler starts a new timer's clock on its first step.
    frame();
    frame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"7(0,0)"}));
    frame();
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(human->isMyTurn());
    EXPECT_FALSE(computer->isMyTurn());

    // Turn done becomes the end of the turn.
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, human));
    EXPECT_EQ(log.lines.back(), "9(0,0)");
}

// The turn start works through the queue as a chain: a unit gets its destroy task and then its
// finish task, the recorder answers the latter with an event, and that event makes the player go
// on to the next unit. The whole chain runs inside the one sendMessage call, so the order can be
// checked without a frame passing.
TEST_F(PlayerTest, AComputerPlayersQueuedUnitsDestroyThemselvesOneAfterTheOther)
{
    GoldLog log;
    test::EventLog tasks;
    std::vector<test::RecordingComponent*> recorders;
    for (const char* name : {"first", "second"}) {
        Unit* unit = unitOf(computer);
        // In play, where the match's order reaches it by its id.
        Unit::addUnitToUnitList(unit, unit->getID());
        auto* recorder = Component::createComponentForObject<test::RecordingComponent>(unit, 0, name);
        recorder->log = &tasks;
        unit->addComponent(recorder);
        unit->addTaskHandler(kTaskDestroySelf, recorder);
        unit->addTaskHandler(kTaskFinishInstantly, recorder);
        // Its death tells the owner to go on with the next one.
        recorder->reaction = [unit](const TaskData& task) {
            if (task.getTaskId() == kTaskFinishInstantly) {
                GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitDestroyedItself, 0, 0, unit));
            }
        };
        computer->markUnitForSelfdestroy(unit);
        // Marking the same unit a second time changes nothing, so the queue below holds two units
        // and not four.
        computer->markUnitForSelfdestroy(unit);
        recorders.push_back(recorder);
    }
    EXPECT_EQ(computer->getSelfDestroyUnits().size(), 2u);
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 1, computer));
    EXPECT_EQ(test::joined(tasks), "first.task52 first.task75 second.task52 second.task75");
    EXPECT_FALSE(computer->checkForAtleastOneSelfDestroy());
    // The sequence is bracketed by one start and one end event carrying the player's index 1,
    // however many units it holds. The calculation starts later, after the usual two frames.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4(1,0)", "5(1,0)"}));
    frame();
    frame();
    EXPECT_EQ(log.lines.back(), "7(0,0)");
    // Their recorders write into this test's log.
    for (test::RecordingComponent* recorder : recorders) {
        recorder->log = nullptr;
    }
    // The units were put in the static list by hand above, so the list is emptied here for
    // whatever runs next.
    Unit::resetUnitList();
}

// An attack component as far as the end-of-match queries read it.
class Armament : public IAttackStats {
public:
    explicit Armament(int left) : ammunition(left) {}
    float getStrongAgainst(UnitCategory) override { return 1.0f; }
    int getDamage() override { return 10; }
    int getFiringRange() override { return 1; }
    int getMinFiringRange() override { return 0; }
    bool getHasDirectFiring() const override { return false; }
    int getMaxAmmunition() const override { return 10; }
    int getAmmoPerSupply() const override { return 1; }
    int getDamageRandomizationMin() override { return 0; }
    int getDamageRandomizationMax() override { return 0; }
    int getCurrentNumAttacks() override { return 1; }
    // The value that hasCombatUnitsLeft compares with its argument. It is fixed by the
    // constructor: with 2 left, a demand for 2 is met and a demand for 3 is not.
    int getCurrentAmmunition() override { return ammunition; }
    int ammunition;
};

TEST_F(PlayerTest, EndOfMatchQueriesLookAtLivingUnitsOnly)
{
    // One unit type, a building with some health.
    UnitData building;
    building.maxHealth = 10;
    // The global table now points at a local object, as the gun's combat component does further
    // down. Both pointers are cleared at the end of the test. The checks in between are EXPECTs,
    // which go on after a failure, so that clearing is reached; an ASSERT here could skip it.
    sUnitData = &building;
    sUnitDataSize = 1;
    Armament armed(2);
    Unit* base = unitOf(human);
    base->setSupplyComp(Component::createComponentForObject<Component>(base, 0, "supply"));
    base->setCurrentHealth(1);
    EXPECT_TRUE(human->onlyBaseLeft());
    // Even a demand for zero ammunition is not met, because the supply unit has no combat
    // component to ask.
    EXPECT_FALSE(human->hasCombatUnitsLeft(0));

    Unit* gun = unitOf(human);
    gun->setCombatComp(&armed);
    gun->setCurrentHealth(1);
    EXPECT_FALSE(human->onlyBaseLeft());
    EXPECT_TRUE(human->hasCombatUnitsLeft(2));
    EXPECT_FALSE(human->hasCombatUnitsLeft(3));
    EXPECT_FALSE(human->noUnitsLeft());

    // A dead gun no longer counts.
    gun->reduceHealth(1);
    EXPECT_TRUE(human->onlyBaseLeft());
    EXPECT_FALSE(human->hasCombatUnitsLeft(0));
    base->reduceHealth(1);
    // With its one supply unit dead the side no longer has a base left, and no living unit at all,
    // so the answer passes from onlyBaseLeft to noUnitsLeft.
    EXPECT_FALSE(human->onlyBaseLeft());
    EXPECT_TRUE(human->noUnitsLeft());
    gun->setCombatComp(nullptr);
    sUnitData = nullptr;
    sUnitDataSize = 0;
}

// The record of a player written with one version and read back.
std::vector<unsigned char> savedRecord(Player* player, int version)
{
    // mkdtemp writes the final name over the six X characters, so the pattern has to be a writable
    // array and not a string literal.
    char pattern[] = "/tmp/ashvale-player-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/player.sav";
    DataOutputStream* out = DataOutputStream::createWithFileName(path);
    EXPECT_NE(out, nullptr);
    EXPECT_TRUE(player->write(out, version));
    // Closed before the file is read, so that everything written has reached it.
    EXPECT_TRUE(out->close());
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The file goes first, since rmdir removes empty folders only.
    std::remove(path.c_str());
    rmdir(folder.c_str());
    return bytes;
}

// The setters leave 56 - 6 = 50 local gold, 6 spent and one unit bought. Two script functions are
// added but one comes back, as the empty name is dropped.
TEST_F(PlayerTest, TheSaveRecordReadsBackInEveryLayout)
{
    human->setName("Anna");
    human->setTBMPParticipantId("p-7");
    human->setGoldSilent(1234);
    human->setLocalGold(56);
    human->setXp(789);
    human->setKills(12);
    human->addDelayedScriptFunc("onWake");
    human->addDelayedScriptFunc("");
    human->addLocalGold(-6);
    human->increaseBoughtUnits();
    human->increaseCapturedBuildings();
    human->disableAICalculation();

    struct Case {
        int version;
        size_t size;
        bool hasScripts;
        bool hasTail;
    };
    // Compact from 6 on; the old layout is read short below versions 3 and 4.
    const Case cases[] = {{8, 66, true, true}, {5, 81, true, true}, {3, 81, true, false}, {2, 81, false, false}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = savedRecord(human, c.version);
        EXPECT_EQ(bytes.size(), c.size) << c.version;
        DataInputStream* in = DataInputStream::createWithData(bytes.data(), bytes.size(), "player.sav");
        HumanPlayer* read = Player::createFromSavegame<HumanPlayer>(in, c.version);
        ASSERT_NE(read, nullptr) << c.version;
        EXPECT_EQ(read->getName(), "Anna");
        EXPECT_EQ(read->getGold(), 1234);
        EXPECT_EQ(read->getLocalGold(), 50);
        EXPECT_EQ(read->getXp(), 789);
        EXPECT_EQ(read->getKills(), 12);
        EXPECT_EQ(read->getFraction(), PLAYER_FRACTION_GERMAN);
        EXPECT_EQ(read->getCameraPosition().x, 3.0f);
        EXPECT_EQ(read->getCameraPosition().y, 4.0f);
        EXPECT_EQ(read->getCameraScale(), 1.0f);
        EXPECT_FALSE(read->getAiCalculationEnabled());
        EXPECT_EQ(read->getDelayedScriptFuncList().size(), c.hasScripts ? 1u : 0u) << c.version;
        EXPECT_EQ(read->getSpentGold(), c.hasTail ? 6 : 0) << c.version;
        EXPECT_EQ(read->getBoughtUnits(), c.hasTail ? 1 : 0) << c.version;
        EXPECT_EQ(read->getTBMPParticipantId(), c.hasTail ? "p-7" : "") << c.version;
    }

    // A damaged record is refused, whether cut short or with an impossible count.
    std::vector<unsigned char> bytes = savedRecord(human, 8);
    // 40 of the 66 bytes, so the stream ends in the middle of the record. The second damage,
    // below, keeps the full length and changes a single byte.
    const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + 40);
    EXPECT_EQ(Player::createFromSavegame<HumanPlayer>(
                  DataInputStream::createWithData(cut.data(), cut.size(), "cut.sav"), 8),
              nullptr);
    bytes[39] = 0x7f;
    EXPECT_EQ(Player::createFromSavegame<HumanPlayer>(
                  DataInputStream::createWithData(bytes.data(), bytes.size(), "count.sav"), 8),
              nullptr);
}

// The camera's position becomes whole numbers and its scale the map's zoom: values no map can
// have are refused before either happens.
TEST_F(PlayerTest, ASaveRecordWithACameraBeyondAnyMapIsRefused)
{
    // The name's length matters: the camera offset below counts four bytes of length and four
    // letters. A name of another length would shift the fields after it.
    human->setName("Anna");
    const std::vector<unsigned char> good = savedRecord(human, 8);
    // Index, name, gold, local gold, experience, kills and side come first in the compact layout.
    const size_t cameraAt = 1 + 8 + 12 + 2 + 1;
    auto withFloat = [&](size_t at, float value) {
        uint32_t bits = 0;
        // Copies the bit pattern, so NaN and infinity reach the record unchanged. The loop then
        // stores the highest byte first: 3.0f is 0x40400000 and becomes 40 40 00 00.
        std::memcpy(&bits, &value, sizeof bits);
        std::vector<unsigned char> bytes = good;
        for (size_t i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
        }
        return bytes;
    };
    // Proves the offsets before they are used: writing the values the record already holds must
    // give the same bytes. If the layout moved, this stops the test before it damages some other
    // field.
    ASSERT_EQ(withFloat(cameraAt, 3.0f), good);
    ASSERT_EQ(withFloat(cameraAt + 8, 1.0f), good);
    struct Case {
        size_t at;
        float value;
        bool taken;
    };
    // Finite as a float yet far outside the range of an int, so a check for NaN and infinity alone
    // would let it through.
    const float huge = 1.0e34f;
    const Case cases[] = {
        {cameraAt, huge, false},
        {cameraAt + 4, -huge, false},
        {cameraAt, std::numeric_limits<float>::quiet_NaN(), false},
        {cameraAt + 4, std::numeric_limits<float>::infinity(), false},
        {cameraAt + 8, 0.0f, false},
        {cameraAt + 8, -1.0f, false},
        {cameraAt + 8, std::numeric_limits<float>::quiet_NaN(), false},
        {cameraAt + 8, 1.0e9f, false},
        {cameraAt, -2500.5f, true},
        {cameraAt + 8, 0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + " " + std::to_string(c.value));
        const std::vector<unsigned char> bytes = withFloat(c.at, c.value);
        HumanPlayer* read = Player::createFromSavegame<HumanPlayer>(
            DataInputStream::createWithData(bytes.data(), bytes.size(), "camera.sav"), 8);
        // The last two cases must load: a negative, fractional position and a scale below one are
        // valid, so the range check may not be drawn too tightly.
        EXPECT_EQ(read != nullptr, c.taken);
    }
}

} // namespace
} // namespace ashvale
