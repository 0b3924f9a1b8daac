#ifndef ASHVALE_CORE_GAMEEVENT_H
#define ASHVALE_CORE_GAMEEVENT_H

#include <cstdint>

#include "game/model/OrderEnds.h"

namespace ashvale {

// Number of a game event sent through the game event dispatcher.
using GameEvent = int32_t;

// The game events in use. Saved recordings and the mission scripts use these values, so they
// never change. Events marked queued are always sent with sendAsyncMessage.
enum : GameEvent {
    kGameEventMatchStarted = 1,             // first 1 when resumed from a save game
    kGameEventReplayStarted = 2,            // queued; TwoPlayerMessage (player on turn, previous)
    kGameEventReplayEnded = 3,              // PlayerMessage; first 1 when skipped
    kGameEventAutoSequenceStarted = 4,      // first 0 cutscene, 1 self-destruction
    kGameEventAutoSequenceEnded = 5,
    kGameEventTurnStarted = 6,              // queued; PlayerMessage; first 1 resumed, -1 after replay; second round
    kGameEventStartAiCalculation = 7,       // PlayerMessage
    kGameEventEndTurnRequested = 8,         // PlayerMessage
    kGameEventTurnEnded = 9,                // PlayerMessage
    kGameEventUiBlocked = 10,
    kGameEventUiFree = 11,
    kGameEventSelectionChanged = 12,        // UnitMessage
    kGameEventUnitSelected = 13,            // UnitMessage
    kGameEventUnitUnselected = 14,          // UnitMessage
    kGameEventActionTargetsShown = 15,      // UnitMessage
    kGameEventActionTargetsCleared = 16,    // UnitMessage
    kGameEventUnitBought = 17,              // UnitMessage
    kGameEventPathTargetChosen = 18,        // column, row
    kGameEventPathCleared = 19,             // column, row
    kGameEventMapTileTouched = 20,          // column, row
    kGameEventUnitCreated = 21,             // UnitMessage
    kGameEventUnitDestroyed = 22,           // UnitMessage
    kGameEventGoldCollected = 23,           // UnitMessage; first the gold
    kGameEventUnitRemoved = 24,             // UnitMessage
    kGameEventEnemySighted = 25,            // UnitInteractionMessage
    kGameEventActivePlayerChanged = 26,     // PlayerMessage
    kGameEventMissionStatusChanged = 27,    // MissionMessage
    kGameEventMissionStatusChangedScene = 28,
    kGameEventHudReserved = 29,             // registered, never sent
    kGameEventSurrender = 30,               // PlayerMessage
    kGameEventGameOver = 31,                // Message or PlayerMessage
    kGameEventLeaveMatch = 32,
    kGameEventAttackStarted = 33,           // UnitInteractionMessage
    kGameEventCombatEnded = kOrderEndCombat, // UnitInteractionMessage
    kGameEventSquadsMerged = 35,            // UnitMessage
    kGameEventUnitDied = 36,                // UnitMessage
    kGameEventUnitDestroyedItself = kOrderEndSelfDestruction, // UnitMessage
    kGameEventMovementStarted = 38,         // UnitMessage
    kGameEventEnteredTile = 39,             // UnitMessage
    kGameEventMovementFinished = kOrderEndWalk, // UnitMessage
    kGameEventSupplyStarted = 41,           // UnitInteractionMessage
    kGameEventSupplyEnded = kOrderEndSupply, // queued; UnitInteractionMessage; meta 1 finished, 0 cancelled
    kGameEventCaptureStarted = 43,          // UnitInteractionMessage
    kGameEventCaptureEnded = kOrderEndCapture, // queued; UnitInteractionMessage; meta 1 finished, 0 cancelled
    kGameEventLoadingStarted = 45,          // UnitInteractionMessage
    kGameEventLoadingFinished = kOrderEndBoarding, // UnitInteractionMessage
    kGameEventUnloadingStarted = 47,        // TargetedUnitInteractionMessage
    kGameEventUnloadingFinished = kOrderEndUnloading, // TargetedUnitInteractionMessage
    kGameEventFortificationStarted = 49,    // UnitMessage
    kGameEventFortified = kOrderEndFortified, // UnitMessage
    kGameEventUnfortificationStarted = 51,  // UnitMessage
    kGameEventUnfortified = kOrderEndUnfortified, // UnitMessage
    kGameEventCamouflageStarted = 53,       // UnitMessage
    kGameEventCamouflaged = kOrderEndCamouflaged, // UnitMessage
    kGameEventCamouflageRemovalStarted = 55, // UnitMessage
    kGameEventCamouflageRemoved = kOrderEndCamouflageRemoved, // UnitMessage
    kGameEventInteractionModeLeftByComponent = 57, // UnitMessage; first the mode
    kGameEventOutOfAmmunition = 58,         // UnitMessage
    kGameEventOutOfFuel = 59,               // UnitMessage
    kGameEventInteractionModeEntered = 60,  // UnitMessage; first the button's tag
    kGameEventInteractionModeLeft = 61,     // UnitMessage; first the button's tag
    kGameEventShowEndTurnButton = 62,
    kGameEventHideEndTurnButton = 63,
    kGameEventShowMenuButton = 64,
    kGameEventHideMenuButton = 65,
    kGameEventShowSkipCutsceneButton = 66,
    kGameEventHideSkipCutsceneButton = 67,
    kGameEventShowSkipReplayButton = 68,
    kGameEventHideSkipReplayButton = 69,
    kGameEventShowZoomButtons = 70,
    kGameEventHideZoomButtons = 71,
    kGameEventEnableInteractionButton = 72,     // first the interaction command
    kGameEventDisableInteractionButton = 73,    // first the interaction command
    kGameEventEnableAllInteractionButtons = 74,
    kGameEventDisableAllInteractionButtons = 75,
    kGameEventStartHighlightInteractionButton = 76, // first the interaction command
    kGameEventStopHighlightInteractionButton = 77,  // first the interaction command
    kGameEventStartHighlightEndTurnButton = 78,
    kGameEventStopHighlightEndTurnButton = 79,
    kGameEventGoldChanged = 80,             // PlayerMessage; first the amount, second the change
    kGameEventLocalGoldChanged = 81,        // PlayerMessage; first the amount, second the previous amount
    kGameEventPrizePoolIncreased = 82,      // first the increase, second the new pool
    kGameEventInstantSupply = 83,           // UnitMessage; first 0 one package, 1 full refill
    kGameEventFullRefill = 84,              // registered, never sent
    kGameEventEnteredBackground = 85,
    kGameEventEnteredForeground = 86,
    kGameEventEnteredForegroundSecond = 87,
    kGameEventProductInformationReceived = 88,
    kGameEventEndTurnAdvertisementDone = 89,
    kGameEventRewardedAdvertisementAvailable = 90,
    kGameEventAdvertisementClosed = 91,
    kGameEventAdvertisementNotReceived = 92,
    kGameEventPurchaseFinished = 93,
    kGameEventPopupShown = 94,
    kGameEventPopupHidden = 95,
    kGameEventDisposeUnit = 96,             // queued; UnitMessage
    kGameEventUnitUnloaded = 97,            // UnitMessage
    kGameEventControllerConnected = 98,
    kGameEventControllerDisconnected = 99,
    kGameEventScriptControllerConnected = 100,
    kGameEventScriptControllerDisconnected = 101,
    kGameEventGamepadButtonPressed = 102,   // first the button code
    kGameEventGamepadButtonReleased = 103,  // first the button code
    kGameEventCursorEnteredTile = 104,      // column, row
    kGameEventCursorLeftTile = 105,         // column, row
    kGameEventTileRefused = 106,            // column, row: a reachable tile the mission's script does not allow now
    kGameEventMoveRefused = 107,            // UnitMessage; first a MoveRefusal, then what the way there needs
};

// Why a selected unit does not go to the tile the player tapped (kGameEventMoveRefused).
enum MoveRefusal {
    kMoveOutOfReach = 0,          // no way there for the unit
    kMoveShortOfActionPoints = 1, // the way costs more than the points left
    kMoveShortOfFuel = 2,         // the way needs more fuel than is left
    kMoveBlocked = 3,             // units stand on the tile or in the way
};

} // namespace ashvale

#endif
