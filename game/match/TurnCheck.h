#ifndef ASHVALE_MATCH_TURNCHECK_H
#define ASHVALE_MATCH_TURNCHECK_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "game/model/MatchRecord.h"

namespace ashvale {

// Whether the other player's turn of an online match follows from the last state both players
// agreed on. The turn's data is a claim: it holds the state the turn ended on, the turn's recorded
// actions with every unit and the generator as they were at its start, and a seal with the hashes
// of the agreed part (MatchState::agreedHash) at its start and its end. The check plays on matches
// of values (RecordMatch), with no scene, node or frame: it starts the other side's turn on the
// agreed state as his copy did (this player's own turn shown again where he sees any of it) and
// compares that start with the turn's; it then plays the turn's orders from that start through the
// rules as the receiving copy does, the accounts settled as the turn settled them, and the turn
// follows when they end on the state it claims. A refused order is named in the log.
// The first turn of a match starts from the map's start instead, with the generator its opener
// drew. The pot may grow at a turn's start by the stake its player pays when he first plays.
// Only a sealed turn in this version's layout is checked at all. Every field of each side is
// compared: what the orders change (match gold, spending, purchases) as the replay ends, the rest
// as the agreed state has it, but for what is the player's own: his purse, which he may fill in
// the store between two turns (by OnlineStakes::kPurseGrowthBetweenTurns at most, and on his first
// turn by anything), so that the replay prices the turn's orders against that most and the
// claimed purse may be no more than it less what they cost; his experience, which his copy
// loads from his profile; the statistics a turn adds to (kills, captures), within what it destroyed and took; and where
// each player last looked at the map.
class TurnCheck {
public:
    enum class Verdict {
        kFollows,
        // No state of the match is agreed yet and the turn is not its first: taken as it comes.
        kUnchecked,
        // The turn's data, or the agreed state, is no state a match of an online map can be made of.
        kUnreadable,
        // The turn was played on another state than the agreed one.
        kOtherStart,
        // Its actions do not lead to the state it claims.
        kOtherEnd,
        // The turn carries no seal, or is written in another layout than this version's.
        kOtherLayout,
        // It changes a side's record where its orders change nothing: a name, a place, the
        // experience, the statistics or the computer's plans of a side not on turn.
        kOtherSides,
        // Its player's purse does not follow: more than the purse both agreed on, grown by what
        // he may have bought between two turns, less what the turn's orders cost.
        kOtherPurse,
    };

    // `agreed` is the agreed state's data (empty when none is), `claimed` the turn's. A turn that
    // ends the match in the loss of the side of `lostFaction` (0: none) follows only when that
    // side has no unit left after it.
    // `progress` hears how far the replay of the turn has come: the records played of all the turn
    // holds, from within the check.
    using Progress = std::function<void(size_t done, size_t all)>;
    static Verdict check(const std::string& agreed, const std::string& claimed, int lostFaction = 0,
                         const Progress& progress = {});
    static const char* describe(Verdict verdict);
    // The text key of the line the player is shown when the turn is not taken: why, with the
    // other player's name as PLAYERNAME.
    static const char* refusalLine(Verdict verdict);

    // The seal that ends an online state (MatchRecord writes and reads it).
    using Seal = TurnSeal;
};

} // namespace ashvale

#endif
