#ifndef ASHVALE_SCRIPT_TRIGGERMANAGER_H
#define ASHVALE_SCRIPT_TRIGGERMANAGER_H

#include <string>
#include <vector>

#include "engine/base/KTObject.h"
#include "game/model/LevelDataTrigger.h"

namespace ashvale {

class DataInputStream;
class DataOutputStream;

// The triggers of one match, from the level data and from the mission script, in order of
// insertion. The script manager walks a copy of the list under the lock while script functions
// add and remove triggers: removals then only mark records, which stop matching at once and are
// deleted at the outermost unlock.
class TriggerManager : public kite::KTObject {
public:
    // The kinds of trigger; a kind outside 0 to 26 never matches.
    enum Kind : int {
        kEnterTile = 0,
        kUnitDestroyed = 1,
        kUnitCaptured = 2,
        kUnitOccupied = 3,
        kTurnStart = 4,
        kTurnEnd = 5,
        kGameStart = 6,
        kUnitSelected = 7,
        kUnitDeselected = 8,
        kUnitSupplied = 9,
        kUnitInstantSupplied = 10,
        kInteractionButtonSelected = 11,
        kInteractionButtonDeselected = 12,
        kTileSelected = 13,
        kTileDeselected = 14,
        kUnitHasAttacked = 15,
        kUnitUnloaded = 16,
        kMovedToTile = 17,
        kUnitSighted = 18,
        kGameResume = 19,
        kControllerConnected = 20,
        kControllerDisconnected = 21,
        kControllerButtonPressed = 22,
        kControllerButtonReleased = 23,
        kControllerSelectedTile = 24,
        kControllerDeselectedTile = 25,
        kUnitPurchased = 26,
    };

    static TriggerManager* sharedInstance();
    static void purgeInstance();

    ~TriggerManager() override;

    // Replaces the list with copies of the level's triggers, in level-data order; the script may
    // add as many more as a match of the level holds.
    bool initWithLevelId(int levelId);
    int getLevelId() const { return levelId; }

    // The records stay owned by the manager.
    std::vector<LevelDataTrigger*> getAllTriggers() const { return triggers; }
    // Takes ownership; a null record is ignored, a record without a function or past the level's
    // bound refused. Allowed while locked.
    void addScriptTrigger(LevelDataTrigger* trigger);
    void removeTrigger(const std::string& identifier);
    void removeAllTriggers();
    void clearAllTriggers();

    void lock();
    void unlock();
    bool isLocked() const { return lockCount > 0; }

    // Version 2 on carries the replay and stop flags. A failed or corrupt section leaves the list
    // empty and answers false.
    void saveTriggers(DataOutputStream* stream) const;
    // The triggers as a save holds them.
    std::vector<LevelDataTrigger> getTriggerRecords() const;
    bool loadTriggers(DataInputStream* stream, int version);
    // The triggers of a save in place of those there are.
    void takeTriggers(const std::vector<LevelDataTrigger>& records);

private:
    TriggerManager();

    void deleteTriggers(bool onlyRemoved);

    static TriggerManager* sInstance;

    int levelId;
    int lockCount;
    // The records a match of the level may hold; without a level, any number.
    int capacity;
    std::vector<LevelDataTrigger*> triggers;
};

} // namespace ashvale

#endif
