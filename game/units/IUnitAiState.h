#ifndef ASHVALE_UNITS_IUNITAISTATE_H
#define ASHVALE_UNITS_IUNITAISTATE_H

namespace ashvale {

// What a unit reads of the computer's state component it carries (the match's AiState and its
// kinds): the id of the state, which the unit's record keeps.
class IUnitAiState {
public:
    virtual ~IUnitAiState() = default;
    virtual int getAiState() = 0;
};

} // namespace ashvale

#endif
