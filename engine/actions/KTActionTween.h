#ifndef KITE_ACTIONS_KTACTIONTWEEN_H
#define KITE_ACTIONS_KTACTIONTWEEN_H

#include <string>

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Implemented by nodes whose named float properties a tween drives.
class KTActionTweenDelegate {
public:
    virtual ~KTActionTweenDelegate() = default;
    virtual void applyTweenValue(float value, const char* key) = 0;
};

// Drives one named float property of its target (a KTActionTweenDelegate) from one value to
// another; targets that are no delegate are left alone.
class KTActionTween : public KTActionInterval {
public:
    KTActionTween() : from(0.0f), to(0.0f), delta(0.0f) {}

    static KTActionTween* create(float duration, const char* key, float from, float to);
    bool initWithDuration(float duration, const char* key, float from, float to);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    KTActionInterval* reverse() override;

private:
    std::string key;
    float from;
    float to;
    float delta;
};

} // namespace kite

#endif
