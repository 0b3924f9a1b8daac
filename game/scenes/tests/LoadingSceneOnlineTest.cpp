#include "game/scenes/tests/LoadingScenesFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include <GLES2/gl2.h>

#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/platform/MainQueue.h"
#include "framework/core/PluginRegistry.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "game/util/MatchFolder.h"
#include "framework/core/Platform.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "framework/services/multiplayer/MultiplayerConnector.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/socialgaming/SocialGamingPlayer.h"
#include "game/model/CampaignData.h"
#include "game/model/UnitUtils.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/model/RecordMatch.h"
#include "game/model/DataWriter.h"
#include "game/model/MatchRecord.h"
#include "game/model/MatchState.h"
#include "game/match/SavegameCheck.h"
#include "game/core/IUtilityServices.h"
#include "game/core/OnlineMapConfig.h"
#include "game/map/BaseInputComponent.h"
#include "game/hud/GlobalHud.h"
#include "game/hud/PausePopup.h"
#include "game/map/HexMap.h"
#include "game/match/OnlineParticipants.h"
#include "game/match/OnlineStakes.h"
#include "game/units/BuyComponent.h"
#include "game/units/Unit.h"
#include "game/model/OrderKinds.h"
#include "game/units/UnitOrders.h"
#include "game/core/TaskIdentifier.h"
#include "game/core/TaskData.h"
#include "game/model/LevelDataUnit.h"
#include "game/core/DataInputStream.h"
#include "game/core/PlayerMessage.h"
#include "game/core/GameEventDispatcher.h"
#include "game/match/TurnCheck.h"
#include "game/model/MatchLimits.h"
#include "game/model/RecordActionData.h"
#include "game/match/ActionRecorder.h"
#include "game/units/Player.h"
#include "game/match/TurnHandler.h"
#include "game/scenes/DeepLinkHandler.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/OnlineNotices.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/SplashScene.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/PauseOverlay.h"
#include "engine/text/KTLabelTTF.h"
#include "game/ui/Popup.h"

namespace ashvale {
namespace {

using test::Phase;

constexpr const char* kModule = "MultiplayerPlugin";
constexpr const char* kMatch = "m1";

// The turn-based service as a script: every operation is noted, and the test answers it on a
// later frame with the records and callbacks a backend would push.
class ScriptedConnector : public qvinternal::MultiplayerConnector {
public:
    explicit ScriptedConnector(const std::string& module)
        : MultiplayerConnector(module, "scripted", "", qvinternal::PlatformData())
    {
    }
    void login() override { note("login"); }
    void logout() override { note("logout"); }
    void checkGames() override { note("checkGames"); }
    void startTurnBasedGame(bool, int, int, unsigned long long mask, int variant) override
    {
        note("start " + std::to_string(mask) + " " + std::to_string(variant));
    }
    void requestResumableMatches() override {}
    void cancelTurnBasedGame(const std::string&) override {}
    void leaveTurnBasedGame(const std::string&) override {}
    void finishTurnBasedGame(const std::string&, unsigned long, const char*,
                             const std::vector<qvutil::MultiplayerParticipantResult*>&) override
    {
    }
    void sendTurnData(const std::string& matchId, const std::string& participantId, unsigned long,
                      const char*) override
    {
        note("send " + matchId + " to " + participantId);
    }
    void requestAvatar(const std::string&, const std::string&, bool) override {}
    int getParticipantState(const std::string&, std::string participantId) override
    {
        const auto found = states().find(participantId);
        return found != states().end() ? found->second : 2;
    }
    bool canRematch(const std::string&) override { return false; }
    void requestRematch(const std::string& matchId) override { note("rematch " + matchId); }
    std::string getPendingMatch() override { return pending(); }

    static std::vector<std::string>& calls()
    {
        static std::vector<std::string> list;
        return list;
    }
    static std::map<std::string, int>& states()
    {
        static std::map<std::string, int> table;
        return table;
    }
    static std::string& pending()
    {
        static std::string id;
        return id;
    }

private:
    static void note(const std::string& call) { calls().push_back(call); }
};

// Profile player lookups through the service, as the application installs them.
class OnlineServices : public IUtilityServices {
public:
    void pauseSound() override {}
    void resumeSound() override {}
    void setControllerDispatchEvents(bool) override {}
    void resetControllerDevices() override {}
    void setKeepScreenOn(bool) override {}
    std::string getOnlineParticipantId() override { return PlayerProfile::sharedInstance()->getOnlineParticipantId(); }
    bool getParticipantPlayerIdentifier(const std::string& matchId, const std::string& participantId,
                                        std::string& playerIdentifier) override
    {
        qvutil::MultiplayerParticipant* participant = OnlineParticipants::find(matchId, participantId);
        if (participant == nullptr) {
            return false;
        }
        playerIdentifier = participant->getPlayerIdentifier();
        return true;
    }
    std::string getLanguageString(const std::string& key) override { return key; }
};

// Online matches of the fixture level between "me" (participant p-me, this device) and "you"
// (p-you), with the scripted service as the only module.
class LoadingSceneOnlineTest : public test::LoadingScenesFixture {
protected:
    // Online matches are played on multiplayer maps only.
    LoadingSceneOnlineTest() { multiplayerCampaign = true; }

    void SetUp() override
    {
        LoadingScenesFixture::SetUp();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* plain = cache->spriteFrameByName("BlueUnit");
        for (const char* name : {"SpinnerInner", "SpinnerOuter", "IconCancel", "IconCancelPressed", "IconConfirm",
                                 "IconConfirmPressed", "Vs", "AvatarFrame", "Avatar", "NameLeftGerman",
                                 "NameLeftSoviet", "NameRightGerman", "NameRightSoviet"}) {
            cache->addSpriteFrame(plain, name);
        }
        ScriptedConnector::calls().clear();
        ScriptedConnector::states().clear();
        ScriptedConnector::pending().clear();
        // The game's one module, whose shared-folder backend the test's connector stands in for.
        standIn = std::make_unique<qvtest::StandInModuleType>(
            "local", [](const std::string& module) { return new ScriptedConnector(module); });
        qvutil::MultiplayerManager::purgeInstance();
        manager = qvutil::MultiplayerManager::sharedInstance();
        manager->init();
        signIn("me");
        Utility::setServices(&services);
        OnlineMapConfig::init();
        // The purse covers the stakes; without the match list, back leads to the menus.
        PlayerProfile::sharedInstance()->setGold(100000);
        SceneLinks::loadingTBMPLobby = nullptr;
    }

    void TearDown() override
    {
        if (clockSet) {
            qvplatform::MainQueue::setClock({});
            clockSet = false;
        }
        DeepLinkHandler::purgeInstance();
        director->replaceScene(kite::KTScene::create());
        step();
        step();
        Utility::setServices(nullptr);
        PauseOverlay::setIgnoreFlag(false);
        LoadingScenesFixture::TearDown();
        UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_SOVIET, {});
        qvutil::Framework::processFrameworkUpdates();
        qvutil::MultiplayerManager::purgeInstance();
        standIn.reset();
    }

    static void signIn(const std::string& playerId)
    {
        PlayerProfile::sharedInstance()->onLogin("", qvutil::SocialGamingPlayer::createWithName(playerId, playerId, ""));
    }

    // The service's answers are queued now and reach the delegates on the next frame.
    static void later(std::function<void()> answer) { qvutil::Framework::runOnGLThread(std::move(answer)); }

    void step()
    {
        qvutil::Framework::processFrameworkUpdates();
        frame();
    }

    void pushParticipants(const std::string& matchId, bool opponentKnown = true)
    {
        manager->onNativeCallback(25, kModule, {matchId, "me", "p-me", "Anna", ""}, 0, nullptr);
        if (opponentKnown) {
            manager->onNativeCallback(25, kModule, {matchId, "you", "p-you", "Boris", ""}, 0, nullptr);
        }
    }

    // The match record as the backend pushes it; `active` indexes p-me, p-you.
    qvutil::TurnbasedMatch* pushMatch(const std::string& matchId, int active, int state,
                                      const std::vector<char>& data = {}, bool previous = false,
                                      bool opponentKnown = true)
    {
        char* bytes = nullptr;
        if (!data.empty()) {
            bytes = new char[data.size()];
            std::memcpy(bytes, data.data(), data.size());
        }
        if (!manager->onNativeCallback(24, kModule,
                                       {matchId, std::to_string(active), std::to_string(state), previous ? "1" : "0",
                                        "p-me", "p-you"},
                                       data.size(), bytes)) {
            delete[] bytes;
        }
        pushParticipants(matchId, opponentKnown);
        return manager->getMatch(matchId);
    }

    static StartSettings onlineSettings(int faction)
    {
        StartSettings result;
        result.gameMode = GAME_MODE_ONLINE;
        result.settingsFlag = 1;
        result.faction = faction;
        return result;
    }

    // The state of a new online match of the fixture level as this device stores and sends it:
    // p-me plays the side of `faction`, which moves first; without a known opponent (the first turn
    // of a match still open) the other side carries no participant id.
    std::vector<char> onlineState(int faction, int version = 8, bool opponentKnown = true)
    {
        qvutil::TurnbasedMatch* fresh =
            pushMatch(opponentKnown ? "m-state" : "m-state-alone", 0, 4, {}, false, opponentKnown);
        GameScene* scene = GameScene::createWithLevelId(test::kFixtureLevel, onlineSettings(faction), fresh, false);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) {
            return {};
        }
        const std::string path = root + "/state.bin";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        scene->writeSaveGameData(out, 8);
        EXPECT_TRUE(out->close());
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        std::ifstream file(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        bytes[3] = static_cast<char>(version);
        return bytes;
    }

    static std::string matchFile(const std::string& matchId) { return Utility::getTBMPSavegameFilepath(matchId); }

    static std::string bytesOf(const std::vector<char>& data) { return std::string(data.begin(), data.end()); }

    // The sides' units for the turns the players play: the German tank of "me" at 1,1 and the
    // Soviet one of "you" at 3,1, in reach of each other's guns after a step (one hit kills, for
    // gold), a German infantry out of the way at 0,4, and a Soviet base at 4,3 that sells infantry.
    void placeUnits()
    {
        sUnitData[test::kTank].combat.maxAttacks = 1;
        sUnitData[test::kTank].combat.damage = 400;
        sUnitData[test::kTank].canFortify = true;
        sUnitData[test::kTank].goldDropChance = 100;
        sUnitData[test::kTank].goldDropMin = 50;
        sUnitData[test::kTank].goldDropMax = 80;
        sUnitData[test::kInfantry].cost = 100;
        static const int reinforcements[] = {test::kInfantry};
        LevelData* level = LevelData::getLevelDataById(test::kFixtureLevel);
        level->setReinforcementCount(1);
        level->setReinforcementData(reinforcements);
        const int units[][5] = {{3, test::kTank, 0, 1, 1}, {4, test::kTank, 1, 3, 1}, {5, test::kBase, 1, 4, 3},
                                {6, test::kInfantry, 0, 0, 4}};
        for (const auto& entry : units) {
            placeUnit(entry[0], entry[1], entry[2], entry[3], entry[4]);
        }
    }

    // One more unit of the level's start.
    static void placeUnit(int id, int type, int player, int x, int y)
    {
        LevelDataUnit unit;
        unit.unitId = id;
        unit.unitType = type;
        unit.player = player;
        unit.x = x;
        unit.y = y;
        LevelData::getLevelDataById(test::kFixtureLevel)->getUnitData().push_back(unit);
    }

