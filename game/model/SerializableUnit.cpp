/*
 * Saves, loads and exposes to scripts a unit's record, all driven by one table that ties each
 * entry to a member of the unit. Reading and writing walk that table in the same order, skip
 * entries the given version lacks, and choose between four-byte values up to version 5 and
 * narrower ones above it. Script access uses a second list derived from the table, whose positions
 * serve as field numbers. Both lists are built once, on first use, and stay unchanged afterwards.
 */
#include "game/model/SerializableUnit.h"

#include "game/model/ModelLog.h"
#include "game/model/DataReader.h"
#include "game/model/DataWriter.h"

namespace ashvale {

namespace {

// Reads a list whose entries take `width` bytes each; a count that the bytes left cannot hold
// marks the record as corrupt instead of reserving memory for it.
bool readList(DataReader* stream, std::vector<int32_t>& list, bool compact, const char* what)
{
    list.clear();
    // The count has the same width as the entries, one byte or four, so it must be read before the
    // size check can be made.
    const int count = compact ? stream->readInt8() : stream->readInt32();
    if (count <= 0) {
        return !stream->hasFailed();
    }
    const int64_t width = compact ? 1 : 4;
    // The product is taken in 64 bits because a corrupt count could wrap in 32: 1073741824 entries
    // of 4 bytes would come out as 0 and pass.
    if (static_cast<int64_t>(count) * width > stream->remaining()) {
        ModelLog::write("Error: SerializableUnit::read() - %s count %d exceeds the data left", what, count);
        return false;
    }
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        list.push_back(compact ? stream->readInt8() : stream->readInt32());
    }
    return !stream->hasFailed();
}

// Mirror of readList(): the count first, then the entries, all in the same width. The compact form
// has one byte for each of them, the limit that fitsCompactLayout() tests.
void writeList(DataWriter* stream, const std::vector<int32_t>& list, bool compact)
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

using Rec = SerializableUnit;


// Picks the threshold by layout, since each layout has its own first version for a field. "script
// column" has 2 and 6, so version 1 lacks it, versions 2 to 5 hold it and so does every version
// from 6 on. An old threshold of 1000 keeps a field out of the old layout altogether.
bool holds(const SerializableUnit::Field& field, int version)
{
    return version >= (version <= 5 ? field.oldSince : field.compactSince);
}

// Any width other than 1 or 2 is read as four bytes, as writeNumber() writes it.
int32_t readNumber(DataReader* stream, int bytes)
{
    return bytes == 1 ? stream->readInt8() : bytes == 2 ? stream->readInt16() : stream->readInt32();
}

void writeNumber(DataWriter* stream, int32_t value, int bytes)
{
    if (bytes == 1) {
        stream->writeInt8(value);
    } else if (bytes == 2) {
        stream->writeInt16(value);
    } else {
        stream->writeInt32(value);
    }
}

} // namespace

