/*
 * Runs a stored callable as soon as the action starts, with the factory handing out an
 * autoreleased action.
 */
#include "game/core/LambdaAction.h"

#include <utility>

namespace ostrevia {

LambdaAction::LambdaAction(std::function<void()> function) : function(std::move(function)) {}

LambdaAction::~LambdaAction() = default;

LambdaAction* LambdaAction::create(std::function<void()> function)
{
    LambdaAction* action = new LambdaAction(std::move(function));
    action->autorelease();
    return action;
}

void LambdaAction::startWithTarget(kite::KTNode* target)
{
    // The base class starts first, so the callable runs on an action that already has its target.
    KTActionInstant::startWithTarget(target);
    execute();
}

void LambdaAction::execute()
{
    if (function) {
        function();
    }
}

} // namespace ostrevia
