/*
 * Runs a stored callable from update instead of at the start, so starting the action alone does
 * not call it.
 */
#include "game/core/LambdaDelayedAction.h"

#include <utility>

namespace ostrevia {

LambdaDelayedAction::LambdaDelayedAction(std::function<void()> function) : function(std::move(function)) {}

LambdaDelayedAction::~LambdaDelayedAction() = default;

LambdaDelayedAction* LambdaDelayedAction::create(std::function<void()> function)
{
    LambdaDelayedAction* action = new LambdaDelayedAction(std::move(function));
    action->autorelease();
    return action;
}

void LambdaDelayedAction::update(float)
{
    // Nothing records that the callable ran: a second update would run it again.
    execute();
}

void LambdaDelayedAction::execute()
{
    if (function) {
        function();
    }
}

} // namespace ostrevia
