#ifndef ASHVALE_PROFILE_ACHIEVEMENTS_H
#define ASHVALE_PROFILE_ACHIEVEMENTS_H

#include <vector>

namespace ashvale {

class GameScene;
class Player;
class Unit;

// The hooks from play to the game service's achievements and experience leaderboard. Each keeps
// its counter in the player profile and reports an unlock or the steps done; the service decides
// what reaches it, and no hook waits for an answer.
class Achievements {
public:
    // What the end of a won map is judged by.
    struct MapResult {
        int campaignId = 0;
        bool lastLevelOfCampaign = false;
        bool tutorial = false;
        // The campaign's levels in order.
        std::vector<int> campaignLevels;
        int turnCount = 0;
        // The profile player's experience.
        int xp = 0;
    };

    Achievements() = delete;

    static void onIncreaseXP(int xp);
    // A campaign map ended, after the level's finish record was updated.
    static void onFinishMap(GameScene* scene, bool won);
    // The work of onFinishMap for a won map.
    static void finishMap(const MapResult& result);
    static void submitGameScore(int score);
    static void onPlayerWinsTBMPMatch();
    // The callers decide by game mode and owner; these leave out replays and cutscenes.
    static void onUnitMoved(Unit* unit);
    static void onUnitKilled(Unit* killer, Unit* victim);
    static void onSurvivedCertainDeath();
    static void outputAllAchievementIds() {}

    // Nothing reaches the service while a recorded turn is replayed or a cutscene runs.
    static bool isValidState();
    // Whether what `player`'s units do counts for this device's profile: in an online match the
    // profile player's units; in a campaign a human player's units when `campaignCondition`
    // holds; in pass-and-play nobody's.
    static bool countsForProfile(Player* player, bool campaignCondition);
};

} // namespace ashvale

#endif
