#ifndef ASHVALE_UNITS_UNITSUPPLYABLE_H
#define ASHVALE_UNITS_UNITSUPPLYABLE_H

#include <vector>

#include "game/core/Component.h"

namespace kite {
class KTNode;
class KTSprite;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class HeldSound;
class HexMap;
class Unit;

// The look and sound of being supplied: crates rise from the supplier and fall onto the
// supplied unit, or fall onto a unit that bought its supply.
class UnitSupplyable : public Component {
public:
    UnitSupplyable();
    ~UnitSupplyable() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void showSingleSupplyAnimation(Unit* supplied);
    void showDoubleSupplyAnimation(Unit* supplier, Unit* supplied);
    void playSound();
    void stopSound(qvutil::AudioPlayer* player);
    void skip();
    void removeFromTile(kite::KTNode* node);
    // Buys one package or the full refill for the owner's gold (interaction modes 5 and 6), as a
    // person's order; false when the unit needs nothing or the gold does not cover the price.
    bool buyInstantSupply(bool fill);
    // The supply quest counts a supplied unit of the side that plays on this device.
    static void reportSupplied(Unit* supplied);

    const std::vector<kite::KTSprite*>& getSupplySprites() const { return supplySprites; }

private:
    Unit* unit;
    std::vector<kite::KTSprite*> supplySprites;
    // Holds the supply sound's player while it plays.
    HeldSound* sound;
    HexMap* map;
};

} // namespace ashvale

#endif
