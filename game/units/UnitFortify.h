#ifndef ASHVALE_UNITS_UNITFORTIFY_H
#define ASHVALE_UNITS_UNITFORTIFY_H

#include "game/core/Component.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class HeldSound;
class SerializableUnit;
class Unit;

// Digs a unit in and out. The fortified flag lives on the unit and changes at the start of each
// cycle; the earthworks in front of and below the unit change at its end.
class UnitFortify : public Component {
public:
    UnitFortify();
    ~UnitFortify() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void enableFortify();
    void disableFortify();
    void setFortified(bool fortified);
    void onSave(SerializableUnit* record);
    void onLoad(SerializableUnit* record);
    void playSound();
    void stopSound();
    void scheduleEndOfFortifyCycle();
    void scheduleEndOfUnfortifyCycle();

    bool isFortifying() const { return fortifying; }
    bool isUnfortifying() const { return unfortifying; }

private:
    void startFortify();
    void startUnfortify(bool quiet);
    void endFortify();
    void endUnfortify(bool quiet);
    void leaveFortifyMode();
    // The cycle ends on the next action step, or at once on a skip.
    void runCycleEnd(void (UnitFortify::*end)());
    void sendEvent(int event);
    void setSpritesVisible(bool visible);

    Unit* unit;
    bool quietUnfortify;
    kite::KTSprite* frontLayerSprite;
    kite::KTSprite* belowLayerSprite;
    HeldSound* soundPlayer;
    bool fortifying;
    bool unfortifying;
};

} // namespace ashvale

#endif
