#ifndef ASHVALE_UI_SMOKESPAWNER_H
#define ASHVALE_UI_SMOKESPAWNER_H

#include <vector>

#include "engine/base/KTNode.h"

namespace ashvale {

class KTPhysicSprite;

// The smoke behind the main menu: a fixed set of puffs, one sent off every interval, the oldest
// reused once all are flying. Its draws come from the C library's generator, never from the
// game's seeded one, so menus cannot change a match's rolls or replays.
class SmokeSpawner : public kite::KTNode {
public:
    static constexpr const char* kPuffFrame = "artworkSmoke1";

    static SmokeSpawner* create(int count, float interval);
    ~SmokeSpawner() override;

    bool init(int count, float interval);
    void update(float dt) override;
    // No new puff starts; the flying ones fade out while they keep moving.
    void fadeOut(float duration);

    const std::vector<KTPhysicSprite*>& getPuffs() const { return puffs; }

private:
    void launch(KTPhysicSprite* puff);

    std::vector<KTPhysicSprite*> puffs;
    float interval = 0.0f;
    float countdown = 0.0f;
    int nextPuff = 0;
};

} // namespace ashvale

#endif
