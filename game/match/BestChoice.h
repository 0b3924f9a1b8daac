#ifndef ASHVALE_MATCH_BESTCHOICE_H
#define ASHVALE_MATCH_BESTCHOICE_H

#include "game/match/AiData.h"

namespace ashvale {

// Which of two scores is the better.
enum class BetterScore { kHigher, kLower };

// The computer's choice of the best of candidates met one after another. A better score takes the
// candidate; among equally good ones each is kept with the chance that leaves all of them alike
// likely, drawn from the side's decisions (`AiData::drawTie`), or the first is kept where the level
// asks so (`AiData::setDrawsTies`). Without the record nothing is drawn and the first is kept.
// Candidates are met in a fixed scan order: always keeping the first would favour one half of a map
// turned half round over the other.
template <typename Candidate, typename Score>
class BestChoice {
public:
    // Only a candidate scoring better than the bar is taken.
    BestChoice(AiData* data, Score bar, BetterScore better = BetterScore::kHigher)
        : data(data), best(bar), lower(better == BetterScore::kLower)
    {
    }

    // Offers a candidate: taken when it scores better than the best so far, drawn for when it
    // scores as well as a candidate already chosen and mayTie; whether it was taken.
    bool offer(Candidate candidate, Score score, bool mayTie = true)
    {
        if (lower ? score < best : score > best) {
            take(candidate, score);
            return true;
        }
        if (chosen != Candidate() && mayTie && score == best && data != nullptr && data->drawTie(++tied)) {
            chosen = candidate;
            return true;
        }
        return false;
    }

    // Takes the candidate as the best so far, whatever its score: for a rule that outranks the
    // score.
    void take(Candidate candidate, Score score)
    {
        chosen = candidate;
        best = score;
        tied = 1;
    }

    Candidate get() const { return chosen; }
    // The best score so far, or the bar.
    Score getBest() const { return best; }

private:
    AiData* data;
    Candidate chosen = Candidate();
    Score best;
    bool lower;
    // The candidates of the best score met so far.
    int tied = 0;
};

} // namespace ashvale

#endif