// Each row sets exactly one of the three member pointers, and the other functions tell numbers,
// flags and lists apart by which one is not null. After them come the compact width, the first
// version in the old layout, the first in the compact one, and whether scripts may use the field.
// The width counts for numbers only; flags and list entries take one byte in the compact layout
// regardless. Moving a row changes the file format, and can also renumber script fields.
const std::vector<SerializableUnit::Field>& SerializableUnit::fields()
{
    // In the order of the files. The old layout writes every number and flag as four bytes.
    static const std::vector<Field> kFields = {
        {"id", &Rec::unitId, nullptr, nullptr, 4, 1, 6, false},
        {"template", &Rec::templateId, nullptr, nullptr, 1, 1, 6, false},
        {"owner", &Rec::playerIndex, nullptr, nullptr, 1, 1, 6, true},
        {"health", &Rec::health, nullptr, nullptr, 2, 1, 6, true},
        {"fuel", &Rec::fuel, nullptr, nullptr, 1, 1, 6, true},
        {"ammunition", &Rec::ammunition, nullptr, nullptr, 1, 1, 6, true},
        {"supply load", &Rec::supplyLoad, nullptr, nullptr, 1, 1, 6, true},
        {"carrier", &Rec::carrierId, nullptr, nullptr, 4, 1, 6, true},
        {"fortified", nullptr, &Rec::isFortified, nullptr, 1, 1, 6, true},
        {"camouflaged", nullptr, &Rec::isCamouflaged, nullptr, 1, 1, 6, true},
        {"kills", &Rec::killedUnits, nullptr, nullptr, 2, 1, 6, true},
        {"column", &Rec::column, nullptr, nullptr, 1, 1, 6, true},
        {"row", &Rec::row, nullptr, nullptr, 1, 1, 6, true},
        {"action points", &Rec::actionPoints, nullptr, nullptr, 1, 1, 6, true},
        {"attacks", &Rec::numAttacks, nullptr, nullptr, 1, 1, 6, true},
        {"airborne turns", &Rec::turnsLeft, nullptr, nullptr, 1, 1, 6, true},
        {"transports", &Rec::numTransports, nullptr, nullptr, 1, 1, 6, true},
        {"mission", &Rec::missionId, nullptr, nullptr, 4, 1, 6, true},
        {"squad", &Rec::squadId, nullptr, nullptr, 2, 1, 6, true},
        {"ai state", &Rec::aiState, nullptr, nullptr, 1, 1, 6, true},
        {"script column", &Rec::scriptTileColumn, nullptr, nullptr, 1, 2, 6, true},
        {"script row", &Rec::scriptTileRow, nullptr, nullptr, 1, 2, 6, true},
        {"spotted by", nullptr, nullptr, &Rec::spottedBy, 1, 1, 6, true},
        {"removed reinforcements", nullptr, nullptr, &Rec::removedReinforcements, 1, 1, 6, true},
        {"defended column", &Rec::defendedTileColumn, nullptr, nullptr, 1, 5, 6, true},
        {"defended row", &Rec::defendedTileRow, nullptr, nullptr, 1, 5, 6, true},
        {"defense radius", &Rec::defenseRadius, nullptr, nullptr, 1, 5, 6, true},
        // Readers of versions 6 and 7 stop after the defense radius, so only version 8 carries it.
        {"attackable by ai", nullptr, &Rec::attackableByAI, nullptr, 1, 1000, 8, true},
    };
    return kFields;
}

const std::vector<const SerializableUnit::Field*>& SerializableUnit::scriptFields()
{
    static const std::vector<const Field*> numbered = [] {
        std::vector<const Field*> list;
        // One pass per kind puts numbers first, then flags, then lists, each in table order. With
        // "id" and "template" left out, "owner" is 0, "defense radius" 20, "fortified" 21 and
        // "spotted by" 24. A new number row that scripts may use therefore shifts every flag and
        // list behind it.
        for (int pass = 0; pass < 3; ++pass) {
            for (const Field& field : fields()) {
                const int kind = field.number != nullptr ? 0 : field.flag != nullptr ? 1 : 2;
                if (field.scriptMay && kind == pass) {
                    // Keeping the address is sound because the table is static and constant, so
                    // its elements never move.
                    list.push_back(&field);
                }
            }
        }
        return list;
    }();
    return numbered;
}

// Finds a member's script number by comparing member pointers, so callers need no fixed indexes. A
// number that scripts may not use, such as unitId, gives -1.
int SerializableUnit::scriptFieldOf(int32_t SerializableUnit::*number)
{
    const std::vector<const Field*>& list = scriptFields();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->number == number) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool SerializableUnit::isSquadField(int field)
{
    static const int squad = scriptFieldOf(&SerializableUnit::squadId);
    static const int state = scriptFieldOf(&SerializableUnit::aiState);
    static const int column = scriptFieldOf(&SerializableUnit::scriptTileColumn);
    static const int row = scriptFieldOf(&SerializableUnit::scriptTileRow);
    // The check for negative values keeps -1, the "not found" result of scriptFieldOf(), from ever
    // matching.
    return field >= 0 && (field == squad || field == state || field == column || field == row);
}

