#ifndef OSTREVIA_LAMBDAACTION_H
#define OSTREVIA_LAMBDAACTION_H

#include <functional>

#include "engine/actions/KTActionInstant.h"

namespace ostrevia {

// An instant action that runs a function the moment it starts, so that a callable can stand in
// an action sequence. An empty function does nothing.
class LambdaAction : public kite::KTActionInstant {
public:
    explicit LambdaAction(std::function<void()> function);
    ~LambdaAction() override;

    static LambdaAction* create(std::function<void()> function);

    void startWithTarget(kite::KTNode* target) override;
    virtual void execute();

private:
    std::function<void()> function;
};

} // namespace ostrevia

#endif
