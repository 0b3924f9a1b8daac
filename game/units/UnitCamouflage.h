#ifndef ASHVALE_UNITS_UNITCAMOUFLAGE_H
#define ASHVALE_UNITS_UNITCAMOUFLAGE_H

#include <functional>
#include <string>

#include "game/core/Component.h"
#include "game/core/IGameEventReceiver.h"

namespace kite {
class KTSpriteFrame;
}

namespace ashvale {

class HeldSound;
class HexMap;
class Player;
class SerializableUnit;
class Unit;

// Hides a camouflaged unit from the sides that are not on turn until one of their units stands
// next to it; attacking or moving (unless the type camouflages automatically) ends the
// camouflage. The flags live on the unit, which saves them; this component decides when they
// change.
class UnitCamouflage : public Component, public IGameEventReceiver {
public:
    UnitCamouflage();
    ~UnitCamouflage() override;

    // Autoreleased, or null without a unit.
    static UnitCamouflage* createCamouflageComponent(Unit* unit, std::string spriteName, int priority,
                                                     const char* name);
    bool initCamouflageComponent(Unit* unit, std::string spriteName, int priority, const char* name);

    void removeComponent() override;
    void handleTask(const TaskData& task) override;
    void handleEvent(const Message& message) override;

    void enableCamouflage(bool silent);
    void disbleCamouflage(bool silent);
    void scheduleEndOfCamouflageCycle();
    void scheduleEndOfUncamouflageCycle();
    void updateCamouflageState();
    void updateCamouflageFrame(bool camouflaged);
    void playSound();
    void stopSound();
    void onSave(SerializableUnit* record);
    void onLoad(SerializableUnit* record);
    bool getUncamouflageStarted() const { return uncamouflageStarted; }
    bool isCamouflageCycleRunning() const { return camouflageCycleRunning; }

    // The side whose recorded turn the match replays, null when none is: the match's action
    // recorder answers it (game/match/ActionRecorder.cpp). Without an answer no turn is replayed.
    using ReplayedSideSource = Player* (*)();
    static void setReplayedSideSource(ReplayedSideSource source) { replayedSideSource = source; }

private:
    using Component::initForObject;

    void sendEvent(int event);
    void runCycleEnd(void (UnitCamouflage::*end)());
    // The first unit of the first tile within one step of the owner (its own tile included)
    // that satisfies the test; null when none does.
    Unit* findNeighbour(const std::function<bool(Unit* owner, Unit* neighbour)>& test);
    void updateReplayedCamouflageState();

    Unit* owner;
    kite::KTSpriteFrame* camouflageFrame;
    bool silent;
    HeldSound* soundPlayer;
    bool camouflageCycleRunning;
    bool uncamouflageStarted;
    HexMap* map;

    static inline ReplayedSideSource replayedSideSource = nullptr;
};

} // namespace ashvale

#endif
