/*
 * Prepares a match behind a waiting screen and puts it on stage. update() steps through state:
 * wait for an online match if one is needed, swap the sprite sheets, load the rules, check the
 * other player's claimed turn, build the GameScene, offer the play button. The multiplayer
 * callbacks fill in match and startSettings while that wait lasts, and are ignored once it is
 * over. Failures lead through STEP_FAILED to a back button, and switchToScene() is the way out for
 * the buttons and the refusals alike.
 */
#include "game/scenes/LoadingSceneGame.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/scene/KTTransition.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/Platform.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipant.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/DataInputStream.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/core/ControllerManager.h"
#include "game/match/GameScene.h"
#include "game/match/OnlineParticipants.h"
#include "game/match/OnlineStakes.h"
#include "game/units/Player.h"
#include "game/match/TurnCheck.h"
#include "game/match/TurnDataHead.h"
#include "game/match/TurnHandler.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/core/LanguageConfig.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/scenes/OnlineNotices.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/ShellApplication.h"
#include "game/script/Subtitle.h"
#include "game/shop/AdBannerManager.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/Spinner.h"
#include "game/ui/SpriteFrameComponent.h"
#include "game/util/MatchFolder.h"

namespace ashvale {

namespace {

// How often the screen is drawn anew while a check runs.
constexpr std::chrono::milliseconds kCheckFrameInterval(50);

// A function-local static is built on first use, so the probe can be set at any time. It starts
// empty, and drawCheckFrame() calls it only when it is set.
std::function<void(LoadingSceneGame*)>& checkFrameProbe()
{
    static std::function<void(LoadingSceneGame*)> probe;
    return probe;
}

const float kPulseTime = 0.75f;
const float kPulseScale = 0.88f;
const float kMessageFadeTime = 0.3f;
const float kSubtitleFontSize = 14.0f;
// The local match service's setting for the name this player shows in the matches it opens or joins.
const char* const kOnlineNameSetting = "multiplayer.name";
// The heights are fractions of the window height, measured from the bottom.
const float kButtonHeight = 0.35f;
const float kSubtitleHeight = 0.18f;
// Drawing order from back to front: spinner and subtitle at 15, the versus display at 20, the
// buttons on top at 100.
const int kSpinnerZ = 15;
const int kSubtitleZ = 15;
const int kButtonZ = 100;
const int kVersusZ = 20;
// All nodes placed by initOnlineMultiplayerUi() share this tag, so that a later call can find and
// remove them together.
const int kTagVersus = 103;
const float kVersusFadeTime = 0.4f;
const float kVersusTitleSize = 18.0f;
const float kVersusNameSize = 12.0f;
const char* const kModuleName = "LoadingSceneGame";

// A missing controller manager counts as no gamepad.
bool gamepadConnected()
{
    ControllerManager* controllers = ControllerManager::sharedInstance();
    return controllers != nullptr && controllers->connected;
}

// Tests by opening for reading, so a file that is there but cannot be read counts as absent.
bool canOpen(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// The store page the update choice opens; only a web address is taken.
std::string storePage()
{
    const std::string address = qvinternal::Platform::getConfigurationKey(LoadingSceneGame::kStorePageKey, "");
    // rfind() with position 0 matches at the start only, so a scheme further inside the text does
    // not count. A missing key gives an empty string as well.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        return std::string();
    }
    return address;
}

kite::KTSprite* frameSprite(const char* frame)
{
    // An unknown frame name gives an empty sprite instead of null, so the layout code can place
    // the result without a test.
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(frame);
    return sprite != nullptr ? sprite : kite::KTSprite::create();
}

kite::KTLabelTTF* versusLabel(const std::string& text, FontType font, float size)
{
    return kite::KTLabelTTF::create(text.c_str(), LanguageConfig::getFontName(font), size);
}

void logStep(const char* name)
{
    kite::KTLog("************************* %s ***************************", name);
}

// Scale and fade of a button together over the pulse time.
kite::KTActionInterval* scaleAndFade(float scale, uint8_t opacity)
{
    return kite::KTSpawn::createWithTwoActions(kite::KTScaleTo::create(kPulseTime, scale),
                                               kite::KTFadeTo::create(kPulseTime, opacity));
}

} // namespace

LoadingSceneGame::~LoadingSceneGame()
{
    // onExit() clears this flag, so the branch is for a scene that is destroyed without having
    // left the stage.
    if (multiplayerRegistered) {
        qvutil::MultiplayerManager::sharedInstance()->removeDelegate(this, "");
    }
    if (gameScene != nullptr && !gameScene->isRunning()) {
        // A match made but never shown is held by its own scheduled updates: they go with it.
        gameScene->cleanup();
    }
    // Gives back the reference this scene holds on each of these objects; the ones that were not
    // made are null and skipped.
    for (kite::KTObject* held : std::initializer_list<kite::KTObject*>{firstButton, secondButton, controlHandler, match,
                                                                        spinner, gameScene, deferredScene}) {
        if (held != nullptr) {
            held->release();
        }
    }
}

LoadingSceneGame* LoadingSceneGame::create(int levelId, const StartSettings& settings, bool sceneFlag)
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWith(levelId, settings, sceneFlag)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

LoadingSceneGame* LoadingSceneGame::createWithSavegame(int levelId, int slot, GameMode mode, bool sceneFlag, bool hold)
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWithSavegame(levelId, slot, mode, sceneFlag, hold)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The service has already delivered this match, so its callback is made here directly instead of
// being waited for. The scene is not on stage yet: if the match is refused with a change of scene,
// switchToScene() keeps that scene until this one has entered.
LoadingSceneGame* LoadingSceneGame::createWithTBMPMatch(qvutil::TurnbasedMatch* handedIn)
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWithTBMPMatch(handedIn)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    // Data of a previous match means a rematch that starts afresh; other data is a match to go on
    // with. A null match has been refused by the init above.
    if (handedIn->isPreviousMatchData()) {
        scene->onRematchInitialized(kModuleName, handedIn);
    } else {
        scene->onResumeTurnBasedGame(kModuleName, handedIn);
    }
    return scene;
}

