/*
 * Keeps the game's process-wide state behind static functions and connects the match model to the
 * engine. The shared context, the seeded generator and the counters for input blocks, sound pauses
 * and the screen timeout live here, beside helpers for ranks, levels and savegame files. Language,
 * sound, controller and online calls go through an installed services object; while it is null
 * they fall back to a plain answer or do nothing. The counters nest, so each increment needs its
 * decrement, while the pause functions keep a single saved value.
 */
#include "game/core/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "framework/core/Log.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/model/GameMode.h"
#include "game/core/GameObject.h"
#include "game/model/HexRange.h"
#include "game/model/ICombatUnit.h"
#include "game/model/IMatchPlayer.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/SightLines.h"
#include "game/core/IUtilityServices.h"
#include "game/model/LevelData.h"
#include "game/model/LevelDataReader.h"
#include "game/model/ModelLog.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/render/KTSpriteFrameCache.h"

namespace ashvale {

// The generator that setRandomSeed and getRandomSeed act on. Extra draws from it shift every later
// result for the same seed, which is why visualDraw has one of its own.
qvutil::Rand random;

namespace {

// The frame animations of the data files go into the engine's animation cache, made of the frames
// of the sheets loaded before them.
class EngineAnimations : public LevelDataReader::AnimationStore {
public:
    bool hasFrame(const std::string& frameName) override
    {
        return kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str()) != nullptr;
    }

    // The frames are looked up by name in the shared frame cache and added in the order given;
    // hasFrame lets the caller test a name beforehand.
    void addAnimation(const std::string& name, float delay, const std::vector<std::string>& frames) override
    {
        kite::KTSpriteFrameCache* frameCache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTAnimation* animation = kite::KTAnimation::create();
        animation->setDelayPerUnit(delay);
        for (const std::string& frame : frames) {
            animation->addSpriteFrame(frameCache->spriteFrameByName(frame.c_str()));
        }
        kite::KTAnimationCache::sharedAnimationCache()->addAnimation(animation, name.c_str());
    }
};

// The match model below the game reads the bundle, logs and installs its animations through the
// engine. Installed here, in the file every program of the game links (it holds the generator).
struct ModelLinks {
    // Runs while static objects are initialised, so it only hands over callbacks and a pointer;
    // the engine's singletons are fetched later, when a callback runs.
    ModelLinks()
    {
        // The line is passed as an argument, not as the format, so a percent sign in it is printed
        // as it is.
        ModelLog::setSink([](const char* line) { kite::KTLog("%s", line); });
        LevelData::setFileReader([](const std::string& fileName, std::vector<unsigned char>& bytes) {
            kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
            const std::string path = files->fullPathForFilename(fileName.c_str());
            unsigned long size = 0;
            unsigned char* data = files->getFileData(path.c_str(), "rb", &size, true);
            // On failure `bytes` keeps its former content, so the caller must go by the returned
            // flag.
            if (data == nullptr) {
                return false;
            }
            bytes.assign(data, data + size);
            // The engine's buffer is ours to free, which is done once its bytes have been copied.
            std::free(data);
            return true;
        });
        LevelDataReader::setAnimationStore(&animations);
    }
    // Unhooks in reverse order. The body runs before the member `animations` is destroyed, so the
    // reader is not left with a pointer to a dead store.
    ~ModelLinks()
    {
        LevelDataReader::setAnimationStore(nullptr);
        LevelData::setFileReader(nullptr);
        ModelLog::setSink(nullptr);
    }
    EngineAnimations animations;
} modelLinks;

} // namespace

// Indexed by rank, 0 to 6, so the table must keep one entry for each value getRank can return.
const char* const PLAYER_RANK_IDENTIFIERS[7] = {"Corporal", "Sergeant", "Leutenant", "Captain",
                                                "Major",    "Colonel",  "General"};

Context* Utility::applicationContext = nullptr;
IUtilityServices* Utility::services = nullptr;
// Number of open UI blocks; the UI is blocked while it is above 0.
int Utility::uiBlockCount = 0;
// The block count set aside by pauseUiBlock. It is one value, not a stack.
int Utility::uiBlockCountPause = 0;
int Utility::controllerBlockCount = 0;
int Utility::controllerBlockCountPause = 0;
int Utility::soundPauseCount = 0;
int Utility::disableDisplayTimeoutCount = 0;
std::string Utility::lastControllerIdentifier;

