#include "game/match/MatchLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/LevelData.h"
#include "game/core/Message.h"
#include "game/core/PlayerMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/match/GameScene.h"
#include "game/match/Player.h"
#include "game/match/TurnHandler.h"

namespace ashvale {

namespace {

// The sheets a match draws from: terrain, map objects, markers, units, flags and the buttons.
const char* const kMatchSheets[] = {"gfx/tileset",       "gfx/mapobjects", "gfx/tileSelection", "gfx/units-german",
                                    "gfx/units-soviet",  "gfx/factions",   "gfx/explosions",    "gfx/hudGame",
                                    "gfx/hudGlobal",     "gfx/hudMenu"};

// Above the map, below the player-switch overlay.
const int kEndTurnButtonZOrder = 5000;

} // namespace

int MatchLauncher::levelFromArguments(int argc, const char* const* argv)
{
    if (argc <= 1) {
        return kDefaultLevel;
    }
    if (argc != 3 || std::strcmp(argv[1], "--level") != 0) {
        kite::KTLog("Error: %s", "usage: ashvale [--level ID]");
        return -1;
    }
    char* end = nullptr;
    errno = 0;
    const long level = std::strtol(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || level < 0 || level > 0x7fffffff) {
        kite::KTLog("Error: ashvale: '%s' is not a level id", argv[2]);
        return -1;
    }
    return static_cast<int>(level);
}

bool MatchLauncher::loadContent()
{
    if (!LevelData::loadLevelData() || !LevelData::loadTileData() || !LevelData::loadUnitData()) {
        kite::KTLog("Error: %s", "ashvale: the level data could not be loaded");
        return false;
    }
    for (const char* sheet : kMatchSheets) {
        if (!qvutil::SpriteSheetParser::loadSpriteSheet(sheet, 0)) {
            kite::KTLog("Warning: ashvale: the sheet %s could not be loaded", sheet);
        }
    }
    // The animations name frames of the sheets.
    LevelData::loadAnimationData();
    return true;
}

GameScene* MatchLauncher::createPassAndPlayMatch(int levelId)
{
    LevelData* level = LevelData::getLevelDataById(levelId);
    if (level == nullptr || level->getPlayerData().empty()) {
        kite::KTLog("Error: ashvale: level %d has no sides to play", levelId);
        return nullptr;
    }
    StartSettings settings;
    settings.gameMode = 1;
    settings.faction = static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    GameScene* scene = GameScene::createWithLevelId(levelId, settings, nullptr, false);
    if (scene != nullptr) {
        if (MatchLauncher* controls = create()) {
            scene->addChild(controls, kEndTurnButtonZOrder);
        }
    }
    return scene;
}

bool MatchLauncher::run(int argc, const char* const* argv)
{
    const int levelId = levelFromArguments(argc, argv);
    if (levelId < 0) {
        return false;
    }
    // The 480 x 320 point design of the game; a window of 960 x 640 pixels or more draws the
    // resources of twice the pixels.
    kite::KTSDLView* window = kite::KTSDLView::sharedEGLView();
    kite::KTEGLView* view = kite::KTEGLView::sharedOpenGLView();
    view->setFrameSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
    view->setDesignResolutionSize(480.0f, 320.0f, kite::kResolutionShowAll);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    if (window->getWidth() >= 960 && window->getHeight() >= 640) {
        director->setContentScaleFactor(2.0f);
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths({"shared/gfx-hd", "gfx-hd", ""});
    }
    director->setOpenGLView(view);
    if (!loadContent()) {
        return false;
    }
    GameScene* scene = createPassAndPlayMatch(levelId);
    if (scene == nullptr) {
        return false;
    }
    director->runWithScene(scene);
    return true;
}

MatchLauncher* MatchLauncher::create()
{
    auto* layer = new MatchLauncher();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MatchLauncher::init()
{
    if (!kite::KTLayer::init()) {
        return false;
    }
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    kite::KTSpriteFrame* normal = cache->spriteFrameByName("IconEndturn");
    kite::KTSpriteFrame* pressed = cache->spriteFrameByName("IconEndturnPressed");
    if (normal == nullptr || pressed == nullptr) {
        kite::KTLog("Error: %s", "ashvale: the end-turn button's frames are not loaded");
        return false;
    }
    kite::KTMenuItemSprite* button = kite::KTMenuItemSprite::create(
        kite::KTSprite::createWithSpriteFrame(normal), kite::KTSprite::createWithSpriteFrame(pressed), this,
        static_cast<kite::SEL_MenuHandler>(&MatchLauncher::onEndTurnClicked));
    button->setScale(1.5f);
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    button->setPosition(kite::KTPoint(size.width - 28.0f, 28.0f));
    kite::KTMenu* menu = kite::KTMenu::createWithItem(button);
    menu->setPosition(kite::KTPoint(0, 0));
    addChild(menu);
    return true;
}

void MatchLauncher::onEndTurnClicked(kite::KTObject*)
{
    auto* scene = dynamic_cast<GameScene*>(getParent());
    auto* player = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (scene == nullptr || player == nullptr || scene->getTurnHandler()->isCurrentlyVisible() ||
        Utility::getApplicationContext()->getInt("game.state") != 1) {
        return;
    }
    // What the HUD's end-turn button does when no advertisement is shown.
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(PlayerMessage(kGameEventEndTurnRequested, 0, 0, player));
    dispatcher->sendMessage(Message(kGameEventEndTurnAdvertisementDone, 0, 0));
}

} // namespace ashvale
