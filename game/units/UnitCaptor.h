#ifndef ASHVALE_UNITS_UNITCAPTOR_H
#define ASHVALE_UNITS_UNITCAPTOR_H

#include <vector>

#include "game/core/Component.h"

namespace ashvale {

class HeldSound;
class HexMap;
class Path;
class Unit;

// Lets a unit that can capture take enemy and neutral buildings. While the unit is selected it
// marks the buildings it can reach this turn; the first tap on one chooses it and shows the
// path, the second walks next to it, spends the remaining action points and, after a short
// delay, hands the building to the captor's side.
class UnitCaptor : public Component {
public:
    UnitCaptor();
    ~UnitCaptor() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void clearCaptureTargets();
    bool calculateCaptureTargets(bool checkOnly);
    // Makes a tapped capture target the target or, tapped again, captures it; whether the tap was
    // one of the targets and so taken.
    bool handleNewObjectSelection(Unit* unit);
    void captureStart();
    void startCaptureCallback(float dt);
    void handleMovementFinished(bool completed);
    void capture();
    // Completes the capture cycle at once, as a computer turn or a skipped replay asks.
    void finishInstantly();
    void scheduleEndOfCaptureCycle();
    void captureFinished();
    void captureCanceled();
    // Whether the display offers the attack button: a building in fire range that this unit
    // could capture is an attack target then.
    bool checkForAttackableUnits();
    void playSound(const char* name);
    void stopSound();

    const std::vector<Unit*>& getCaptureTargets() const { return captureTargets; }
    Unit* getTargetUnit() const { return targetUnit; }
    bool isCapturing() const { return captor != nullptr && building != nullptr; }

private:
    void refreshTargets();
    void dropTarget(int markerArgument);
    void releaseCycleUnits();
    // Action points, the refresh and the count of a capture; shared by the timed capture and a
    // skip that comes before it.
    void takeBuilding();
    void cancelCycle();

    Unit* owner;
    Unit* captor;
    Unit* building;
    Unit* targetUnit;
    Path* targetPath;
    std::vector<Unit*> captureTargets;
    bool waitingForMove;
    // The timed capture has begun; the units' other timed actions share its action tag, so the
    // tag alone does not tell.
    bool captureBegun;
    // The turn is being finished at once while the walk to the building still runs.
    bool finishRequested;
    HeldSound* captureSound;
    HexMap* map;
};

} // namespace ashvale

#endif
