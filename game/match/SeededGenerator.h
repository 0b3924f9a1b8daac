#ifndef ASHVALE_MATCH_SEEDEDGENERATOR_H
#define ASHVALE_MATCH_SEEDEDGENERATOR_H

#include <cstdint>
#include <string>

#include "framework/core/Rand.h"
#include "game/model/OrderOutcome.h"
#include "game/model/RecordMatch.h"

namespace ashvale {

// The match's generator for a match of values: the framework's generator from a stored state,
// drawing as the running match draws, so that a turn played on values ends on the state the
// running match ends on.
class SeededGenerator : public MatchGenerator {
public:
    explicit SeededGenerator(uint64_t state) : rand(static_cast<unsigned long>(state)) {}
    int inRange(int low, int high) override { return rand.inRange(low, high); }
    uint64_t state() const { return static_cast<uint64_t>(rand.getCurrentSeed()); }
    void reset(uint64_t state) { rand.seed(static_cast<unsigned long>(state)); }

private:
    qvutil::Rand rand;
};

// A recorded turn played on the match from where it began, as every copy plays it: the units as
// they stood at its start, the generator as it drew then, its records played in order and the
// generator left where they left it. Answers, as RecordMatch::replay does, the records refused.
inline size_t replayFromItsStart(RecordMatch& match, const RecordedTurn& turn, bool settling,
                                 std::string* refusal = nullptr, const RecordMatch::Progress& progress = {})
{
    match.restoreStartOf(turn);
    SeededGenerator generator(turn.randomState);
    const size_t refused = match.replay(turn, generator, settling, refusal, progress);
    match.setRandomState(generator.state());
    return refused;
}

} // namespace ashvale

#endif
