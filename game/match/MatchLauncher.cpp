#include "game/match/MatchLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTLog.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/core/LevelData.h"
#include "game/match/GameScene.h"

namespace ashvale {

namespace {

// The sheets a match draws from: terrain, map objects, markers, units, flags and the buttons.
const char* const kMatchSheets[] = {"gfx/tileset",       "gfx/mapobjects", "gfx/tileSelection", "gfx/units-german",
                                    "gfx/units-soviet",  "gfx/factions",   "gfx/explosions",    "gfx/hudGame",
                                    "gfx/hudGlobal",     "gfx/hudMenu"};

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
    return GameScene::createWithLevelId(levelId, settings, nullptr, false);
}

void MatchLauncher::setUpView()
{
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
}

bool MatchLauncher::openMatch(int levelId)
{
    if (!loadContent()) {
        return false;
    }
    GameScene* scene = createPassAndPlayMatch(levelId);
    if (scene == nullptr) {
        return false;
    }
    kite::KTDirector::sharedDirector()->runWithScene(scene);
    return true;
}

bool MatchLauncher::run(int argc, const char* const* argv)
{
    const int levelId = levelFromArguments(argc, argv);
    if (levelId < 0) {
        return false;
    }
    setUpView();
    return openMatch(levelId);
}

} // namespace ashvale
