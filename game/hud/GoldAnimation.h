#ifndef ASHVALE_HUD_GOLDANIMATION_H
#define ASHVALE_HUD_GOLDANIMATION_H

#include <cstdint>

#include "game/core/Component.h"

namespace kite {
class KTNode;
class KTSprite;
} // namespace kite

namespace ashvale {

class HexMap;
class NumberLabel;
class Unit;

// The gold won by hitting a unit (task 98): the amount and a coin rise over the unit's tile and
// fade, with a coin sound. Hits during a running animation add to the amount shown.
class GoldAnimation : public Component {
public:
    GoldAnimation() = default;
    ~GoldAnimation() override;

    bool initForObject(GameObject* object, int priority, const char* id) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void playSound();
    // The end of one node's animation: it leaves the map and the amount starts again at 0.
    void removeFromTile(kite::KTNode* node);

    NumberLabel* getLabel() const { return label; }
    kite::KTSprite* getCoin() const { return coin; }
    int32_t getAmount() const { return amount; }

private:
    void animate(kite::KTNode* node);

    Unit* unit = nullptr;
    NumberLabel* label = nullptr;
    kite::KTSprite* coin = nullptr;
    int32_t amount = 0;
    HexMap* map = nullptr;
};

} // namespace ashvale

#endif