LoadingSceneGame* LoadingSceneGame::createWithTBMPLobby()
{
    auto* scene = new LoadingSceneGame();
    if (!scene->initWithTBMPLobby()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool LoadingSceneGame::initWithTBMPMatch(qvutil::TurnbasedMatch* handedIn)
{
    // Remembered so that leaving this screen can lead back to the match list.
    matchHandedIn = true;
    return handedIn != nullptr && initWithTBMPLobby();
}

bool LoadingSceneGame::initWithTBMPLobby()
{
    // The level is not known before the head of the turn data is read; -1 stands in until then.
    // The game mode has to be set before init(), which registers with the multiplayer service only
    // for online games.
    levelId = -1;
    slot = -1;
    startSettings.gameMode = GAME_MODE_ONLINE;
    resume = true;
    sceneFlag = false;
    return init();
}

bool LoadingSceneGame::initWith(int level, const StartSettings& settings, bool flag)
{
    levelId = level;
    slot = -1;
    startSettings = settings;
    sceneFlag = flag;
    resume = false;
    return init();
}

bool LoadingSceneGame::initWithSavegame(int level, int savedSlot, GameMode mode, bool flag, bool holdFlag)
{
    levelId = level;
    slot = savedSlot;
    startSettings.gameMode = mode;
    sceneFlag = flag;
    // While set, update() stays in STEP_WAIT_MATCH, so neither the sheets nor the match are
    // loaded.
    hold = holdFlag;
    resume = true;
    return init();
}

bool LoadingSceneGame::init()
{
    if (!LoadingScene::init()) {
        return false;
    }
    // The profile is saved before the sheets are swapped and the match is built.
    PlayerProfile::sharedInstance()->save();
    loadList = ImagesLoader::getGameImages(ShellApplication::getGraphicsSet());
    unloadList = ImagesLoader::getMissionImages(ShellApplication::getGraphicsSet());
    if (startSettings.gameMode == GAME_MODE_ONLINE) {
        // Registered this early because the answers may come before the scene is on stage. The
        // flag lets onExit() and the destructor remove the delegate exactly once.
        qvutil::MultiplayerManager::sharedInstance()->addDelegate(this, "");
        multiplayerRegistered = true;
    }
    initLoadingUi();
    return true;
}

void LoadingSceneGame::initLoadingUi()
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    const bool online = startSettings.gameMode == GAME_MODE_ONLINE;
    // Only the online screen gets the waiting text and spinner; a campaign shows the next hint,
    // and the other modes start without text.
    MainMenu::addMenuBackground(this, true, online ? 0 : 1, online, online);
    std::string text;
    if (online) {
        AdBannerManager::sharedInstance()->requestAds(false);
        text = qvutil::Language::getString("T_AI_WAIT");
        spinner = Spinner::create();
        if (spinner != nullptr) {
            // An own reference beside the parent's lets removeSpinner() take it off at any later
            // moment.
            spinner->retain();
            spinner->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            spinner->setPosition(kite::KTPoint(size.width / 2, size.height / 2));
            addChild(spinner, kSpinnerZ);
        }
    } else if (startSettings.gameMode == GAME_MODE_CAMPAIGN) {
        text = qvutil::Language::getString(PlayerProfile::sharedInstance()->getNextHintIndex());
    }
    Subtitle* subtitle = Subtitle::createWithText(text, 0, true, kSubtitleFontSize, true, size.width * 0.8f);
    if (subtitle == nullptr) {
        return;
    }
    subtitle->setPosition(kite::KTPoint(size.width / 2, size.height * kSubtitleHeight));
    subtitle->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    // An empty subtitle is added all the same, hidden, because showLoadingMessage() looks it up
    // later to fill it.
    subtitle->setVisible(!text.empty());
    subtitle->setOpacity(text.empty() ? 0 : 255);
    addChild(subtitle, kSubtitleZ, kTagSubtitle);
}

// Looked up by its tag at each use. Null when the subtitle could not be made, which each caller
// tests for.
Subtitle* LoadingSceneGame::getSubtitle()
{
    return dynamic_cast<Subtitle*>(getChildByTag(kTagSubtitle));
}

void LoadingSceneGame::onEnter()
{
    LoadingScene::onEnter();
    SoundSystem* sound = SoundSystem::sharedInstance();
    // A menu loop that is still playing runs on, so the music does not start over between the
    // menus and this screen.
    if (!sound->isMenuBackgroundLoopPlaying()) {
        sound->playBackgroundLoop("menu_loop", false, 0.0f);
    }
}

void LoadingSceneGame::onEnterTransitionDidFinish()
{
    LoadingScene::onEnterTransitionDidFinish();
    if (deferredScene != nullptr) {
        kite::KTScene* next = deferredScene;
        // The field is emptied before the switch, and the reference taken when the scene was put
        // off is released only after it. This time isRunning() holds, so switchToScene() goes
        // through.
        deferredScene = nullptr;
        switchToScene(next);
        next->release();
        return;
    }
    // The service is asked only by an online scene that has no match yet and is still waiting. The
    // tests before the call matter: a match that was handed in must not start another request.
    if (startSettings.gameMode == GAME_MODE_ONLINE && match == nullptr && state <= STEP_WAIT_MATCH &&
        !startOnlineMatch()) {
        return;
    }
    qvutil::InputManager::sharedInstance()->addDelegate(this, "");
}

// Asks the service for a match in one of three ways: checkGames() for a resumed one, a rematch of
// a named match, or a new one. False means that nothing was asked for and the error is already on
// screen. The answer arrives later through the match callbacks.
bool LoadingSceneGame::startOnlineMatch()
{
    // Keeps the pause overlay from coming up during the exchange with the service.
    PauseOverlay::setIgnoreFlag(true);
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    if (resume) {
        multiplayer->checkGames("");
        return true;
    }
    if (!startSettings.rematchMatchId.empty()) {
        // A rematch is played for the stake again.
        if (!OnlineStakes::canCover(levelId)) {
            fail("T_ONLINE_STAKE_NOT_COVERED");
            return false;
        }
        multiplayer->requestRematch(startSettings.rematchMatchId, "");
        return true;
    }
    const int faction = startSettings.faction;
    const int variant = OnlineMapConfig::getMapVariantId(levelId);
    // A new match needs one of the two sides and a level with an online variant; a negative
    // variant means the level has none. Both are tested before the stake.
    if ((faction != PLAYER_FRACTION_GERMAN && faction != PLAYER_FRACTION_SOVIET) || variant < 0) {
        fail("T_MULTIPLAYER_ERROR_STARTING");
        return false;
    }
    if (!OnlineStakes::canCover(levelId)) {
        fail("T_ONLINE_STAKE_NOT_COVERED");
        return false;
    }
    // The other player sees the name this player chose in the game, not the account's.
    qvinternal::Platform::setConfigurationKey(kOnlineNameSetting, PlayerProfile::sharedInstance()->getName());
    // The variant takes the six bits above the lowest four, and those four hold 8. Variant 0 gives
    // 8, variant 5 gives 8 + 80 = 88, and variant 63 gives 1016.
    multiplayer->startTurnBasedGame(true, 1, 1, static_cast<unsigned long long>(faction), 8 + 16 * (variant & 63), "");
    return true;
}

// The link to the match list is part of the condition, so a caller that gets true may call
// SceneLinks::loadingTBMPLobby without testing it.
bool LoadingSceneGame::returnsToMatchList() const
{
    // A match opened from the list (or handed in by the service), or a rematch of one of its
    // matches, leads back to it.
    return startSettings.gameMode == GAME_MODE_ONLINE &&
           (matchHandedIn || resume || !startSettings.rematchMatchId.empty()) &&
           static_cast<bool>(SceneLinks::loadingTBMPLobby);
}

// Guards the service callbacks: an answer that comes after the wait, when the sheets are already
// swapping or an error is shown, must not change the match underneath. It relies on the waiting
// steps having the lowest numbers.
bool LoadingSceneGame::awaitingMatch() const
{
    return startSettings.gameMode == GAME_MODE_ONLINE && state <= STEP_WAIT_MATCH;
}

void LoadingSceneGame::fail(const char* textKey)
{
    showErrorMessage(qvutil::Language::getString(textKey));
    // The next update() takes the spinner off, offers the back button and moves on to STEP_BACK.
    state = STEP_FAILED;
}

void LoadingSceneGame::setMatch(qvutil::TurnbasedMatch* newMatch)
{
    if (newMatch == match) {
        return;
    }
    // The new match is retained before the old one goes. The pointer must not be null; the
    // callbacks that call this have tested it.
    newMatch->retain();
    if (match != nullptr) {
        match->release();
    }
    match = newMatch;
}

// Turn data decides the way. With data the match is continued, without data it is new, and then
// the player to move decides: this player goes on to build it with the settings he chose, the
// other one makes this screen wait.
void LoadingSceneGame::onTurnBasedMatchInitialized(const std::string& moduleId, qvutil::TurnbasedMatch* started)
{
    if (started == nullptr || !awaitingMatch()) {
        return;
    }
    if (started->getData() != nullptr && started->getDataSize() > 0) {
        // A match already under way: it continues from its turn data.
        levelId = -1;
        slot = -1;
        resume = true;
        sceneFlag = false;
        startSettings.gameMode = GAME_MODE_ONLINE;
        startSettings.settingsFlag = 0;
        startSettings.startGold = 0;
        // Whatever was chosen for a new match no longer applies; the head of the turn data
        // supplies the settings.
        startSettings.rematchMatchId.clear();
        onResumeTurnBasedGame(moduleId, started);
        return;
    }
    setMatch(started);
    if (started->getGameState() != qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN) {
        // Nothing more to do here: with match set, the next update() in STEP_WAIT_MATCH goes on by
        // itself.
        initOnlineMultiplayerUi(startSettings.faction);
        return;
    }
    waitForOpenersTurn();
}

void LoadingSceneGame::waitForOpenersTurn()
{
    // Whichever side this player chose, he plays the one the opener left.
    const std::string& matchId = match->getMatchIdentifier();
    const std::string opener = match->getActiveParticipantID();
    if (levelId < 0) {
        // The level its map variant names, when it names one.
        const int variant = MatchFolder::variantOf(matchId);
        // A variant that is unknown leaves -1, and the versus display then shows empty titles.
        levelId = variant >= 0 ? OnlineMapConfig::getOnlyMapOfMatchVariant(variant) : -1;
    }
    const int side = MatchFolder::localSide(matchId);
    // The side the match records goes before the one chosen here; 0 means that none is recorded.
    initOnlineMultiplayerUi(side != 0 ? side : startSettings.faction);
    const std::string name = OnlineParticipants::nameOf(matchId, opener);
    // Comes after initOnlineMultiplayerUi(), which writes its own hint into the same subtitle and
    // would cover this text.
    showLoadingMessage(qvutil::Language::getStringWithParams(
        "T_ONLINE_THEIR_TURN", "PLAYERNAME",
        (name.empty() ? qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN") : name).c_str(), nullptr));
    waitingForTurn = true;
    // STEP_FAILED stands for the way back here, not for an error: it brings the back button, while
    // waitingForTurn lets onTurnbasedMatchReceived() replace the screen when the turn comes.
    state = STEP_FAILED;
}

void LoadingSceneGame::onFailedToInitializeTurnBasedMatch(const std::string&, bool flag)
{
    if (!awaitingMatch()) {
        return;
    }
    // With the flag the screen is left at once and no message is shown; without it the player
    // reads the error and leaves by the button.
    if (flag) {
        state = STEP_LEAVING;
        switchToScene(LoadingSceneMenu::createFromeMPEndscene(false, false));
        return;
    }
    fail("T_MULTIPLAYER_ERROR_STARTING");
}

void LoadingSceneGame::onFailedToResumeTurnBasedGame(const std::string&, bool flag)
{
    if (!awaitingMatch()) {
        return;
    }
    if (flag) {
        // STEP_LEAVING is past the waiting steps, so later answers of the service are ignored
        // during the change of scene.
        state = STEP_LEAVING;
        switchToScene(LoadingSceneMenu::createFromeMPEndscene(true, true));
        return;
    }
    fail("T_MULTIPLAYER_ERROR_LOADING");
}

void LoadingSceneGame::onFailedToInitializeRematch(const std::string&, const std::string&)
{
    if (awaitingMatch()) {
        fail("T_MULTIPLAYER_ERROR_STARTING");
    }
}

bool LoadingSceneGame::storeTurnData(qvutil::TurnbasedMatch* turnMatch, const std::string& path)
{
    // Written beside and renamed, so that a cut write leaves no half state behind.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        kite::KTLog("Error: LoadingSceneGame: cannot write %s", temporary.c_str());
        return false;
    }
    const size_t size = static_cast<size_t>(turnMatch->getDataSize());
    const bool written = std::fwrite(turnMatch->getData(), 1, size, file) == size;
    // fclose() comes first in the condition, so the file is closed even after a short write. Its
    // result counts because buffered bytes may fail to reach the disk only then. The rename is
    // last and replaces the old file in one step; any failure removes the temporary file and
    // leaves the old one as it was.
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        kite::KTLog("Error: LoadingSceneGame: writing %s failed", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Decides whether the other player's turn becomes the match file. A refusal is shown and ends in
// STEP_FAILED; an accepted turn is settled with the service, stored and leads to STEP_BUILD. It
// replays matches and takes its time, which is why update() runs it between frames.
void LoadingSceneGame::checkClaim()
{
    claimPending = false;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    if (match == nullptr || !service) {
        fail("T_MULTIPLAYER_ERROR_LOADING");
        return;
    }
    const std::string& matchId = match->getMatchIdentifier();
    // Copied with its size, because the data is binary and may contain zero bytes.
    const std::string claimed(match->getData(), static_cast<size_t>(match->getDataSize()));
    std::string opponent;
    // The participant must be known to the service and not be this player; otherwise the texts use
    // the general name for an unknown player.
    for (const std::string& id : match->getParticipantsIDs()) {
        if (OnlineParticipants::find(matchId, id) != nullptr && !OnlineParticipants::isLocal(matchId, id)) {
            opponent = OnlineParticipants::nameOf(matchId, id);
        }
    }
    if (opponent.empty()) {
        opponent = qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
    }
    // A match another copy says ended in this player's loss or a draw ends so only when the turn
    // destroyed his last unit; one it says he left or had withdrawn, never.
    if (matchOver && !resultPossible) {
        kite::KTLog("LoadingSceneGame: the result of match %s is none a turn brings: not taken", matchId.c_str());
        // The revision and the write id name the very claim that was read when the match was
        // opened, so a newer write is not settled by this answer.
        service->settleClaim(matchId, claimRevision, claimWrite, false);
        removeSpinner();
        showErrorMessage(
            qvutil::Language::getStringWithParams("T_ONLINE_RESULT_REFUSED", "PLAYERNAME", opponent.c_str(), nullptr));
        state = STEP_FAILED;
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    // Makes the first progress report of this check draw at once, whatever an earlier check left
    // behind.
    checkDrawnOnce = false;
    // The side passed is this player's for an ended match, whose turn must have destroyed him, and
    // 0 for a match that goes on.
    const TurnCheck::Verdict verdict =
        TurnCheck::check(claimAgreed, claimed, matchOver ? localFaction : 0,
                         [this, &opponent](size_t done, size_t all) { showCheckProgress(done, all, opponent); });
    kite::KTLog("LoadingSceneGame: the turn of match %s %s (checked in %.0f ms)", matchId.c_str(),
                TurnCheck::describe(verdict),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    const bool follows = verdict == TurnCheck::Verdict::kFollows;
    if (verdict == TurnCheck::Verdict::kUnchecked) {
        // No state of the match was agreed here and the turn is not its first: nothing it could be
        // checked against. It is not taken, nor given back (the copy holds no state to give back);
        // the claim waits as it is and the player is told why the match does not open.
        removeSpinner();
        showErrorMessage(qvutil::Language::getStringWithParams("T_ONLINE_MATCH_UNCHECKABLE", "PLAYERNAME",
                                                               opponent.c_str(), nullptr));
        state = STEP_FAILED;
        return;
    }
    // The claim may have been settled meanwhile; the turn is kept or given back all the same.
    service->settleClaim(matchId, claimRevision, claimWrite, follows);
    if (!follows) {
        removeSpinner();
        // A result is refused as a result: no turn of the other's led to it.
        const bool result =
            matchOver && (verdict == TurnCheck::Verdict::kOtherEnd || verdict == TurnCheck::Verdict::kOtherStart);
        // The wording for a refused result applies only to an ended match whose end or start
        // differs; other refusals have the line that TurnCheck gives for the verdict.
        const char* line = result ? "T_ONLINE_RESULT_REFUSED" : TurnCheck::refusalLine(verdict);
        showErrorMessage(qvutil::Language::getStringWithParams(line, "PLAYERNAME", opponent.c_str(), nullptr));
        state = STEP_FAILED;
        return;
    }
    // The check's count gives way to its outcome.
    if (Subtitle* subtitle = checkDrawnOnce ? getSubtitle() : nullptr) {
        // Replaced only if a count was drawn. Otherwise the subtitle still shows its earlier text
        // and is left alone.
        subtitle->setString(
            qvutil::Language::getStringWithParams("T_ONLINE_TURN_TAKEN", "PLAYERNAME", opponent.c_str(), nullptr));
        subtitle->updateSize();
    }
    // An ended match's own file stays: it remembers whether its pot was paid out.
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    // In the other cases the accepted turn replaces the file, and a failed write means there is
    // nothing GameScene could load, so the screen ends in an error.
    if (!(matchOver && canOpen(path))) {
        Utility::removeTBMPSavegame(matchId);
        if (path.empty() || !storeTurnData(match, path)) {
            fail("T_MULTIPLAYER_ERROR_LOADING");
            return;
        }
    }
    state = STEP_BUILD;
}

void LoadingSceneGame::setCheckFrameProbe(std::function<void(LoadingSceneGame*)> probe)
{
    // An empty function switches the probe off.
    checkFrameProbe() = std::move(probe);
}

// Called by the check after each piece of work. With reports at 0, 20, 40 and 60 ms the screen is
// drawn at 0 and at 60; the last report, where done reaches all, is drawn whatever the time.
void LoadingSceneGame::showCheckProgress(size_t done, size_t all, const std::string& opponent)
{
    // The screen is drawn at the check's first word and then at a steady rate, not at each.
    const auto now = std::chrono::steady_clock::now();
    if (checkDrawnOnce && done < all && now - checkDrawn < kCheckFrameInterval) {
        return;
    }
    checkDrawnOnce = true;
    checkDrawn = now;
    Subtitle* subtitle = getSubtitle();
    if (subtitle == nullptr) {
        return;
    }
    const std::string doneText = std::to_string(done);
    const std::string allText = std::to_string(all);
    subtitle->setString(qvutil::Language::getStringWithParams("T_ONLINE_CHECKING_TURN", "PLAYERNAME", opponent.c_str(),
                                                              "DONE", doneText.c_str(), "ALL", allText.c_str(),
                                                              nullptr));
    subtitle->updateSize();
    // Actions do not advance while the check holds the loop, so a running fade would leave the
    // text half visible. It is stopped and the full opacity set directly.
    subtitle->stopAllActions();
    subtitle->setVisible(true);
    subtitle->setOpacity(255);
    drawCheckFrame();
}

void LoadingSceneGame::drawCheckFrame()
{
    // The check holds the frame loop: the screen is drawn here as the director draws a frame,
    // nothing of it updated but the text.
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    // Another scene on stage must not be drawn over by this one.
    if (director->getRunningScene() != this) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    kmGLPushMatrix();
    visit();
    kite::KTSpriteRun::clearShade();
    // Sprites are collected into runs, so the last run has to be flushed before the buffers are
    // swapped, or it would be missing from this frame.
    kite::KTSpriteRun::flush();
    kmGLPopMatrix();
    if (checkFrameProbe()) {
        // Called when the frame is complete but not yet swapped, so the probe can still read it
        // from the back buffer.
        checkFrameProbe()(this);
    }
    if (kite::KTEGLViewProtocol* view = director->getOpenGLView()) {
        view->swapBuffers();
    }
    // The next frame of the director draws whole: what it knew of the screen is gone.
    director->setDrawsChangesOnly(director->drawsChangesOnly());
}

void LoadingSceneGame::offerUpdate(int version)
{
    kite::KTLog(" ### Unsupported savegame version (%d) detected! Supporting up to %d! Please update! ###", version,
                TurnDataHead::kNewestVersion);
    removeSpinner();
    showLoadingMessage(qvutil::Language::getString("T_MULTIPLAYER_UPDATE_REQUIRED"));
    initUpdateButtons();
    // Set directly, without STEP_FAILED in between: that step would make a touch anywhere press
    // the first button, but here the player has to choose between two. "Not now" is then handled
    // as the way back.
    state = STEP_BACK;
}

// Opens a running or ended match in four stages: settle where its data comes from (a claim to
// check, the service's copy or the file on disk), read the head for level and settings, find this
// player's side, then act on the match's state. state is left alone where the match can be built,
// so update() goes on by itself.
void LoadingSceneGame::onResumeTurnBasedGame(const std::string&, qvutil::TurnbasedMatch* running)
{
    if (running == nullptr || !awaitingMatch()) {
        return;
    }
    const std::string& matchId = running->getMatchIdentifier();
    // The id comes from the service: one that cannot name a file in the writable folder is refused.
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    if (path.empty()) {
        fail("T_MULTIPLAYER_ERROR_LOADING");
        return;
    }
    const int gameState = running->getGameState();
    // Data of a previous match does not count, since it says nothing about this one.
    const bool hasData = running->getData() != nullptr && running->getDataSize() > 0 && !running->isPreviousMatchData();
    // The other player's turn is a claim until it is checked: it becomes the match file only then,
    // and its head is read from the data meanwhile.
    claimPending = false;
    std::shared_ptr<qvplatform::MultiplayerBackendLocal> service = MatchFolder::service();
    // A turn he ended that a kill stopped before the service kept it: the match is on his turn
    // again from its start, and he is told so rather than finding it so.
    if (TurnHandler::endedTurnWentMissing(matchId, running->getData(),
                                          running->getData() != nullptr ? static_cast<size_t>(running->getDataSize()) : 0,
                                          gameState == qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN,
                                          service && service->hasUnsentTurn(matchId))) {
        // Only a notice is given; the opening goes on below with the state the service holds.
        kite::KTLog("LoadingSceneGame: the last ended turn of match %s never reached the service", matchId.c_str());
        std::string opponent;
        for (const std::string& id : running->getParticipantsIDs()) {
            if (OnlineParticipants::find(matchId, id) != nullptr && !OnlineParticipants::isLocal(matchId, id)) {
                opponent = OnlineParticipants::nameOf(matchId, id);
            }
        }
        if (opponent.empty()) {
            opponent = qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
        }
        OnlineNotices::showLine(
            qvutil::Language::getStringWithParams("T_ONLINE_TURN_NOT_SENT", "PLAYERNAME", opponent.c_str(), nullptr));
    }
    qvplatform::MultiplayerBackendLocal::Claim claim;
    // The claim must be the very data that was handed in, byte for byte, or the check would judge
    // another turn. The sizes are compared first, so that std::equal() cannot read past the end of
    // the match's data.
    if (hasData && service && service->pendingClaim(matchId, claim) &&
        claim.claimed.data.size() == static_cast<size_t>(running->getDataSize()) &&
        std::equal(claim.claimed.data.begin(), claim.claimed.data.end(), running->getData())) {
        claimPending = true;
        claimAgreed.assign(claim.agreed.begin(), claim.agreed.end());
        claimRevision = claim.claimed.revision;
        claimWrite = claim.claimed.writeId;
    } else if (hasData) {
        const bool ended = gameState >= qvutil::MultiplayerTypes::GAME_STATE_ENDED &&
                           gameState <= qvutil::MultiplayerTypes::GAME_STATE_OVER;
        // An ended match that already has a readable file keeps it, as that file remembers the
        // payout. Any other match has its file replaced by the service's data.
        if (!(ended && canOpen(path))) {
            Utility::removeTBMPSavegame(matchId);
            if (!storeTurnData(running, path)) {
                fail("T_MULTIPLAYER_ERROR_LOADING");
                return;
            }
        }
    } else {
        // Without turn data there is nothing to resume, so buildGameScene() will make the match
        // from the level and the settings.
        resume = false;
        if (gameState == qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN) {
            // No turn played yet and the other player to move: a match this player joined before
            // its opener played (one his copy gave its own open match up for, say). There is no
            // board to load; the screen waits for that turn and follows it.
            setMatch(running);
            waitForOpenersTurn();
            return;
        }
    }

    // A claim is read from memory, because its bytes are not allowed into the file yet. Everything
    // else is read from the file, and no readable file means the match cannot be opened.
    DataInputStream* stream =
        claimPending ? DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(running->getData()),
                                                        static_cast<size_t>(running->getDataSize()), matchId)
                     : (canOpen(path) ? DataInputStream::createWithFileName(path) : nullptr);
    if (stream == nullptr) {
        fail("T_MULTIPLAYER_ERROR_LOADING");
        return;
    }
    TurnDataHead head;
    const bool read = head.read(stream);
    // Closed before the result is looked at, so a head that cannot be read leaves no open stream
    // behind.
    stream->close();
    if (!read) {
        fail("T_MULTIPLAYER_ERROR_LOADING");
        return;
    }
    if (head.isNewerThanSupported()) {
        offerUpdate(head.version);
        return;
    }
    // What the match was started with replaces what this screen was opened with.
    levelId = head.levelId;
    startSettings.gameMode = head.settings.gameMode;
    startSettings.settingsFlag = head.settings.settingsFlag;
    startSettings.faction = head.settings.faction;
    startSettings.startGold = head.settings.startGold;
    // The local side is the entry of this device's participant; a player who joined after the
    // state was written has none, and plays the side the other player's entry leaves. An entry the
    // service does not know says nothing of who holds it.
    localFaction = 0;
    for (const auto& entry : head.participants) {
        if (OnlineParticipants::isLocal(matchId, entry.first)) {
            localFaction = entry.second;
        }
    }
    // Runs to an effect only when the first loop found no entry for this player. If the sole entry
    // is the opponent's and says German, this player gets Soviet.
    for (const auto& entry : head.participants) {
        if (localFaction == 0 && OnlineParticipants::find(matchId, entry.first) != nullptr &&
            !OnlineParticipants::isLocal(matchId, entry.first)) {
            localFaction = entry.second == PLAYER_FRACTION_GERMAN ? PLAYER_FRACTION_SOVIET : PLAYER_FRACTION_GERMAN;
        }
    }
    // When no entry helps, or the value is neither of the two sides, German is taken, so the later
    // code can rely on a valid side.
    if (localFaction != PLAYER_FRACTION_GERMAN && localFaction != PLAYER_FRACTION_SOVIET) {
        localFaction = PLAYER_FRACTION_GERMAN;
    }
    if (match == nullptr) {
        setMatch(running);
    }
    const std::vector<std::string>& ids = running->getParticipantsIDs();
    switch (gameState) {
    case qvutil::MultiplayerTypes::GAME_STATE_ENDED:
    case qvutil::MultiplayerTypes::GAME_STATE_OVER: {
        // Whichever lost state the writer chose: a loss, a lost completion or a draw is no win.
        localWinner = true;
        // Starts from a win that a turn could bring; this player's own participant state may then
        // take back the one or the other. States of the other participants are only logged.
        resultPossible = true;
        for (const std::string& id : ids) {
            const int participantState = running->getParticipantState(id);
            if (gameState == qvutil::MultiplayerTypes::GAME_STATE_OVER) {
                kite::KTLog("Partipant: %s State: %i", id.c_str(), participantState);
            }
            if (!OnlineParticipants::isLocal(matchId, id)) {
                continue;
            }
            if (participantState == qvutil::MultiplayerTypes::PARTICIPANT_STATE_LOST ||
                participantState == qvutil::MultiplayerTypes::PARTICIPANT_STATE_LOST_COMPLETED ||
                participantState == qvutil::MultiplayerTypes::PARTICIPANT_STATE_DRAWN) {
                // Lost or drawn: a turn of the other's takes his last unit.
                localWinner = false;
            } else if (participantState == qvutil::MultiplayerTypes::PARTICIPANT_STATE_LEFT) {
                // Left: no turn's replay ends a match so. Taken only from this copy's own write
                // (then no claim waits).
                resultPossible = false;
            }
        }
        matchOver = true;
        break;
    }
    case qvutil::MultiplayerTypes::GAME_STATE_COMPLETED:
        kite::KTLog("LoadingScene Completed");
        localWinner = false;
        for (const std::string& id : ids) {
            if (id == head.winningParticipantId) {
                // The winner is named in the head. An id that is not among the participants leaves
                // localWinner false.
                localWinner = OnlineParticipants::isLocal(matchId, id);
                break;
            }
        }
        matchOver = true;
        break;
    case qvutil::MultiplayerTypes::GAME_STATE_LOCAL_TURN:
        kite::KTLog("LoadingScene MyTurn");
        // state stays at the wait, and since match is set now, update() goes on to load the board.
        initOnlineMultiplayerUi(localFaction);
        break;
    case qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN: {
        initOnlineMultiplayerUi(localFaction);
        const std::string active = running->getActiveParticipantID();
        const std::string opponent =
            OnlineParticipants::isLocal(matchId, active) ? std::string() : OnlineParticipants::nameOf(matchId, active);
        if (OnlineParticipants::isLocal(matchId, active)) {
            showLoadingMessage(qvutil::Language::getString("T_MULTIPLAYER_WAITING_FOR_OPPONENT"));
        } else {
            const std::string name =
                opponent.empty() ? qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN") : opponent;
            showLoadingMessage(
                qvutil::Language::getStringWithParams("T_ONLINE_THEIR_TURN", "PLAYERNAME", name.c_str(), nullptr));
        }
        // The board is watched as the last turn left it; a match without a turn played, or still
        // waiting for its second player, has no board to show.
        if (!resume || opponent.empty()) {
            state = STEP_FAILED;
        }
        // Set for the watched board and the plain waiting screen alike, so either can be replaced
        // when the turn arrives.
        waitingForTurn = true;
        break;
    }
    default:
        // The remaining states cannot be opened here, so the screen goes back to the menu.
        state = STEP_LEAVING;
        switchToScene(LoadingSceneMenu::createFromeMPEndscene(true, false));
        break;
    }
}

// Takes the level, the settings and the sides from the previous match's data and starts a new
// match with them. The data is written to the match's file just long enough to read its head.
void LoadingSceneGame::onRematchInitialized(const std::string&, qvutil::TurnbasedMatch* rematch)
{
    if (rematch == nullptr || !awaitingMatch()) {
        return;
    }
    const std::string& matchId = rematch->getMatchIdentifier();
    const std::string path = Utility::getTBMPSavegameFilepath(matchId);
    TurnDataHead head;
    bool read = false;
    if (!path.empty() && rematch->getData() != nullptr && rematch->getDataSize() > 0 && storeTurnData(rematch, path)) {
        DataInputStream* stream = DataInputStream::createWithFileName(path);
        // Both conditions matter: a stream that could not be opened is not read, and an unread
        // head counts as a failed start below.
        read = stream != nullptr && head.read(stream);
        if (stream != nullptr) {
            stream->close();
        }
    }
    // The previous match's state only says who played which side; the new match starts afresh.
    Utility::removeTBMPSavegame(matchId);
    if (!read) {
        fail("T_MULTIPLAYER_ERROR_STARTING");
        return;
    }
    if (head.isNewerThanSupported()) {
        offerUpdate(head.version);
        return;
    }
    // This is the side of the player who opens the rematch, with German taken for anything but
    // Soviet. If the opener played Soviet and is this player, he keeps Soviet; if the opener is
    // the other one, this player gets German.
    const int faction =
        head.factionOf(rematch->getActiveParticipantID()) == PLAYER_FRACTION_SOVIET ? PLAYER_FRACTION_SOVIET
                                                                                     : PLAYER_FRACTION_GERMAN;
    levelId = head.levelId;
    startSettings.gameMode = head.settings.gameMode;
    startSettings.settingsFlag = head.settings.settingsFlag;
    setMatch(rematch);
    resume = false;
    startSettings.startGold = 0;
    startSettings.faction = faction;
    if (OnlineParticipants::isLocal(matchId, rematch->getActiveParticipantID())) {
        // This player opens the rematch: with match set and resume false, update() goes on to
        // build it as a new match.
        initOnlineMultiplayerUi(faction);
        return;
    }
    // The other player asked for the rematch first and opens it: this player waits for that turn,
    // on the side he did not play.
    initOnlineMultiplayerUi(faction == PLAYER_FRACTION_GERMAN ? PLAYER_FRACTION_SOVIET : PLAYER_FRACTION_GERMAN);
    const std::string opponent = OnlineParticipants::nameOf(matchId, rematch->getActiveParticipantID());
    showLoadingMessage(qvutil::Language::getStringWithParams(
        "T_ONLINE_THEIR_TURN", "PLAYERNAME",
        (opponent.empty() ? qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN") : opponent).c_str(), nullptr));
    // As in waitForOpenersTurn(), the back button is offered while the screen listens for the
    // turn.
    waitingForTurn = true;
    state = STEP_FAILED;
}

void LoadingSceneGame::onTurnbasedMatchReceived(const std::string&, qvutil::TurnbasedMatch* received)
{
    // The waiting screen follows its match: the other player's turn, or the end he brought (his
    // surrender among them), opens as any match does.
    if (!waitingForTurn || received == nullptr || match == nullptr || deferredScene != nullptr ||
        received->getMatchIdentifier() != match->getMatchIdentifier() ||
        received->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_REMOTE_TURN || !isRunning() ||
        !SceneLinks::loadingOnlineMatch) {
        return;
    }
    if (kite::KTScene* next = SceneLinks::loadingOnlineMatch(received)) {
        // Cleared before the fade begins, so a second delivery of the match cannot start another
        // change of scene, and a touch during the fade is not taken for the back button.
        waitingForTurn = false;
        buttonActive = false;
        removeSpinner();
        kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(kMatchFadeTime, next));
    }
}

void LoadingSceneGame::onExit()
{
    // showMatchResult() enters the ended match by hand without giving it to the director, so it
    // has to be left by hand too. The pointer is cleared afterwards, or the destructor would
    // release it again.
    if (matchOver && gameScene != nullptr && gameScene->isRunning()) {
        gameScene->onExit();
        gameScene->cleanup();
        gameScene->release();
        gameScene = nullptr;
    }
    if (controlHandler != nullptr) {
        // The handler is switched off before it is stopped, so it takes no more input from here
        // on.
        controlHandler->setActive(false);
        controlHandler->onStop();
    }
    if (multiplayerRegistered) {
        qvutil::MultiplayerManager::sharedInstance()->removeDelegate(this, "");
        multiplayerRegistered = false;
    }
    // The touch delegate exists only after activateFirstButton(); the flag keeps the removal
    // paired with it.
    if (touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
        touchRegistered = false;
    }
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    LoadingScene::onExit();
}

// One step per frame. The sheet swap has its own steps and is asked first; while it is busy
// nothing else happens, and STEP_DATA follows its last sheet.
void LoadingSceneGame::update(float)
{
    if (updateSheetSwap(STEP_DATA)) {
        return;
    }
    switch (state) {
    case STEP_START:
        state = STEP_WAIT_MATCH;
        break;
    case STEP_WAIT_MATCH:
        // The wait ends when the match has arrived and no hold is set; offline games pass straight
        // through.
        if (hold || (startSettings.gameMode == GAME_MODE_ONLINE && match == nullptr)) {
            break;
        }
        removeSpinner();
        if (startSettings.gameMode == GAME_MODE_CAMPAIGN) {
            // Recorded when the loading begins, so the campaign counts as played last even if the
            // match is then left.
            PlayerProfile::sharedInstance()->setLastPlayedLevel(levelId);
        }
        state = STEP_UNLOAD_NEXT;
        break;
    case STEP_DATA:
        LevelData::ensureRulesData();
        // An agreed match goes straight to building; only a claimed turn has to pass the check.
        state = claimPending ? STEP_CHECK : STEP_BUILD;
        break;
    case STEP_CHECK:
        // The check makes matches of its own, and a match owns the units, the context and the
        // match singletons: it runs once this screen stands alone (the screen it replaced, a
        // watched match among them, is gone), and between frames, where it may drive the
        // scheduler itself.
        if (kite::KTDirector::sharedDirector()->getRunningScene() == this) {
            // The step changes before the work is posted, so the next frames do not post it again.
            // The extra reference keeps the scene alive until the posted function has run.
            state = STEP_CHECKING;
            retain();
            qvutil::Framework::runOnGLThread([this]() {
                // The player may have left, or the step may have changed, between posting and
                // running; the check is then dropped, but the reference is still released.
                if (isRunning() && state == STEP_CHECKING) {
                    checkClaim();
                }
                release();
            });
        }
        break;
    case STEP_BUILD:
        buildGameScene();
        break;
    case STEP_FAILED:
        // Also reached by screens that merely wait for the other player, for whom this is the way
        // back.
        removeSpinner();
        initBackButton();
        activateFirstButton();
        state = STEP_BACK;
        break;
    default:
        break;
    }
}

// Chooses the factory by how the match begins: new from level and settings, online from the stored
// turn data, or offline from a save slot. The match is built in this one frame, and the result is
// either a play button, the result screen of an ended match, or an error.
void LoadingSceneGame::buildGameScene()
{
    GameScene* built = nullptr;
    if (!resume) {
        built = GameScene::createWithLevelId(levelId, startSettings, match, sceneFlag);
    } else if (startSettings.gameMode == GAME_MODE_ONLINE) {
        built = GameScene::createWithTBMPSavegame(match);
    } else {
        built = GameScene::createWithSavegame(levelId, slot, sceneFlag);
    }
    if (built == nullptr) {
        showErrorMessage(
            qvutil::Language::getString(resume ? "T_MULTIPLAYER_ERROR_LOADING" : "T_MULTIPLAYER_ERROR_STARTING"));
        state = STEP_FAILED;
        return;
    }
    // The scene is held here until it is shown or given up, as the factory's result would
    // otherwise go at the end of the frame.
    built->retain();
    gameScene = built;
    // A new match takes the level's saved match's place only now that it exists, so a match that
    // cannot be made leaves the player's save alone.
    if (!resume && startSettings.gameMode != GAME_MODE_ONLINE && Utility::isSavegameAvailable(levelId, 0)) {
        // Online matches have files of their own and are left out; only slot 0 of the level is
        // cleared.
        Utility::removeSavegame(levelId, 0);
    }
    if (startSettings.gameMode == GAME_MODE_PASS_AND_PLAY) {
        // Two players share the device here, so the text names the army whose turn comes first.
        if (auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"))) {
            const std::string army = Utility::getMultiplayerArmyName(player->getFraction());
            showLoadingMessage(
                qvutil::Language::getStringWithParams("T_MULTIPLAYER_ARMY_X_STARTS", "ARMYNAME", army.c_str(), nullptr));
        }
    }
    // Set before the result is shown, since showMatchResult() may already lead away from this
    // screen.
    state = STEP_READY;
    if (matchOver && startSettings.gameMode == GAME_MODE_ONLINE) {
        // An ended match shows its result, not the players facing each other before it.
        showMatchResult();
        return;
    }
    initPlayButton();
    activateFirstButton();
}

void LoadingSceneGame::activateFirstButton()
{
    fadeInButton(firstButton, true);
    // May be reached more than once, by a failure and by a finished match, and the flag keeps the
    // delegate from being added twice.
    if (!touchRegistered) {
        kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
        touchRegistered = true;
    }
    // Opens the touch, key and gamepad ways of pressing; a press closes them again through
    // onButtonClicked().
    buttonActive = true;
}

bool LoadingSceneGame::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    if (buttonActive && firstButton != nullptr) {
        firstButton->onFocusGained();
    }
    // The touch is claimed even when no button is active, so nothing beneath gets it. The whole
    // screen acts as the first button, which is itself disabled and would not react.
    return true;
}

void LoadingSceneGame::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    if (buttonActive && firstButton != nullptr) {
        // The click is made wherever the touch ends; there is no test of its position.
        firstButton->onClicked();
        firstButton->onFocusLost(true);
    }
}

// Works as the shown button if there is one. Before that it leaves only an online wait without a
// match; during the sheet swap and the check it does nothing.
void LoadingSceneGame::keyBackClicked()
{
    if (buttonActive) {
        pressFirstButton();
        return;
    }
    if (state == STEP_WAIT_MATCH && startSettings.gameMode == GAME_MODE_ONLINE && match == nullptr) {
        switchToScene(returnsToMatchList() ? SceneLinks::loadingTBMPLobby()
                                           : LoadingSceneMenu::createFromeMPEndscene(true, false));
    }
}

void LoadingSceneGame::pressFirstButton()
{
    if (firstButton == nullptr) {
        return;
    }
    // Goes through the same focus, click and release as a touch, so the button behaves alike for
    // both.
    firstButton->onFocusGained();
    firstButton->onClicked();
    firstButton->onFocusLost(true);
}

void LoadingSceneGame::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*,
                                               qvutil::InputTypes::KeyCodes key)
{
    // Keys 1 to 4 do nothing on this screen, and 8 counts as the back key. Any other key presses
    // the first button while it is active.
    if (key >= 1 && key <= 4) {
        return;
    }
    if (key == 8) {
        if (buttonActive) {
            keyBackClicked();
        }
        return;
    }
    if (buttonActive) {
        onButtonClicked(firstButton);
    }
}

void LoadingSceneGame::onDeviceConnected(const std::string&, qvutil::InputDevice*)
{
    if (gamepadConnected()) {
        // With two buttons the second one, which confirms, gets the focus; with one button the
        // first does. A button that already has the focus is not given it again.
        if (secondButton != nullptr) {
            if (!secondButton->getHasFocus()) {
                secondButton->onFocusGained();
            }
        } else if (firstButton != nullptr && !firstButton->getHasFocus()) {
            firstButton->onFocusGained();
        }
    }
    PlayerProfile::sharedInstance()->disableControllerPopup();
}

void LoadingSceneGame::onDeviceDisconnected(const std::string&, qvutil::InputDevice*)
{
    if (!gamepadConnected()) {
        return;
    }
    for (MenuButtonSprite* button : {firstButton, secondButton}) {
        if (button != nullptr) {
            button->onFocusLost(false);
        }
    }
}

void LoadingSceneGame::onButtonClicked(MenuButton*)
{
    // Cleared first, so that a second touch or key during the shrinking animation cannot start
    // another change of scene.
    buttonActive = false;
    if (firstButton != nullptr) {
        firstButton->stopAllActions();
        firstButton->runAction(kite::KTEaseSineOut::create(scaleAndFade(0.0f, 0)));
    }
    if (state == STEP_BACK) {
        // From the most specific way back to the least: the match list, the online menu, then the
        // menu of the mode that was to be played.
        kite::KTScene* next = nullptr;
        if (returnsToMatchList()) {
            next = SceneLinks::loadingTBMPLobby();
        } else if (resume || startSettings.gameMode == GAME_MODE_ONLINE) {
            next = LoadingSceneMenu::createFromeMPEndscene(true, false);
        } else {
            next = LoadingSceneMenu::create(startSettings.gameMode, SELECTED_FACTION_NONE, -1, -1);
        }
        switchToScene(next);
    } else if (state == STEP_READY && !matchOver) {
        // The match was built before the button appeared, so it can be shown at once.
        switchToScene(gameScene);
    } else if (state == STEP_READY) {
        showMatchResult();
    }
}

void LoadingSceneGame::showMatchResult()
{
    if (gameScene == nullptr) {
        return;
    }
    // The ended match is entered, never shown: it gives the result screen its sides, level,
    // settings and pot, and is left and released when this scene exits.
    gameScene->onEnter();
    // A match shown by the director gets both calls, so this one gets both as well before its
    // sides and pot are read.
    gameScene->onEnterTransitionDidFinish();
    if (startSettings.gameMode != GAME_MODE_ONLINE) {
        return;
    }
    Player* local = gameScene->getProfilePlayer();
    MultiplayerEndScene* result =
        local != nullptr ? MultiplayerEndScene::create(match, localWinner, local, gameScene->getLevelId(),
                                                       gameScene->getStartSettings(), gameScene->getPrizePool(),
                                                       gameScene->isPrizePoolClaimed())
                         : nullptr;
    // Without a local player or a result screen the player is taken to the menu instead of being
    // left here without a button.
    if (result == nullptr) {
        kite::KTLog("Error: LoadingSceneGame: no result screen for the ended match");
        switchToScene(LoadingSceneMenu::createFromeMPEndscene(true, false));
        return;
    }
    switchToScene(result);
    // Marked only after the result screen has been made, because its create() reads the earlier
    // value to know whether the pot is still to be paid. Saving right away makes a later opening
    // of the match find it claimed.
    gameScene->setPrizePoolClaimed();
    gameScene->saveGame();
}

// The common way out. It closes the input and removes the spinner even when the scene is null. A
// scene off the stage puts the change off, the built match gets a fade, and any other scene
// replaces this one directly.
void LoadingSceneGame::switchToScene(kite::KTScene* scene)
{
    buttonActive = false;
    removeSpinner();
    if (scene == nullptr) {
        return;
    }
    if (!isRunning()) {
        // A match handed in may be refused while this scene is made: the scene that puts it on
        // stage would replace the way out, so it waits for the stage.
        scene->retain();
        // The new scene has been retained already, so putting off the same one twice is harmless;
        // of two different ones the later wins.
        if (deferredScene != nullptr) {
            deferredScene->release();
        }
        deferredScene = scene;
        return;
    }
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (scene == gameScene) {
        director->replaceScene(kite::KTTransitionFade::create(kMatchFadeTime, scene));
        // Only a resumed match with a turn handler is told that it was loaded; a new one has no
        // earlier turn to take up.
        if (resume && gameScene->getTurnHandler() != nullptr) {
            gameScene->getTurnHandler()->onTBMPMatchLoaded();
        }
        return;
    }
    AdBannerManager::sharedInstance()->hideBanner();
    director->replaceScene(scene);
}

// Makes a button that is invisible, disabled and fully transparent; fadeInButton() reveals it. The
// caller receives it with a reference of its own to keep. A negative x means the middle: on a
// window 800 wide, -1 places it at 400.
MenuButtonSprite* LoadingSceneGame::makeButton(const ButtonLook& look, SEL_MenuButton handler, float x)
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    MenuButtonSprite* button =
        MenuButtonSprite::createWithFrame("ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", this, handler);
    button->retain();
    if (look.mirrored && button->getMainFrameComponent() != nullptr &&
        button->getMainFrameComponent()->getSprite() != nullptr) {
        // Only the background is mirrored, so the arrow shape points the other way while the icon
        // stays as drawn.
        button->getMainFrameComponent()->getSprite()->setFlipX(true);
    }
    const kite::KTSize buttonSize = button->getContentSize();
    SpriteFrameComponent* iconComponent =
        SpriteFrameComponent::createFromSpriteFrameName(button, 0, look.icon, look.iconPressed, look.icon);
    if (iconComponent->getSprite() != nullptr) {
        // The icon position is a fraction of the button's size, slightly off 0.5 to suit the
        // background's shape.
        iconComponent->getSprite()->setPosition(
            kite::KTPoint(buttonSize.width * look.iconX, buttonSize.height * look.iconY));
    }
    button->addButtonComponent(iconComponent);
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    button->setPosition(kite::KTPoint(x < 0.0f ? size.width / 2 : x, size.height * kButtonHeight));
    button->setOpacity(0);
    button->setIsEnabled(false);
    button->setVisible(false);
    addChild(button, kButtonZ);
    return button;
}

void LoadingSceneGame::makeFirstButton(const char* icon, const char* iconPressed, float iconX, bool mirrored,
                                       const char* hint)
{
    // The first button made stays; a later call, for whichever icon, changes nothing.
    if (firstButton != nullptr) {
        return;
    }
    firstButton = makeButton({icon, iconPressed, iconX, 0.5f, mirrored},
                             static_cast<SEL_MenuButton>(&LoadingSceneGame::onButtonClicked), -1.0f);
    firstButton->setHintKey(hint);
    if (gamepadConnected()) {
        firstButton->onFocusGained();
    }
}

void LoadingSceneGame::initPlayButton()
{
    makeFirstButton("IconPlay", "IconPlayPressed", 0.45f, false, "T_HINT_START_BATTLE");
}

void LoadingSceneGame::initBackButton()
{
    logStep("initBackButton");
    makeFirstButton("IconBack", "IconBackPressed", 0.55f, true, "T_HINT_BACK");
}

void LoadingSceneGame::initUpdateButtons()
{
    if (firstButton != nullptr) {
        return;
    }
    const float middle = kite::KTDirector::sharedDirector()->getWinSize().width / 2;
    firstButton = makeButton({"IconCancel", "IconCancelPressed", 0.6f, 0.49f, true},
                             static_cast<SEL_MenuButton>(&LoadingSceneGame::onButtonClicked), middle);
    firstButton->setHintKey("T_HINT_NOT_NOW");
    // The first button has to exist before the offset can be computed from its width. With a width
    // of 100 and the middle at 400, the two centres lie at 330 and 470, which leaves 40 between
    // the buttons.
    const float offset = 0.7f * firstButton->getContentSize().width;
    firstButton->setPositionX(middle - offset);
    secondButton = makeButton({"IconConfirm", "IconConfirmPressed", 0.48f, 0.49f, false},
                              static_cast<SEL_MenuButton>(&LoadingSceneGame::onUpdateClicked), middle + offset);
    secondButton->setHintKey("T_HINT_UPDATE");
    fadeInButton(firstButton, false);
    fadeInButton(secondButton, true);
    // From here on the control handler serves the gamepad. If this scene went on listening too,
    // one key would be answered twice.
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    // With two buttons, left and right both lead to the other one, so the focus goes round.
    firstButton->setNextFocusLeft(secondButton);
    firstButton->setNextFocusRight(secondButton);
    secondButton->setNextFocusLeft(firstButton);
    secondButton->setNextFocusRight(firstButton);
    if (controlHandler != nullptr) {
        // An earlier handler is stopped and taken out before its reference is released and the new
        // one takes the field.
        controlHandler->onStop();
        controlHandler->removeFromParentAndCleanup(true);
        controlHandler->release();
    }
    controlHandler = ControlHandler::create(false);
    controlHandler->retain();
    addChild(controlHandler);
    for (MenuButtonSprite* button : {firstButton, secondButton}) {
        // The two answer taps themselves; a tap elsewhere does nothing here.
        button->setIsEnabled(true);
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
        controlHandler->registerButton(button);
    }
    // The buttons must be registered before one can be selected; the update choice is preselected.
    controlHandler->setSelection(secondButton);
    controlHandler->setActive(true);
    controlHandler->onStart();
    if (gamepadConnected()) {
        secondButton->onFocusGained();
    }
}

// Leaves this screen as it is, so the player finds both choices again when he comes back from the
// store page.
void LoadingSceneGame::onUpdateClicked(MenuButton*)
{
    const std::string address = storePage();
    if (address.empty()) {
        kite::KTLog("Error: LoadingSceneGame: no store page under %s", kStorePageKey);
    } else {
        qvutil::Framework::openURL(address);
    }
    // The press may have taken the focus away; a gamepad player needs it back to press again.
    if (gamepadConnected() && secondButton != nullptr && !secondButton->getHasFocus()) {
        secondButton->onFocusGained();
    }
}

std::string LoadingSceneGame::getMultiplayerHint() const
{
    if (startSettings.settingsFlag == 1) {
        return qvutil::Language::getString("T_LOADING_HINT_MP_MODE_DM");
    }
    if (startSettings.settingsFlag == 2) {
        return qvutil::Language::getString("T_LOADING_HINT_MP_MODE_KOTH");
    }
    // Any other flag has no hint, and the subtitle then becomes empty.
    return std::string();
}

// Builds the display of the two players facing each other, with this player on the left. The side
// passed is his, and the other banner follows from it. It may be called again for the same match
// and then replaces the earlier display.
void LoadingSceneGame::initOnlineMultiplayerUi(int faction)
{
    if (match == nullptr) {
        return;
    }
    versusFaction = faction;
    // removeChild() takes one node at a time, so the search repeats until no node with the tag is
    // left.
    while (kite::KTNode* earlier = getChildByTag(kTagVersus)) {
        removeChild(earlier, true);
    }
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    // Without the ads the titles move up by 25; with them they keep clear of the banner that is
    // requested here.
    float offset = 25.0f;
    if (PlayerProfile::sharedInstance()->hasAds()) {
        AdBannerManager::sharedInstance()->requestAds(true);
        offset = 0.0f;
    }
    const float border = PlayerProfile::sharedInstance()->getButtonBorderLR();
    const std::string& matchId = match->getMatchIdentifier();
    const bool activeIsLocal = OnlineParticipants::isLocal(matchId, match->getActiveParticipantID());
    // Whoever is to move, this player goes to the left: if he is the active one the next
    // participant is on the right, otherwise the two change places.
    const std::string leftId = activeIsLocal ? match->getActiveParticipantID() : match->getNextParticipantID();
    const std::string rightId = activeIsLocal ? match->getNextParticipantID() : match->getActiveParticipantID();
    const bool german = faction == PLAYER_FRACTION_GERMAN;

    std::vector<kite::KTNode*> faded;
    // Gives each node its place and tag and collects it for the common fade at the end.
    auto place = [&](kite::KTNode* node, kite::KTPoint anchor, kite::KTPoint position) {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        addChild(node, kVersusZ, kTagVersus);
        faded.push_back(node);
    };
    const kite::KTPoint centre(0.5f, 0.5f);
    const LevelData* level = LevelData::getLevelDataById(levelId);
    // An unknown level has no campaign either, and both titles are then empty labels.
    const CampaignData* campaign = level != nullptr ? CampaignData::getCampaignDataById(level->getCampaignId()) : nullptr;
    const kite::ktColor3B grey{64, 64, 64};
    kite::KTLabelTTF* campaignTitle = versusLabel(
        campaign != nullptr ? qvutil::Language::getString(campaign->nameMacro) : std::string(), FONT_TYPE_DEFAULT,
        kVersusTitleSize);
    campaignTitle->setColor(grey);
    place(campaignTitle, centre, kite::KTPoint(size.width / 2, size.height * 0.76f + offset));
    kite::KTLabelTTF* levelTitle = versusLabel(
        level != nullptr ? qvutil::Language::getString(level->getNameMacro()) : std::string(), FONT_TYPE_DEFAULT,
        kVersusTitleSize);
    levelTitle->setColor(grey);
    place(levelTitle, centre, kite::KTPoint(size.width / 2, size.height * 0.67f + offset));
    place(frameSprite("Vs"), centre, kite::KTPoint(size.width / 2, size.height * 0.55f));

    const std::string ids[2] = {leftId, rightId};
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        kite::KTSprite* frame = frameSprite("AvatarFrame");
        place(frame, kite::KTPoint(left ? 0.0f : 1.0f, 0.5f),
              kite::KTPoint(left ? border + 6.0f : size.width - 6.0f - border, size.height * 0.7f));
        const kite::KTSize frameSize = frame->getContentSize();
        qvutil::MultiplayerParticipant* participant = OnlineParticipants::find(matchId, ids[side]);
        kite::KTNode* avatar = nullptr;
        // An unknown participant, or one without a picture, gets a plain node with the default
        // avatar inside, so the code below finds the same structure in each case.
        if (participant != nullptr) {
            avatar = participant->getAvatar(frameSprite("Avatar"), nullptr, true);
        }
        if (avatar == nullptr) {
            avatar = kite::KTNode::create();
            avatar->addChild(frameSprite("Avatar"));
        }
        // The avatar may still hang in an earlier display, and a node can have only one parent. It
        // is detached without cleanup, so it stays usable.
        if (avatar->getParent() != nullptr) {
            avatar->removeFromParentAndCleanup(false);
        }
        avatar->setAnchorPoint(centre);
        avatar->setPosition(kite::KTPoint(frameSize.width / 2, frameSize.height * 0.525f));
        frame->addChild(avatar);
        if (avatar->getChildren() != nullptr && avatar->getChildren()->count() > 0) {
            // The picture is the avatar's first child; it is faded itself, since the frame's
            // opacity does not stand for it.
            faded.push_back(dynamic_cast<kite::KTNode*>(avatar->getChildren()->objectAtIndex(0)));
        }

        // For a German player the left banner is German and the right one Soviet; for a Soviet
        // player it is the other way round.
        const char* bannerFrame = left ? (german ? "NameLeftGerman" : "NameLeftSoviet")
                                       : (german ? "NameRightSoviet" : "NameRightGerman");
        kite::KTSprite* banner = frameSprite(bannerFrame);
        place(banner, kite::KTPoint(left ? 0.0f : 1.0f, 0.5f),
              kite::KTPoint(left ? 0.0f : size.width, size.height * 0.55f));
        const kite::KTSize bannerSize = banner->getContentSize();
        const std::string name = participant != nullptr
                                     ? participant->getPlayerName()
                                     : qvutil::Language::getString("T_MULTIPLAYER_PLAYER_UNKNOWN");
        kite::KTLabelTTF* label = versusLabel(name, FONT_TYPE_SYSTEM, kVersusNameSize);
        label->setAnchorPoint(kite::KTPoint(left ? 0.0f : 1.0f, 0.5f));
        label->setPosition(kite::KTPoint(left ? border + 8.0f : bannerSize.width - 8.0f - border,
                                         bannerSize.height * 0.51f));
        // A name longer than its plate is drawn smaller, inside it.
        const float room = bannerSize.width - 16.0f - border;
        // A plate 150 wide with a border of 4 leaves 150 - 16 - 4 = 130, so a name 200 wide is
        // scaled by 0.65. Shorter names keep their size, and a plate without room is not used for
        // scaling.
        if (label->getContentSize().width > room && room > 0.0f) {
            label->setScale(room / label->getContentSize().width);
        }
        banner->addChild(label);
        faded.push_back(label);
    }
    for (kite::KTNode* node : faded) {
        // Nodes that have an opacity start from 0, so the whole display appears together.
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(node)) {
            rgba->setOpacity(0);
        }
        node->runAction(kite::KTFadeTo::create(kVersusFadeTime, 255));
    }
    if (Subtitle* subtitle = getSubtitle()) {
        // This overwrites the subtitle, so a caller with a message of its own has to show it after
        // this call. The old actions are stopped, or an earlier fade could work against the new
        // one.
        subtitle->setString(getMultiplayerHint());
        subtitle->updateSize();
        subtitle->setVisible(true);
        subtitle->stopAllActions();
        subtitle->runAction(kite::KTFadeTo::create(kVersusFadeTime, 255));
    }
}

void LoadingSceneGame::fadeInButton(MenuButton* button, bool pulsing)
{
    logStep("fadeInButton");
    if (button == nullptr) {
        return;
    }
    button->setVisible(true);
    button->setOpacity(0);
    // A button may be revealed again while it still pulses, and two sets of actions would pull at
    // its scale together.
    button->stopAllActions();
    if (pulsing) {
        // One round takes 1.5 s: 0.75 s down to a scale of 0.88 and half opacity, 0.75 s back to
        // full. As the opacity starts at 0, the first half round also serves as the fade-in.
        button->runAction(kite::KTRepeatForever::create(
            kite::KTSequence::createWithTwoActions(kite::KTEaseSineIn::create(scaleAndFade(kPulseScale, 128)),
                                                   kite::KTEaseSineOut::create(scaleAndFade(1.0f, 255)))));
        return;
    }
    // Grows once from 0.88 to full size and then rests.
    button->setScale(kPulseScale);
    button->runAction(kite::KTEaseSineOut::create(scaleAndFade(1.0f, 255)));
}

void LoadingSceneGame::showLoadingMessage(const std::string& text)
{
    Subtitle* subtitle = getSubtitle();
    if (subtitle == nullptr) {
        return;
    }
    subtitle->setString(text);
    subtitle->updateSize();
    subtitle->setVisible(true);
    // Stops a fade still under way, such as one to 0, which would otherwise make the new text
    // disappear.
    subtitle->stopAllActions();
    subtitle->runAction(kite::KTFadeTo::create(kMessageFadeTime, 255));
}

void LoadingSceneGame::showErrorMessage(const std::string& text)
{
    if (Subtitle* subtitle = getSubtitle()) {
        // The warning takes the subtitle's place on the screen, so the old text fades out while
        // the new one fades in.
        subtitle->runAction(kite::KTFadeTo::create(kMessageFadeTime, 0));
    }
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    Subtitle* warning = Subtitle::createWithWarning(text, kSubtitleFontSize, size.width * 0.8f);
    // Without a warning node the old text still goes, and the caller's step to the back button is
    // not affected.
    if (warning == nullptr) {
        return;
    }
    warning->setPosition(kite::KTPoint(size.width / 2, size.height * kSubtitleHeight));
    warning->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    warning->setOpacity(0);
    warning->runAction(kite::KTFadeTo::create(kMessageFadeTime, 255));
    addChild(warning, kSubtitleZ, kTagWarning);
}

// May be called at any time and more than once: the pointer is cleared after the first removal,
// and a screen without a spinner returns at once.
void LoadingSceneGame::removeSpinner()
{
    if (spinner == nullptr) {
        return;
    }
    spinner->removeFromParentAndCleanup(true);
    spinner->release();
    spinner = nullptr;
}

} // namespace ashvale
