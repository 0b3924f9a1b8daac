#ifndef ASHVALE_MATCH_ONLINESTAKES_H
#define ASHVALE_MATCH_ONLINESTAKES_H

#include <string>

namespace ashvale {

// What an online match is played for: each player puts the level's stake into the pot, the winner
// takes the pot. Each device settles its own player's side once: the match data travels between
// the players and is no ledger, so this device keeps a mark of its own beside the match file.
class OnlineStakes {
public:
    // The level's online start gold; 0 for an unknown level.
    static int stakeOf(int levelId);
    // The pot a new match starts with: both players' stakes.
    static int startingPot(int levelId) { return 2 * stakeOf(levelId); }

    static bool isSettled(const std::string& matchId, const std::string& participantId);
    // False, with a log line, when the mark cannot be written.
    static bool markSettled(const std::string& matchId, const std::string& participantId);

private:
    // Empty for a match id that names no file of ours.
    static std::string markPath(const std::string& matchId, const std::string& participantId);
};

} // namespace ashvale

#endif
