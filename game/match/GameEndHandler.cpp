/*
 * Waits for the game-over event and leads the match to its result: an end scene for single player,
 * a popup for pass-and-play, or a result scene plus a report to the multiplayer service for online
 * play. handleEvent moves "game.state" from 1 to 2 and works out the winner, then one of the
 * gameOver methods takes over. The screens come from function pointers in MatchLinks; where one is
 * unset or returns null, the match scene stays. For pass-and-play the flow goes on in the popup's
 * restart and quit callbacks.
 */
#include "game/match/GameEndHandler.h"

#include "engine/scene/KTTransition.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerParticipantResult.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/INotificationLayer.h"
#include "game/core/LanguageConfig.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/IMissionScript.h"
#include "game/match/KTEmptyTransition.h"
#include "game/match/MatchLinks.h"
#include "game/match/OnlineParticipants.h"
#include "game/units/Player.h"

namespace ashvale {

GameEndHandler::GameEndHandler() : players(nullptr), scene(nullptr), popup(nullptr) {}

GameEndHandler::~GameEndHandler()
{
    // The dispatcher was given this object's address, so the registration must end before the
    // object does. The destructor also runs after a failed init, when players is still null.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    if (players != nullptr) {
        players->release();
    }
}

GameEndHandler* GameEndHandler::createWithPlayers(GameScene* scene, kite::KTArray* players)
{
    auto* handler = new GameEndHandler();
    if (!handler->initWithPlayers(scene, players)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool GameEndHandler::initWithPlayers(GameScene* gameScene, kite::KTArray* list)
{
    // Refused before registering, so a handler that fails here has neither a registration nor a
    // retained list.
    if (list == nullptr) {
        return false;
    }
    GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventGameOver, 0);
    players = list;
    // Balanced by the release in the destructor.
    players->retain();
    scene = gameScene;
    return true;
}

void GameEndHandler::handleEvent(const Message& message)
{
    Context* context = Utility::getApplicationContext();
    // A match made to check a turn only runs: its end is the other player's to show.
    if (message.getEventID() != kGameEventGameOver || context->getInt("game.state") != 1 || scene->isChecking()) {
        return;
    }
    // Set before any result is shown: a second game-over event then fails the check above, so a
    // match ends once. EndTurnButton::endTurn also stops working from here, as it asks for state
    // 1.
    context->setInt("game.state", 2);
    if (!scene->isMultiplayerMode()) {
        gameOverSingleplayer(message.getArg1() == 0);
        return;
    }
    const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
    // With argument 1 the message's player is the winner; a null player there means a draw.
    if (playerMessage != nullptr && message.getArg1() == 1) {
        gameOverMultiplayer(playerMessage->getPlayer());
        return;
    }
    // Argument 0 reports a loss. When the side on turn is the profile player, the win goes to its
    // opponent; for another side on turn nothing is shown.
    if (message.getArg1() == 0 && scene->getGameMode() == GAME_MODE_ONLINE) {
        auto* active = dynamic_cast<Player*>(context->get("active.player"));
        if (active != nullptr && active == Utility::getProfilePlayer()) {
            gameOverMultiplayer(active->getOpponent());
        }
    }
}

void GameEndHandler::gameOverSingleplayer(bool lost)
{
    // Objectives still open are lost with a lost match; a primary one starts the defeat music. A
    // won match leaves them open: not met, and not failed either (a unit to keep alive until a
    // later round was not lost).
    IMissionScript* mission = IMissionScript::shared();
    if (lost && mission != nullptr) {
        mission->failOpenObjectives();
    }
    // Computer-only matches keep no profile.
    if (scene->isAutoplay()) {
        return;
    }
    // The objectives were failed before the autoplay return above, so a lost computer-only match
    // marks them too, but gets no end scene.
    kite::KTScene* end = MatchLinks::endScene != nullptr ? MatchLinks::endScene(scene, lost) : nullptr;
    if (end != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(KTEmptyTransition::transitionWithDuration(0.5f, end));
    }
}

void GameEndHandler::gameOverMultiplayer(Player* winner, bool)
{
    if (INotificationLayer* notifications = INotificationLayer::shared()) {
        notifications->dismissTopPopup();
    }
    if (scene->getGameMode() == GAME_MODE_ONLINE) {
        // The online autoplay's copies have no player, purse or service to end the match for.
        if (!scene->isAutoplay()) {
            showOnlineResult(winner);
        }
        return;
    }
    if (scene->getGameMode() != GAME_MODE_PASS_AND_PLAY) {
        return;
    }
    std::string message;
    if (winner != nullptr) {
        message = Utility::getLanguageString("T_MULTIPLAYER_ARMY_X_WON");
        const std::string army = Utility::getMultiplayerArmyName(winner->getFraction());
        const std::string parameter = "{ARMYNAME}";
        // Replaces the first placeholder: "{ARMYNAME} wins" with the army "Red" becomes "Red
        // wins". A translation without the placeholder stays as it is.
        const size_t at = message.find(parameter);
        if (at != std::string::npos) {
            message.replace(at, parameter.size(), army);
        }
    } else {
        message = Utility::getLanguageString("T_MULTIPLAYER_GAME_DRAWN");
    }
    message += "\n\n" + Utility::getLanguageString("T_MULTIPLAYER_START_NEW_GAME");

    kite::KTLabelTTF* text = kite::KTLabelTTF::create(message.c_str(), LanguageConfig::getFontName(FONT_TYPE_DEFAULT),
                                                      float(LanguageConfig::getFontSize(2)), kite::KTSize(220.0f, 0.0f),
                                                      kite::kKTTextAlignmentCenter);
    // The popup holds the scene, and with it this handler, until it has closed: not held back.
    popup = MatchLinks::gameOverPopup != nullptr
                ? MatchLinks::gameOverPopup(
                      text, this, static_cast<kite::SEL_CallFunc>(&GameEndHandler::onMultiplayerRestartClicked),
                      static_cast<kite::SEL_CallFunc>(&GameEndHandler::onMultiplayerQuitClicked), scene)
                : nullptr;
    if (popup == nullptr) {
        kite::KTLog("Error: GameEndHandler: no game-over popup for level %d", scene->getLevelId());
        return;
    }

    // Reached once the popup exists; the early return above leaves the savegame in place. The
    // level's slot 0 is removed so that the finished match cannot be resumed from it.
    const int level = scene->getLevelId();
    if (Utility::isSavegameAvailable(level, 0)) {
        Utility::removeSavegame(level, 0);
    }
}

void GameEndHandler::showOnlineResult(Player* winner)
{
    // Both are needed further down, so the method leaves before it saves or reports anything when
    // one is null.
    qvutil::TurnbasedMatch* match = scene->getTBMPMatchData();
    Player* local = scene->getProfilePlayer();
    if (match == nullptr || local == nullptr) {
        kite::KTLog("Error: GameEndHandler: online match %d ended without its match or local player",
                    scene->getLevelId());
        return;
    }
    scene->savePlayerStats(true);
    const bool won = winner != nullptr && winner == local;
    // Built before setPrizePoolClaimed below, because it is passed the claim as it stands now. In
    // the other order a first win would reach the result scene as already claimed.
    kite::KTScene* result = MatchLinks::onlineResult != nullptr
                                ? MatchLinks::onlineResult(match, won, local, scene->getLevelId(),
                                                           scene->getStartSettings(), scene->getPrizePool(),
                                                           scene->isPrizePoolClaimed())
                                : nullptr;
    if (won) {
        // The match's state file remembers the paid pot, so the next end screen pays nothing.
        scene->setPrizePoolClaimed();
    }
    const std::string& matchId = match->getMatchIdentifier();
    // A drawn match names no winner.
    if (winner != nullptr) {
        // Picks the participant whose local flag equals won. After a win that is the local id;
        // after a loss won is false, so the remote id matches. Ids that OnlineParticipants does
        // not know are skipped.
        for (const std::string& id : match->getParticipantsIDs()) {
            if (OnlineParticipants::find(matchId, id) != nullptr && OnlineParticipants::isLocal(matchId, id) == won) {
                scene->setWinningParticipantID(id);
            }
        }
    }
    // finishMatch reads the match file back from disk, so the save has to come first for the claim
    // and the winner's id to be in the bytes it sends.
    scene->saveGame();
    finishMatch(match, winner);
    if (result != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(KTEmptyTransition::transitionWithDuration(0.5f, result));
    }
}

void GameEndHandler::finishMatch(qvutil::TurnbasedMatch* match, Player* winner)
{
    const std::string path = Utility::getTBMPSavegameFilepath(match->getMatchIdentifier());
    unsigned long size = 0;
    // An empty path and an unreadable file both end as null: the service is then not told, but the
    // caller still goes on to the result scene.
    unsigned char* bytes =
        path.empty() ? nullptr : kite::KTFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (bytes == nullptr) {
        kite::KTLog("Error: GameEndHandler: the match file of %s cannot be read", match->getMatchIdentifier().c_str());
        return;
    }
    std::vector<qvutil::MultiplayerParticipantResult*> results;
    // Two results are sent either way: won and lost for the winner and its opponent, with an empty
    // id if there is no opponent, or drawn for both the active and the next participant.
    if (winner != nullptr) {
        kite::KTLog("test winner");
        Player* loser = winner->getOpponent();
        results.push_back(qvutil::MultiplayerParticipantResult::create(winner->getTBMPParticipantId(),
                                                                       qvutil::MultiplayerTypes::MATCH_RESULT_WON));
        results.push_back(qvutil::MultiplayerParticipantResult::create(
            loser != nullptr ? loser->getTBMPParticipantId() : std::string(), qvutil::MultiplayerTypes::MATCH_RESULT_LOST));
    } else {
        kite::KTLog("test no winner");
        results.push_back(qvutil::MultiplayerParticipantResult::create(match->getActiveParticipantID(),
                                                                       qvutil::MultiplayerTypes::MATCH_RESULT_DRAWN));
        results.push_back(qvutil::MultiplayerParticipantResult::create(match->getNextParticipantID(),
                                                                       qvutil::MultiplayerTypes::MATCH_RESULT_DRAWN));
    }
    // The buffer and the entries belong to this method; they stay alive through the call and are
    // freed right after it.
    qvutil::MultiplayerManager::sharedInstance()->finishTurnBasedGame(
        match->getMatchIdentifier(), size, reinterpret_cast<const char*>(bytes), results, "");
    delete[] bytes;
    for (qvutil::MultiplayerParticipantResult* entry : results) {
        entry->release();
    }
}

void GameEndHandler::onMultiplayerRestartClicked()
{
    // Clears the pointer before the scene changes, as the popup is not retained here.
    popup = nullptr;
    // The loading scene builds the new match only once this one is gone, since a match owns the
    // application context.
    kite::KTScene* loading = MatchLinks::loadingGame != nullptr
                                 ? MatchLinks::loadingGame(scene->getLevelId(), scene->getStartSettings(), false)
                                 : nullptr;
    if (loading != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(kite::KTTransitionFade::create(1.0f, loading));
    }
}

void GameEndHandler::onMultiplayerQuitClicked()
{
    popup = nullptr;
    if (scene->getGameMode() != GAME_MODE_PASS_AND_PLAY) {
        return;
    }
    // Goes straight to the level selection without a transition, unlike the restart, which fades
    // for one second.
    kite::KTScene* selection = MatchLinks::localLevelSelection != nullptr ? MatchLinks::localLevelSelection() : nullptr;
    if (selection != nullptr) {
        kite::KTDirector::sharedDirector()->replaceScene(selection);
    }
}

} // namespace ashvale
