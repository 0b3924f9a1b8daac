#include "game/model/SerializableUnit.h"

#include "engine/base/KTLog.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"

namespace ashvale {

namespace {

// Reads a list whose entries take `width` bytes each; a count that the bytes left cannot hold
// marks the record as corrupt instead of reserving memory for it.
bool readList(DataInputStream* stream, std::vector<int32_t>& list, bool compact, const char* what)
{
    list.clear();
    const int count = compact ? stream->readInt8() : stream->readInt32();
    if (count <= 0) {
        return !stream->hasFailed();
    }
    const int64_t width = compact ? 1 : 4;
    if (static_cast<int64_t>(count) * width > stream->remaining()) {
        kite::KTLog("Error: SerializableUnit::read() - %s count %d exceeds the data left", what, count);
        return false;
    }
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        list.push_back(compact ? stream->readInt8() : stream->readInt32());
    }
    return !stream->hasFailed();
}

void writeList(DataOutputStream* stream, const std::vector<int32_t>& list, bool compact)
{
    if (compact) {
        stream->writeInt8(static_cast<int>(list.size()));
        for (int32_t entry : list) {
            stream->writeInt8(entry);
        }
    } else {
        stream->writeInt32(static_cast<int>(list.size()));
        for (int32_t entry : list) {
            stream->writeInt32(entry);
        }
    }
}

// Whether the record's numbers fit the compact layout the game writes now: an older record's wider
// fields must, or the next save of the match would keep other numbers than it read.
bool fitsCompactLayout(const SerializableUnit& unit)
{
    auto fits = [](int32_t value, int bits) {
        const int32_t high = (1 << (bits - 1)) - 1;
        return value >= -high - 1 && value <= high;
    };
    for (int32_t value : {unit.health, unit.killedUnits, unit.squadId}) {
        if (!fits(value, 16)) {
            return false;
        }
    }
    for (int32_t value : {unit.templateId, unit.playerIndex, unit.fuel, unit.ammunition, unit.supplyLoad, unit.column,
                          unit.row, unit.actionPoints, unit.numAttacks, unit.turnsLeft, unit.numTransports, unit.aiState,
                          unit.scriptTileColumn, unit.scriptTileRow, unit.defendedTileColumn, unit.defendedTileRow,
                          unit.defenseRadius}) {
        if (!fits(value, 8)) {
            return false;
        }
    }
    for (const std::vector<int32_t>* list : {&unit.spottedBy, &unit.removedReinforcements}) {
        if (!fits(static_cast<int32_t>(list->size()), 8)) {
            return false;
        }
        for (int32_t value : *list) {
            if (!fits(value, 8)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void SerializableUnit::write(DataOutputStream* stream, int version) const
{
    if (version <= 5) {
        writeOldStyle(stream, version);
        return;
    }
    stream->writeInt32(unitId);
    stream->writeInt8(templateId);
    stream->writeInt8(playerIndex);
    stream->writeInt16(health);
    stream->writeInt8(fuel);
    stream->writeInt8(ammunition);
    stream->writeInt8(supplyLoad);
    stream->writeInt32(carrierId);
    stream->writeInt8(isFortified ? 1 : 0);
    stream->writeInt8(isCamouflaged ? 1 : 0);
    stream->writeInt16(killedUnits);
    stream->writeInt8(column);
    stream->writeInt8(row);
    stream->writeInt8(actionPoints);
    stream->writeInt8(numAttacks);
    stream->writeInt8(turnsLeft);
    stream->writeInt8(numTransports);
    stream->writeInt32(missionId);
    stream->writeInt16(squadId);
    stream->writeInt8(aiState);
    stream->writeInt8(scriptTileColumn);
    stream->writeInt8(scriptTileRow);
    writeList(stream, spottedBy, true);
    writeList(stream, removedReinforcements, true);
    stream->writeInt8(defendedTileColumn);
    stream->writeInt8(defendedTileRow);
    stream->writeInt8(defenseRadius);
    // Readers of versions 6 and 7 stop after the defense radius, so only version 8 carries the flag.
    if (version >= 8) {
        stream->writeInt8(attackableByAI ? 1 : 0);
    }
}

bool SerializableUnit::read(DataInputStream* stream, int version)
{
    if (version <= 5) {
        return readOldStyle(stream, version);
    }
    unitId = stream->readInt32();
    templateId = stream->readInt8();
    playerIndex = stream->readInt8();
    health = stream->readInt16();
    fuel = stream->readInt8();
    ammunition = stream->readInt8();
    supplyLoad = stream->readInt8();
    carrierId = stream->readInt32();
    isFortified = stream->readInt8() == 1;
    isCamouflaged = stream->readInt8() == 1;
    killedUnits = stream->readInt16();
    column = stream->readInt8();
    row = stream->readInt8();
    actionPoints = stream->readInt8();
    numAttacks = stream->readInt8();
    turnsLeft = stream->readInt8();
    numTransports = stream->readInt8();
    missionId = stream->readInt32();
    squadId = stream->readInt16();
    aiState = stream->readInt8();
    scriptTileColumn = stream->readInt8();
    scriptTileRow = stream->readInt8();
    if (!readList(stream, spottedBy, true, "spotted-by") ||
        !readList(stream, removedReinforcements, true, "removed reinforcements")) {
        return false;
    }
    defendedTileColumn = stream->readInt8();
    defendedTileRow = stream->readInt8();
    defenseRadius = stream->readInt8();
    if (version >= 8) {
        attackableByAI = stream->readInt8() == 1;
    }
    return !stream->hasFailed();
}

void SerializableUnit::writeOldStyle(DataOutputStream* stream, int version) const
{
    for (int32_t value : {unitId, templateId, playerIndex, health, fuel, ammunition, supplyLoad, carrierId,
                          static_cast<int32_t>(isFortified ? 1 : 0), static_cast<int32_t>(isCamouflaged ? 1 : 0),
                          killedUnits, column, row, actionPoints, numAttacks, turnsLeft, numTransports, missionId,
                          squadId, aiState}) {
        stream->writeInt32(value);
    }
    // An online state keeps the version it came with, so each version gets exactly the fields
    // its readers take.
    if (version > 1) {
        stream->writeInt32(scriptTileColumn);
        stream->writeInt32(scriptTileRow);
    }
    writeList(stream, spottedBy, false);
    writeList(stream, removedReinforcements, false);
    if (version > 4) {
        stream->writeInt32(defendedTileColumn);
        stream->writeInt32(defendedTileRow);
        stream->writeInt32(defenseRadius);
    }
}

bool SerializableUnit::readOldStyle(DataInputStream* stream, int version)
{
    int32_t* const numbers[] = {&unitId,    &templateId,   &playerIndex, &health,       &fuel,
                                &ammunition, &supplyLoad,  &carrierId};
    for (int32_t* field : numbers) {
        *field = stream->readInt32();
    }
    isFortified = stream->readInt32() == 1;
    isCamouflaged = stream->readInt32() == 1;
    for (int32_t* field : {&killedUnits, &column, &row, &actionPoints, &numAttacks, &turnsLeft, &numTransports,
                           &missionId, &squadId, &aiState}) {
        *field = stream->readInt32();
    }
    if (version > 1) {
        scriptTileColumn = stream->readInt32();
        scriptTileRow = stream->readInt32();
    }
    if (!readList(stream, spottedBy, false, "spotted-by") ||
        !readList(stream, removedReinforcements, false, "removed reinforcements")) {
        return false;
    }
    if (version > 4) {
        defendedTileColumn = stream->readInt32();
        defendedTileRow = stream->readInt32();
        defenseRadius = stream->readInt32();
    }
    if (stream->hasFailed()) {
        return false;
    }
    if (!fitsCompactLayout(*this)) {
        kite::KTLog("Error: SerializableUnit::read() - unit %d holds a number its saves cannot hold", unitId);
        return false;
    }
    return true;
}

} // namespace ashvale