    // A turn of `player` ("me" or "you") on the state `before` as his copy plays it: the state
    // opened on his turn, the turn before shown (skipped here), `play` on his turn, and the turn
    // ended; the state it sends. The first turn is played before the other player joins. "me"
    // plays the level's first side unless `sovietMe` has him play the second.
    std::vector<char> playTurn(const std::string& player, const std::vector<char>& before,
                               const std::function<void(GameScene*)>& play, bool opponentKnown = true,
                               bool sovietMe = false)
    {
        signIn(player);
        const int participant = player == "me" ? 0 : 1;
        const int active = sovietMe ? 1 - participant : participant;
        qvutil::TurnbasedMatch* match = pushMatch(kMatch, participant, 4, before, false, opponentKnown);
        std::ofstream(matchFile(kMatch), std::ios::binary | std::ios::trunc)
            .write(before.data(), static_cast<std::streamsize>(before.size()));
        GameScene* scene = GameScene::createWithTBMPSavegame(match);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) {
            return {};
        }
        director->replaceScene(scene);
        step();
        scene->getTurnHandler()->onTBMPMatchLoaded();
        const auto onTurn = [scene, active]() {
            auto* side = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
            return side == dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(static_cast<unsigned int>(active))) &&
                   !scene->getMap()->isReplaying() && !GameEventDispatcher::sharedInstance()->hasQueuedMessages();
        };
        for (int i = 0; i < 600 && !onTurn(); ++i) {
            if (scene->getMap()->isReplaying()) {
                ActionRecorder::sharedInstance()->skip();
            }
            step();
        }
        EXPECT_TRUE(onTurn()) << player << "'s turn did not begin";
        play(scene);
        seconds(4.0f);
        ScriptedConnector::calls().clear();
        GameEventDispatcher::sharedInstance()->sendMessage(
            PlayerMessage(kGameEventEndTurnRequested, 0, 0,
                          dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(static_cast<unsigned int>(active)))));
        for (int i = 0; i < 120 && ScriptedConnector::calls().empty(); ++i) {
            step();
        }
        EXPECT_EQ(ScriptedConnector::calls(), (std::vector<std::string>{"send m1 to "})) << player;
        std::ifstream file(matchFile(kMatch), std::ios::binary);
        std::vector<char> sent((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        director->replaceScene(kite::KTScene::create());
        for (int i = 0; i < 8; ++i) {
            step();
        }
        return sent;
    }

    // A tap on a tile as a player's finger or controller makes it.
    static void tapTile(GameScene* scene, int column, int row)
    {
        scene->getMap()->scheduleTask(TaskData(kTaskSelectTile, column, row));
    }

    // The state changed as a copy writing into the match folder could change it, sealed again.
    std::vector<char> forged(const std::vector<char>& state, const std::function<void(GameScene*)>& change)
    {
        const std::string bytes = bytesOf(state);
        MatchModes checking;
        checking.checking = true;
        GameScene* scene = GameScene::createWithSavegame(
            DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "forged"),
            false, checking);
        EXPECT_NE(scene, nullptr);
        std::vector<char> result;
        if (scene != nullptr) {
            scene->retain();
            change(scene);
            const std::string path = root + "/forged.bin";
            DataOutputStream* out = DataOutputStream::createWithFileName(path);
            scene->writeSaveGameData(out, 8);
            EXPECT_TRUE(out->close());
            scene->cleanup();
            scene->release();
            std::ifstream file(path, std::ios::binary);
            result.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        return result;
    }

    static std::string warning(LoadingSceneGame* loading)
    {
        return text(dynamic_cast<Subtitle*>(loading->getChildByTag(LoadingSceneGame::kTagWarning)));
    }

    // The menu loading scene the director moved to, with its two flags.
    LoadingSceneMenu* menuScene()
    {
        step();
        return dynamic_cast<LoadingSceneMenu*>(director->getRunningScene());
    }

    // The game's own match service in place of the test's connector, signed in as Anna and
    // checking turns as the game has it, its looks at the folder on a clock of the test's. Every
    // read of the folder is made in the look that finds the change. With `notices`, the game's
    // notices are installed before the sign-in, as the start-up does.
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> startLocalService(bool notices = false)
    {
        qvplatform::MainQueue::setClock([this]() { return clockSeconds; });
        clockSet = true;
        qvplatform::LocalMatchFolder::setBackgroundReads(false);
        standIn.reset();
        qvinternal::registerPlugins();
        qvutil::MultiplayerManager::purgeInstance();
        // As the start-up sets it up: checking the other player's turns.
        MatchFolder::startService();
        manager = qvutil::MultiplayerManager::sharedInstance();
        std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
        if (service && notices) {
            OnlineNotices::install();
        }
        if (service) {
            service->setIdentity({"me", "Anna"});
            manager->login("");
            look();
        }
        return service;
    }

    // A running match of Anna (the Germans) and Boris (the Soviets) in FOLDER, on Anna's turn from
    // STATE, as another copy writes it.
    static qvplatform::LocalMatchFile::Result startMatchOnAnnasTurn(const std::string& folder, const std::string& id,
                                                                    const std::vector<char>& state)
    {
        using qvplatform::LocalMatchFile;
        using qvplatform::MultiplayerBackendLocal;
        LocalMatchFile written;
        return LocalMatchFile::update(folder, id, true, [&state](LocalMatchFile& match) {
            match.status = LocalMatchFile::STATUS_ACTIVE;
            match.activeIndex = 0;
            match.participants = {{"p-me", "me", "Anna", 1, MultiplayerBackendLocal::PARTICIPANT_ACTIVE},
                                  {"p-you", "you", "Boris", 2, MultiplayerBackendLocal::PARTICIPANT_ACTIVE}};
            match.data = state;
            return true;
        }, written);
    }

    // One poll of the match service later on the test's clock.
    void look()
    {
        clockSeconds += qvplatform::MultiplayerBackendLocal::kPollInterval;
        qvplatform::MainQueue::run();
        step();
        step();
    }

    qvutil::MultiplayerManager* manager = nullptr;
    std::unique_ptr<qvtest::StandInModuleType> standIn;
    OnlineServices services;
    double clockSeconds = 100.0;
    bool clockSet = false;
};

TEST_F(LoadingSceneOnlineTest, ANewMatchStartsWithTheServiceAndFacesBothPlayers)
{
    // An online map of the product, whose level this fixture does not hold.
    const int onlineLevel = 17700;
    const int variant = OnlineMapConfig::getMapVariantId(onlineLevel);
    ASSERT_GE(variant, 0);
    LoadingSceneGame* loading = show(LoadingSceneGame::create(onlineLevel, onlineSettings(2), false));
    step();
    ASSERT_EQ(ScriptedConnector::calls(),
              (std::vector<std::string>{"start 2 " + std::to_string(8 + 16 * (variant & 63))}));
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    EXPECT_EQ(text(loading->getSubtitle()), "T_AI_WAIT");
    ASSERT_NE(loading->getSpinner(), nullptr);
    for (int i = 0; i < 5; ++i) {
        step();
    }
    EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_WAIT_MATCH) << "no answer keeps the scene waiting";

    later([this] {
        pushMatch(kMatch, 0, 4);
        manager->onNativeCallback(4, kModule, {kMatch}, 0, nullptr);
    });
    step();
    EXPECT_EQ(loading->getMatch(), manager->getMatch(kMatch));
    EXPECT_EQ(loading->getVersusFaction(), 2);
    EXPECT_EQ(text(loading->getSubtitle()), "T_LOADING_HINT_MP_MODE_DM");
    runTo(loading, LoadingSceneGame::STEP_BACK, 60);
    EXPECT_EQ(warning(loading), "T_MULTIPLAYER_ERROR_STARTING") << "the level itself is missing here";

    ScriptedConnector::calls().clear();
    LoadingSceneGame* refused = show(LoadingSceneGame::create(test::kFixtureLevel, onlineSettings(2), false));
    EXPECT_TRUE(ScriptedConnector::calls().empty()) << "a level without an online variant is not offered";
    EXPECT_EQ(warning(refused), "T_MULTIPLAYER_ERROR_STARTING");
}

TEST_F(LoadingSceneOnlineTest, ResumingFollowsTheMatchsGameState)
{
    const std::vector<char> state = onlineState(1);
    ASSERT_FALSE(state.empty());
    struct Case {
        int gameState;
        int active;
        const char* lostParticipant;
        bool winner;
        bool over;
        const char* message;
        int step;
    };
    const Case cases[] = {
        // An ended match goes to its result without the versus screen's hint.
        {1, 0, "", true, true, "T_AI_WAIT", LoadingSceneGame::STEP_READY},
        {1, 0, "p-me", false, true, "T_AI_WAIT", LoadingSceneGame::STEP_READY},
        {2, 0, "", false, true, "T_AI_WAIT", LoadingSceneGame::STEP_READY},
        {3, 0, "", true, true, "T_AI_WAIT", LoadingSceneGame::STEP_READY},
        {3, 0, "p-me", false, true, "T_AI_WAIT", LoadingSceneGame::STEP_READY},
        {4, 0, "", false, false, "T_LOADING_HINT_MP_MODE_DM", LoadingSceneGame::STEP_READY},
        {5, 1, "", false, false, "T_ONLINE_THEIR_TURN", LoadingSceneGame::STEP_READY},
        {5, 0, "", false, false, "T_MULTIPLAYER_WAITING_FOR_OPPONENT", LoadingSceneGame::STEP_BACK},
        {6, 0, "", false, false, "T_AI_WAIT", LoadingSceneGame::STEP_LEAVING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("game state " + std::to_string(c.gameState) + " lost " + c.lostParticipant);
        ScriptedConnector::states().clear();
        if (*c.lostParticipant != '\0') {
            ScriptedConnector::states()[c.lostParticipant] = c.gameState == 1 ? 4 : 6;
        }
        const std::string id = "m-state-" + std::to_string(&c - cases);
        qvutil::TurnbasedMatch* running = pushMatch(id, c.active, c.gameState, state);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(running));
        if (c.step == LoadingSceneGame::STEP_LEAVING) {
            EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_LEAVING);
            LoadingSceneMenu* menu = menuScene();
            ASSERT_NE(menu, nullptr);
            EXPECT_TRUE(menu->isToMainMenu());
            EXPECT_FALSE(menu->getMainMenuFlag());
            continue;
        }
        // An ended match's screen gives way to the result by itself.
        loading->retain();
        runTo(loading, c.step, 60);
        EXPECT_EQ(loading->getState(), c.step);
        EXPECT_EQ(loading->isMatchOver(), c.over);
        EXPECT_EQ(loading->isLocalWinner(), c.winner);
        EXPECT_EQ(text(loading->getSubtitle()), c.message);
        EXPECT_EQ(loading->getLevelId(), test::kFixtureLevel);
        EXPECT_TRUE(std::filesystem::exists(matchFile(id))) << "the turn data became the match file";
        if (c.step == LoadingSceneGame::STEP_READY && !c.over) {
            EXPECT_NE(loading->getGameScene(), nullptr);
        }
        loading->release();
    }
}

TEST_F(LoadingSceneOnlineTest, TheOpponentsTurnIsWatchedOnTheBoardUntilItsTurnDataArrives)
{
    const std::vector<char> state = onlineState(1);
    ASSERT_FALSE(state.empty());
    SceneLinks::loadingOnlineMatch = [](qvutil::TurnbasedMatch* handedIn) -> kite::KTScene* {
        return LoadingSceneGame::createWithTBMPMatch(handedIn);
    };
    auto enterMatch = [this](LoadingSceneGame* loading) -> GameScene* {
        runTo(loading, LoadingSceneGame::STEP_READY, 60);
        GameScene* built = loading->getGameScene();
        if (built == nullptr) {
            return nullptr;
        }
        tap();
        for (int i = 0; i < 120 && director->getRunningScene() != built; ++i) {
            step();
        }
        seconds(1.5f);
        return director->getRunningScene() == built ? built : nullptr;
    };

    // A match still waiting for its second player has no board to watch: it waits, with the way back.
    LoadingSceneGame* waiting =
        show(LoadingSceneGame::createWithTBMPMatch(pushMatch("m-open", 1, 5, state, false, false)));
    runTo(waiting, LoadingSceneGame::STEP_BACK, 60);
    EXPECT_EQ(waiting->getState(), LoadingSceneGame::STEP_BACK);
    EXPECT_EQ(waiting->getGameScene(), nullptr);

    // Boris joined after this player's first turn and holds the turn: the board opens as that turn
    // left it, Boris's side named by him.
    const std::vector<char> firstTurn = onlineState(1, 8, false);
    ASSERT_FALSE(firstTurn.empty());
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 1, 5, firstTurn)));
    GameScene* watched = enterMatch(loading);
    ASSERT_NE(watched, nullptr);
    EXPECT_TRUE(watched->isWatchingTBMPMatch());
    auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->isEndTurnAvailable());
    EXPECT_EQ(text(hud->getCurrentSubtitle()), "T_ONLINE_THEIR_TURN");

    // The map takes no touch: nothing on it can be selected, moved or attacked.
    int mapInputs = 0;
    for (Component* component : watched->getMap()->getComponents()) {
        if (dynamic_cast<BaseInputComponent*>(component) != nullptr) {
            ++mapInputs;
            EXPECT_FALSE(component->isEnabled());
        }
    }
    EXPECT_GT(mapInputs, 0);
    EXPECT_EQ(director->getRunningScene(), watched);

    // Boris's turn comes in: the match opens on this player's turn, as any match on turn does.
    later([this, &state] {
        pushMatch(kMatch, 0, 4, state);
        manager->onNativeCallback(20, kModule, {kMatch}, 0, nullptr);
    });
    step();
    step();
    auto* next = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getMatch(), manager->getMatch(kMatch));
    GameScene* playing = enterMatch(next);
    ASSERT_NE(playing, nullptr);
    EXPECT_FALSE(playing->isWatchingTBMPMatch());
    hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isEndTurnAvailable());
    Player* onTurn = playing->getTurnHandler()->getCurrentPlayer();
    ASSERT_NE(onTurn, nullptr);
    EXPECT_TRUE(OnlineParticipants::isLocal(kMatch, onTurn->getTBMPParticipantId()));
    SceneLinks::loadingOnlineMatch = nullptr;
}

