#ifndef ASHVALE_MODEL_MATCHRECORD_H
#define ASHVALE_MODEL_MATCHRECORD_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/model/LevelDataTrigger.h"
#include "game/model/RecordActionData.h"
#include "game/model/SerializableUnit.h"
#include "game/model/StartSettings.h"

namespace ashvale {

class DataReader;
class DataWriter;

// One side of a saved match: its place among the sides, name, purse and statistics, the camera it
// left the map with and the script calls it waits for.
struct SideRecord {
    int32_t playerIndex = 0;
    std::string name;
    int32_t gold = 0;
    int32_t localGold = 0;
    int32_t xp = 0;
    int32_t kills = 0;
    // A PlayerFraction; an unknown one reads as neutral.
    int32_t fraction = 0;
    float cameraX = 0.0f;
    float cameraY = 0.0f;
    float cameraScale = 1.0f;
    bool aiCalculationEnabled = true;
    std::vector<std::string> delayedScriptFuncs;
    int32_t spentGold = 0;
    int32_t boughtUnits = 0;
    int32_t capturedBuildings = 0;
    std::string participantId;

    void write(DataWriter* stream, int version) const;
    // False, some after a log line, when the record is cut short or its camera lies off any map.
    bool read(DataReader* stream, int version);
};

// One mission objective: its status and progress, and its text as a key with parameters (or, in
// old saves and for an objective without a key, the text itself).
struct ObjectiveRecord {
    int32_t id = -1;
    // A ScriptMissionStatus.
    int32_t status = 0;
    int32_t progress = 0;
    int32_t xp = 0;
    bool primary = false;
    std::string textKey;
    std::map<std::string, std::string> textParameters;
    std::string text;

    void write(DataWriter* stream, int version) const;
    // False when the record is cut short.
    bool read(DataReader* stream, int version);
};

// The turn the recorder kept: its side, the actions still to replay, the generator and every unit
// as the turn began, and the units it made.
struct RecordedTurn {
    int playerIndex = 0;
    std::vector<RecordActionData> actions;
    uint64_t randomState = 0;
    int32_t newUnitCount = 0;
    std::vector<SerializableUnit> snapshots;

    void write(DataWriter* stream, int version) const;
    // False, after one log line, when the record is cut short or a count does not fit the data left.
    bool read(DataReader* stream, int version);
};

// A script target tile waiting for a squad.
struct SquadBufferStore {
    int32_t squadId;
    int32_t x;
    int32_t y;
};

// An enemy a computer side last saw on a tile it no longer sees.
struct KnownEnemyStore {
    int32_t unitId;
    int32_t x;
    int32_t y;
};

// A squad's order for its next pass, given in one turn and carried out in the next: the state
// the whole squad changes to, the squad it joins (-1: none).
struct SquadOrder {
    int32_t leaderId;
    int32_t changeTo;
    int32_t mergeWith;
};

// A tile a script cleared of fog, and how many times.
struct TileReveal {
    int32_t column;
    int32_t row;
    int32_t count;
};

// The seal that ends an online state: the agreed part's hash at the turn's start and at the
// moment the state was written.
struct TurnSeal {
    uint64_t start = 0;
    uint64_t end = 0;
};

// A whole saved match as values: what a save game, an online match state and a turn's data hold.
// It is read and checked in one pass, against itself and against its level, before anything is
// made of it: the match is then built from the record, and the check of a received turn reads the
// turn into one without making a match. It knows no node or scene.
class MatchRecord {
public:
    static constexpr int kSaveVersion = 8;
    // A first field this large is the level id of a save game from before the version field.
    static constexpr int kFirstLevelIdWithoutVersion = 9000;
    // The smallest records a reader can meet: a side's fixed fields, a unit snapshot's, a
    // participant entry's.
    static constexpr int64_t kPlayerMinBytes = 30;
    static constexpr int64_t kSnapshotMinBytes = 39;
    static constexpr int64_t kParticipantMinBytes = 6;
    // The longest side name: the profile's, typed into the name field, at four bytes a character.
    static constexpr size_t kNameBytes = 20 * 4;
    // The trigger kind that stops a unit by default in saves before the flag (the tile entered),
    // and the last computer state a squad order may name.
    static constexpr int kEnterTileTrigger = 0;
    static constexpr int kLastAiState = 9;

    struct Participant {
        std::string id;
        int32_t faction = 0;
    };

    // What reading needs beyond the bytes: whether an online match may be continued, and the
    // functions a level's mission script defines (by its file name), which the triggers and the
    // delayed calls may name.
    struct Reading {
        bool online = false;
        std::function<std::set<std::string>(const std::string& scriptFilename)> scriptFunctions;
    };

    // The head.
    int version = 0;
    int levelId = 0;
    // Saves before version 4 give the mode as a flag and the faction through the first side.
    bool gameModeCoded = false;
    StartSettings startSettings;
    std::string winningParticipantId;
    // The participant entries of an online match.
    std::vector<Participant> participants;
    float prizePool = 0.0f;
    bool prizePoolClaimed = false;

