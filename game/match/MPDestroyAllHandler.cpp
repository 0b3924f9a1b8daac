/*
 * Ends a match between two sides by testing a player's state whenever an event may have changed
 * it. handleEvent picks which side to test from the kind of message, and checkAndHandlePlayerState
 * decides and calls triggerGameOver with the other side, or with null for a draw. The handler
 * listens from a successful init until dispose or its destructor, and holds a reference to the
 * player list until it is destroyed.
 */
#include "game/match/MPDestroyAllHandler.h"

#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/map/HexMap.h"
#include "game/units/Unit.h"

namespace ashvale {

MPDestroyAllHandler::MPDestroyAllHandler() : players(nullptr) {}

MPDestroyAllHandler::~MPDestroyAllHandler()
{
    // Repeats what dispose does, so a handler destroyed without dispose does not stay registered
    // with the dispatcher.
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    if (players != nullptr) {
        players->release();
    }
}

MPDestroyAllHandler* MPDestroyAllHandler::createWithPlayers(GameScene* scene, kite::KTArray* players)
{
    auto* handler = new MPDestroyAllHandler();
    if (!handler->initWithPlayers(scene, players)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool MPDestroyAllHandler::initWithPlayers(GameScene* gameScene, kite::KTArray* list)
{
    // A null list fails before anything is retained or registered, so players stays null and the
    // destructor has nothing to release.
    if (!initHandler(gameScene) || list == nullptr) {
        return false;
    }
    players = list;
    players->retain();
    // After every other receiver, so that the players have counted the event's effect first.
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {kGameEventCamouflaged, kGameEventCaptureEnded, kGameEventFortified, kGameEventInstantSupply,
                            kGameEventUnitDestroyed, kGameEventOutOfAmmunition, kGameEventOutOfFuel,
                            kGameEventTurnStarted, kGameEventReplayEnded}) {
        dispatcher->registerEventReceiver(this, event, 1000);
    }
    return true;
}

void MPDestroyAllHandler::dispose()
{
    AbstractRuleHandler::dispose();
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
}

void MPDestroyAllHandler::handleEvent(const Message& message)
{
    // A replay repeats losses already decided when the turn was played; its end (event 3) comes
    // after the replay has stopped and is tested below.
    if (Utility::getApplicationContext()->getInt("game.state") != 1 || (map != nullptr && map->isReplaying())) {
        return;
    }
    switch (message.getEventID()) {
    case kGameEventUnitDestroyed:
    case kGameEventFortified:
    case kGameEventCamouflaged:
    case kGameEventOutOfAmmunition:
    case kGameEventOutOfFuel:
    case kGameEventInstantSupply: {
        const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message);
        // These events concern the unit's own side, so its owner is the one tested. A unit without
        // a player passes null, which the check answers with false.
        if (unitMessage != nullptr && unitMessage->getUnit() != nullptr) {
            checkAndHandlePlayerState(unitMessage->getUnit()->getPlayer());
        }
        break;
    }
    case kGameEventCaptureEnded: {
        const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message);
        Unit* captor = interaction != nullptr ? interaction->getActiveUnit() : nullptr;
        if (captor != nullptr && captor->getPlayer() != nullptr) {
            // The side tested is the captor's opponent, the one a capture can hurt, not the
            // captor.
            checkAndHandlePlayerState(captor->getPlayer()->getOpponent());
        }
        break;
    }
    case kGameEventTurnStarted:
    case kGameEventReplayEnded: {
        const auto* playerMessage = dynamic_cast<const PlayerMessage*>(&message);
        Player* player = playerMessage != nullptr ? playerMessage->getPlayer() : nullptr;
        if (player == nullptr) {
            break;
        }
        Player* opponent = player->getOpponent();
        // In an online match the start of a turn goes on to the tests only when the opponent has
        // surrendered; the end of a replay is tested in every mode.
        if (message.getEventID() == kGameEventTurnStarted && scene->getGameMode() == GAME_MODE_ONLINE &&
            (opponent == nullptr || !opponent->hasSurrendered())) {
            break;
        }
        // The opponent goes first, and the player is tested only if that did not end the match, so
        // one event cannot trigger two endings. If A's turn starts and neither A nor B has units
        // left, B is found beaten and A is never tested.
        if (!checkAndHandlePlayerState(opponent)) {
            checkAndHandlePlayerState(player);
        }
        break;
    }
    default:
        break;
    }
}

// Answers true when it has triggered the end of the match, which callers use to stop testing. A
// lack of units is looked at before surrender, and both before the draw, so a decided match is
// never called a draw.
bool MPDestroyAllHandler::checkAndHandlePlayerState(Player* player)
{
    if (player == nullptr) {
        return false;
    }
    if (player->noUnitsLeftMP()) {
        triggerGameOver(player->getOpponent());
        return true;
    }
    if (player->hasSurrendered()) {
        // Ended: going on to the draw test could end the match a second time.
        triggerGameOver(player->getOpponent());
        return true;
    }
    // Only pass-and-play goes on to the draw test; in other modes a stuck side plays on.
    if (scene->getGameMode() != GAME_MODE_PASS_AND_PLAY) {
        return false;
    }
    // Neither side can move, attack or buy anything any more: nobody can win.
    Player* opponent = player->getOpponent();
    if (opponent != nullptr && player->isStuck() && opponent->isStuck()) {
        triggerGameOver(nullptr);
        return true;
    }
    return false;
}

} // namespace ashvale