TEST_F(LoadingSceneOnlineTest, AnEndedMatchLeadsToTheResultScreenWithoutShowingTheMatch)
{
    // The stored state names p-me the winner.
    std::vector<char> state = onlineState(1);
    ASSERT_FALSE(state.empty());
    const std::vector<char> winner = {0, 0, 0, 4, 'p', '-', 'm', 'e'};
    const size_t at = 4 + 4 + 3 + 4;
    ASSERT_EQ(std::vector<char>(state.begin() + at, state.begin() + at + 4), (std::vector<char>{0, 0, 0, 0}));
    state.erase(state.begin() + at, state.begin() + at + 4);
    state.insert(state.begin() + at, winner.begin(), winner.end());

    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 0, 2, state)));
    loading->retain();
    // No tap: the result comes once the match is built, without the players facing each other.
    for (int i = 0; i < 90 && dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()) == nullptr; ++i) {
        step();
        EXPECT_EQ(nullptr, dynamic_cast<GameScene*>(director->getRunningScene())) << "the ended match is never shown";
    }
    EXPECT_TRUE(loading->isMatchOver());
    EXPECT_TRUE(loading->isLocalWinner());
    EXPECT_EQ(0, loading->getVersusFaction()) << "no versus screen before a result";
    auto* result = dynamic_cast<MultiplayerEndScene*>(director->getRunningScene());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(loading->getGameScene(), nullptr) << "the match built for the result is let go";
    loading->release();
}

// A player who leaves in the middle of a turn keeps it: the match as it stands goes to the
// service with the turn still at this player, so the turn resumes where it was left.
TEST_F(LoadingSceneOnlineTest, LeavingThroughThePauseMenuStoresTheTurnWithThisPlayer)
{
    const std::vector<char> state = onlineState(1);
    ASSERT_FALSE(state.empty());
    std::vector<std::pair<int, int>> left;
    PausePopup::setLeaveMatchHandler([&left](int mode, int faction) { left.emplace_back(mode, faction); });
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 0, 4, state)));
    runTo(loading, LoadingSceneGame::STEP_READY, 60);
    ASSERT_EQ(loading->getState(), LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    ASSERT_NE(match, nullptr);
    tap();
    for (int i = 0; i < 90 && director->getRunningScene() != match; ++i) {
        step();
    }
    ASSERT_EQ(director->getRunningScene(), match);
    ScriptedConnector::calls().clear();
    // The pause popup's plates and icons, as plain frames.
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupLarge_01", "PopupLarge_02", "PopupLarge_03", "PopupLarge_04", "IconMenu",
                             "IconMenuPressed", "IconSettings", "IconSettingsPressed", "IconSurrender",
                             "IconSurrenderPressed", "IconPlay", "IconPlayPressed"}) {
        if (cache->spriteFrameByName(name) == nullptr) {
            cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
        }
    }
    PausePopup* popup = PausePopup::create(false);
    ASSERT_NE(popup, nullptr);
    popup->show(false);
    step();
    popup->onExitConfirm(nullptr);
    // The popup's closing animation ends and takes it away.
    for (int i = 0; i < 40; ++i) {
        step();
    }
    EXPECT_EQ(ScriptedConnector::calls(), (std::vector<std::string>{"send " + std::string(kMatch) + " to p-me"}));
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{2, 0}}));
    PausePopup::setLeaveMatchHandler(nullptr);
}

TEST_F(LoadingSceneOnlineTest, StoredVersionEightLoadsAndNineOffersTheUpdate)
{
    const std::vector<char> states[2] = {onlineState(1, 8), onlineState(1, 9)};
    for (int version : {8, 9}) {
        SCOPED_TRACE(version);
        const std::string id = "m-v" + std::to_string(version);
        LoadingSceneGame* loading =
            show(LoadingSceneGame::createWithTBMPMatch(pushMatch(id, 0, 4, states[version - 8])));
        if (version == 8) {
            runTo(loading, LoadingSceneGame::STEP_READY, 60);
            EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_READY);
            EXPECT_EQ(loading->getSecondButton(), nullptr);
            continue;
        }
        EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
        EXPECT_EQ(text(loading->getSubtitle()), "T_MULTIPLAYER_UPDATE_REQUIRED");
        ASSERT_NE(loading->getFirstButton(), nullptr);
        ASSERT_NE(loading->getSecondButton(), nullptr);
        EXPECT_EQ(loading->getFirstButton()->getNextFocusRight(), loading->getSecondButton());
        EXPECT_EQ(loading->getSecondButton()->getNextFocusLeft(), loading->getFirstButton());
        EXPECT_EQ(loading->getControlHandler()->getPendingSelection() != nullptr
                      ? loading->getControlHandler()->getPendingSelection()
                      : loading->getControlHandler()->getSelection(),
                  loading->getSecondButton());
        for (int i = 0; i < 10; ++i) {
            step();
        }
        EXPECT_EQ(loading->getGameScene(), nullptr) << "a newer state builds nothing";
        loading->onButtonClicked(loading->getFirstButton());
        LoadingSceneMenu* menu = menuScene();
        ASSERT_NE(menu, nullptr) << "cancel leads back to the menus";
        EXPECT_TRUE(menu->isToMainMenu());
    }
}

TEST_F(LoadingSceneOnlineTest, ModuleFailuresShowTheirTextAndLeadToTheirMenu)
{
    using Failure = std::function<void(LoadingSceneGame*)>;
    struct Case {
        const char* name;
        Failure fail;
        const char* text;
        int step;
        bool toMainMenu;
        bool mainMenuFlag;
    };
    const Case cases[] = {
        {"start, flag", [](LoadingSceneGame* l) { l->onFailedToInitializeTurnBasedMatch(kModule, true); }, "(none)",
         LoadingSceneGame::STEP_LEAVING, false, false},
        {"start", [](LoadingSceneGame* l) { l->onFailedToInitializeTurnBasedMatch(kModule, false); },
         "T_MULTIPLAYER_ERROR_STARTING", LoadingSceneGame::STEP_BACK, true, false},
        {"resume, flag", [](LoadingSceneGame* l) { l->onFailedToResumeTurnBasedGame(kModule, true); }, "(none)",
         LoadingSceneGame::STEP_LEAVING, true, true},
        {"resume", [](LoadingSceneGame* l) { l->onFailedToResumeTurnBasedGame(kModule, false); },
         "T_MULTIPLAYER_ERROR_LOADING", LoadingSceneGame::STEP_BACK, true, false},
        {"rematch", [](LoadingSceneGame* l) { l->onFailedToInitializeRematch(kModule, "m0"); },
         "T_MULTIPLAYER_ERROR_STARTING", LoadingSceneGame::STEP_BACK, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPLobby());
        loading->retain();
        step();
        EXPECT_EQ(ScriptedConnector::calls().back(), "checkGames");
        later([&] { c.fail(loading); });
        step();
        if (c.step == LoadingSceneGame::STEP_BACK) {
            runTo(loading, LoadingSceneGame::STEP_BACK);
            EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
            EXPECT_EQ(warning(loading), c.text);
            tap();
        } else {
            EXPECT_EQ(warning(loading), c.text);
        }
        LoadingSceneMenu* menu = menuScene();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->isToMainMenu(), c.toMainMenu);
        EXPECT_EQ(menu->getMainMenuFlag(), c.mainMenuFlag);
        loading->release();
    }
}

TEST_F(LoadingSceneOnlineTest, TheLocalSideIsSovietOnlyWhenTheSovietEntryIsThisDevices)
{
    struct Case {
        const char* name;
        int storedFaction;
        bool opponentKnown;
        int versus;
    };
    const Case cases[] = {
        {"I play the Germans", 1, true, 1},
        {"I play the Soviets", 2, true, 2},
        {"I play the Germans, the opponent unknown", 1, false, 1},
        {"I play the Soviets, the opponent unknown", 2, false, 2},
    };
    const std::vector<char> states[2] = {onlineState(1), onlineState(2)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<char>& state = states[c.storedFaction - 1];
        const std::string id = std::string("m-f") + std::to_string(&c - cases);
        char* bytes = new char[state.size()];
        std::memcpy(bytes, state.data(), state.size());
        if (!manager->onNativeCallback(24, kModule, {id, "0", "4", "0", "p-me", "p-you"}, state.size(), bytes)) {
            delete[] bytes;
        }
        pushParticipants(id, c.opponentKnown);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(manager->getMatch(id)));
        EXPECT_EQ(loading->getVersusFaction(), c.versus);
    }
}

TEST_F(LoadingSceneOnlineTest, TheBackKeyWhileWaitingWithoutAMatchLeadsToTheMainMenu)
{
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPLobby());
    step();
    ASSERT_EQ(loading->getState(), LoadingSceneGame::STEP_WAIT_MATCH);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
    LoadingSceneMenu* menu = menuScene();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isToMainMenu());
    EXPECT_FALSE(menu->getMainMenuFlag());
}

TEST_F(LoadingSceneOnlineTest, ARematchReadsAndDeletesTheStoredState)
{
    const std::vector<char> state = onlineState(2);
    StartSettings settings = onlineSettings(1);
    settings.rematchMatchId = "m-old";
    LoadingSceneGame* loading = show(LoadingSceneGame::create(test::kFixtureLevel, settings, false));
    step();
    EXPECT_EQ(ScriptedConnector::calls().back(), "rematch m-old");
    later([&] {
        pushMatch(kMatch, 0, 4, state, true);
        manager->onNativeCallback(12, kModule, {kMatch}, 0, nullptr);
    });
    step();
    EXPECT_FALSE(std::filesystem::exists(matchFile(kMatch))) << "the previous match's state is read once";
    EXPECT_FALSE(loading->isResuming());
    EXPECT_EQ(loading->getStartSettings().faction, 2) << "p-me keeps the Soviets";
    EXPECT_EQ(loading->getStartSettings().startGold, 0);
    runTo(loading, LoadingSceneGame::STEP_READY, 60);
    ASSERT_NE(loading->getGameScene(), nullptr);
    EXPECT_EQ(loading->getGameScene()->getProfilePlayer()->getFraction(), PLAYER_FRACTION_SOVIET);
}

TEST_F(LoadingSceneOnlineTest, AHostileMatchIdWritesNothingOutsideTheWritableFolder)
{
    const std::vector<char> state = onlineState(1);
    const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    for (const char* id : {"../escape", "../../tmp/escape", "a/b", ".."}) {
        SCOPED_TRACE(id);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(id, 0, 4, state)));
        EXPECT_GE(loading->getState(), LoadingSceneGame::STEP_FAILED);
        EXPECT_EQ(loading->getGameScene(), nullptr);
        EXPECT_EQ(warning(loading), "T_MULTIPLAYER_ERROR_LOADING");
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        EXPECT_EQ(entry.path().string().find("escape"), std::string::npos) << entry.path();
    }
    EXPECT_FALSE(std::filesystem::exists(writable + "../match_..%2Fescape.sav"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.sav"));
}

// A screen waiting for the other player follows its match: the turn he plays opens as any match
// on this player's turn, and the end he brings (his surrender) shows its result.
TEST_F(LoadingSceneOnlineTest, AWaitingScreenFollowsItsMatchToTheOtherPlayersTurnAndToItsEnd)
{
    const std::vector<char> state = onlineState(1);
    ASSERT_FALSE(state.empty());
    SceneLinks::loadingOnlineMatch = [](qvutil::TurnbasedMatch* handedIn) -> kite::KTScene* {
        return LoadingSceneGame::createWithTBMPMatch(handedIn);
    };
    const auto followed = [this](const std::string& matchId) -> LoadingSceneGame* {
        for (int i = 0; i < 90; ++i) {
            step();
            auto* next = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
            if (next != nullptr && next->getMatch() != nullptr && next->getMatch()->getMatchIdentifier() == matchId) {
                return next;
            }
        }
        return nullptr;
    };

    // Joined before its opener played the first turn: the start answers with a match on his turn,
    // without data; the screen names him and waits, with the way back.
    LoadingSceneGame* joining = show(LoadingSceneGame::create(17700, onlineSettings(1), false));
    step();
    later([this] {
        pushMatch("m-joined", 1, 5);
        manager->onNativeCallback(4, kModule, {"m-joined"}, 0, nullptr);
    });
    step();
    runTo(joining, LoadingSceneGame::STEP_BACK, 30);
    EXPECT_EQ(joining->getState(), LoadingSceneGame::STEP_BACK);
    EXPECT_EQ(text(joining->getSubtitle()), "T_ONLINE_THEIR_TURN");
    EXPECT_EQ(joining->getGameScene(), nullptr);
    later([this, &state] {
        pushMatch("m-joined", 0, 4, state);
        manager->onNativeCallback(20, kModule, {"m-joined"}, 0, nullptr);
    });
    LoadingSceneGame* playing = followed("m-joined");
    ASSERT_NE(playing, nullptr) << "his first turn opens the match";
    runTo(playing, LoadingSceneGame::STEP_READY, 60);
    EXPECT_NE(playing->getGameScene(), nullptr);

    // The other's turn on the board; he surrenders meanwhile: the result, without a tap.
    LoadingSceneGame* watching = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 1, 5, state)));
    runTo(watching, LoadingSceneGame::STEP_READY, 60);
    ScriptedConnector::states()["p-you"] = 3;
    later([this, &state] {
        pushMatch(kMatch, 0, 1, state);
        manager->onNativeCallback(20, kModule, {kMatch}, 0, nullptr);
    });
    ASSERT_NE(followed(kMatch), nullptr);
    for (int i = 0; i < 90 && dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()) == nullptr; ++i) {
        step();
    }
    auto* result = dynamic_cast<MultiplayerEndScene*>(director->getRunningScene());
    ASSERT_NE(result, nullptr) << "the surrender's result";
    EXPECT_TRUE(result->isRefunded()) << "a match the other player left";
    SceneLinks::loadingOnlineMatch = nullptr;
}

