#ifndef ASHVALE_CORE_TASKIDENTIFIER_H
#define ASHVALE_CORE_TASKIDENTIFIER_H

#include <cstdint>

namespace ashvale {

// Number of a task handed to one game object; its handlers switch on it.
using TaskIdentifier = int32_t;

// The task numbers in use. Numbers 18, 40, 41, 44, 45, 51, 83 and 85 are free; saved
// recordings and the mission scripts use these values, so they never change.
enum : TaskIdentifier {
    kTaskUnitCreated = 1,
    kTaskUnitRemoved = 2,
    kTaskNewTurn = 3,
    kTaskSaveState = 4,                  // UnitSorageTaskData
    kTaskLoadState = 5,                  // UnitSorageTaskData
    kTaskTap = 6,                        // touch point x, y (floats) for the map
    kTaskSelectTile = 7,                 // column, row
    kTaskLongPress = 8,                  // touch point (floats) for the map
    kTaskGamepadLongPress = 9,           // column, row
    kTaskTouchReleased = 10,             // touch point (floats) for the map
    kTaskGamepadLongPressReleased = 11,
    kTaskTileTappedWhileSelected = 12,   // column, row
    kTaskDrag = 13,                      // touch point (floats)
    kTaskDragEnded = 14,
    kTaskPinchZoom = 15,                 // ZoomTaskData
    kTaskPanMap = 16,                    // point (floats)
    kTaskGlideMap = 17,                  // point (floats)
    kTaskDying = 19,                     // CombatTaskData
    kTaskInfantryPlaced = 20,
    kTaskRefresh = 21,
    kTaskReorder = 22,
    kTaskKilled = 23,
    kTaskFireRange = 24,                 // 0 hide, 1 calculate and show, 2 calculate only
    kTaskMovementRange = 25,             // -1 hide and show, 0 hide, 1 show, 2 recalculate
    kTaskSelected = 26,
    kTaskUnselected = 27,
    kTaskSelectedLongPress = 28,
    kTaskSelectedLongPressReleased = 29,
    kTaskObjectTapped = 30,              // ObjectTaskData
    kTaskTileTapped = 31,                // column, row
    kTaskShowAttackMarkers = 32,
    kTaskClearAttackMarkers = 33,
    kTaskAttackPreview = 34,             // CombatTaskData
    kTaskClearAttackPreview = 35,
    kTaskShowSupplyMarkers = 36,
    kTaskClearSupplyMarkers = 37,
    kTaskShowCaptureMarkers = 38,
    kTaskClearCaptureMarkers = 39,
    kTaskShowTransportMarkers = 42,
    kTaskClearTransportMarkers = 43,
    kTaskClearSelectionTargets = 46,
    kTaskAttack = 47,                    // CombatTaskData
    kTaskAttackStarted = 48,
    kTaskEndOfCombat = 49,               // CombatTaskData
    kTaskAttackFinished = 50,            // CombatTaskData
    kTaskDestroySelf = 52,
    kTaskSelfDestructionScheduled = 53,
    kTaskMoveAlongPath = 54,
    kTaskMovementStarted = 55,
    kTaskEnteredTile = 56,
    kTaskMovementFinished = 57,
    kTaskStopMovement = 58,
    kTaskSupply = 60,                    // UnitInteractionTaskData
    kTaskSupplyCycleEnded = 61,          // UnitInteractionTaskData
    kTaskBeSupplied = 62,                // UnitInteractionTaskData
    kTaskCapture = 63,                   // UnitInteractionTaskData
    kTaskCaptureCycleEnded = 64,         // UnitInteractionTaskData
    kTaskLoad = 65,                      // UnitInteractionTaskData
    kTaskTransporterLoadingStarted = 66,
    kTaskTransporterLoadingFinished = 67,
    kTaskCargoLoadingStarted = 68,
    kTaskCargoLoadingFinished = 69,
    kTaskUnload = 70,                    // TargetedUnitInteractionTaskData
    kTaskTransporterUnloadingStarted = 71,
    kTaskTransporterUnloadingFinished = 72,
    kTaskCargoUnloadingStarted = 73,
    kTaskCargoUnloadingFinished = 74,
    kTaskFinishInstantly = 75,
    kTaskFortify = 76,
    kTaskFortificationStarted = 77,
    kTaskFortifyCycleEnded = 78,
    kTaskLeaveFortification = 79,
    kTaskFortifyStep = 80,
    kTaskUnfortifyCycleEnded = 81,
    kTaskCamouflage = 82,
    kTaskLeaveCamouflage = 84,
    kTaskShowFuelWarning = 86,
    kTaskClearFuelWarning = 87,
    kTaskAirplaneLands = 88,
    kTaskAirplaneTakesOff = 89,
    kTaskHudFadeIn = 90,                 // duration (float)
    kTaskHudFadeOut = 91,                // duration (float)
    kTaskHudStartIdle = 92,
    kTaskHudStopIdle = 93,
    kTaskInteractionButton = 94,         // button number
    kTaskInteractionModeLeft = 95,       // mode
    kTaskFadeIn = 96,
    kTaskFadeOut = 97,
    kTaskShowGold = 98,                  // gold (float), 0.25 (float)
    kTaskSquadAi = 99,
    kTaskUnitAi = 100,
    kTaskRecalculateSight = 101,
    kTaskEnableAllTiles = 102,
    kTaskEnableTile = 103,               // column, row
    kTaskBlockTile = 104,                // column, row
    kTaskUnblockTile = 105,              // column, row
    kTaskUnblockAllTiles = 106,
};

} // namespace ashvale

#endif