    std::vector<SideRecord> sides;
    int32_t currentIndex = 0;
    int32_t round = 0;
    int32_t turnCount = 0;

    // Every unit id the match handed out, a destroyed unit's as a placeholder (health -1).
    int32_t unitCounter = 0;
    std::vector<SerializableUnit> units;

    int32_t medalXp = 0;
    std::vector<ObjectiveRecord> objectives;
    std::vector<LevelDataTrigger> triggers;
    // Only a level with a mission script keeps values for it.
    bool hasScriptValues = false;
    std::map<std::string, int> scriptValues;
    // Saves before version 3 keep the sides' delayed script calls here, with the side's index.
    std::vector<std::pair<std::string, int>> delayedCalls;

    RecordedTurn recordedTurn;
    int32_t xp = 0;
    int64_t randomSeed = 0;

    // The sides' indices in the order they take their turns: the side of the faction chosen at the
    // start first, the others in level order.
    std::vector<int> turnOrder() const;
    // The index of the side whose turn it is; -1 when the counter names none.
    int sideOnTurn() const;

    // The sections version 8 added one after the other; a save made before one ends before it.
    bool hasSquads = false;
    // Each squad's leader and its members, in that order.
    std::vector<std::vector<int32_t>> squads;
    // Per side, as far as the save holds them.
    std::vector<std::vector<SquadBufferStore>> squadTargets;
    std::vector<std::vector<KnownEnemyStore>> knownEnemies;
    bool hasSquadOrders = false;
    std::vector<SquadOrder> squadOrders;
    bool hasReveals = false;
    std::vector<TileReveal> reveals;
    bool sealed = false;
    TurnSeal seal;

    // The whole record; false after one log line naming the fault (a cut short stream is left
    // failed for the caller to name). Nothing is taken from a record that failed.
    bool read(DataReader* stream, const Reading& reading);
    // The whole record in the layout of its version, as read() takes it back.
    void write(DataWriter* stream) const;
    // The head alone; false, logged, for a cut short head or an unknown version, game mode or
    // level. Only an online match may be continued from an online save.
    bool readHead(DataReader* stream, bool online);

    // The sections, each as the whole reader takes it; false, logged, when one is damaged.
    static bool readObjectives(DataReader* stream, int version, int32_t& medalXp,
                               std::vector<ObjectiveRecord>& objectives);
    static void writeObjectives(DataWriter* stream, int version, int32_t medalXp,
                                const std::vector<ObjectiveRecord>& objectives);
    static bool readTriggers(DataReader* stream, int version, int limit, std::vector<LevelDataTrigger>& triggers);
    static void writeTriggers(DataWriter* stream, const std::vector<LevelDataTrigger>& triggers);
    static bool readScriptValues(DataReader* stream, int version, int limit, std::map<std::string, int>& values,
                                 std::vector<std::pair<std::string, int>>& delayed);
    static void writeScriptValues(DataWriter* stream, const std::map<std::string, int>& values);
    static bool readSquadTargets(DataReader* stream, std::vector<SquadBufferStore>& targets);
    static void writeSquadTargets(DataWriter* stream, const std::vector<SquadBufferStore>& targets);
    static bool readKnownEnemies(DataReader* stream, std::vector<KnownEnemyStore>& known);
    static void writeKnownEnemies(DataWriter* stream, const std::vector<KnownEnemyStore>& known);
    // The squads block: every leader and member a unit of `units`, each once.
    static bool readSquads(DataReader* stream, const std::vector<SerializableUnit>& units,
                           std::vector<std::vector<int32_t>>& squads);
    static void writeSquads(DataWriter* stream, const std::vector<std::vector<int32_t>>& squads);
    static bool readSquadOrders(DataReader* stream, std::vector<SquadOrder>& orders);
    static void writeSquadOrders(DataWriter* stream, const std::vector<SquadOrder>& orders);
    static bool readReveals(DataReader* stream, int mapWidth, int mapHeight, std::vector<TileReveal>& reveals);
    static void writeReveals(DataWriter* stream, const std::vector<TileReveal>& reveals);
    // False, after a log line, when the block is not a seal or anything follows it.
    static bool readSeal(DataReader* stream, TurnSeal& seal);
    static void writeSeal(DataWriter* stream, const TurnSeal& seal);

    // Unit records that a match can be made of: ids unique and within the counter, known unit
    // types and sides, on the map or carried, a carried unit off the map with a side in a
    // carrier that stands somewhere, no carrier cycles.
    static bool checkUnitRecords(const std::vector<SerializableUnit>& records, int counter, int mapWidth,
                                 int mapHeight, int playerCount);
    // Whether each name is a trigger function of the level's data or a function its script
    // defines; anything else (say "dofile", or nothing) would let the file choose what runs.
    static bool callsOnlyLevelFunctions(int levelId, const std::vector<std::string>& triggerFunctions,
                                        const std::vector<std::string>& delayedFunctions,
                                        const std::function<bool(const std::string&)>& scriptDefines);

private:
    bool readSections(DataReader* stream, const Reading& reading);
    bool readLaterSections(DataReader* stream);
};

} // namespace ashvale

#endif
