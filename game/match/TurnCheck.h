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
// of the agreed part (MatchState::agreedHash) at its start and its end. The check reads what the
// turn claims off its record (MatchState::of), makes the match of the agreed state and starts the
// other side's turn on it as his copy did (the replay of this player's own turn included), and
// compares that start with the turn's. It then makes the match of the turn and replays the turn's
// actions from that start as the receiving copy does, the accounts settled as the turn settled
// them; the turn follows when the replay ends on the state it claims.
// The first turn of a match starts from the map's start instead, with the generator its opener
// drew. The pot may grow at a turn's start by the stake its player pays when he first plays.
//
// A check makes matches of its own, and a match owns the units list, the application context and
// the match singletons (recorder, triggers, scripts, missions): it must run where no match lives,
// outside a scheduler update (it drives the director's scheduler frame by frame, as autoplay
// does). The loading scene runs it when it opens a match, before the match is made.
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
    };

    // `agreed` is the agreed state's data (empty when none is), `claimed` the turn's. A turn that
    // ends the match in the loss of the side of `lostFaction` (0: none) follows only when that
    // side has no unit left after it.
    // `progress` hears how far the replay of the turn has come (ActionRecorder::setProgress): the
    // actions replayed of all the turn holds, from within the check.
    using Progress = std::function<void(size_t done, size_t all)>;
    static Verdict check(const std::string& agreed, const std::string& claimed, int lostFaction = 0,
                         const Progress& progress = {});
    static const char* describe(Verdict verdict);

    // The seal that ends an online state (MatchRecord writes and reads it).
    using Seal = TurnSeal;
};

} // namespace ashvale

#endif