// Anna and Boris start a match of one map at the same moment, each on a machine whose sync has
// not brought the other's match yet: each opened one. Boris's is the older, so Anna's copy gives
// hers up and joins his. Her screen, which showed her own match, waits in his for his first turn
// without an error, follows it when it comes and plays it.
TEST_F(LoadingSceneOnlineTest, TheCopyThatGivesWayWaitsInTheOlderMatchAndPlaysItsFirstTurn)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    ASSERT_FALSE(fresh.empty());
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupSmall_01", "PopupSmall_02", "PopupSmall_03", "PopupSmall_04"}) {
        cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
    }
    SceneLinks::loadingOnlineMatch = [](qvutil::TurnbasedMatch* handedIn) -> kite::KTScene* {
        return LoadingSceneGame::createWithTBMPMatch(handedIn);
    };
    using qvplatform::LocalMatchFile;
    using qvplatform::MultiplayerBackendLocal;
    std::shared_ptr<MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    OnlineNotices::install();
    const std::string folder = service->matchFolder();
    // Anna's start opens her match: nothing of Boris's is in her folder yet.
    const int onlineLevel = 17700;
    const int variant = 8 + 16 * (OnlineMapConfig::getMapVariantId(onlineLevel) & 63);
    LoadingSceneGame* own = show(LoadingSceneGame::create(onlineLevel, onlineSettings(1), false));
    for (int i = 0; i < 10 && own->getMatch() == nullptr; ++i) {
        step();
        qvplatform::MainQueue::run();
    }
    ASSERT_NE(own->getMatch(), nullptr);
    const std::string annasId = own->getMatch()->getMatchIdentifier();
    LocalMatchFile annas;
    ASSERT_TRUE(annas.read(folder, annasId, nullptr));
    // The sync brings Boris's match of the same second, the older of the two; he took the Soviets.
    const std::string borisId = std::string(annasId.size(), '0');
    ASSERT_TRUE(borisId < annasId);
    LocalMatchFile opened;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN,
              LocalMatchFile::update(folder, borisId, true, [&annas, variant](LocalMatchFile& match) {
                  match.variant = variant;
                  match.status = LocalMatchFile::STATUS_OPEN;
                  match.activeIndex = 0;
                  match.participants = {{"p-you", "you", "Boris", 2, MultiplayerBackendLocal::PARTICIPANT_ACTIVE},
                                        {"p-me", "", "", 0, MultiplayerBackendLocal::PARTICIPANT_MATCHING}};
                  match.opener = "you";
                  match.created = annas.created;
                  return true;
              }, opened));
    look();
    look();
    auto* waiting = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
    for (int i = 0; i < 90 && (waiting == nullptr || waiting == own); ++i) {
        step();
        waiting = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
    }
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(waiting->getMatch(), nullptr);
    EXPECT_EQ(waiting->getMatch()->getMatchIdentifier(), borisId) << "her screen moved to his match";
    runTo(waiting, LoadingSceneGame::STEP_BACK, 30);
    EXPECT_EQ(warning(waiting), "(none)") << "no false error";
    EXPECT_EQ(text(waiting->getSubtitle()), "T_ONLINE_THEIR_TURN");
    EXPECT_EQ(waiting->getVersusFaction(), 1) << "the side Boris left";
    LocalMatchFile gaveUp;
    ASSERT_TRUE(gaveUp.read(folder, annasId, nullptr));
    EXPECT_EQ(gaveUp.status, LocalMatchFile::STATUS_WITHDRAWN);
    Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(popup, nullptr) << "Anna is told";
    auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "T_ONLINE_JOINED_OLDER_MATCH");

    // Boris plays his first turn (the board as the map starts it) and hands Anna the turn.
    LocalMatchFile turn;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, borisId, false, [&fresh](LocalMatchFile& match) {
        match.data = fresh;
        match.activeIndex = 1;
        ++match.turns;
        return true;
    }, turn));
    LoadingSceneGame* playing = nullptr;
    for (int i = 0; i < 6 && playing == nullptr; ++i) {
        look();
        for (int frames = 0; frames < 30 && playing == nullptr; ++frames) {
            step();
            auto* next = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
            playing = next != waiting ? next : nullptr;
        }
    }
    ASSERT_NE(playing, nullptr) << "his first turn opens the match";
    runTo(playing, LoadingSceneGame::STEP_READY, 200);
    ASSERT_EQ(playing->getState(), LoadingSceneGame::STEP_READY) << warning(playing);
    ASSERT_NE(playing->getGameScene(), nullptr);
    // Play starts the match, without a restart.
    playing->keyBackClicked();
    GameScene* game = nullptr;
    for (int i = 0; i < 120 && game == nullptr; ++i) {
        step();
        game = dynamic_cast<GameScene*>(director->getRunningScene());
    }
    EXPECT_NE(game, nullptr) << "Play opens the match";
    SceneLinks::loadingOnlineMatch = nullptr;
    OnlineNotices::purgeInstance();
}

// The other player asked for the rematch first: this player waits for his first turn on the side
// he played, and back leads to the match list.
TEST_F(LoadingSceneOnlineTest, ARematchTheOtherAskedForFirstWaitsForHisTurnAndGoesBackToTheList)
{
    const std::vector<char> state = onlineState(2);
    int lists = 0;
    SceneLinks::loadingTBMPLobby = [&lists]() -> kite::KTScene* {
        ++lists;
        return kite::KTScene::create();
    };
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 1, 5, state, true)));
    runTo(loading, LoadingSceneGame::STEP_BACK, 30);
    EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
    EXPECT_EQ(loading->getVersusFaction(), 2) << "p-me keeps the Soviets";
    EXPECT_EQ(text(loading->getSubtitle()), "T_ONLINE_THEIR_TURN");
    EXPECT_EQ(loading->getGameScene(), nullptr);
    loading->onButtonClicked(loading->getFirstButton());
    step();
    EXPECT_EQ(lists, 1);
    SceneLinks::loadingTBMPLobby = nullptr;
}

// A match file names its level; one that is no multiplayer map is refused as a damaged one.
TEST_F(LoadingSceneOnlineTest, AMatchOfALevelThatIsNoMultiplayerMapIsRefused)
{
    const std::vector<char> state = onlineState(1);
    CampaignData* campaign =
        CampaignData::getCampaignDataById(LevelData::getLevelDataById(test::kFixtureLevel)->getCampaignId());
    ASSERT_NE(campaign, nullptr);
    campaign->multiplayer = false;
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(pushMatch(kMatch, 0, 4, state)));
    runTo(loading, LoadingSceneGame::STEP_BACK, 30);
    EXPECT_EQ(warning(loading), "T_MULTIPLAYER_ERROR_LOADING");
    EXPECT_EQ(loading->getGameScene(), nullptr);
    campaign->multiplayer = true;
}

TEST_F(LoadingSceneOnlineTest, ThePendingMatchHookOpensTheMatchOutsideTheSplashOnly)
{
    EXPECT_TRUE(DeepLinkHandler::init());
    EXPECT_FALSE(DeepLinkHandler::init()) << "a second init registers nothing";
    EXPECT_EQ(manager->getDelegates("").size(), 1u);

    const std::vector<char> state = onlineState(1);
    pushMatch(kMatch, 0, 4, state);
    ScriptedConnector::pending() = kMatch;

    SplashScene* splash = SplashScene::create();
    ASSERT_NE(splash, nullptr);
    director->replaceScene(splash);
    frame();
    manager->onNativeCallback(0, kModule, {"me"}, 0, nullptr);
    EXPECT_EQ(director->getRunningScene(), splash) << "the splash opens a pending match itself";

    kite::KTScene* menu = kite::KTScene::create();
    director->replaceScene(menu);
    frame();
    ScriptedConnector::pending().clear();
    manager->onNativeCallback(0, kModule, {"me"}, 0, nullptr);
    frame();
    EXPECT_EQ(director->getRunningScene(), menu) << "no pending match, no change";

    // A popup is up (the settings whose match folder signed the service in again): the screen
    // stays, and the popup with it.
    ScriptedConnector::pending() = kMatch;
    kite::KTNode* popup = kite::KTNode::create();
    NotificationManager::sharedInstance()->addChild(popup, NotificationManager::kZOrderPopup,
                                                    NotificationManager::kTagPopup);
    manager->onNativeCallback(0, kModule, {"me"}, 0, nullptr);
    frame();
    EXPECT_EQ(director->getRunningScene(), menu) << "no match opens under a popup";
    popup->removeFromParentAndCleanup(true);

    manager->onNativeCallback(0, kModule, {"me"}, 0, nullptr);
    frame();
    EXPECT_TRUE(director->getRunningScene()->isTransitionScene()) << "the fade the other screens use";
    seconds(1.2f);
    auto* loading = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getMatch(), manager->getMatch(kMatch));
    manager->onNativeCallback(0, kModule, {"me"}, 0, nullptr);
    frame();
    EXPECT_EQ(director->getRunningScene(), loading) << "nor out of a match's loading";
}

// Anna (this device, "me") plays the first turn of a match and Boris ("you") the next, each as
// his copy plays: the tanks step forward and Boris's fires. Each turn follows from the state
// before it, the first from the map's start. A turn whose gold or units its actions do not lead
// to, or one played on another state than the agreed one, does not.
TEST_F(LoadingSceneOnlineTest, ATurnIsTakenOnlyWhenItsReplayOnTheAgreedStateEndsOnItsState)
{
    placeUnits();
    // Boris's side buys the fixture's infantry, and the tank digs in on the fixture's ground.
    UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_SOVIET, {test::kInfantry});
    sUnitData[test::kTank].canFortify = true;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        sTileCategoryData[category].canFortify = true;
    }
    const std::vector<char> fresh = onlineState(1, 8, false);
    ASSERT_FALSE(fresh.empty());
    // Anna's first turn as it would have been had her tank stayed put.
    const std::vector<char> stayed = playTurn("me", fresh, [](GameScene*) {}, false);
    const std::vector<char> anna = playTurn("me", fresh, [this](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(2.0f);
        // Dug in where it stands, paid at the display's button.
        EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), Unit::getUnitByID(3));
        auto* hud = dynamic_cast<GlobalHud*>(GameScene::getGlobalHud());
        ASSERT_NE(hud, nullptr);
        hud->getInteractionButtons(0)->onClicked();
        seconds(1.0f);
        EXPECT_EQ(100, Unit::getUnitByID(3)->getPlayer()->getSpentGold()) << "the fortification was paid";
        EXPECT_TRUE(Unit::getUnitByID(3)->getIsFortified());
    }, false);
    ASSERT_FALSE(anna.empty());
    const std::vector<char> boris = playTurn("you", anna, [this](GameScene* scene) {
        tapTile(scene, 3, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(4.0f);
        EXPECT_GT(Unit::getUnitByID(5)->getPlayer()->getLocalGold(), 0) << "the tank's hit won gold";
        // Infantry bought at the base.
        auto* buy = dynamic_cast<BuyComponent*>(Unit::getUnitByID(5)->getComponent("buy"));
        ASSERT_NE(buy, nullptr);
        tapTile(scene, 4, 3);
        buy->calculateAvailableTiles();
        ASSERT_FALSE(buy->getTargets().empty());
        const size_t before = Unit::getUnitList().size();
        // His purse holds just the price: the purchase empties it.
        Player* side = Unit::getUnitByID(5)->getPlayer();
        ASSERT_LT(side->getLocalGold(), 100);
        side->setGold(100 - side->getLocalGold());
        buy->handleTargetSelection(test::kInfantry, buy->getTargets().front());
        EXPECT_EQ(before + 1, Unit::getUnitList().size()) << "the infantry was bought";
        EXPECT_EQ(100, side->getSpentGold());
        EXPECT_EQ(0, side->getCombinedGold());
    });
    ASSERT_FALSE(boris.empty());
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check("", bytesOf(anna))) << "the first turn";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(anna), bytesOf(boris)));
    // Anna's copy shows his turn again before hers, where his purse is as the purchase left it.
    const std::vector<char> annaNext = playTurn("me", boris, [](GameScene*) {}, false);
    ASSERT_FALSE(annaNext.empty());
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(boris), bytesOf(annaNext)));

    struct Case {
        const char* name;
        std::function<void(GameScene*)> change;
        TurnCheck::Verdict verdict;
    };
    const Case cases[] = {
        {"extra gold",
         [](GameScene* scene) {
             auto* side = dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(1));
             side->setLocalGold(side->getLocalGold() + 500);
         },
         TurnCheck::Verdict::kOtherEnd},
        {"a tank hurt by nothing", [](GameScene*) { Unit::getUnitByID(4)->setCurrentHealth(Unit::getUnitByID(4)->getCurrentHealth() - 1); },
         TurnCheck::Verdict::kOtherEnd},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::vector<char> bad = forged(boris, entry.change);
        ASSERT_FALSE(bad.empty());
        EXPECT_EQ(entry.verdict, TurnCheck::check(bytesOf(anna), bytesOf(bad)));
    }
    EXPECT_EQ(TurnCheck::Verdict::kOtherStart, TurnCheck::check(bytesOf(stayed), bytesOf(boris)));
}

