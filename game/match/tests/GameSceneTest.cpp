/*
 * Plays whole matches on the fixture's map and checks what a player would notice: who moves, what
 * the overlay says, where the camera rests, how a match ends and what is saved. A test writes
 * sides and units into the shared level data first, because the scene is built from that data, and
 * then hands the new scene to start(), which retains and enters it. Time passes only when a test
 * steps frames at a sixtieth of a second each, so fades, delays and queued messages need enough
 * frames before their result is checked. CampaignScene swaps the later sides for computer players,
 * and EventLog turns match events into short strings, so that their order can be compared.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/model/LevelData.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/Utility.h"
#include "game/hud/HUDComponent.h"
#include "game/map/HexMap.h"
#include "game/match/GameEndHandler.h"
#include "game/match/GameScene.h"
#include "game/match/MPDestroyAllHandler.h"
#include "game/match/MatchLauncher.h"
#include "game/match/TurnHandler.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/match/tests/MatchTestSupport.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/NotificationManager.h"
#include "game/ui/MatchOverlay.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"
#include "game/ui/tests/BundleSheets.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using test::ComputerPlayer;
using test::GameSceneTest;

// A campaign match whose later sides are computer players.
class CampaignScene : public GameScene {
public:
    static CampaignScene* create(int level, const StartSettings& settings)
    {
        auto* scene = new CampaignScene();
        if (!scene->initWithLevelId(level, settings, nullptr, false)) {
            // The scene is not in the autorelease pool yet, so a failed one is deleted directly.
            // Deleting it after autorelease() would leave the pool with a pointer to a dead
            // object.
            delete scene;
            return nullptr;
        }
        // The caller gets no ownership: start() has to retain the scene, since the fixture pops
        // the pool when a match closes.
        scene->autorelease();
        return scene;
    }

protected:
    Player* createPlayer(int index, const LevelDataPlayer& record) override
    {
        // The choice goes by level order and not by who moves first. With the Soviet side second
        // in the level and chosen as the starting faction, index 1 is still the computer and opens
        // the match.
        if (index == 0) {
            return GameScene::createPlayer(index, record);
        }
        return Player::createWithFraction<ComputerPlayer>(record.fraction, index, 1000, record.startX, record.startY);
    }
};

// Counts the events a match sends, with their first argument and player.
class EventLog : public IGameEventReceiver {
public:
    EventLog()
    {
        for (GameEvent event : {kGameEventMatchStarted, kGameEventTurnStarted, kGameEventGameOver}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 2000);
        }
    }
    // The log is a local of its test and dies before TearDown steps its last frames. Events
    // delivered in those frames would reach a destroyed receiver if it stayed registered.
    ~EventLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        // An event that carries no player leaves this null and is written with a dash, so a game
        // over without a winner reads 31(1,-) and one won by the second side 31(1,PLAYER 2).
        Player* player = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        lines.push_back(std::to_string(message.getEventID()) + "(" + std::to_string(message.getArg1()) + "," +
                        (player != nullptr ? player->getName() : std::string("-")) + ")");
    }
    std::vector<std::string> lines;
};

TEST_F(GameSceneTest, APassAndPlayMatchIsBuiltFromItsLevel)
{
    writeTwoSideLevel();
    // The log has to exist before the match starts, because the test expects the match-started
    // event as its first line.
    EventLog log;
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_SOVIET, 750), nullptr, false));
    Context* context = Utility::getApplicationContext();
    EXPECT_EQ(context->getInt("game.mode"), 1);
    EXPECT_EQ(context->getInt("ai.vs"), 0);
    EXPECT_EQ(gameState(), 1);
    EXPECT_EQ(context->getFloat("animation.speed"), 1.0f);
    EXPECT_EQ(context->get("player.list"), scene->getPlayers());
    ASSERT_EQ(scene->getPlayers()->count(), 2u);
    EXPECT_EQ(side(0)->getName(), "PLAYER 1");
    EXPECT_EQ(side(1)->getName(), "PLAYER 2");
    EXPECT_EQ(side(0)->getGold(), 750);
    EXPECT_EQ(side(1)->getGold(), 750);
    EXPECT_NE(scene->getDestroyAllHandler(), nullptr);
    EXPECT_EQ(scene->getMap()->getParent(), scene);

    // The level's ids are kept; the carried unit takes the id after the largest.
    ASSERT_NE(Unit::getUnitByID(3), nullptr);
    EXPECT_EQ(Unit::getUnitByID(3)->getPlayer(), side(0));
    EXPECT_EQ(Unit::getUnitByID(5)->getPlayer(), side(1));
    // The level uses the ids 3, 5 and 7, so the infantry inside truck 7 becomes unit 8.
    ASSERT_NE(Unit::getUnitByID(8), nullptr);
    EXPECT_EQ(Unit::getUnitByID(8)->getTransportingUnit(), Unit::getUnitByID(7));
    // Cargo counts as a unit of its side: the base, the truck and the infantry inside it make
    // three.
    EXPECT_EQ(side(1)->countUnits(), 3);

    // The Soviet side was chosen to move first although it comes second in the level.
    EXPECT_EQ(activePlayer(), side(1));
    frames(2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1(0,-)", "6(0,PLAYER 2)"}));
}

TEST_F(GameSceneTest, TurnsAndRoundsPassBehindThePlayerSwitchOverlay)
{
    writeTwoSideLevel();
    EventLog log;
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
    TurnHandler* turns = scene->getTurnHandler();
    frames(2);
    ASSERT_EQ(activePlayer(), side(0));

    // The side on turn ends it with the end-turn button.
    ASSERT_NE(hud(), nullptr);
    hud()->onEndTurnClicked();
    frames(2);
    EXPECT_TRUE(turns->isCurrentlyVisible());
    // A second press behind the overlay ends nothing more.
    hud()->onEndTurnClicked();
    EXPECT_EQ(turns->getOverlay()->getOverlayLayer()->getParent(), scene);
    EXPECT_EQ(text(turns->getHeadline()), "T_MULTIPLAYER_WAITING_FOR_TURN");
    EXPECT_EQ(text(turns->getRoundLine()), "T_ROUND1");
    frames(30);
    EXPECT_FALSE(scene->getMap()->isVisible());
    pressPlay();
    EXPECT_EQ(activePlayer(), side(1));
    EXPECT_FALSE(turns->isCurrentlyVisible());
    EXPECT_EQ(turns->getOverlay()->getOverlayLayer()->getParent(), nullptr);
    EXPECT_TRUE(scene->getMap()->isVisible());
    // One hand-over is counted, which shows that the second press above added none. The round
    // stays at 0 because only the first of the two sides has finished.
    EXPECT_EQ(turns->getTurnCount(), 1);
    EXPECT_EQ(turns->getRound(), 0);

    // The last side of a round announces the next round.
    endTurn(side(1));
    frames(2);
    // The label counts rounds from one and getRound() from zero, so T_ROUND2 belongs to the round
    // 1 that is checked after the play button.
    EXPECT_EQ(text(turns->getRoundLine()), "T_ROUND2");
    pressPlay();
    EXPECT_EQ(activePlayer(), side(0));
    EXPECT_EQ(turns->getRound(), 1);

    // Two more hand-overs, by side 0 and then side 1, bring the total to four. With two sides that
    // is two full rounds, and side 0 is on turn again.
    for (int i = 0; i < 2; ++i) {
        endTurn(activePlayer());
        pressPlay();
    }
    EXPECT_EQ(turns->getTurnCount(), 4);
    EXPECT_EQ(turns->getRound(), 2);
    EXPECT_EQ(activePlayer(), side(0));
    // The first line is the match start and is left out. Four hand-overs give five turn starts,
    // since the opening turn has one too.
    const std::vector<std::string> starts(log.lines.begin() + 1, log.lines.end());
    EXPECT_EQ(starts, (std::vector<std::string>{"6(0,PLAYER 1)", "6(0,PLAYER 2)", "6(0,PLAYER 1)", "6(0,PLAYER 2)",
                                                "6(0,PLAYER 1)"}));
}

// A briefing tours the map and may end on the enemy: when the opening cutscene ends, the camera
// goes back to the side's own army. Once the side has touched the map, a later cutscene leaves the
// camera where it ends.
TEST_F(GameSceneTest, TheOpeningCutsceneEndsWithTheCameraOnTheSidesOwnArmy)
{
    // Tile (20, 13) lies outside the 6 x 5 map. The resize must come before the sides and units
    // are added, because it reloads the level data and empties both lists.
    useMapOfSize(24, 16);
    addSide(PLAYER_FRACTION_GERMAN, 2, 2);
    addSide(PLAYER_FRACTION_SOVIET, 20, 13);
    addUnit(3, test::kTank, 0, 2, 2);
    addUnit(4, test::kTank, 1, 20, 13);
    start(CampaignScene::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN)));
    frames(2);
    ASSERT_EQ(activePlayer(), side(0));
    HexMap* map = scene->getMap();
    // A copy of the map's position once the opening turn has settled on the German army. The map
    // node itself moves to show another part of the map, so its position stands for the camera.
    const kite::KTPoint own = map->getPosition();
    auto cutsceneEndingOnTheEnemy = [this, map] {
        GameEventDispatcher* events = GameEventDispatcher::sharedInstance();
        events->sendMessage(Message(kGameEventAutoSequenceStarted, 0, 0));
        map->runAction(map->moveCameraToTile(map->getTile(20, 13), 0.5f, true));
        // The move takes half a second, or 30 frames, so it is over before the end of the cutscene
        // is announced. The 90 frames after that announcement leave time for the camera to travel
        // back.
        frames(60);
        events->sendMessage(Message(kGameEventAutoSequenceEnded, 0, 0));
        frames(90);
    };
    cutsceneEndingOnTheEnemy();
    EXPECT_NEAR(map->getPositionX(), own.x, 1.0f);
    EXPECT_NEAR(map->getPositionY(), own.y, 1.0f);

    // Selecting a tile counts as the side's touch on the map. The same cutscene then has to leave
    // the camera more than 100 pixels from where it began.
    map->scheduleTask(TaskData(kTaskSelectTile, 2, 2));
    frames(2);
    cutsceneEndingOnTheEnemy();
    EXPECT_GT(std::hypot(map->getPositionX() - own.x, map->getPositionY() - own.y), 100.0f);
}

TEST_F(GameSceneTest, APlayerHeldPastItsMatchHearsNothingOfTheNext)
{
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    // The online result screen keeps the players of the match it shows.
    Player* held = side(0);
    // Closing the match releases the scene, so this retain keeps the side valid while the second
    // match starts. It is given back only after that match has closed too.
    held->retain();
    const kite::KTPoint camera = held->getCameraPosition();
    closeMatch();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    // A side still listening to events could take the second match's turn start for its own and
    // move its camera. An unchanged position shows that it did not react.
    EXPECT_EQ(held->getCameraPosition().x, camera.x);
    EXPECT_EQ(held->getCameraPosition().y, camera.y);
    closeMatch();
    held->release();
}

TEST_F(GameSceneTest, ThePlayButtonWaitsForTheEndOfTurnInterstitial)
{
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    TurnHandler* turns = scene->getTurnHandler();
    frames(2);
    // Passing false leaves out the message that the interstitial is done, so the overlay comes up
    // but has to keep its play button back.
    endTurn(side(0), false);
    // This is longer than the 45 frames pressPlay() allows for the fade and delay, so a button
    // still inactive is waiting for the message and not for time.
    frames(60);
    EXPECT_FALSE(turns->isPlayButtonActive());
    auto* overlay = dynamic_cast<MatchOverlay*>(turns->getOverlay());
    ASSERT_NE(overlay, nullptr);
    // A tap on the overlay before the button shows hands nothing on.
    ASSERT_TRUE(overlay->ktTouchBegan(nullptr, nullptr));
    overlay->ktTouchEnded(nullptr, nullptr);
    EXPECT_EQ(activePlayer(), side(0));
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
    // No frame is stepped in between: with the delay already over, the message itself brings the
    // button up.
    EXPECT_TRUE(turns->isPlayButtonActive());

    // Once it shows, a tap anywhere on the overlay presses it.
    overlay->ktTouchEnded(nullptr, nullptr);
    EXPECT_EQ(activePlayer(), side(1));
}

// The path-cost marker bobs up and down with the selected unit's markers, frame by frame.
TEST_F(GameSceneTest, ThePathCostMarkerBobsWithTheSelectedUnitsMarker)
{
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    // The 3 by 5 rectangle gives the cost marker a frame of its own, by which the loop below can
    // pick its sprite out of the map's children.
    kite::KTSpriteFrame* frameOfMarker = kite::KTSpriteFrame::createWithTexture(
        cache->spriteFrameByName("BlueUnit")->getTexture(), kite::KTRect(0.0f, 0.0f, 3.0f, 5.0f));
    cache->addSpriteFrame(frameOfMarker, "triangleCostGerman");
    // The unit marker's triangle: the bob is a fifth of its height.
    for (const char* side : {"triangleNeutral", "triangleGerman", "triangleSoviet"}) {
        // A height of 20 gives a bob of 4 pixels, well above the half pixel that the last check
        // asks for.
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(frameOfMarker->getTexture(),
                                                                     kite::KTRect(0.0f, 0.0f, 20.0f, 20.0f)),
                              side);
    }
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    tank->scheduleTask(TaskData(kTaskTap));
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), tank);
    auto* hud = dynamic_cast<HUDComponent*>(tank->getComponent("hud"));
    ASSERT_NE(hud, nullptr);
    hud->startIdleAnimation();
    HexMap* map = scene->getMap();
    map->showPathCostMarkerAt(2, 1, PLAYER_FRACTION_GERMAN, "3");
    kite::KTSprite* marker = nullptr;
    for (kite::KTObject* child : *map->getChildren()) {
        auto* sprite = dynamic_cast<kite::KTSprite*>(child);
        // The visibility test matters as well as the frame, because a hidden sprite with the same
        // frame would not be the marker now on show.
        if (sprite != nullptr && sprite->isFrameDisplayed(frameOfMarker) && sprite->isVisible()) {
            marker = sprite;
        }
    }
    ASSERT_NE(marker, nullptr);
    const float rest = map->getPixelCoordinates(2.0f, 1.0f).y;
    float highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        frame();
        const float delta = hud->getUpDownAnimCurrentDeltaY();
        // The marker must follow the unit's own offset in the same frame; lagging one frame behind
        // would already fail here.
        ASSERT_FLOAT_EQ(marker->getPositionY(), rest + delta) << "frame " << i;
        highest = std::max(highest, std::fabs(delta));
    }
    // Two markers standing still would agree in every frame with an offset of zero. This check
    // makes sure that the comparison above saw real movement.
    EXPECT_GT(highest, 0.5f) << "the markers bobbed";
    map->hidePathCostMarker();
}

// A match waiting on its player rests at its own rate while nothing but loops run in it (a
// marker's bob); a move towards an end (a unit on its way) and the computer's turn keep the
// full rate.
TEST_F(GameSceneTest, AMatchRestsOnlyWhileItWaitsOnItsPlayer)
{
    writeTwoSideLevel();
    start(CampaignScene::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN)));
    auto restsAfter = [this](int limit) {
        // Steps only while the match still asks for the full rate, so a match already at rest
        // costs no frames. Running into the limit leaves the interval at 0, and the comparison
        // after the loop then gives false.
        for (int i = 0; i < limit && scene->getRestInterval() == 0; ++i) {
            frame();
        }
        return scene->getRestInterval() == GameScene::kWaitingRestInterval;
    };
    // The match's opening (its entrance and announcements) runs at the full rate first.
    ASSERT_TRUE(restsAfter(1200));
    ASSERT_EQ(activePlayer(), side(0));

    Unit* tank = Unit::getUnitByID(3);
    ASSERT_NE(tank, nullptr);
    // The move lasts 30 frames. One frame in, it must hold the full rate, and the limit of 40 then
    // leaves about ten frames for the match to come to rest after it ends.
    tank->runAction(kite::KTMoveBy::create(0.5f, kite::KTPoint(30.0f, 0.0f)));
    frame();
    EXPECT_EQ(scene->getRestInterval(), 0) << "a unit on its way";
    EXPECT_TRUE(restsAfter(40)) << "the move ended";

    // The two moves cancel out and repeat without end. A match that waited for every action to
    // finish would not rest again while this one runs.
    tank->runAction(kite::KTRepeatForever::create(kite::KTSequence::createWithTwoActions(
        kite::KTMoveBy::create(0.5f, kite::KTPoint(0.0f, 2.0f)), kite::KTMoveBy::create(0.5f, kite::KTPoint(0.0f, -2.0f)))));
    frames(2);
    EXPECT_EQ(scene->getRestInterval(), GameScene::kWaitingRestInterval) << "only a loop runs";

    endTurn(side(0));
    frames(30);
    ASSERT_EQ(activePlayer(), side(1));
    EXPECT_EQ(scene->getRestInterval(), 0) << "the computer's turn";
    tank->stopAllActions();
}

TEST_F(GameSceneTest, TheLaunchedMatchStartsWithTheFirstSideAndTheLevelsMoney)
{
    writeTwoSideLevel();
    start(MatchLauncher::createPassAndPlayMatch(test::kFixtureLevel));
    EXPECT_EQ(scene->getGameMode(), 1);
    EXPECT_EQ(scene->getStartSettings().faction, PLAYER_FRACTION_GERMAN);
    EXPECT_EQ(side(1)->getGold(), level->getMultiplayerMoneyDefault());
    frames(2);
    EXPECT_EQ(activePlayer(), side(0));
    // The launcher takes the starting faction from the level's first side, so a level without
    // sides gives it nothing to start with and it returns null.
    level->getPlayerData().clear();
    EXPECT_EQ(MatchLauncher::createPassAndPlayMatch(test::kFixtureLevel), nullptr);
}

TEST_F(GameSceneTest, ANewMatchWithoutAFactionOrOnlineMatchFails)
{
    writeTwoSideLevel();
    // These calls go straight to the factory because start() treats null as a failure. They cover
    // a faction of 0, an online game with no match passed in, and the unknown level id 999. The
    // fixture's scene stays null, so TearDown has no match to close.
    EXPECT_EQ(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, 0), nullptr, false),
              nullptr);
    EXPECT_EQ(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_ONLINE, PLAYER_FRACTION_GERMAN),
                                           nullptr, false),
              nullptr);
    EXPECT_EQ(
        GameScene::createWithLevelId(999, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false),
        nullptr);
}

TEST_F(GameSceneTest, ALevelThatOverloadsACarrierFails)
{
    writeTwoSideLevel();
    // A tank carries nothing: the level's cargo does not fit.
    addUnit(9, test::kTank, 0, 0, 4, test::kInfantry);
    // The truck in the same level carries the same infantry without trouble in other tests, so the
    // tank's cargo is what fails. The whole match is refused; the unit is not simply left out.
    EXPECT_EQ(GameScene::createWithLevelId(test::kFixtureLevel,
                                           settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN), nullptr, false),
              nullptr);
}

// The computer may move first in a campaign; the human side is still player 0 for the overlay.
TEST_F(GameSceneTest, ACampaignWhoseComputerMovesFirstHandsTheTurnsOnCorrectly)
{
    writeTwoSideLevel();
    start(CampaignScene::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_SOVIET)));
    TurnHandler* turns = scene->getTurnHandler();
    // A campaign has no handler that ends the match when a side loses everything, unlike the
    // pass-and-play match built above.
    EXPECT_EQ(scene->getDestroyAllHandler(), nullptr);
    EXPECT_EQ(side(1)->getName(), "CPU");
    frames(2);
    ASSERT_EQ(activePlayer(), side(1));

    // The computer's end brings the play button with the next-round texts.
    endTurn(side(1), false);
    frames(45);
    ASSERT_TRUE(turns->isPlayButtonActive());
    EXPECT_EQ(text(turns->getHeadline()), "T_SUBTITLE_NEXTROUND");
    EXPECT_EQ(text(turns->getRoundLine()), "T_ROUND1");
    turns->getPlayButton()->activate();
    frames(60);
    EXPECT_EQ(activePlayer(), side(0));
    EXPECT_FALSE(turns->isCurrentlyVisible());
    EXPECT_TRUE(scene->getMap()->isVisible());

    // The human's end lets the computer play behind the overlay.
    endTurn(side(0));
    frames(30);
    EXPECT_EQ(activePlayer(), side(1));
    EXPECT_TRUE(turns->isCurrentlyVisible());
    EXPECT_EQ(text(turns->getHeadline()), "T_AI_CALUCLATION");
    EXPECT_EQ(text(turns->getRoundLine()), "T_AI_WAIT");
    EXPECT_FALSE(scene->getMap()->isVisible());
    // The computer's turn and the human's make one full round, even though the side that is second
    // in the level opened the match.
    EXPECT_EQ(turns->getRound(), 1);
}

// A turn switch queues its turn start for a later frame; a match left before then drops it, so
// that neither the side nor its units outlive the match and nothing hears of it afterwards.
TEST_F(GameSceneTest, LeavingAMatchDropsTheMessagesItQueued)
{
    writeTwoSideLevel();
    EventLog log;
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    Player* second = side(1);
    // Keeps the side alive after the match has gone, so that its retain count can still be read.
    second->retain();
    GameEventDispatcher::sharedInstance()->sendAsyncMessage(new PlayerMessage(kGameEventTurnStarted, 0, 1, second));
    log.lines.clear();
    // closeMatch() would not do here: it steps four frames first, which would deliver the queued
    // message instead of dropping it.
    leaveMatch();
    // The one reference left is the test's own. A message still in the queue would keep the side
    // alive and make the count higher.
    EXPECT_EQ(second->retainCount(), 1u) << "no queued message holds the side";
    second->release();
    // Gives a message that survived the match the chance to arrive and show up in the cleared log.
    frames(8);
    EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST_F(GameSceneTest, TheLastUnitDestroyedEndsAPassAndPlayMatch)
{
    ASSERT_TRUE(test::loadBundleSheets({"hudMenu", "hudGlobal"}));
    writeTwoSideLevel();
    EventLog log;
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    // The tank is the German side's only unit. The loss takes effect after a delay: the match
    // still runs after 30 frames and is over by frame 70.
    UnitFactory::sharedInstance()->destroyUnit(Unit::getUnitByID(3));
    frames(30);
    EXPECT_EQ(gameState(), 1);
    EXPECT_EQ(scene->getGameEndHandler()->getPopup(), nullptr);
    frames(40);
    EXPECT_EQ(gameState(), 2);
    EXPECT_EQ(log.lines.back(), "31(1,PLAYER 2)");
    ASSERT_NE(scene->getGameEndHandler()->getPopup(), nullptr);
    EXPECT_EQ(scene->getGameEndHandler()->getPopup()->getParent(), NotificationManager::sharedInstance());
    // The popup holds the match, so it has to be dismissed before TearDown lets the scene go.
    closeGameOverPopup();
}

// The screen rectangles of the buttons below `node`.
void collectButtons(kite::KTNode* node, std::vector<kite::KTRect>& boxes)
{
    kite::KTArray* children = node->getChildren();
    // The null test belongs to the loop condition because a node without children may have no
    // array at all.
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        // The search goes deeper only through nodes that are not buttons. Stopping at the first
        // button keeps a menu item nested inside a MenuButton from being counted as a second one.
        if (dynamic_cast<MenuButton*>(child) == nullptr && dynamic_cast<kite::KTMenuItem*>(child) == nullptr) {
            collectButtons(child, boxes);
            continue;
        }
        const kite::KTSize& size = child->getContentSize();
        // Both corners are converted, so the scale and offset of every parent are included in the
        // rectangle. Taking the content size as it is would give the wrong extent under a scaled
        // popup.
        const kite::KTPoint low = child->convertToWorldSpace(kite::KTPoint(0, 0));
        const kite::KTPoint high = child->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        boxes.push_back(kite::KTRect(low.x, low.y, high.x - low.x, high.y - low.y));
    }
}

// With the shipped art the game-over popup shows its new-match and back buttons side by side on
// the screen.
TEST_F(GameSceneTest, APassAndPlayGameOverShowsItsTwoButtonsApartOnScreen)
{
    ASSERT_TRUE(test::loadBundleSheets({"hudMenu", "hudGlobal"}));
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    UnitFactory::sharedInstance()->destroyUnit(Unit::getUnitByID(3));
    // Covers the delay before the match ends and leaves the popup time to settle before its
    // buttons are measured.
    frames(130);
    kite::KTNode* popup = scene->getGameEndHandler()->getPopup();
    ASSERT_NE(popup, nullptr);
    std::vector<kite::KTRect> buttons;
    collectButtons(popup, buttons);
    ASSERT_EQ(buttons.size(), 2u);
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    for (const kite::KTRect& box : buttons) {
        EXPECT_GE(box.getMinX(), 0.0f);
        EXPECT_GE(box.getMinY(), 0.0f);
        EXPECT_LE(box.getMaxX(), window.width);
        EXPECT_LE(box.getMaxY(), window.height);
    }
    // Either button may be the left one, and touching edges are allowed: boxes spanning 100 to 200
    // and 200 to 300 pass, while 100 to 201 and 200 to 300 fail.
    EXPECT_TRUE(buttons[0].getMaxX() <= buttons[1].getMinX() || buttons[1].getMaxX() <= buttons[0].getMinX())
        << "the buttons do not cover each other";
    closeGameOverPopup();
}

// A side with nothing to fight, buy or supply with is stuck; two stuck pass-and-play sides draw.
TEST_F(GameSceneTest, APassAndPlayMatchOfTwoStuckSidesEndsInADraw)
{
    struct Case {
        int secondSideUnit;
        bool draw;
    };
    // Two trucks can neither fight nor buy, whatever gold the sides hold, so that match is drawn.
    // A tank on the second side can still fight, and one side able to act keeps the match going.
    for (const Case& c : {Case{test::kTruck, true}, Case{test::kTank, false}}) {
        SCOPED_TRACE(c.secondSideUnit);
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        addUnit(3, test::kTruck, 0, 1, 1);
        addUnit(5, c.secondSideUnit, 1, 3, 3);
        EventLog log;
        start(GameScene::createWithLevelId(
            test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 500), nullptr, false));
        frames(120);
        if (c.draw) {
            EXPECT_EQ(gameState(), 2);
            EXPECT_EQ(log.lines.back(), "31(1,-)");
            closeGameOverPopup();
        } else {
            EXPECT_EQ(gameState(), 1);
            // Searches the whole log, because the last line of a match still running is a turn
            // start and would say nothing about a draw.
            EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "31(1,-)"), 0);
        }
        // The cases share one level. Without closing the match and emptying both lists, the second
        // case would start with four sides and repeated unit ids.
        closeMatch();
        level->getPlayerData().clear();
        level->getUnitData().clear();
    }
}

TEST_F(GameSceneTest, ASurrenderedSideLosesAtTheNextTurnStart)
{
    writeTwoSideLevel();
    EventLog log;
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    // The flag alone ends nothing. The first side has to finish its turn and the play button has
    // to start the next one before the surrender counts, and then the other side wins.
    side(1)->setSurrendered(true);
    endTurn(side(0));
    pressPlay();
    frames(60);
    EXPECT_EQ(gameState(), 2);
    EXPECT_EQ(log.lines.back(), "31(1,PLAYER 1)");
}

TEST_F(GameSceneTest, ACampaignEndsOnlyByTheScriptOrASurrender)
{
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addUnit(1, test::kTank, 0, 1, 1);
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    frames(2);
    UnitFactory::sharedInstance()->destroyUnit(Unit::getUnitByID(1));
    // A pass-and-play match is over within 70 frames of the last unit's loss, so 200 frames show
    // that a campaign does not end this way.
    frames(200);
    EXPECT_EQ(gameState(), 1);

    // Stands in for the script. The message is handled within the call, so the state can be
    // checked without stepping a frame.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 0, 0));
    EXPECT_EQ(gameState(), 2);
    // A second game over finds the match already over.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 1, 0));
    EXPECT_EQ(gameState(), 2);
}

TEST_F(GameSceneTest, ACampaignSidePlaysWithTheProfilesPurseAndKeepsWhatItSpent)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    // The purse must be filled before the match is created, because the side takes its gold and
    // experience from the profile at that point.
    profile->setGold(500);
    profile->setXp(40);
    addSide(PLAYER_FRACTION_GERMAN, 0, 0);
    addUnit(1, test::kTank, 0, 1, 1);
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    EXPECT_EQ(side(0)->getGold(), 500);
    EXPECT_EQ(side(0)->getXp(), 40);
    side(0)->setGold(320);
    side(0)->setXp(75);
    scene->savePlayerStats(false);
    EXPECT_EQ(profile->getGold(), 320);
    EXPECT_EQ(profile->getXp(), 75);
}

TEST_F(GameSceneTest, APassAndPlaySideLeavesTheProfileAlone)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setGold(500);
    profile->setXp(40);
    writeTwoSideLevel();
    start(GameScene::createWithLevelId(test::kFixtureLevel,
                                       settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN, 900), nullptr, false));
    // The side starts with the 900 from the settings and not the profile's 500. The values set
    // next differ from the profile's, so a save that wrote them through would show.
    EXPECT_EQ(side(0)->getGold(), 900);
    side(0)->setGold(10);
    side(0)->setXp(99);
    scene->savePlayerStats(true);
    EXPECT_EQ(profile->getGold(), 500);
    EXPECT_EQ(profile->getXp(), 40);
}

TEST_F(GameSceneTest, NeutralUnitsHangUnderTheMapAndLeaveTheSceneWhenDestroyed)
{
    writeTwoSideLevel();
    addUnit(9, test::kBase, -1, 2, 3);
    start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY, PLAYER_FRACTION_GERMAN),
                                       nullptr, false));
    Unit* building = Unit::getUnitByID(9);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->getContext()->getParent(), scene->getMap()->getContext());
    // Destroying the building takes it out of the scene and may drop its last reference; the
    // retain keeps it valid so that its parent can still be checked.
    building->retain();
    ASSERT_NE(building->getParent(), nullptr);
    UnitFactory::sharedInstance()->destroyUnit(building);
    EXPECT_EQ(building->getParent(), nullptr);
    building->release();
    // Nobody lost: the neutral building was nobody's last unit.
    frames(90);
    EXPECT_EQ(gameState(), 1);
}

} // namespace
} // namespace ashvale
