#ifndef ASHVALE_UNITS_UNITSUPPLIER_H
#define ASHVALE_UNITS_UNITSUPPLIER_H

#include <vector>

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class Path;
class Unit;

// The supplier's side of supplying: in supply mode it marks the own units it can refill, takes
// the player's choice in two taps, walks next to the chosen unit when needed and refills it for
// one package of its supply load. Task 60 runs a supply from anyone (player, computer, script,
// replay); task 75 finishes a running one at once.
class UnitSupplier : public Component {
public:
    UnitSupplier();
    ~UnitSupplier() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    // Lists and marks the candidates; check-only answers whether there is any without marking.
    bool calculateSupplyTargets(bool checkOnly);
    void clearSupplyTargets(bool keepMarkers);
    // Makes a tapped supply target the target or, tapped again, supplies it; whether the tap was one
    // of the targets and so taken.
    bool handleNewObjectSelection(Unit* tapped);
    void handleEnableInteractionMode();
    void scheduleCalculateSupplyTargets(float);

    void supplyStart();
    void startSupplyCallback(float);
    void handleMovementFinished(bool reached);
    void supply();
    void executePureSupplyLogic();
    void scheduleEndOfSupplyCycle();
    void supplyFinished();
    void supplyCanceled();

    const std::vector<Unit*>& getSupplyTargets() const { return supplyTargets; }
    Unit* getChosenTarget() const { return chosenTarget; }
    bool isSupplying() const { return activeUnit != nullptr && passiveUnit != nullptr; }
    bool getInteractionModeActive() const { return interactionModeActive; }

private:
    void dropChosenTarget();
    void releaseSupplyUnits();
    void skipSupply();
    void onMovementFinished(int result);
    Path* pathTo(Unit* target) const;

    Unit* unit;
    Unit* activeUnit;
    Unit* passiveUnit;
    Unit* chosenTarget;
    Path* chosenPath;
    std::vector<Unit*> supplyTargets;
    bool interactionModeActive;
    bool movingToTarget;
    bool supplyLogicDone;
    HexMap* map;
};

} // namespace ashvale

#endif