// The side listed second in the level may open the match: its turns come first, and one in which
// nothing was done is taken as well as one with orders. (The fixture's first state pays a stake
// under a match id of its own: its first turn's pot holds two.)
TEST_F(LoadingSceneOnlineTest, TheTurnsOfAMatchOpenedByTheSecondSideAreTakenAlsoWhenNothingWasDone)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(2, 8, false);
    ASSERT_FALSE(fresh.empty());
    const std::vector<char> idle = playTurn("me", fresh, [](GameScene*) {}, false, true);
    const std::vector<char> reply = playTurn("you", idle, [this](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(2.0f);
    }, true, true);
    const std::vector<char> idleAgain = playTurn("me", reply, [](GameScene*) {}, true, true);
    ASSERT_FALSE(idle.empty() || reply.empty() || idleAgain.empty());
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(idle), bytesOf(reply)));
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(reply), bytesOf(idleAgain)));
}

// A turn holds only what its player could have done. Each row adds to Boris's honest turn what
// a writer of the match folder could: the turn is sealed as his copy would seal it, and the
// check refuses it because the rules refuse the order, before any state is compared.
TEST_F(LoadingSceneOnlineTest, ATurnWithAnOrderItsPlayerCouldNotGiveIsRefused)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    // Boris does nothing himself: what the rows add is all his turn holds.
    const std::vector<char> boris = playTurn("you", anna, [](GameScene*) {});
    ASSERT_FALSE(anna.empty() || boris.empty());
    ASSERT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(anna), bytesOf(boris)));

    // Anna: tank 3 at (2,1), infantry 6 at (0,4). Boris: tank 4 at (3,1) with one attack, which
    // destroys a tank; base 5 at (4,3), which sells infantry only. The last column is water.
    const auto record = [](int type, int active, int passive, int player, int x, int y) {
        RecordActionData action;
        action.type = type;
        action.activeId = active;
        action.passiveId = passive;
        action.player = player;
        action.x = x;
        action.y = y;
        return action;
    };
    const auto step = [&record](int unit, int x, int y) { return record(RecordActionData::kMoveStep, unit, -1, -1, x, y); };
    const int next = -2;  // the id the next unit made gets
    struct Case {
        const char* name;
        std::vector<RecordActionData> added;
    };
    std::vector<RecordActionData> pacing;
    for (int i = 0; i < 20; ++i) {
        pacing.push_back(step(4, i % 2 == 0 ? 4 : 3, 1));
    }
    const Case cases[] = {
        {"a walk through Anna's tank", {step(4, 2, 1), step(4, 1, 1)}},
        {"a walk onto water", {step(4, 4, 1), step(4, 5, 1)}},
        {"twenty steps on the tank's action points", pacing},
        {"a jump over a cell", {step(4, 5, 1)}},
        {"a walk off the map", {step(4, 3, -1)}},
        {"Anna's infantry walks in Boris's turn", {step(6, 1, 4)}},
        {"an attack out of range", {record(RecordActionData::kAttack, 4, 6, 0, -1, -1)}},
        {"Anna's tank attacks her infantry", {record(RecordActionData::kAttack, 3, 6, 0, -1, -1)}},
        {"three attacks where one is allowed",
         {record(RecordActionData::kAttack, 4, 3, 0, -1, -1), record(RecordActionData::kAttack, 4, 6, 0, -1, -1),
          record(RecordActionData::kAttack, 4, 6, 0, -1, -1)}},
        {"a tank bought, which the base does not sell", {record(RecordActionData::kUnitCreated, next, test::kTank, 1, 4, 2)}},
        {"infantry bought far from the base", {record(RecordActionData::kUnitCreated, next, test::kInfantry, 1, 0, 0)}},
        {"infantry bought for Anna", {record(RecordActionData::kUnitCreated, next, test::kInfantry, 0, 4, 2)}},
        {"Anna's infantry removed", {record(RecordActionData::kUnitRemoved, 6, -1, -1, -1, -1)}},
        {"Anna's infantry made Soviet by a script record", {record(RecordActionData::kScriptState, 6, 0, 1, 0, 1)}},
        {"a refill with no depot near", {record(RecordActionData::kFullRefill, 4, -1, -1, -1, -1)}},
        {"a surrender for Anna", {record(RecordActionData::kSurrender, -1, -1, 0, -1, -1)}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::vector<char> bad = forged(boris, [&entry](GameScene*) {
            for (RecordActionData action : entry.added) {
                if (action.activeId == next) {
                    action.activeId = Unit::getCountUnitIDs() + 1;
                }
                ActionRecorder::sharedInstance()->recordAction(action);
            }
        });
        ASSERT_FALSE(bad.empty());
        testing::internal::CaptureStdout();
        const TurnCheck::Verdict verdict = TurnCheck::check(bytesOf(anna), bytesOf(bad));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(TurnCheck::Verdict::kOtherEnd, verdict);
        EXPECT_TRUE(log.find("is refused") != std::string::npos || log.find("outside its orders") != std::string::npos ||
                    log.find("is no order") != std::string::npos)
            << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    }
}

// Boris's aircraft has no flying time left when his turn starts: his copy brings it down before he
// acts, and the check takes that turn. A turn in which he did nothing and the aircraft stays up
// (his turn's start written as its end) is refused, though every unit it claims is the start's.
TEST_F(LoadingSceneOnlineTest, AnAircraftOutOfFlyingTimeComesDownAndATurnThatKeepsItUpIsRefused)
{
    placeUnits();
    sUnitData[test::kAircraft].maxFuel = 0;
    placeUnit(7, test::kAircraft, 1, 2, 3);
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene*) {}, false);
    bool upWhenBorisActs = true;
    const std::vector<char> boris = playTurn("you", anna, [&upWhenBorisActs](GameScene*) {
        Unit* aircraft = Unit::getUnitByID(7);
        upWhenBorisActs = aircraft != nullptr && aircraft->getCurrentHealth() > 0;
    });
    ASSERT_FALSE(anna.empty() || boris.empty());
    EXPECT_FALSE(upWhenBorisActs);
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(anna), bytesOf(boris)));

    const std::vector<char> keptUp = forged(boris, [](GameScene* scene) {
        ActionRecorder* recorder = ActionRecorder::sharedInstance();
        recorder->restoreCurrentState();
        RecordedTurn nothingDone = recorder->toRecord();
        nothingDone.actions.clear();
        recorder->takeRecord(nothingDone);
        // The aircraft's fall counted for Anna: the count goes back with it.
        dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(0))->setKills(0);
    });
    ASSERT_FALSE(keptUp.empty());
    testing::internal::CaptureStdout();
    const TurnCheck::Verdict verdict = TurnCheck::check(bytesOf(anna), bytesOf(keptUp));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TurnCheck::Verdict::kOtherEnd, verdict);
    EXPECT_NE(log.find("its aircraft 7 is still in the air with its flying time run out"), std::string::npos) << log;
}

// Boris's aircraft attacks Anna's tank beside her flak, which fires by itself: the flak fires
// back at once, out of her turn. The check takes that turn, and Anna's copy replays it whole.
TEST_F(LoadingSceneOnlineTest, AFlakThatFiresBackInTheOtherPlayersTurnIsPartOfHisTurn)
{
    placeUnits();
    UnitData& plane = sUnitData[test::kAircraft];
    plane.maxFuel = 5;
    plane.attackMode = 1;
    plane.combat.maxAttacks = 1;
    plane.combat.maxAmmunition = 5;
    plane.combat.firingRange = 1;
    plane.combat.damage = 10;
    UnitData& flak = sUnitData[test::kTruck];
    flak.category = UNIT_CATEGORY_ANTI_AIRPLANES;
    flak.maxTransportLoad = 0;
    flak.combat.hasAutoFire = true;
    flak.combat.maxAttacks = 1;
    flak.combat.maxAmmunition = 5;
    flak.combat.firingRange = 3;
    flak.combat.damage = 10;
    // Boris's aircraft 7 at (1,2) beside Anna's tank 3 at (1,1); Anna's flak 8 at (0,2).
    placeUnit(7, test::kAircraft, 1, 1, 2);
    placeUnit(8, test::kTruck, 0, 0, 2);
    const auto healthOf = [](int id) {
        Unit* unit = Unit::getUnitByID(id);
        return unit != nullptr ? unit->getCurrentHealth() : -1;
    };
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene*) {}, false);
    int planeAfter = -1;
    const std::vector<char> boris = playTurn("you", anna, [this, &planeAfter, &healthOf](GameScene* scene) {
        tapTile(scene, 1, 2);
        seconds(0.5f);
        tapTile(scene, 1, 1);
        seconds(0.5f);
        tapTile(scene, 1, 1);
        seconds(6.0f);
        planeAfter = healthOf(7);
    });
    ASSERT_FALSE(anna.empty() || boris.empty());
    EXPECT_EQ(planeAfter, sUnitData[test::kAircraft].maxHealth - 10) << "the flak fired back";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(anna), bytesOf(boris)));
    int planeReplayed = -1;
    const std::vector<char> annaAgain =
        playTurn("me", boris, [&planeReplayed, &healthOf](GameScene*) { planeReplayed = healthOf(7); });
    EXPECT_EQ(planeReplayed, planeAfter) << "Anna's copy replayed the flak's fire";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(boris), bytesOf(annaAgain)));
}

// Boris gives his orders as a person does, each shown as it goes, through the one door: a capture
// that walks to its building first and digging in; boarding (the infantry walks to the truck),
// unloading and leaving the hole; a walk, a supply that walks to its target first, bought supply
// and hiding. Each of his turns is taken by the check, and Anna's copy replays it to the state his
// copy sent (her own next turn follows from it).
TEST_F(LoadingSceneOnlineTest, APersonsOrdersOfEveryKindAreTakenByTheCheckAndReplayedByTheOtherCopy)
{
    placeUnits();
    sUnitData[test::kInfantry].canCapture = true;
    sUnitData[test::kBase].isCapturable = true;
    sUnitData[test::kInfantry].canCamouflage = true;
    sUnitData[test::kTank].fuelPerSupply = 10;
    sUnitData[test::kTruck].maxTransportLoad = 1;
    sUnitData[test::kTruck].maxSupplyLoad = 3;
    sUnitData[test::kTruck].canSupplyGroundUnits = true;
    for (int category = 0; category < sTileCategoriesSize; ++category) {
        sTileCategoryData[category].canFortify = true;
        sTileCategoryData[category].canCamouflage = true;
    }
    // Boris's infantry 7 at (3,3) and truck 8 at (3,4); a base nobody owns at (1,3).
    placeUnit(7, test::kInfantry, 1, 3, 3);
    placeUnit(8, test::kTruck, 1, 3, 4);
    placeUnit(9, test::kBase, -1, 1, 3);
    const auto give = [this](const Order& order) {
        EXPECT_TRUE(UnitOrders::give(order)) << OrderKinds::of(order.kind).name;
        seconds(4.0f);
    };
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene*) {}, false);
    bool firstDone = false;
    const std::vector<char> boris = playTurn("you", anna, [&give, &firstDone](GameScene*) {
        give(UnitOrders::of(Order::kCapture, 7, 9));
        give(UnitOrders::of(Order::kFortify, 4));
        Unit* base = Unit::getUnitByID(9);
        firstDone = base != nullptr && base->getSideIndex() == 1 && Unit::getUnitByID(4)->getIsFortified();
    });
    ASSERT_FALSE(anna.empty() || boris.empty());
    EXPECT_TRUE(firstDone) << "the base is Boris's and his tank dug in";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(anna), bytesOf(boris)));
    const std::vector<char> annaAgain = playTurn("me", boris, [](GameScene*) {});
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(boris), bytesOf(annaAgain)));

    bool secondDone = false;
    const std::vector<char> borisAgain = playTurn("you", annaAgain, [&give, &secondDone](GameScene*) {
        give(UnitOrders::of(Order::kBoard, 7, 8));
        const bool aboard = Unit::getUnitByID(7)->getTransportingUnit() == Unit::getUnitByID(8);
        Unit* truck = Unit::getUnitByID(8);
        give(UnitOrders::of(Order::kUnload, 8, 7, truck->getMapPositionX() - 1, truck->getMapPositionY()));
        give(UnitOrders::of(Order::kLeaveFortification, 4));
        secondDone = aboard && Unit::getUnitByID(7)->getTransportingUnit() == nullptr &&
                     !Unit::getUnitByID(4)->getIsFortified();
    });
    ASSERT_FALSE(borisAgain.empty());
    EXPECT_TRUE(secondDone) << "the infantry went aboard and off again, the tank out of its hole";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(annaAgain), bytesOf(borisAgain)));
    const std::vector<char> annaThird = playTurn("me", borisAgain, [](GameScene*) {});
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(borisAgain), bytesOf(annaThird)));

    // The tank drives a cell and the truck brings it fuel from two cells off (walking beside it
    // first) and buys its store full again; the infantry hides.
    bool thirdDone = false;
    const std::vector<char> borisThird = playTurn("you", annaThird, [&give, &thirdDone](GameScene*) {
        Unit* tank = Unit::getUnitByID(4);
        Order drive;
        drive.kind = Order::kWalk;
        drive.unitId = 4;
        drive.path = {Coordinate{tank->getMapPositionX(), tank->getMapPositionY() + 1}};
        give(drive);
        const int fuelBefore = tank->getCurrentFuel();
        give(UnitOrders::of(Order::kSupply, 8, 4));
        give(UnitOrders::of(Order::kSupplyFill, 8));
        give(UnitOrders::of(Order::kCamouflage, 7));
        thirdDone = tank->getCurrentFuel() > fuelBefore && Unit::getUnitByID(7)->getIsCamouflaged();
    });
    ASSERT_FALSE(borisThird.empty());
    EXPECT_TRUE(thirdDone) << "the tank refuelled by the truck, the infantry hidden";
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(annaThird), bytesOf(borisThird)));
    const std::vector<char> annaFourth = playTurn("me", borisThird, [](GameScene*) {});
    EXPECT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(borisThird), bytesOf(annaFourth)));
}

