#ifndef ASHVALE_UNITS_UNITMOVEMENT_H
#define ASHVALE_UNITS_UNITMOVEMENT_H

#include <cstdint>

#include "game/core/Component.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class HexMap;
class HexTile;
class Path;
class Unit;

// Walks a unit along the path under "unit.path", tile by tile: a timed slide per tile, eased at
// the start and at turns, a looping sound and a camera that follows when the unit would leave
// the screen. Each entered tile costs action points and fuel; a guarded walk stops where an enemy
// comes into sight or blocks the way. It also shows the unit's movement range while selected.
class UnitMovement : public Component {
public:
    // Why a walk ended, reported with task 57.
    enum : int {
        kResultReachedAction = -1,
        kResultReached = 0,
        kResultStopped = 1,
        kResultOutOfFuel = 3,
        kResultPlaneWarned = 4,
    };
    // What stopped a walk short, told to the player who ordered it.
    enum StopCause : int {
        kStopNone = 0,
        // An enemy came into sight on the way.
        kStopSighting = 1,
        // A hidden enemy stood on the path.
        kStopAmbush = 2,
    };

    UnitMovement();
    ~UnitMovement() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

    bool checkStartMovement();
    void startMovement(bool leadsToAction, bool guarded);
    void moveToTile(HexTile* tile, bool firstStep);
    void onEnterTile();
    void onMovementFinished();

    void calculateMovementRange();
    void displayMovementRange();
    void displayAirplaneMovementRange();
    void hideMovementRange();
    void scheduleCalculateRescuePath(float delta);

    void playMovementSound();
    void stopMovementSound();
    void stopSound();
    void playMovementVibration();
    void reorder(bool up);

    bool isMoving() const { return path != nullptr; }
    int getResult() const { return result; }
    StopCause getStopCause() const { return stopCause; }
    float getSoundFadeTime() const { return soundFadeTime; }

private:
    void skipAnimation();
    // Decides after a step whether the walk goes on; sets the result when it ends.
    bool shouldWalkOn(HexTile* next);
    bool isStoppedByUnitAhead(HexTile* next);
    bool canBeHeard(HexTile* next);
    void moveCameraBetween(Unit* other);

    Unit* unit;
    int32_t rescueTileX;
    int32_t rescueTileY;
    qvutil::AudioPlayer* movementSound;
    float soundFadeTime;
    Path* path;
    HexTile* currentTile;
    int32_t result;
    bool leadsToAction;
    bool guarded;
    bool stopRequested;
    bool cameraFollowing;
    int32_t lastDirection;
    bool directionChanged;
    bool skipping;
    Unit* sightedUnit;
    // A guarded walk's cells until it stops on sighting (the order rules' stop), or -1; the
    // cells entered so far.
    int stopAfter = -1;
    int stepsTaken = 0;
    StopCause stopCause = kStopNone;
    HexMap* map;
};

} // namespace ashvale

#endif
