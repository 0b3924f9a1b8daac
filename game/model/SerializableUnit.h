#ifndef ASHVALE_MODEL_SERIALIZABLEUNIT_H
#define ASHVALE_MODEL_SERIALIZABLEUNIT_H

#include <cstdint>
#include <vector>

namespace ashvale {

class DataReader;
class DataWriter;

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

    // One field of the record. The list of them, in the order the files hold them, is the one
    // place a field is named: writing, reading, the check's comparison and the script records
    // all go through it.
    struct Field {
        // As the check names it.
        const char* name;
        // Exactly one of the three is set.
        int32_t SerializableUnit::*number;
        bool SerializableUnit::*flag;
        std::vector<int32_t> SerializableUnit::*list;
        // A number's bytes in the compact layout (a flag takes one, a list one a count and entry).
        int compactBytes;
        // The first version of the old layout (1 to 5) and of the compact one (6 on) that holds it.
        int oldSince;
        int compactSince;
        // Whether a script's change of it is carried by a recorded turn.
        bool scriptMay;
    };
    static const std::vector<Field>& fields();
    // The fields a script may change, numbered in this order by the script state records: the
    // numbers, then the flags, then the lists.
    static const std::vector<const Field*>& scriptFields();
    // The place in scriptFields of a number field; -1 for none.
    static int scriptFieldOf(int32_t SerializableUnit::*number);
    // Whether the script field numbered so is part of a computer squad's plan: its squad, its
    // state and its target.
    static bool isSquadField(int field);
    // A field's values: one for a number or a flag (0 or 1), the entries of a list.
    std::vector<int32_t> valuesOf(const Field& field) const;
    void setValues(const Field& field, const std::vector<int32_t>& values);

    // Versions 6 and later use the compact layout, older ones the old layout of int32 fields.
    void write(DataWriter* stream, int version) const;
    // False, after one logged error, when the data ends early or a list count does not fit the
    // data left; fields read before that keep what was read.
    bool read(DataReader* stream, int version);

    // Whether the record's numbers fit the compact layout the game writes now.
    bool fitsCompactLayout() const;
};

} // namespace ashvale

#endif