// What a writer of the match folder could change in Boris's honest turn beyond its orders, each
// row resealed as his copy would seal it: its layout, either side's fields, his purse. Each is
// refused, and the screen says why with the row's line; the purse rows within what he may have
// bought in the store between his turns are taken.
TEST_F(LoadingSceneOnlineTest, EveryForgedFieldOfATurnIsRefusedWithTheLineThePlayerSees)
{
    placeUnits();
    UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_SOVIET, {test::kInfantry});
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene*) {}, false);
    const std::vector<char> boris = playTurn("you", anna, [](GameScene*) {});
    const std::vector<char> annaAgain = playTurn("me", boris, [](GameScene*) {});
    // Boris's second turn: infantry bought at his base, paid from his purse (no match gold).
    const std::vector<char> borisAgain = playTurn("you", annaAgain, [this](GameScene* scene) {
        auto* buy = dynamic_cast<BuyComponent*>(Unit::getUnitByID(5)->getComponent("buy"));
        ASSERT_NE(buy, nullptr);
        tapTile(scene, 4, 3);
        buy->calculateAvailableTiles();
        ASSERT_FALSE(buy->getTargets().empty());
        buy->handleTargetSelection(test::kInfantry, buy->getTargets().front());
        EXPECT_EQ(100, Unit::getUnitByID(5)->getPlayer()->getSpentGold());
    });
    ASSERT_FALSE(anna.empty() || boris.empty() || annaAgain.empty() || borisAgain.empty());
    ASSERT_EQ(TurnCheck::Verdict::kFollows, TurnCheck::check(bytesOf(annaAgain), bytesOf(borisAgain)));
    MatchRecord agreed;
    ASSERT_TRUE(SavegameCheck::read(bytesOf(annaAgain), "agreed", true, agreed));
    const int agreedPurse = agreed.sides[1].gold;
    const int most = agreedPurse + OnlineStakes::kPurseGrowthBetweenTurns;

    struct Case {
        const char* name;
        std::function<void(MatchRecord&)> change;
        TurnCheck::Verdict verdict;
        // Whether the seal is made anew for the changed state, as a forger's copy would.
        bool resealed = true;
    };
    const Case cases[] = {
        {"no seal", [](MatchRecord& turn) { turn.sealed = false; }, TurnCheck::Verdict::kOtherLayout},
        {"written in version 7's layout", [](MatchRecord& turn) { turn.version = 7; }, TurnCheck::Verdict::kOtherLayout},
        {"written in version 4's layout", [](MatchRecord& turn) { turn.version = 4; }, TurnCheck::Verdict::kOtherLayout},
        {"Anna renamed", [](MatchRecord& turn) { turn.sides[0].name = "Mallory"; }, TurnCheck::Verdict::kOtherSides},
        {"Boris renamed", [](MatchRecord& turn) { turn.sides[1].name = "Mallory"; }, TurnCheck::Verdict::kOtherSides},
        {"Anna's place given to another player", [](MatchRecord& turn) { turn.sides[0].participantId = "p-mallory"; },
         TurnCheck::Verdict::kOtherSides},
        {"Anna's experience", [](MatchRecord& turn) { turn.sides[0].xp += 500; }, TurnCheck::Verdict::kOtherSides},
        {"Boris's experience below nothing", [](MatchRecord& turn) { turn.sides[1].xp = -1; }, TurnCheck::Verdict::kUnreadable},
        {"Anna's kills", [](MatchRecord& turn) { turn.sides[0].kills += 3; }, TurnCheck::Verdict::kOtherSides},
        {"Boris's kills with nothing destroyed", [](MatchRecord& turn) { turn.sides[1].kills += 1; },
         TurnCheck::Verdict::kOtherSides},
        {"Boris's captures with nothing taken", [](MatchRecord& turn) { turn.sides[1].capturedBuildings += 1; },
         TurnCheck::Verdict::kOtherSides},
        {"Boris's purchases counted twice", [](MatchRecord& turn) { turn.sides[1].boughtUnits += 1; },
         TurnCheck::Verdict::kOtherSides},
        {"Anna's spending", [](MatchRecord& turn) { turn.sides[0].spentGold += 100; }, TurnCheck::Verdict::kOtherEnd},
        {"Anna's script calls", [](MatchRecord& turn) { turn.sides[0].aiCalculationEnabled = !turn.sides[0].aiCalculationEnabled; },
         TurnCheck::Verdict::kOtherSides},
        {"Anna's computer remembers her own infantry as an enemy",
         [](MatchRecord& turn) { turn.knownEnemies[0].push_back({6, 0, 4}); }, TurnCheck::Verdict::kOtherSides},
        {"an order for the squad of Anna's infantry",
         [](MatchRecord& turn) { turn.squadOrders.push_back({6, 2, -1}); }, TurnCheck::Verdict::kOtherSides},
        {"Anna's purse", [](MatchRecord& turn) { turn.sides[0].gold += 1000; }, TurnCheck::Verdict::kOtherPurse},
        {"Anna's purse emptied", [](MatchRecord& turn) { turn.sides[0].gold = 0; }, TurnCheck::Verdict::kOtherPurse},
        {"Boris's purse beyond the store's", [most](MatchRecord& turn) { turn.sides[1].gold = most + 1; },
         TurnCheck::Verdict::kOtherPurse},
        {"Boris's purse all the store sold, his purchase unpaid", [most](MatchRecord& turn) { turn.sides[1].gold = most; },
         TurnCheck::Verdict::kOtherPurse},
        {"Boris's purse all the store sold, his purchase paid", [most](MatchRecord& turn) { turn.sides[1].gold = most - 100; },
         TurnCheck::Verdict::kFollows},
        {"Boris's purse with a pack bought between his turns",
         [](MatchRecord& turn) { turn.sides[1].gold += 25000; }, TurnCheck::Verdict::kFollows},
        {"Boris's purse spent elsewhere between his turns", [](MatchRecord& turn) { turn.sides[1].gold = 0; },
         TurnCheck::Verdict::kFollows},
        {"Boris's purse below nothing", [](MatchRecord& turn) { turn.sides[1].gold = -100; },
         TurnCheck::Verdict::kUnreadable},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        MatchRecord turn;
        ASSERT_TRUE(SavegameCheck::read(bytesOf(borisAgain), "turn", true, turn));
        entry.change(turn);
        if (entry.resealed) {
            turn.seal.end = MatchState::of(turn).agreedHash();
        }
        DataBytesWriter out;
        turn.write(&out);
        testing::internal::CaptureStdout();
        const TurnCheck::Verdict verdict = TurnCheck::check(bytesOf(annaAgain), out.bytes());
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(entry.verdict, verdict) << TurnCheck::describe(verdict) << "\n"
                                          << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        const std::string line = TurnCheck::refusalLine(entry.verdict);
        EXPECT_EQ(line, TurnCheck::refusalLine(verdict));
        if (entry.verdict != TurnCheck::Verdict::kFollows) {
            EXPECT_NE(qvutil::Language::getString(line.c_str()), "") << "the player is told why";
        }
    }
}

// The match service of the game: Anna's copy on a match folder, whose other player Boris writes
// into the folder as his copy would. Anna's last turn is hers; Boris's turn comes in as a claim.
// Opening the match checks it: a turn whose gold its actions do not give is refused, the screen
// says so with the way back, the match stays as Anna left it and the turn goes back to Boris; the
// turn he plays honestly then opens as any turn does.
TEST_F(LoadingSceneOnlineTest, OpeningAMatchChecksTheOtherPlayersTurnAndRefusesOneThatDoesNotFollow)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    const std::vector<char> boris = playTurn("you", anna, [this](GameScene* scene) {
        tapTile(scene, 3, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(4.0f);
    });
    const std::vector<char> richer = forged(boris, [](GameScene* scene) {
        dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(1))->setLocalGold(900);
    });
    ASSERT_FALSE(anna.empty() || boris.empty() || richer.empty());

    // The game's own match service from here on.
    using qvplatform::LocalMatchFile;
    using qvplatform::MultiplayerBackendLocal;
    std::shared_ptr<MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr);
    ASSERT_TRUE(service->isSignedIn());
    const std::string folder = service->matchFolder();
    const std::string id = "m-checked";
    LocalMatchFile written;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    manager->sendTurnData(id, "", anna.size(), anna.data(), "");
    look();
    // Boris's copy writes its turn over Anna's.
    const auto borisWrites = [&](const std::vector<char>& turn) {
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [&turn](LocalMatchFile& match) {
            match.data = turn;
            match.activeIndex = 0;
            ++match.turns;
            return true;
        }, written));
        look();
        look();
    };
    borisWrites(richer);
    qvutil::TurnbasedMatch* running = manager->getMatch(id);
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN) << "shown as it came";
    LoadingSceneGame* refusing = show(LoadingSceneGame::createWithTBMPMatch(running));
    runTo(refusing, LoadingSceneGame::STEP_BACK, 200);
    EXPECT_EQ(refusing->getState(), LoadingSceneGame::STEP_BACK);
    EXPECT_EQ(warning(refusing), "T_ONLINE_TURN_REFUSED");
    EXPECT_EQ(refusing->getGameScene(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(matchFile(id))) << "the refused turn became no match file";
    LocalMatchFile returned;
    ASSERT_TRUE(returned.read(folder, id, nullptr));
    EXPECT_EQ(returned.returnedWrite, written.writeId) << "the turn goes back to Boris";
    EXPECT_EQ(returned.activeIndex, 1);
    EXPECT_EQ(bytesOf(returned.data), bytesOf(anna));
    look();
    EXPECT_EQ(manager->getMatch(id)->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN);

    borisWrites(boris);
    running = manager->getMatch(id);
    ASSERT_EQ(bytesOf(std::vector<char>(running->getData(), running->getData() + running->getDataSize())),
              bytesOf(boris));
    LoadingSceneGame* taking = show(LoadingSceneGame::createWithTBMPMatch(running));
    runTo(taking, LoadingSceneGame::STEP_READY, 200);
    EXPECT_EQ(taking->getState(), LoadingSceneGame::STEP_READY);
    EXPECT_NE(taking->getGameScene(), nullptr);
    std::ifstream stored(matchFile(id), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>()), bytesOf(boris));
    MultiplayerBackendLocal::Claim claim;
    EXPECT_FALSE(service->pendingClaim(id, claim)) << "taken";
}


// Anna's copy first sees a match in the folder (a new data folder, or a match she joined with
// turns already played): it holds no state both players agreed on. A match on its first turn is
// checked from the map's start and opens; one with a later turn cannot be checked, is not taken
// (no match file, no match built) and the screen says so.
TEST_F(LoadingSceneOnlineTest, AFirstSightOfAMatchTakesOnlyAFirstTurnCheckedFromTheMapsStart)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    const std::vector<char> boris = playTurn("you", anna, [this](GameScene* scene) {
        tapTile(scene, 3, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(4.0f);
    });
    ASSERT_FALSE(fresh.empty() || anna.empty() || boris.empty());
    using qvplatform::LocalMatchFile;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    struct Case {
        const char* name;
        const std::vector<char>* state;
        bool opens;
    };
    const Case cases[] = {
        {"the map's start", &fresh, true},
        {"a turn played after Anna's first", &boris, false},
    };
    int made = 0;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string id = "m-first-sight-" + std::to_string(++made);
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(service->matchFolder(), id, *entry.state));
        look();
        qvutil::TurnbasedMatch* running = manager->getMatch(id);
        ASSERT_NE(running, nullptr);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(running));
        runTo(loading, entry.opens ? LoadingSceneGame::STEP_READY : LoadingSceneGame::STEP_BACK, 200);
        if (entry.opens) {
            EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_READY);
            EXPECT_NE(loading->getGameScene(), nullptr);
            continue;
        }
        EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
        EXPECT_EQ(warning(loading), "T_ONLINE_MATCH_UNCHECKABLE");
        EXPECT_EQ(loading->getGameScene(), nullptr);
        EXPECT_FALSE(std::filesystem::exists(matchFile(id))) << "the unchecked state became no match file";
        qvplatform::MultiplayerBackendLocal::Claim claim;
        EXPECT_TRUE(service->pendingClaim(id, claim)) << "not taken";
        LocalMatchFile inFolder;
        ASSERT_TRUE(inFolder.read(service->matchFolder(), id, nullptr));
        EXPECT_EQ(inFolder.returnedWrite, 0u) << "nor given back: this copy holds no state to give back";
    }
}

