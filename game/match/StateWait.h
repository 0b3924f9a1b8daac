#ifndef ASHVALE_MATCH_STATEWAIT_H
#define ASHVALE_MATCH_STATEWAIT_H

#include "game/match/AiState.h"

namespace ashvale {

// Holds position and fires at the best target in range; a squad whose unit is fired at asks to
// defend.
class StateWait : public AiState {
public:
    int getAiState() override { return kWait; }
    void handleTask(const TaskData& task) override;

protected:
    Next decide() override;
};

} // namespace ashvale

#endif
