#ifndef ASHVALE_UNITS_UNITTRANSPORT_H
#define ASHVALE_UNITS_UNITTRANSPORT_H

#include <vector>

#include "engine/base/KTTimer.h"
#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class HexTile;
class Path;
class Unit;

// Both sides of a transport: the load cycle (the acting unit walks next to the other, then the
// passenger boards), the unload cycle onto a neighbour tile, the player's two taps on a target,
// the interaction modes and the skip. The carrier and the passenger add their own part of each
// step; the component that received the load or unload task runs the cycle.
class UnitTransport : public Component {
public:
    UnitTransport();
    ~UnitTransport() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    virtual void clearTargets();
    virtual bool checkStartTransport();
    virtual void finishedLoading();
    // Each answers the seconds its animation takes.
    virtual float loadUnit(bool visible, Unit* partner) = 0;
    virtual void loadingFinished() = 0;
    virtual float unloadUnit(bool visible, Unit* partner, HexTile* tile) = 0;
    virtual void unloadingFinished() = 0;

    void startLoadingCycle(Unit* active, Unit* passive);
    void startUnloadingCycle(Unit* carrier, Unit* cargo, int x, int y);
    void startLoading(float dt);
    void startUnloading();
    void finishedUnloading();

    // A tapped candidate becomes the target or, tapped again, is boarded or unloaded onto; whether the
    // tap was one of the candidates and so taken.
    bool handleLoadTargetSelection(Unit* target, const std::vector<Unit*>& candidates);
    bool handleUnloadTargetSelection(Unit* carrier, HexTile* tile, const std::vector<HexTile*>& candidates);

    Unit* getLastUnitTarget() const { return chosenUnitTarget; }
    HexTile* getLastTileTarget() const { return chosenTileTarget; }
    bool isInLoadingMode() const { return inLoadingMode; }
    bool isLoadingCycleActive() const { return loadingCycleActive; }
    bool isUnloadingCycleActive() const { return unloadingCycleActive; }

protected:
    // The carrier's and the passenger's components of a cycle; null when the unit has none.
    static UnitTransport* carrierSide(Unit* unit);
    static UnitTransport* cargoSide(Unit* unit);
    static float animationSpeed();
    // Runs a selector of the component once on the next frame.
    void scheduleOnce(kite::SEL_SCHEDULE selector);
    void unscheduleOnce(kite::SEL_SCHEDULE selector);
    void setUnitPath(Path* path);

    Unit* unit;
    bool loadingCycleActive;
    bool unloadingCycleActive;
    HexMap* map;
    Unit* transporter;
    Unit* transported;
    HexTile* unloadTile;
    Unit* chosenUnitTarget;
    HexTile* chosenTileTarget;
    bool movingToTarget;
    Path* chosenPath;
    bool inLoadingMode;
    bool cycleIsLoading;
    bool loadLogicDone;

private:
    void leaveMode(int mode);
    void onMovementFinished(int result);
    void clearChoice();
    // Announces the load and runs both sides' loading logic; answers the longer animation time,
    // or a negative time when the carrier has no room left.
    float beginLoad(bool visible);
    void forgetCycle();
    void skip();
    void showOneSided(Unit* carrier, Unit* cargo);

    // Set while the walk towards the target is ordered: a refusal arrives in the meantime.
    bool orderingWalk;
    // A skip came while the walk was under way: the load completes when the walk has ended, so
    // the walk's own skip cannot move a unit that is already aboard.
    bool skipAfterWalk;
};

} // namespace ashvale

#endif
