/*
 * Ends a match: it keeps the winner, plays the closing music and raises the game over event after
 * a delay that runs as an action of the scene. initHandler has to come first, since
 * triggerGameOver relies on the scene. Outside pass-and-play the delay grows from 1 to 3 seconds,
 * during which the interface is blocked and zoomOut shrinks the map. onGameOver stops the zoom and
 * sends the winner; dispose gives the block back.
 */
#include "game/match/AbstractRuleHandler.h"

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LambdaDelayedAction.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {

AbstractRuleHandler::AbstractRuleHandler() : scene(nullptr), winner(nullptr), musicStarted(true), gameOverTriggered(false), map(nullptr) {}

AbstractRuleHandler::~AbstractRuleHandler()
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    if (winner != nullptr) {
        winner->release();
    }
}

bool AbstractRuleHandler::initHandler(GameScene* gameScene)
{
    scene = gameScene;
    map = HexMap::currentMap;
    return true;
}

void AbstractRuleHandler::triggerGameOver(Player* newWinner)
{
    gameOverTriggered = true;
    // The new winner is retained before the old one is released, so naming the same player twice
    // cannot free it in between.
    if (newWinner != nullptr) {
        newWinner->retain();
    }
    if (winner != nullptr) {
        winner->release();
    }
    winner = newWinner;
    if (scene->isVisible()) {
        // A scene that is not visible and running gets no music now; onGameOver sees the flag and
        // plays it then.
        musicStarted = scene->isRunning();
        if (musicStarted) {
            playMusic();
        }
    } else {
        musicStarted = false;
    }
    float delay = 1.0f;
    if (scene->getGameMode() != GAME_MODE_PASS_AND_PLAY) {
        // The end screen of the other modes takes the interface; the subtitle of the outcome is
        // the HUD's to show.
        if (!holdsUiBlock) {
            // Raised once however often a game over is triggered, because dispose gives back a
            // single block.
            Utility::incrementBlockCount();
            holdsUiBlock = true;
        }
        GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
        for (GameEvent event : {kGameEventHideMenuButton, kGameEventHideEndTurnButton, kGameEventHideZoomButtons}) {
            dispatcher->sendMessage(Message(event, 0, 0));
        }
        kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
            static_cast<kite::SEL_SCHEDULE>(&AbstractRuleHandler::zoomOut), this, 0.0f, false);
        delay = 3.0f;
    }
    // The scene owns the handler, so the handler lives as long as the scene's actions.
    scene->runAction(kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay),
                                                             ostrevia::LambdaDelayedAction::create([this]() { onGameOver(); })));
}

void AbstractRuleHandler::dispose()
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    // The block of a game over ends with its match, also when the player left before the end
    // screen; off stage the scene keeps it among its suspended blocks.
    if (holdsUiBlock) {
        // Cleared first, so a second dispose does not lower a block count again.
        holdsUiBlock = false;
        if (scene != nullptr && scene->isRunning()) {
            Utility::decrementBlockCount();
        } else {
            Utility::decrementPausedBlockCount();
        }
    }
}

void AbstractRuleHandler::zoomOut(float)
{
    if (map == nullptr) {
        return;
    }
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    // Called each frame, so the shrinking adds up: 180 frames, 3 seconds at 60 a second, leave
    // 0.9995^180, about 0.91 of the scale. The centre of the window is the fixed point.
    map->zoom(map->getScale() * 0.9995f, size.width / 2.0f, size.height / 2.0f);
}

void AbstractRuleHandler::playMusic()
{
    Player* profilePlayer = Utility::getProfilePlayer();
    // A draw sounds like a loss. Online the winner must be the profile's own player for the
    // winning music; in the other modes a win by either side plays it.
    const bool lost = winner == nullptr || (scene->getGameMode() == GAME_MODE_ONLINE && winner != profilePlayer);
    SoundSystem::sharedInstance()->playMusicBeforeMusicLoop(lost ? "music_game_lost" : "music_game_won", "menu_loop",
                                                            0.0f);
}

void AbstractRuleHandler::onGameOver()
{
    if (!musicStarted) {
        playMusic();
    }
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&AbstractRuleHandler::zoomOut), this);
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventGameOver, 1, 0, winner));
}

} // namespace ashvale
