#ifndef ASHVALE_MODEL_IAIKNOWNUNITS_H
#define ASHVALE_MODEL_IAIKNOWNUNITS_H

namespace ashvale {

class IMapUnit;

// What the path finder reads of a computer player's strategic map: the unit it last saw on a
// tile, so that its searches go by what it knows rather than what stands there.
class IAiKnownUnits {
public:
    virtual ~IAiKnownUnits() = default;
    virtual IMapUnit* getKnownUnit(int column, int row) = 0;
};

} // namespace ashvale

#endif
