#ifndef ASHVALE_MATCH_SAVEGAMECHECK_H
#define ASHVALE_MATCH_SAVEGAMECHECK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/match/StartSettings.h"

namespace ashvale {

class DataInputStream;
class SerializableUnit;

// What a save game says before its sides: the match is made from it.
struct SavegameHead {
    int version = 0;
    int levelId = 0;
    // Saves before version 4 give the mode as a flag and the faction through the first side.
    bool gameModeCoded = false;
    StartSettings startSettings;
    std::string winningParticipantId;
    // The participant entries of an online match.
    int participants = 0;
    float prizePool = 0.0f;
    bool prizePoolClaimed = false;
};

// Reads a whole save game without making anything of it: the sides, units, objectives, triggers,
// script values and recorded turn are read and checked against each other and against the
// level. Saves come from outside (a cloud bundle, a copied file, another device's match file),
// and a match made halfway from a save that then fails would leave its pieces behind.
class SavegameCheck {
public:
    static constexpr int kSaveVersion = 8;
    // A first field this large is the level id of a save game from before the version field.
    static constexpr int kFirstLevelIdWithoutVersion = 9000;
    // The smallest records a reader can meet: a side's fixed fields, a unit snapshot's, a
    // participant entry's.
    static constexpr int64_t kPlayerMinBytes = 30;
    static constexpr int64_t kSnapshotMinBytes = 39;
    static constexpr int64_t kParticipantMinBytes = 6;

    // The head; false, logged, for a cut short head or an unknown version, game mode or level.
    // Only an online match may be continued from an online save.
    static bool readHead(DataInputStream* stream, bool online, SavegameHead& head);

    // The whole save in `bytes`; false after one log line naming `name` and the fault. The
    // level's id is stored in `levelId` when it is given and the head could be read.
    static bool check(const std::string& bytes, const std::string& name, bool online, int* levelId = nullptr);

    // Unit records that a match can be made of: ids unique and within the counter, known unit
    // types and sides, on the map or carried, a carried unit off the map with a side in a
    // carrier that stands somewhere, no carrier cycles.
    // The squads block that ends a save: every leader and member a unit of the save, each once.
    static bool checkSquads(DataInputStream* stream, const std::vector<SerializableUnit>& records);
    static bool checkUnitRecords(const std::vector<SerializableUnit>& records, int counter, int mapWidth,
                                 int mapHeight, int playerCount);

    // Whether each name is a trigger function of the level's data or a function its script
    // defines; anything else (say "dofile", or nothing) would let the file choose what runs.
    static bool callsOnlyLevelFunctions(int levelId, const std::vector<std::string>& triggerFunctions,
                                        const std::vector<std::string>& delayedFunctions,
                                        const std::function<bool(const std::string&)>& scriptDefines);

private:
    static bool checkSections(DataInputStream* stream, bool online, int* levelId);
};

} // namespace ashvale

#endif
