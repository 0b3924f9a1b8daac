#ifndef ASHVALE_MODEL_ORDEROUTCOME_H
#define ASHVALE_MODEL_ORDEROUTCOME_H

#include <vector>

#include "game/model/OrderRules.h"

namespace ashvale {

// The seeded generator of a match as an order draws from it: the strikes' rolls and the gold
// drops. The match's own generator stands behind it, so that a replay draws what the turn drew.
class MatchGenerator {
public:
    virtual ~MatchGenerator() = default;
    // A whole number from the lower of the two up to the higher.
    virtual int inRange(int low, int high) = 0;
};

// What an order did, as values: the rules' verdict, what it cost, and each thing that happened in
// the order it happened, for the scene to show.
struct OrderOutcome {
    struct Event {
        enum Kind {
            kEnteredCell,
            kStruck,
            kDestroyed,
            kGoldDropped,
            kSupplied,
            kCaptured,
            kBoarded,
            kUnloaded,
            kFortified,
            kLeftFortification,
            kCamouflaged,
            kLeftCamouflage,
            kSpotted,
            kBought,
            kRefilled,
            kSurrendered,
            // A walk given now stopped short on sighting `other`.
            kStoppedOnSighting,
        };
        Kind kind;
        // The unit it happened to, and the other unit of it (the striker, the supplier, the carrier).
        int unit = -1;
        int other = -1;
        // The damage, the gold, the packages; the cell entered or set down on.
        int value = 0;
        int column = -1;
        int row = -1;
    };

    OrderRules::Verdict verdict = OrderRules::Verdict::kAllowed;
    int price = 0;
    std::vector<Event> events;

    bool allowed() const { return verdict == OrderRules::Verdict::kAllowed; }
};

} // namespace ashvale

#endif