// Boris's copy writes that Anna lost the match, her data unchanged: she never surrendered and
// still has her units. Her copy checks the claim when the match opens: no turn of Boris's led to
// her loss, so the result is not taken: no result screen, no pot settled, the match given back as
// it stood, and the screen says so.
TEST_F(LoadingSceneOnlineTest, AResultOfAnnasLossThatNoTurnOfBorisBringsIsRefused)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    ASSERT_FALSE(fresh.empty() || anna.empty());
    using qvplatform::LocalMatchFile;
    using qvplatform::MultiplayerBackendLocal;
    std::shared_ptr<MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    const std::string folder = service->matchFolder();
    const std::string id = "m-forged-result";
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    manager->sendTurnData(id, "", anna.size(), anna.data(), "");
    look();
    const int purse = PlayerProfile::sharedInstance()->getGold();
    LocalMatchFile forged;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [](LocalMatchFile& match) {
        match.status = LocalMatchFile::STATUS_FINISHED;
        match.participants[0].state = MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED;
        match.participants[1].state = MultiplayerBackendLocal::PARTICIPANT_WON;
        return true;
    }, forged));
    look();
    look();
    qvutil::TurnbasedMatch* ended = manager->getMatch(id);
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(ended->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_OVER) << "shown as it came";
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(ended));
    runTo(loading, LoadingSceneGame::STEP_BACK, 200);
    EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
    EXPECT_EQ(warning(loading), "T_ONLINE_RESULT_REFUSED");
    EXPECT_EQ(loading->getGameScene(), nullptr);
    for (int i = 0; i < 30; ++i) {
        step();
        EXPECT_EQ(dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()), nullptr) << "no result screen";
    }
    EXPECT_EQ(PlayerProfile::sharedInstance()->getGold(), purse);
    EXPECT_FALSE(OnlineStakes::isSettled(id, "p-me")) << "no pot settled on a result not taken";
    LocalMatchFile returned;
    ASSERT_TRUE(returned.read(folder, id, nullptr));
    EXPECT_EQ(returned.returnedWrite, forged.writeId);
    EXPECT_FALSE(returned.isOver());
    EXPECT_EQ(returned.participants[0].state, MultiplayerBackendLocal::PARTICIPANT_ACTIVE);
    EXPECT_EQ(bytesOf(returned.data), bytesOf(anna));
    look();
    EXPECT_EQ(manager->getMatch(id)->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN);
}

// Boris's copy writes an end of the match that no turn of his brings: Anna's loss in either lost
// state (with his data unchanged or with an honest turn of his that leaves her units standing), a
// draw, her leave, or her running match withdrawn. Each is a claim her copy refuses: the screen
// says so, no result screen, no pot paid or settled, and the match goes back to Boris as it stood.
TEST_F(LoadingSceneOnlineTest, AnEndOfTheMatchThatNoTurnBringsIsRefusedAndGivenBack)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    const std::vector<char> boris = playTurn("you", anna, [](GameScene*) {});
    ASSERT_FALSE(fresh.empty() || anna.empty() || boris.empty());
    using qvplatform::LocalMatchFile;
    using qvplatform::MultiplayerBackendLocal;
    std::shared_ptr<MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    const std::string folder = service->matchFolder();
    struct Case {
        const char* name;
        int status;
        int anna;
        int boris;
        const std::vector<char>* data;
        // Checked when the match opens; else no turn could bring it, and it goes back at once.
        bool claim;
    };
    const Case cases[] = {
        {"Anna lost (4) in a finished match", LocalMatchFile::STATUS_FINISHED, MultiplayerBackendLocal::PARTICIPANT_LOST,
         MultiplayerBackendLocal::PARTICIPANT_WON, &anna, true},
        {"Anna lost (4) after an honest turn of Boris", LocalMatchFile::STATUS_FINISHED,
         MultiplayerBackendLocal::PARTICIPANT_LOST, MultiplayerBackendLocal::PARTICIPANT_WON, &boris, true},
        {"Anna lost (6) after an honest turn of Boris", LocalMatchFile::STATUS_ENDED,
         MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED, MultiplayerBackendLocal::PARTICIPANT_WON, &boris, true},
        {"both drawn", LocalMatchFile::STATUS_FINISHED, MultiplayerBackendLocal::PARTICIPANT_DRAWN,
         MultiplayerBackendLocal::PARTICIPANT_DRAWN, &anna, true},
        {"both drawn after an honest turn of Boris", LocalMatchFile::STATUS_FINISHED,
         MultiplayerBackendLocal::PARTICIPANT_DRAWN, MultiplayerBackendLocal::PARTICIPANT_DRAWN, &boris, true},
        {"Anna left", LocalMatchFile::STATUS_ENDED, MultiplayerBackendLocal::PARTICIPANT_LEFT,
         MultiplayerBackendLocal::PARTICIPANT_WON, &anna, false},
        {"withdrawn while running", LocalMatchFile::STATUS_WITHDRAWN, MultiplayerBackendLocal::PARTICIPANT_ACTIVE,
         MultiplayerBackendLocal::PARTICIPANT_ACTIVE, &anna, false},
    };
    int made = 0;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string id = "m-forged-end-" + std::to_string(++made);
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
        look();
        manager->sendTurnData(id, "", anna.size(), anna.data(), "");
        look();
        const int purse = PlayerProfile::sharedInstance()->getGold();
        LocalMatchFile forged;
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [&entry](LocalMatchFile& match) {
            match.status = entry.status;
            match.participants[0].state = entry.anna;
            match.participants[1].state = entry.boris;
            match.data = *entry.data;
            ++match.turns;
            return true;
        }, forged));
        look();
        look();
        qvutil::TurnbasedMatch* ended = manager->getMatch(id);
        ASSERT_NE(ended, nullptr);
        qvplatform::MultiplayerBackendLocal::Claim claim;
        EXPECT_EQ(entry.claim, service->pendingClaim(id, claim));
        if (entry.claim) {
            LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(ended));
            runTo(loading, LoadingSceneGame::STEP_BACK, 200);
            EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
            EXPECT_EQ(warning(loading), "T_ONLINE_RESULT_REFUSED");
            EXPECT_EQ(loading->getGameScene(), nullptr);
            for (int i = 0; i < 10; ++i) {
                step();
                EXPECT_EQ(dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()), nullptr)
                    << "no result screen";
            }
        } else {
            EXPECT_EQ(ended->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN) << "given back at once";
        }
        EXPECT_EQ(PlayerProfile::sharedInstance()->getGold(), purse) << "no pot paid";
        EXPECT_FALSE(OnlineStakes::isSettled(id, "p-me"));
        LocalMatchFile returned;
        ASSERT_TRUE(returned.read(folder, id, nullptr));
        EXPECT_EQ(returned.returnedWrite, forged.writeId) << "given back";
        EXPECT_FALSE(returned.isOver());
        EXPECT_EQ(returned.status, LocalMatchFile::STATUS_ACTIVE);
        EXPECT_EQ(returned.participants[0].state, MultiplayerBackendLocal::PARTICIPANT_ACTIVE);
        EXPECT_EQ(bytesOf(returned.data), bytesOf(anna));
    }
}

// Anna ends a turn while the match folder takes no writes: the turn is kept. Her game ends and
// starts again while it still takes none; once it does, the kept turn goes by itself and she is
// told so, as she would have been had her game run on.
TEST_F(LoadingSceneOnlineTest, AKeptTurnThatGoesAfterARestartIsToldToItsPlayer)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    ASSERT_FALSE(fresh.empty());
    using qvplatform::LocalMatchFile;
    // The notice's popup.
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupSmall_01", "PopupSmall_02", "PopupSmall_03", "PopupSmall_04"}) {
        cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
    }
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    OnlineNotices::install();
    const std::string folder = service->matchFolder();
    const std::string id = "m-kept-over-a-restart";
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    {
        qvtest::FolderRefusingWrites refusing(folder);
        if (!refusing.refuses()) {
            OnlineNotices::purgeInstance();
            GTEST_SKIP() << "the file system lets nothing refuse root's writes";
        }
        manager->sendTurnData(id, "", fresh.size(), fresh.data(), "");
        for (int i = 0; i < 40 && !service->hasUnsentTurn(id); ++i) {
            look();
        }
        ASSERT_TRUE(service->hasUnsentTurn(id));
        // The game ends and starts again, its notices installed as the start-up does.
        OnlineNotices::purgeInstance();
        service.reset();
        service = startLocalService();
        ASSERT_TRUE(service != nullptr && service->isSignedIn());
        OnlineNotices::install();
        look();
        ASSERT_TRUE(service->hasUnsentTurn(id)) << "kept across the restart";
    }
    for (int i = 0; i < 10 && service->hasUnsentTurn(id); ++i) {
        look();
    }
    ASSERT_FALSE(service->hasUnsentTurn(id)) << "the kept turn went once the folder took it";
    seconds(1.0f);
    Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(popup, nullptr) << "Anna is told";
    auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "T_ONLINE_TURN_SENT");
    OnlineNotices::purgeInstance();
}

// The folder took Anna's kept turn while her game was closed: it goes at the next start's sign-in,
// while the splash runs and no popup can be drawn (the service's notice comes then). She is told
// on the first screen after the splash.
TEST_F(LoadingSceneOnlineTest, AKeptTurnThatWentDuringTheSplashIsToldOnTheFirstScreenAfter)
{
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupSmall_01", "PopupSmall_02", "PopupSmall_03", "PopupSmall_04"}) {
        cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
    }
    SplashScene* splash = SplashScene::create();
    ASSERT_NE(splash, nullptr);
    director->replaceScene(splash);
    frame();
    // It stands still: its own start of the services is not this test's.
    splash->unscheduleUpdate();
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService(true);
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    ASSERT_NE(OnlineNotices::getInstance(), nullptr);
    // What the service's sign-in tells of the kept turn it sent.
    OnlineNotices::getInstance()->tell(qvplatform::MultiplayerBackendLocal::Notice::TURN_SENT, "m-kept", "", "Boris");
    seconds(1.0f);
    ASSERT_EQ(director->getRunningScene(), splash);
    EXPECT_EQ(NotificationManager::sharedInstance()->getTopPopup(), nullptr) << "nothing drawn over the splash";
    director->replaceScene(kite::KTScene::create());
    seconds(1.0f);
    Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(popup, nullptr) << "Anna is told on the screen after the splash";
    auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "T_ONLINE_TURN_SENT");
    OnlineNotices::purgeInstance();
}

// Anna ends her turn and her game is killed before the service kept it: nothing of it reached the
// match service (here the test's connector, which takes the turn and answers nothing). Her game
// starts again and the match opens on her turn from its start: she is told her ended turn never
// went. Had it gone (the match waits for Boris), she is told nothing; either way once only.
TEST_F(LoadingSceneOnlineTest, AnEndedTurnAKillStoppedBeforeItWentIsToldWhenTheMatchOpensAgain)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    ASSERT_FALSE(fresh.empty() || anna.empty());
    const std::string mark = matchFile(kMatch) + ".ended";
    ASSERT_TRUE(std::filesystem::exists(mark)) << "the ended turn is marked until the service has it";
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupSmall_01", "PopupSmall_02", "PopupSmall_03", "PopupSmall_04"}) {
        cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
    }
    using qvplatform::LocalMatchFile;
    struct Case {
        const char* id;
        const std::vector<char>* inFolder;
        int active;
        bool told;
    };
    const Case cases[] = {
        {"m-ended-went", &anna, 1, false},
        {"m-ended-lost", &fresh, 0, true},
    };
    // The mark each case's end of turn left, as the game was killed.
    for (const Case& entry : cases) {
        std::filesystem::copy_file(mark, matchFile(entry.id) + ".ended");
    }
    std::filesystem::remove(mark);
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.id);
        LocalMatchFile written;
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN,
                  LocalMatchFile::update(service->matchFolder(), entry.id, true, [&entry](LocalMatchFile& match) {
                      match.status = LocalMatchFile::STATUS_ACTIVE;
                      match.activeIndex = entry.active;
                      match.participants = {
                          {"p-me", "me", "Anna", 1, qvplatform::MultiplayerBackendLocal::PARTICIPANT_ACTIVE},
                          {"p-you", "you", "Boris", 2, qvplatform::MultiplayerBackendLocal::PARTICIPANT_ACTIVE}};
                      match.data = *entry.inFolder;
                      return true;
                  }, written));
        look();
        for (int open = 0; open < 2; ++open) {
            qvutil::TurnbasedMatch* running = manager->getMatch(entry.id);
            ASSERT_NE(running, nullptr);
            show(LoadingSceneGame::createWithTBMPMatch(running));
            seconds(1.0f);
            Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
            auto* label = popup != nullptr ? dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode()) : nullptr;
            if (entry.told && open == 0) {
                ASSERT_NE(label, nullptr) << "Anna is told";
                EXPECT_EQ(std::string(label->getString()), "T_ONLINE_TURN_NOT_SENT");
                popup->onOkClicked(nullptr);
                seconds(1.0f);
            } else {
                EXPECT_EQ(label, nullptr) << (open == 0 ? "the turn went" : "told once");
            }
            EXPECT_FALSE(std::filesystem::exists(matchFile(entry.id) + ".ended")) << "the mark is gone";
        }
    }
}

