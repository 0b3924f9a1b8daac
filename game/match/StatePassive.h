#ifndef ASHVALE_MATCH_STATEPASSIVE_H
#define ASHVALE_MATCH_STATEPASSIVE_H

#include "game/match/StateWait.h"

namespace ashvale {

// Does nothing on its turn: never moves, fires or ends its turn by itself, and does not ask to
// defend when fired at. It still learns where its attackers stand.
class StatePassive : public StateWait {
public:
    int getAiState() override { return kPassive; }
    void handleTask(const TaskData& task) override { AiState::handleTask(task); }

protected:
    Next decide() override { return Next::kStop; }
};

} // namespace ashvale

#endif