// Gives every kind of field the same shape: a number or flag becomes a list of one entry, a flag
// as 1 or 0, and a list is copied.
std::vector<int32_t> SerializableUnit::valuesOf(const Field& field) const
{
    if (field.number != nullptr) {
        return {this->*field.number};
    }
    if (field.flag != nullptr) {
        return {this->*field.flag ? 1 : 0};
    }
    return this->*field.list;
}

void SerializableUnit::setValues(const Field& field, const std::vector<int32_t>& values)
{
    if (field.number != nullptr) {
        // An empty list sets a number to 0 and a flag to false; entries after the first are
        // ignored for both.
        this->*field.number = values.empty() ? 0 : values.front();
    } else if (field.flag != nullptr) {
        this->*field.flag = !values.empty() && values.front() != 0;
    } else {
        this->*field.list = values;
    }
}

// Whether the record's numbers fit the compact layout the game writes now: an older record's wider
// fields must, or the next save of the match would keep other numbers than it read.
bool SerializableUnit::fitsCompactLayout() const
{
    auto fits = [](int32_t value, int bytes) {
        // Four bytes hold any int32_t, and returning here also avoids a shift by 31 below.
        if (bytes >= 4) {
            return true;
        }
        // Largest signed value of the width: one byte gives (1 << 7) - 1 = 127, so -128 to 127
        // fit; two bytes give 32767.
        const int32_t high = (1 << (8 * bytes - 1)) - 1;
        return value >= -high - 1 && value <= high;
    };
    for (const Field& field : fields()) {
        if (field.number != nullptr && !fits(this->*field.number, field.compactBytes)) {
            return false;
        }
        if (field.list != nullptr) {
            const std::vector<int32_t>& list = this->*field.list;
            // The list's length must fit as well, because the compact layout stores it in one
            // byte: 127 entries pass, 128 do not.
            if (!fits(static_cast<int32_t>(list.size()), 1)) {
                return false;
            }
            for (int32_t value : list) {
                if (!fits(value, 1)) {
                    return false;
                }
            }
        }
    }
    return true;
}

void SerializableUnit::write(DataWriter* stream, int version) const
{
    const bool compact = version > 5;
    for (const Field& field : fields()) {
        if (!holds(field, version)) {
            continue;
        }
        if (field.list != nullptr) {
            writeList(stream, this->*field.list, compact);
        } else if (field.flag != nullptr) {
            writeNumber(stream, this->*field.flag ? 1 : 0, compact ? 1 : 4);
        } else {
            writeNumber(stream, this->*field.number, compact ? field.compactBytes : 4);
        }
    }
}

// Fills the unit field by field, so a false result can leave it partly overwritten.
bool SerializableUnit::read(DataReader* stream, int version)
{
    const bool compact = version > 5;
    for (const Field& field : fields()) {
        if (!holds(field, version)) {
            continue;
        }
        if (field.list != nullptr) {
            // A bad list ends the read at once, since the position of everything after it is
            // unknown.
            if (!readList(stream, this->*field.list, compact, field.name)) {
                return false;
            }
        } else if (field.flag != nullptr) {
            // Only a stored 1 counts as true.
            this->*field.flag = readNumber(stream, compact ? 1 : 4) == 1;
        } else {
            this->*field.number = readNumber(stream, compact ? field.compactBytes : 4);
        }
    }
    // Number and flag reads are not checked one by one; a failure among them is picked up here.
    if (stream->hasFailed()) {
        return false;
    }
    // Only old records need this test, as compact numbers were read from the very widths they will
    // be saved in.
    if (!compact && !fitsCompactLayout()) {
        ModelLog::write("Error: SerializableUnit::read() - unit %d holds a number its saves cannot hold", unitId);
        return false;
    }
    return true;
}

} // namespace ashvale