// Anna's game sent her turn and started again; then the folder holds another write over the
// revision her turn was played on, which a sync kept in its place and which leaves the match on
// her turn. Her game tells her the turn is hers to play again, and the match opens on her turn,
// from the state she played it on.
TEST_F(LoadingSceneOnlineTest, ATurnLostToAnotherWriteOfTheSameMomentIsOfferedAgainWithANotice)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    ASSERT_FALSE(fresh.empty() || anna.empty());
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"PopupSmall_01", "PopupSmall_02", "PopupSmall_03", "PopupSmall_04"}) {
        cache->addSpriteFrame(cache->spriteFrameByName("BlueUnit"), name);
    }
    using qvplatform::LocalMatchFile;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    const std::string folder = service->matchFolder();
    const std::string id = "m-offered-again";
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    LocalMatchFile before;
    ASSERT_TRUE(before.read(folder, id, nullptr));
    manager->sendTurnData(id, "", anna.size(), anna.data(), "");
    look();
    // Her game starts again, its notices installed as the start-up does.
    service.reset();
    service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    OnlineNotices::install();
    LocalMatchFile other = before;
    other.becomeNextRevisionOf(before, true);
    ASSERT_TRUE(other.write(folder));
    look();
    look();
    seconds(1.0f);
    Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
    ASSERT_NE(popup, nullptr) << "Anna is told";
    auto* label = dynamic_cast<kite::KTLabelTTF*>(popup->getCurrentContentNode());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "T_ONLINE_TURN_OFFERED_AGAIN");
    qvutil::TurnbasedMatch* running = manager->getMatch(id);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getGameState(), qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN);
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(running));
    runTo(loading, LoadingSceneGame::STEP_READY, 200);
    EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_READY);
    EXPECT_NE(loading->getGameScene(), nullptr);
    std::ifstream stored(matchFile(id), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>()), bytesOf(fresh))
        << "the state she played her turn on";
    OnlineNotices::purgeInstance();
}

// Anna's game is killed while it writes her turn: after keeping it, after renaming it into the
// folder, after keeping it as sent. Her game starts again, and Boris's honest turn, played on hers,
// arrives: opening the match checks it against her turn and takes it, whichever step the kill cut.
TEST_F(LoadingSceneOnlineTest, AKillAtAnyStepOfAWriteLeavesTheOtherPlayersNextTurnTaken)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    const std::vector<char> boris = playTurn("you", anna, [this](GameScene* scene) {
        tapTile(scene, 3, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
        seconds(4.0f);
    });
    ASSERT_FALSE(fresh.empty() || anna.empty() || boris.empty());
    using qvplatform::LocalMatchFile;
    using Step = qvplatform::MultiplayerBackendLocal::WriteStep;
    int made = 0;
    for (const Step stop : {Step::KEPT_UNSENT, Step::FOLDER_WRITTEN, Step::KEPT_SENT}) {
        SCOPED_TRACE("killed after step " + std::to_string(static_cast<int>(stop)));
        std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
        ASSERT_TRUE(service != nullptr && service->isSignedIn());
        const std::string folder = service->matchFolder();
        const std::string id = "m-killed-" + std::to_string(++made);
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
        look();
        service->setWriteStop([stop](Step step) { return step == stop; });
        manager->sendTurnData(id, "", anna.size(), anna.data(), "");
        look();
        service.reset();
        service = startLocalService();
        ASSERT_TRUE(service != nullptr && service->isSignedIn());
        look();
        LocalMatchFile inFolder;
        ASSERT_TRUE(inFolder.read(folder, id, nullptr));
        ASSERT_TRUE(bytesOf(inFolder.data) == bytesOf(anna)) << "Anna's turn is in the folder once her game runs again";
        LocalMatchFile written;
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [&boris](LocalMatchFile& match) {
            match.data = boris;
            match.activeIndex = 0;
            ++match.turns;
            return true;
        }, written));
        look();
        look();
        qvutil::TurnbasedMatch* running = manager->getMatch(id);
        ASSERT_NE(running, nullptr);
        LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(running));
        runTo(loading, LoadingSceneGame::STEP_READY, 200);
        EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_READY) << warning(loading);
        EXPECT_NE(loading->getGameScene(), nullptr);
        std::ifstream stored(matchFile(id), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), std::istreambuf_iterator<char>()), bytesOf(boris));
        director->replaceScene(kite::KTScene::create());
        step();
        step();
    }
}

// A turn the folder does not take is kept; once it went by itself the overlay says it went and
// follows the match again, here to the surrender the other player sent meanwhile.
TEST_F(LoadingSceneOnlineTest, AKeptTurnThatWentLaterLetsTheOverlayFollowTheMatchToItsEnd)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    ASSERT_FALSE(fresh.empty());
    using qvplatform::LocalMatchFile;
    using qvplatform::MultiplayerBackendLocal;
    std::shared_ptr<MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr);
    ASSERT_TRUE(service->isSignedIn());
    OnlineNotices::install();
    const std::string folder = service->matchFolder();
    const std::string id = "m-kept";
    LocalMatchFile written;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(manager->getMatch(id)));
    runTo(loading, LoadingSceneGame::STEP_READY, 200);
    GameScene* scene = loading->getGameScene();
    ASSERT_NE(scene, nullptr);
    tap();
    for (int i = 0; i < 90 && director->getRunningScene() != scene; ++i) {
        step();
    }
    ASSERT_EQ(director->getRunningScene(), scene);
    seconds(4.0f);
    TurnHandler* turns = scene->getTurnHandler();
    {
        qvtest::FolderRefusingWrites refusing(folder);
        if (!refusing.refuses()) {
            OnlineNotices::purgeInstance();
            GTEST_SKIP() << "the file system lets nothing refuse root's writes";
        }
        GameEventDispatcher::sharedInstance()->sendMessage(
            PlayerMessage(kGameEventEndTurnRequested, 0, 0, dynamic_cast<Player*>(scene->getPlayers()->objectAtIndex(0))));
        for (int i = 0; i < 40 && !service->hasUnsentTurn(id); ++i) {
            look();
        }
        ASSERT_TRUE(service->hasUnsentTurn(id));
        seconds(1.0f);
        ASSERT_TRUE(turns->isCurrentlyVisible());
        EXPECT_FALSE(turns->getHeadline()->isVisible()) << "the overlay says the turn is kept instead";
    }
    for (int i = 0; i < 10 && service->hasUnsentTurn(id); ++i) {
        look();
    }
    ASSERT_FALSE(service->hasUnsentTurn(id)) << "the kept turn went once the folder took it";
    seconds(1.0f);
    ASSERT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(turns->getHeadline()->isVisible());
    EXPECT_EQ(std::string(turns->getHeadline()->getString()), "T_MULTIPLAYER_TURNDATA_SUCCESS");

    // Boris surrenders: the overlay follows the match to its end.
    SceneLinks::loadingOnlineMatch = [](qvutil::TurnbasedMatch* handedIn) -> kite::KTScene* {
        return LoadingSceneGame::createWithTBMPMatch(handedIn);
    };
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [](LocalMatchFile& match) {
        match.status = LocalMatchFile::STATUS_FINISHED;
        match.participants[0].state = MultiplayerBackendLocal::PARTICIPANT_WON;
        match.participants[1].state = MultiplayerBackendLocal::PARTICIPANT_LOST;
        ++match.turns;
        return true;
    }, written));
    for (int i = 0; i < 6 && director->getRunningScene() == scene; ++i) {
        look();
        seconds(0.5f);
    }
    ASSERT_NE(director->getRunningScene(), scene) << "the overlay waits no more";
    // The ended match opens as any does: on its result screen.
    for (int i = 0; i < 200 && dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()) == nullptr; ++i) {
        step();
    }
    EXPECT_NE(dynamic_cast<MultiplayerEndScene*>(director->getRunningScene()), nullptr);
    SceneLinks::loadingOnlineMatch = nullptr;
    OnlineNotices::purgeInstance();
}


// Boris's turn is as long as the map's bounds let a turn be: his tank leaves a fortification it is
// not in, over and over, which the rules let a side order as often as it likes. Opening the match
// checks the turn before it is
// built, and meanwhile the screen, drawn anew between the check's steps, says how far the check
// has come: from none of the turn's actions before the replay to all of them, the text in the
// screen's pixels. The turn follows and the match opens.
TEST_F(LoadingSceneOnlineTest, ALongTurnIsCheckedWithItsProgressShownOnTheLoadingScreen)
{
    placeUnits();
    const std::vector<char> fresh = onlineState(1, 8, false);
    const std::vector<char> anna = playTurn("me", fresh, [](GameScene* scene) {
        tapTile(scene, 1, 1);
        tapTile(scene, 2, 1);
        tapTile(scene, 2, 1);
    }, false);
    const std::vector<char> boris = playTurn("you", anna, [](GameScene*) {});
    const auto length = static_cast<size_t>(
        MatchLimits(*LevelData::getLevelDataById(test::kFixtureLevel), GAME_MODE_ONLINE).recordedActions);
    ASSERT_GT(length, 2 * RecordMatch::kProgressStride) << "long enough to be told in steps";
    const std::vector<char> padded = forged(boris, [length](GameScene*) {
        RecordActionData leave;
        leave.type = RecordActionData::kLeaveFortification;
        leave.activeId = 4;
        for (size_t i = 0; i < length; ++i) {
            ActionRecorder::sharedInstance()->recordAction(leave);
        }
    });
    ASSERT_FALSE(anna.empty() || boris.empty() || padded.empty());
    // Anna's copy from here on.
    signIn("me");

    using qvplatform::LocalMatchFile;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = startLocalService();
    ASSERT_TRUE(service != nullptr && service->isSignedIn());
    const std::string folder = service->matchFolder();
    const std::string id = "m-long";
    LocalMatchFile written;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, startMatchOnAnnasTurn(folder, id, fresh));
    look();
    manager->sendTurnData(id, "", anna.size(), anna.data(), "");
    look();
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, id, false, [&padded](LocalMatchFile& match) {
        match.data = padded;
        match.activeIndex = 0;
        ++match.turns;
        return true;
    }, written));
    look();
    look();
    qvutil::TurnbasedMatch* running = manager->getMatch(id);
    ASSERT_NE(running, nullptr);

    // The frames drawn during the check: the subtitle's text and the screen's pixels.
    struct Drawn {
        std::string text;
        std::vector<unsigned char> pixels;
    };
    std::vector<Drawn> drawn;
    const kite::KTSize surface = director->getOpenGLView()->getFrameSize();
    const int width = static_cast<int>(surface.width);
    const int height = static_cast<int>(surface.height);
    LoadingSceneGame::setCheckFrameProbe([&drawn, width, height](LoadingSceneGame* loading) {
        Drawn frame;
        frame.text = text(loading->getSubtitle());
        frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        drawn.push_back(std::move(frame));
    });
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, (resources / "l10n").string(), qvutil::Locale("en", "US"));
    LoadingSceneGame* loading = show(LoadingSceneGame::createWithTBMPMatch(running));
    runTo(loading, LoadingSceneGame::STEP_READY, 200);
    qvutil::Language::setup(&parser, "", qvutil::Locale("en", "US"));
    LoadingSceneGame::setCheckFrameProbe(nullptr);

    EXPECT_EQ(loading->getState(), LoadingSceneGame::STEP_READY) << "the long turn follows";
    EXPECT_NE(loading->getGameScene(), nullptr);
    EXPECT_EQ(text(loading->getSubtitle()), "Boris's turn follows from your match and was taken.")
        << "the count gives way to the outcome";
    ASSERT_GE(drawn.size(), 2u);
    const std::string all = std::to_string(length);
    EXPECT_EQ(drawn.front().text, "Checking Boris's turn: 0 of " + all + " actions") << "drawn before the replay";
    EXPECT_EQ(drawn.back().text, "Checking Boris's turn: " + all + " of " + all + " actions");
    EXPECT_NE(drawn.front().pixels, drawn.back().pixels) << "the text is drawn on the screen";
    // Each frame tells more than the one before.
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_NE(drawn[i].text, drawn[i - 1].text) << "frame " << i;
    }
}

} // namespace
} // namespace ashvale