namespace {

const UnitCategory kCategoryAirplanes = UNIT_CATEGORY_AIRPLANES;
const int kMaxRank = 6;
const int kMaxStars = 4;

// A match id names a file in the writable folder only: no separators and no NUL.
bool isSafeFileComponent(const std::string& name)
{
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

} // namespace

// Created on first use, as a root without a parent. After a purge the next call makes a new, empty
// context, so pointers to the old one must not be kept.
Context* Utility::getApplicationContext()
{
    if (applicationContext == nullptr) {
        applicationContext = new Context();
        applicationContext->initWithParent(nullptr);
    }
    return applicationContext;
}

void Utility::purgeApplicationContext()
{
    if (applicationContext != nullptr) {
        Context* context = applicationContext;
        // Cleared before the values go, so code that asks for the context during the teardown gets
        // a fresh one, not the one being emptied.
        applicationContext = nullptr;
        context->clearValues();
        context->release();
    }
}

// The pointer is borrowed: it is neither retained nor deleted here, so the caller must install
// null before destroying the object.
void Utility::setServices(IUtilityServices* value)
{
    services = value;
}

// False without a grid, off the map or under fog of war. A hidden unit passes only if it belongs
// to the player stored as "active.player".
bool Utility::isUnitVisisble(ICombatUnit* unit)
{
    HexGrid* grid = unit->getRulesGrid();
    const HexCell* tile = grid != nullptr ? grid->getCell(unit->getMapColumn(), unit->getMapRow()) : nullptr;
    if (tile == nullptr || tile->getHasFogOfWar()) {
        return false;
    }
    if (unit->getIsHidden()) {
        auto* active = dynamic_cast<IMatchPlayer*>(getApplicationContext()->get("active.player"));
        if (unit->getPlayer() != active) {
            return false;
        }
    }
    return true;
}

// Shares its ray casting with calculateFireTiles; the two calls differ in the last flag alone. The
// origin's coordinates are cut to whole tiles, and airplanes are flagged for the cast.
int* Utility::calculateSightTiles(ICombatUnit* unit, int range, kite::KTPoint origin, int* candidates,
                                  bool includeOrigin)
{
    return SightLines::cast(unit->getRulesGrid(), unit->getCategory() == kCategoryAirplanes, range,
                            static_cast<int>(origin.x), static_cast<int>(origin.y), candidates, includeOrigin, false);
}

int* Utility::calculateFireTiles(ICombatUnit* unit, int range, kite::KTPoint origin, int* candidates,
                                 bool includeOrigin)
{
    return SightLines::cast(unit->getRulesGrid(), unit->getCategory() == kCategoryAirplanes, range,
                            static_cast<int>(origin.x), static_cast<int>(origin.y), candidates, includeOrigin, true);
}

void Utility::walkRay(int ox, int oy, int tx, int ty, const std::function<bool(int, int)>& visit)
{
    SightLines::walkRay(ox, oy, tx, ty, visit);
}

void Utility::getNextTile(int& column, int& row, int dirX, int dirY)
{
    SightLines::getNextTile(column, row, dirX, dirY);
}

// Sums the steps of all ranks up to this one, each twice the last: 1000, 2000, 4000 and so on.
// Rank 1 therefore starts at 1000, rank 2 at 3000, rank 3 at 7000 and rank 6 at 63000.
int Utility::getXpForRank(int rank)
{
    if (rank <= 0) {
        return 0;
    }
    return static_cast<int>(std::pow(2.0, rank - 1) * 1000.0 + getXpForRank(rank - 1));
}

// Climbs while the next threshold is reached: 2999 gives rank 1 and 3000 gives rank 2. The result
// stays between 0 and kMaxRank, for negative xp too.
int Utility::getRank(int xp)
{
    int rank = 0;
    while (rank < kMaxRank && getXpForRank(rank + 1) <= xp) {
        ++rank;
    }
    return rank;
}

// Stars split the span between a rank and the next. Their steps are 10, 15, 20 and 25 percent, so
// the thresholds lie at 10, 25, 45 and 70 percent. Rank 1 spans 1000 to 3000: one star needs 1200,
// two need 1500.
int Utility::getXpForStars(int stars, int rank)
{
    float sum = 0.0f;
    for (int k = 0; k < stars; ++k) {
        // The sum is rounded to float after each step and the product is later truncated, so a
        // change of precision here can move a threshold by a point.
        sum = static_cast<float>(sum + std::fma(0.05, static_cast<double>(k), 0.1));
    }
    const int low = getXpForRank(rank);
    return low + static_cast<int>(sum * static_cast<float>(getXpForRank(rank + 1) - low));
}

// Stars count within the current rank, from 0 to kMaxStars, and start again at a promotion: 2999
// is rank 1 with four stars, 3000 is rank 2 with none.
int Utility::getStars(int xp)
{
    const int rank = getRank(xp);
    int stars = 0;
    while (stars < kMaxStars && getXpForStars(stars + 1, rank) <= xp) {
        ++stars;
    }
    return stars;
}

// Rank 0 counts the star's whole threshold; higher ranks count a base that grows by half per rank,
// plus the step from the star before. The payout is half of that plus 350. Rank 1 with two stars:
// 1000 + (1500 - 1200) = 1300, which pays 1000.
int Utility::getGoldForStars(int stars, int rank)
{
    int gold;
    if (rank <= 0) {
        gold = stars >= 1 ? getXpForStars(stars, rank) : 0;
    } else {
        gold = static_cast<int>(1000.0 * std::pow(1.5, rank - 1));
        if (stars >= 1) {
            gold += getXpForStars(stars, rank) - getXpForStars(stars - 1, rank);
        }
    }
    return static_cast<int>(std::fma(0.5f, static_cast<float>(gold), 350.0f));
}

std::string Utility::getStarSpriteNameForRank(int rank)
{
    return rank == 5 ? "RanksStar2" : "RanksStar1";
}

// Without services the key itself is returned, so text stays traceable to its entry.
std::string Utility::getLanguageString(const std::string& key)
{
    return services != nullptr ? services->getLanguageString(key) : key;
}

std::string Utility::getMultiplayerArmyName(PlayerFraction fraction)
{
    if (services == nullptr) {
        return "";
    }
    switch (fraction) {
    case PLAYER_FRACTION_GERMAN:
        return services->getLanguageString("T_MULTIPLAYER_ARMYNAME_GERMANY");
    case PLAYER_FRACTION_SOVIET:
        return services->getLanguageString("T_MULTIPLAYER_ARMYNAME_SOVIETS");
    default:
        return "";
    }
}

// Answers the level after this one in its campaign, or the first level of the next campaign when
// this one is last. -1 means that the level is unknown or nothing follows.
int Utility::getNextLevel(int levelId)
{
    const LevelData* level = LevelData::getLevelDataById(levelId);
    if (level == nullptr) {
        return -1;
    }
    if (const CampaignData* campaign = CampaignData::getCampaignDataById(level->getCampaignId())) {
        const std::vector<int32_t>& ids = campaign->levelIds;
        const auto at = std::find(ids.begin(), ids.end(), levelId);
        // The first test must come first: `at + 1` is not valid when the search has ended at
        // end().
        if (at != ids.end() && at + 1 != ids.end()) {
            return *(at + 1);
        }
    }
    const CampaignData* next = CampaignData::getCampaignDataById(CampaignData::getNextCampaignId(level->getCampaignId()));
    return next != nullptr && !next->levelIds.empty() ? next->levelIds.front() : -1;
}

// Remainder that is not negative, unlike %, which takes the sign of `a`: for -1 and 6, % gives -1
// and the result is 5. A zero divisor returns `a` unchanged instead of dividing.
int Utility::eucMod(int a, int b)
{
    if (b == 0) {
        return a;
    }
    const int r = a % b;
    return r < 0 ? r + std::abs(b) : r;
}

// Saving, listing and deleting must agree on this form, such as "level12-0.sav"; changing it hides
// the saves already on disk.
std::string Utility::getSavegameFileName(int levelId, int slot)
{
    return "level" + std::to_string(levelId) + "-" + std::to_string(slot) + ".sav";
}

// Tests by opening for reading, which does not create the file. The name is relative to the
// writable folder.
bool Utility::canOpenWritableFile(const std::string& fileName)
{
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + fileName;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

// Lists slot 0 of each campaign level, multiplayer campaigns included. "user.sav" is appended
// without a check, so the result is never empty.
std::vector<std::string> Utility::getAllAvailableSavegames()
{
    std::vector<std::string> names;
    for (int i = 0; i < sCampaignDataSize; ++i) {
        const CampaignData campaign = sCampaignData[i];
        for (int32_t levelId : campaign.levelIds) {
            const std::string name = getSavegameFileName(levelId, 0);
            if (canOpenWritableFile(name)) {
                kite::KTLog("Utility::getAllAvailableSavegames() - %s", name.c_str());
                names.push_back(name);
            }
        }
    }
    names.push_back("user.sav");
    return names;
}

// Compares the write times of the slot 0 saves, leaving multiplayer campaigns out; 0 means none
// was found.
int Utility::getLatestSavedMission()
{
    int latest = 0;
    std::filesystem::file_time_type latestTime;
    const std::string folder = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    for (int i = 0; i < sCampaignDataSize; ++i) {
        if (sCampaignData[i].multiplayer) {
            continue;
        }
        for (int32_t levelId : sCampaignData[i].levelIds) {
            std::error_code error;
            const auto written = std::filesystem::last_write_time(folder + getSavegameFileName(levelId, 0), error);
            // The error code form reports a missing file without throwing, and such a level is
            // skipped. The test for 0 accepts the first file found, before latestTime holds a real
            // time.
            if (!error && (latest == 0 || written > latestTime)) {
                latest = levelId;
                latestTime = written;
            }
        }
    }
    return latest;
}

bool Utility::isSavegameAvailable(int levelId, int slot)
{
    return canOpenWritableFile(getSavegameFileName(levelId, slot));
}

bool Utility::isAnySavegameAvailable(int levelId)
{
    return isSavegameAvailable(levelId, 0);
}

void Utility::removeSavegame(int levelId, int slot)
{
    removeSavegame(getSavegameFileName(levelId, slot));
}

// The name is checked before it is joined to the writable folder, so the deletion stays inside
// that folder. A file that cannot be opened is passed over silently.
void Utility::removeSavegame(std::string fileName)
{
    kite::KTLog("Utility::removeSavegame(int levelId: %s)", fileName.c_str());
    if (!isSafeFileComponent(fileName)) {
        qvutil::logError("Utility::removeSavegame: refused the file name " + fileName);
        return;
    }
    if (canOpenWritableFile(fileName)) {
        std::remove((kite::KTFileUtils::sharedFileUtils()->getWritablePath() + fileName).c_str());
    }
}

// Gives a full path ending in, for example, "match_abc.sav" for the id "abc". A refused id gives
// an empty string, which callers must test before using it.
std::string Utility::getTBMPSavegameFilepath(const std::string& matchId)
{
    if (!isSafeFileComponent(matchId)) {
        qvutil::logError("Utility::getTBMPSavegameFilepath: refused the match id " + matchId);
        return "";
    }
    return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "match_" + matchId + ".sav";
}

void Utility::removeTBMPSavegame(const std::string& matchId)
{
    const std::string path = getTBMPSavegameFilepath(matchId);
    if (path.empty()) {
        return;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
        // Closed before the removal, since some platforms do not delete an open file.
        std::fclose(file);
        std::remove(path.c_str());
    }
}

// Finds the player of the person at this device: the first in the list in a campaign, the one
// whose participant identifier matches the profile in an online match. Other modes, a missing list
// or no match give null.
GameObject* Utility::getProfilePlayerObject()
{
    Context* context = getApplicationContext();
    auto* players = dynamic_cast<kite::KTArray*>(context->get("player.list"));
    if (players == nullptr) {
        return nullptr;
    }
    const auto mode = static_cast<GameMode>(context->getInt("game.mode"));
    if (mode == GAME_MODE_CAMPAIGN) {
        return players->count() > 0 ? dynamic_cast<GameObject*>(players->objectAtIndex(0)) : nullptr;
    }
    if (mode != GAME_MODE_ONLINE) {
        return nullptr;
    }
    const std::string profileId = services != nullptr ? services->getOnlineParticipantId() : "";
    const std::string matchId = context->getString("game.tbmp.match.id");
    for (unsigned int i = 0; i < players->count(); ++i) {
        kite::KTObject* entry = players->objectAtIndex(i);
        auto* player = dynamic_cast<GameObject*>(entry);
        auto* matchPlayer = dynamic_cast<IMatchPlayer*>(entry);
        std::string playerIdentifier;
        // The order matters: the null tests guard the calls, and the services call fills
        // playerIdentifier before it is compared.
        if (player != nullptr && matchPlayer != nullptr && services != nullptr &&
            services->getParticipantPlayerIdentifier(matchId, matchPlayer->getTBMPParticipantId(), playerIdentifier) &&
            playerIdentifier == profileId) {
            return player;
        }
    }
    kite::KTLog("Unkown Profile Player: %s", profileId.c_str());
    return nullptr;
}

// Draws an index below `n` for visual choices from a separate generator, leaving the seeded
// sequence untouched. Zero or a negative `n` gives 0.
int Utility::visualDraw(int n)
{
    static qvutil::Rand visuals;
    return n > 0 ? visuals.inRange(0, n - 1) : 0;
}

// Only makes a seed, from the clock; it takes effect through setRandomSeed. Calls within the same
// second give the same value.
unsigned long Utility::generateRandomSeed()
{
    return static_cast<unsigned long>(std::time(nullptr));
}

void Utility::setRandomSeed(unsigned long seed)
{
    random.seed(seed);
}

unsigned long Utility::getRandomSeed()
{
    return random.getCurrentSeed();
}

void Utility::incrementBlockCount()
{
    ++uiBlockCount;
}

// Stops at 0, so a surplus decrement cannot cancel a later block.
void Utility::decrementBlockCount()
{
    uiBlockCount = std::max(uiBlockCount - 1, 0);
}

bool Utility::isUIBlocked()
{
    return uiBlockCount > 0;
}

int Utility::getUIBlockCount()
{
    return uiBlockCount;
}

void Utility::resetBlockCount()
{
    uiBlockCount = 0;
    uiBlockCountPause = 0;
}

// Lifts the block but remembers its depth, say 2. A second pause before the resume would save 0
// over it, so pauses must not nest.
void Utility::pauseUiBlock()
{
    uiBlockCountPause = uiBlockCount;
    uiBlockCount = 0;
}

// Replaces the count instead of adding to it, so blocks opened during the pause are dropped.
void Utility::resumeUiBlock()
{
    uiBlockCount = uiBlockCountPause;
}

// For a block that ends during the pause: with 3 saved, the resume then restores 2.
void Utility::decrementPausedBlockCount()
{
    uiBlockCountPause = std::max(uiBlockCountPause - 1, 0);
}

void Utility::incrementControllerBlockCount()
{
    ++controllerBlockCount;
    if (services != nullptr) {
        services->setControllerDispatchEvents(false);
    }
}

// Inner blocks only lower the count; the last one goes through releaseControllerBlock, which also
// brings a count below 0 back to 0.
void Utility::decrementControllerBlockCount()
{
    --controllerBlockCount;
    if (controllerBlockCount > 0) {
        return;
    }
    releaseControllerBlock();
}

void Utility::resetControllerBlockCount()
{
    controllerBlockCountPause = 0;
    releaseControllerBlock();
}

// The devices are reset before dispatching is switched on again, so events flow only after the
// reset.
void Utility::releaseControllerBlock()
{
    controllerBlockCount = 0;
    if (services != nullptr) {
        services->resetControllerDevices();
        services->setControllerDispatchEvents(true);
    }
}

bool Utility::isControllerBlocked()
{
    return controllerBlockCount > 0;
}

// Moves the count alone; the dispatch setting in the services is not touched.
void Utility::pauseControllerBlock()
{
    controllerBlockCountPause = controllerBlockCount;
    controllerBlockCount = 0;
}

void Utility::resumeControllerBlock()
{
    controllerBlockCount = controllerBlockCountPause;
}

void Utility::incrementSoundPauseCount()
{
    ++soundPauseCount;
    if (services != nullptr) {
        services->pauseSound();
    }
}

// Sound resumes only when the last pause ends; of two nested pauses, the first decrement leaves it
// silent.
void Utility::decrementSoundPauseCount()
{
    --soundPauseCount;
    if (soundPauseCount <= 0) {
        resetSoundPauseCount();
    }
}

void Utility::resetSoundPauseCount()
{
    soundPauseCount = 0;
    if (services != nullptr) {
        services->resumeSound();
    }
}

bool Utility::isSoundPaused()
{
    return soundPauseCount > 0;
}

// The screen is told to stay on by the first holder only; later calls just deepen the count.
void Utility::disableDisplayTimeout()
{
    if (disableDisplayTimeoutCount == 0 && services != nullptr) {
        services->setKeepScreenOn(true);
    }
    ++disableDisplayTimeoutCount;
}

void Utility::enableDisplayTimeout()
{
    const int before = disableDisplayTimeoutCount;
    disableDisplayTimeoutCount = std::max(before - 1, 0);
    // Below 2 means that the last holder has left: from 2 the count falls to 1 and the screen
    // stays on, from 1 it falls to 0 and the timeout returns.
    if (before < 2 && services != nullptr) {
        services->setKeepScreenOn(false);
    }
}

} // namespace ashvale
