#ifndef ASHVALE_MATCH_SEEDEDGENERATOR_H
#define ASHVALE_MATCH_SEEDEDGENERATOR_H

#include <cstdint>

#include "framework/core/Rand.h"
#include "game/model/OrderOutcome.h"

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

} // namespace ashvale

#endif
