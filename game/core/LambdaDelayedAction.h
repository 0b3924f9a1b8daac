#ifndef OSTREVIA_LAMBDADELAYEDACTION_H
#define OSTREVIA_LAMBDADELAYEDACTION_H

#include <functional>

#include "engine/actions/KTActionInstant.h"

namespace ostrevia {

// An instant action that runs a function when it is updated: on its first step after the start,
// or when an enclosing sequence reaches it. An empty function does nothing.
class LambdaDelayedAction : public kite::KTActionInstant {
public:
    explicit LambdaDelayedAction(std::function<void()> function);
    ~LambdaDelayedAction() override;

    static LambdaDelayedAction* create(std::function<void()> function);

    void update(float time) override;
    virtual void execute();

private:
    std::function<void()> function;
};

} // namespace ostrevia

#endif
