#ifndef ASHVALE_MATCH_ONLINESTAKES_H
#define ASHVALE_MATCH_ONLINESTAKES_H

#include <string>

namespace ashvale {

// What an online match is played for: each player puts the level's stake into the pot from his
// purse when he first plays in the match (what the purse holds, no more), and the winner takes
// the pot. The match data carries the pot between the players but is no ledger: each device keeps
// marks of its own beside the match file, so that its player pays his stake once, is paid back
// once when the match goes without being played, and is settled once at the end.
class OnlineStakes {
public:
    // The most a player's purse grows by between two of his turns of a match: what he may buy in
    // the store meanwhile (twice its largest pack) and win elsewhere. The other copy prices his
    // turn's purchases and paid orders against the purse both agreed on plus this, no more.
    static constexpr int kPurseGrowthBetweenTurns = 1500000;

    // The level's online stake; 0 for an unknown level.
    static int stakeOf(int levelId);
    // Whether the profile's purse holds the level's stake.
    static bool canCover(int levelId);

    // Takes the level's stake (or the whole purse, when it holds less) from the profile into the
    // match, once a match and participant: the amount taken now, 0 when it was taken before.
    static int payStake(const std::string& matchId, const std::string& participantId, int levelId);
    // The amount put in; 0 when nothing.
    static int paidStake(const std::string& matchId, const std::string& participantId);
    // Gives the stake back to the profile when the match went without being played (its player
    // gave it up for an older match of the map); once. The amount given back.
    static int refundStake(const std::string& matchId, const std::string& participantId);

    static bool isSettled(const std::string& matchId, const std::string& participantId);
    // False, with a log line, when the mark cannot be written.
    static bool markSettled(const std::string& matchId, const std::string& participantId);

private:
    // Empty for a match id that names no file of ours.
    static std::string markPath(const std::string& matchId, const std::string& participantId, const char* kind);
    // The amount a mark holds; -1 without a mark (0 for a mark that holds no number).
    static int markedAmount(const std::string& path);
    static bool mark(const std::string& path, int amount, const std::string& matchId);
};

} // namespace ashvale

#endif
