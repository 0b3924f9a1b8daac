#ifndef ASHVALE_MODEL_SERIALIZABLEUNIT_H
#define ASHVALE_MODEL_SERIALIZABLEUNIT_H

#include <cstdint>
#include <vector>

namespace ashvale {

class DataInputStream;
class DataOutputStream;

// The flat record of one unit's state, for save games and recorded turns. The unit fills and
// applies it; components with state of their own add their fields on tasks 4 and 5. Records are
// copied by value; a new record holds the defaults, so a field an older file lacks keeps them.
class SerializableUnit {
public:
    int32_t unitId = 0;
    int32_t templateId = 0;
    // -1 without owner.
    int32_t playerIndex = 0;
    // -1 marks a placeholder for an id whose unit no longer exists.
    int32_t health = 0;
    int32_t fuel = 0;
    int32_t ammunition = 0;
    int32_t supplyLoad = 0;
    // -1 on the map.
    int32_t carrierId = 0;
    bool isFortified = false;
    bool isCamouflaged = false;
    int32_t killedUnits = 0;
    // -1, -1 while loaded.
    int32_t column = 0;
    int32_t row = 0;
    int32_t actionPoints = 0;
    int32_t numAttacks = 0;
    int32_t turnsLeft = 0;
    int32_t numTransports = 0;
    int32_t missionId = 0;
    int32_t squadId = 0;
    int32_t aiState = 0;
    // -1, -1 when the squad leader has no script tile.
    int32_t scriptTileColumn = -1;
    int32_t scriptTileRow = -1;
    std::vector<int32_t> spottedBy;
    std::vector<int32_t> removedReinforcements;
    // 0, 0 when the squad leader defends no tile.
    int32_t defendedTileColumn = 0;
    int32_t defendedTileRow = 0;
    int32_t defenseRadius = 0;
    bool attackableByAI = true;

    // Versions 6 and later use the compact layout, older ones the old layout of int32 fields.
    void write(DataOutputStream* stream, int version) const;
    // False, after one logged error, when the data ends early or a list count does not fit the
    // data left; fields read before that keep what was read.
    bool read(DataInputStream* stream, int version);

private:
    void writeOldStyle(DataOutputStream* stream, int version) const;
    bool readOldStyle(DataInputStream* stream, int version);
};

} // namespace ashvale

#endif
