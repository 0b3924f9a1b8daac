/*
 * Puts a single menu item on a layer and turns its click into the messages that end the turn.
 * createWithScene allocates, initWithScene builds the sprites and the menu, and the click callback
 * passes the stored scene to the static endTurn. That function reads the active player and the
 * game state from the application context, so it needs no button instance.
 */
#include "game/match/EndTurnButton.h"

#include "engine/base/KTDirector.h"
#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/Player.h"
#include "game/match/TurnHandler.h"

namespace ashvale {

EndTurnButton::EndTurnButton() : scene(nullptr) {}

EndTurnButton* EndTurnButton::createWithScene(GameScene* gameScene)
{
    auto* layer = new EndTurnButton();
    // A failed init gives up the reference from new at once. After autorelease the caller must add
    // the layer to a parent or retain it to keep it.
    if (!layer->initWithScene(gameScene)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool EndTurnButton::initWithScene(GameScene* gameScene)
{
    if (!kite::KTLayer::init()) {
        return false;
    }
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    kite::KTSpriteFrame* normal = cache->spriteFrameByName("IconEndturn");
    kite::KTSpriteFrame* pressed = cache->spriteFrameByName("IconEndturnPressed");
    if (normal == nullptr || pressed == nullptr) {
        kite::KTLog("Warning: %s", "EndTurnButton: the frames IconEndturn and IconEndturnPressed are not loaded");
        return false;
    }
    scene = gameScene;
    kite::KTMenuItemSprite* button = kite::KTMenuItemSprite::create(
        kite::KTSprite::createWithSpriteFrame(normal), kite::KTSprite::createWithSpriteFrame(pressed), this,
        static_cast<kite::SEL_MenuHandler>(&EndTurnButton::onEndTurnClicked));
    button->setScale(1.5f);
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    // In a window 480 wide the item sits at x 452, y 28; the menu's zero position keeps these as
    // layer coordinates.
    button->setPosition(kite::KTPoint(size.width - 28.0f, 28.0f));
    kite::KTMenu* menu = kite::KTMenu::createWithItem(button);
    menu->setPosition(kite::KTPoint(0, 0));
    addChild(menu);
    return true;
}

void EndTurnButton::onEndTurnClicked(kite::KTObject*)
{
    endTurn(scene);
}

void EndTurnButton::endTurn(GameScene* scene)
{
    Context* context = Utility::getApplicationContext();
    auto* player = dynamic_cast<Player*>(context->get("active.player"));
    // GameEndHandler moves the state from 1 to 2 when a match ends, so later clicks do nothing.
    // The cast gives null for a missing active player.
    if (player == nullptr || scene->getTurnHandler()->isCurrentlyVisible() || context->getInt("game.state") != 1) {
        return;
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, player));
    dispatcher->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
}

} // namespace ashvale
