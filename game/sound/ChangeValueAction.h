#ifndef OSTREVIA_CHANGEVALUEACTION_H
#define OSTREVIA_CHANGEVALUEACTION_H

#include <cmath>
#include <functional>
#include <utility>

#include "engine/actions/KTActionInterval.h"

namespace ostrevia {

// Feeds a value that changes linearly from `from` to `to` over the duration to a function.
template <class T>
class ChangeValueAction : public kite::KTActionInterval {
public:
    using Setter = std::function<void(T)>;

    static ChangeValueAction* create(float duration, Setter setter, T from, T to)
    {
        auto* action = new ChangeValueAction();
        if (!action->initWithDuration(duration)) {
            delete action;
            return nullptr;
        }
        action->setter = std::move(setter);
        action->from = from;
        action->to = to;
        action->autorelease();
        return action;
    }

    void update(float time) override { setter(std::fma(to - from, time, from)); }

private:
    Setter setter;
    T from{};
    T to{};
};

} // namespace ostrevia

#endif
