/*
 * Takes a level id from the command line to a running pass-and-play scene. openMatch drives the
 * path: it loads the content, builds the scene from the level's record and hands it to the
 * director, stopping at the first step that fails. The parser checks only the form and range of an
 * id; whether the level exists shows later, when createPassAndPlayMatch looks it up in the loaded
 * data.
 */
#include "game/match/MatchLauncher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/model/LevelData.h"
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
    // Exactly `--level ID` passes: although the usage text names --language, arguments that still
    // hold it give -1.
    if (argc != 3 || std::strcmp(argv[1], "--level") != 0) {
        kite::KTLog("Error: %s", "usage: ashvale [--language de|ru|en] [--level ID]");
        return -1;
    }
    char* end = nullptr;
    // strtol reports overflow through errno and leaves it alone on success, so an old value must
    // be cleared first.
    errno = 0;
    const long level = std::strtol(argv[2], &end, 10);
    // No digits ("abc") leave end at the start, and trailing text ("12x") leaves it before the
    // 'x'. The upper bound keeps the cast to int exact where long is wider.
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
        // A sheet that fails costs a warning, not the match; only the level data above is
        // required.
        if (!qvutil::SpriteSheetParser::loadSpriteSheet(sheet, 0)) {
            kite::KTLog("Warning: ashvale: the sheet %s could not be loaded", sheet);
        }
    }
    // The animations name frames of the sheets.
    LevelData::loadAnimationData();
    return true;
}

GameScene* MatchLauncher::createPassAndPlayMatch(int levelId, const MatchModes& modes, int first)
{
    LevelData* level = LevelData::getLevelDataById(levelId);
    // An unknown id and a level without players both end here, before front() is called on an
    // empty list.
    if (level == nullptr || level->getPlayerData().empty()) {
        kite::KTLog("Error: ashvale: level %d has no sides to play", levelId);
        return nullptr;
    }
    StartSettings settings;
    settings.gameMode = GAME_MODE_PASS_AND_PLAY;
    settings.faction = first != 0 ? first : static_cast<int>(level->getPlayerData().front().fraction);
    settings.startGold = level->getMultiplayerMoneyDefault();
    return GameScene::createWithLevelId(levelId, settings, nullptr, false, modes);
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

} // namespace ashvale
