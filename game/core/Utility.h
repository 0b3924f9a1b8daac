#ifndef ASHVALE_CORE_UTILITY_H
#define ASHVALE_CORE_UTILITY_H

#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "framework/core/Rand.h"
#include "game/model/PlayerFraction.h"

namespace ashvale {

class Context;
class GameObject;
class ICombatUnit;
class IUtilityServices;
class Player;

// The game's generator: every combat roll draws from it, and save games and recorded turns
// store its state so that a replay draws the same rolls.
extern qvutil::Rand random;

extern const char* const PLAYER_RANK_IDENTIFIERS[7];

// The game's shared rules and process-wide helpers.
class Utility {
public:
    // The root of every game object's context chain; created on first use.
    static Context* getApplicationContext();
    // Clears and drops the application context; the next get creates an empty one.
    static void purgeApplicationContext();

    // The services the counters and lookups drive; not owned, may be null.
    static void setServices(IUtilityServices* services);

    // Whether the unit shows to the active player: off the fog, and not hidden from another side.
    // The combat rules are CombatRules'.
    static bool isUnitVisisble(ICombatUnit* unit);

    // Tile lists (SightLines) on the unit's own grid: element 0 counts the ints used, itself
    // included, then column, row pairs. The result has room for candidates[0] ints and belongs
    // to the caller (delete[]).
    static int* calculateSightTiles(ICombatUnit* unit, int range, kite::KTPoint origin, int* candidates,
                                    bool includeOrigin);
    static int* calculateFireTiles(ICombatUnit* unit, int range, kite::KTPoint origin, int* candidates,
                                   bool includeOrigin);
    static void getNextTile(int& column, int& row, int dirX, int dirY);
    // Steps from the origin towards the target, one tile at a time, the target last; the walk
    // ends early when visit answers false.
    static void walkRay(int ox, int oy, int tx, int ty, const std::function<bool(int, int)>& visit);

    // Progression of the player's rank, stars and rewards.
    static int getRank(int xp);
    static int getXpForRank(int rank);
    static int getStars(int xp);
    static int getXpForStars(int stars, int rank);
    static int getGoldForStars(int stars, int rank);
    static std::string getStarSpriteNameForRank(int rank);
    // The text of a key in the current language; the key itself while no text service is set.
    static std::string getLanguageString(const std::string& key);
    static std::string getMultiplayerArmyName(PlayerFraction fraction);
    // The level after this one in its campaign, else the first of the next campaign; -1 when none.
    static int getNextLevel(int levelId);

    static int eucMod(int a, int b);

    // Save games in the writable folder.
    static bool isSavegameAvailable(int levelId, int slot);
    static bool isAnySavegameAvailable(int levelId);
    static void removeSavegame(int levelId, int slot);
    static void removeSavegame(std::string fileName);
    // Empty when the match id could name a file outside the writable folder.
    static std::string getTBMPSavegameFilepath(const std::string& matchId);
    static void removeTBMPSavegame(const std::string& matchId);
    static std::string getSavegameFileName(int levelId, int slot);
    // The slot-0 saves of every campaign level that exist, then always "user.sav": bare names.
    static std::vector<std::string> getAllAvailableSavegames();
    // The mission (a level of a campaign for one player) whose slot-0 save was written last: the
    // one left in the middle most lately. 0 when no mission has a save.
    static int getLatestSavedMission();

    // The player the device's owner plays in the running match: the first of the list in a local
    // match, the one of the device's online participant in a turn-based match, else null. The
    // entry is found as a game object and cast here, where the caller knows the player's class.
    template <class P = Player>
    static P* getProfilePlayer()
    {
        return dynamic_cast<P*>(getProfilePlayerObject());
    }
    static GameObject* getProfilePlayerObject();

    // A draw from 0 to n - 1 (0 when n < 1) for what is only seen: explosions, smoke, menus.
    // Visuals have a generator of their own, so that drawing them never changes a match.
    static int visualDraw(int n);
    static unsigned long generateRandomSeed();
    static void setRandomSeed(unsigned long seed);
    static unsigned long getRandomSeed();

    // Nesting blockers: each is undone only when the last blocker lets go.
    static void incrementBlockCount();
    static void decrementBlockCount();
    static bool isUIBlocked();
    static int getUIBlockCount();
    static void resetBlockCount();
    static void pauseUiBlock();
    static void resumeUiBlock();
    // A blocker of a scene that has left the stage lets go: its block waits among the scene's
    // suspended ones.
    static void decrementPausedBlockCount();

    static void incrementControllerBlockCount();
    static void decrementControllerBlockCount();
    static void resetControllerBlockCount();
    static bool isControllerBlocked();
    static void pauseControllerBlock();
    static void resumeControllerBlock();

    static void incrementSoundPauseCount();
    static void decrementSoundPauseCount();
    static void resetSoundPauseCount();
    static bool isSoundPaused();

    static void disableDisplayTimeout();
    static void enableDisplayTimeout();

    // Written by the scenes when a game controller connects.
    static std::string lastControllerIdentifier;

private:
    static void releaseControllerBlock();
    static bool canOpenWritableFile(const std::string& fileName);

    static Context* applicationContext;
    static IUtilityServices* services;
    static int uiBlockCount;
    static int uiBlockCountPause;
    static int controllerBlockCount;
    static int controllerBlockCountPause;
    static int soundPauseCount;
    static int disableDisplayTimeoutCount;
};

} // namespace ashvale

#endif
