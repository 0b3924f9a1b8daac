/*
 * Builds save bytes by hand and cuts into an existing save, for tests. A chainable writer appends
 * fields to a byte vector, a walk runs the game's own readers over a save and notes the offsets
 * where its sections begin, and a splice swaps one range of bytes for another. The offsets can
 * serve as the bounds of a splice, with the writer's bytes as its filling. They hold for the save
 * they were measured on: a splice of a different length moves whatever follows it.
 */
#ifndef ASHVALE_MATCH_TESTS_SAVELAYOUT_H
#define ASHVALE_MATCH_TESTS_SAVELAYOUT_H

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/DataInputStream.h"
#include "game/model/MatchRecord.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {
namespace test {

using Bytes = std::vector<unsigned char>;

// Big-endian fields as the save streams write them.
struct Writer {
    Bytes bytes;
    Writer& i32(int32_t value)
    {
        // The highest byte goes first: 258 is appended as 0, 0, 1, 2. The value is shifted as
        // unsigned, so a negative one does not depend on how the host shifts signed numbers.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
        }
        return *this;
    }
    Writer& f32(float value)
    {
        int32_t bits = 0;
        // The bit pattern is copied rather than the value converted: 1.0f goes out as 3F 80 00 00,
        // where a cast would write the integer 1.
        std::memcpy(&bits, &value, sizeof bits);
        return i32(bits);
    }
    Writer& text(const std::string& value)
    {
        // The length counts bytes and no terminator follows, so "ab" takes six bytes.
        i32(static_cast<int32_t>(value.size()));
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
    // `count` copies of one record behind their count.
    Writer& repeat(int count, const std::function<void(Writer&)>& record)
    {
        i32(count);
        // The callback runs once, even for a count of 0, and its bytes are then copied. Three
        // copies of an 8-byte record append 4 + 24 bytes.
        Writer one;
        record(one);
        bytes.reserve(bytes.size() + one.bytes.size() * static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), one.bytes.begin(), one.bytes.end());
        }
        return *this;
    }
};

// Where each section of a version 8 save of a level without a script begins, found by the game's
// own readers; `end` is the size of the save.
struct Layout {
    size_t pot = 0;
    size_t players = 0;
    std::vector<size_t> sides;
    size_t turn = 0;
    size_t units = 0;
    size_t missions = 0;
    size_t triggers = 0;
    size_t recording = 0;
    size_t squads = 0;
    size_t targets = 0;
    size_t known = 0;
    size_t orders = 0;
    size_t reveals = 0;
    size_t end = 0;
};

// The sections of the save; `online` for the head of an online match.
inline Layout layoutOf(const Bytes& save, bool online = false)
{
    Layout layout;
    DataInputStream* in = DataInputStream::createWithData(save.data(), save.size(), "layout.sav");
    // The offset is what the reader has consumed: with 40 of 100 bytes remaining it is 60.
    auto at = [&] { return save.size() - static_cast<size_t>(in->remaining()); };
    MatchRecord head;
    EXPECT_TRUE(head.readHead(in, online));
    // The pot and its flag end the head.
    layout.pot = at() - 6;
    const int sides = in->readInt32();
    // Taken after the number of sides, so it equals the first side's offset; the units' offset
    // below is taken before their count.
    layout.players = at();
    for (int i = 0; i < sides; ++i) {
        layout.sides.push_back(at());
        SideRecord side;
        EXPECT_TRUE(side.read(in, 8));
    }
    layout.turn = at();
    in->readInt32();
    in->readInt32();
    in->readInt32();
    layout.units = at();
    const int count = in->readInt32();
    in->readInt32();
    std::vector<SerializableUnit> units(static_cast<size_t>(count));
    for (SerializableUnit& unit : units) {
        EXPECT_TRUE(unit.read(in, 8));
    }
    layout.missions = at();
    int32_t medalXp = 0;
    std::vector<ObjectiveRecord> objectives;
    EXPECT_TRUE(MatchRecord::readObjectives(in, 8, medalXp, objectives));
    layout.triggers = at();
    std::vector<LevelDataTrigger> triggers;
    EXPECT_TRUE(MatchRecord::readTriggers(in, 8, INT_MAX, triggers));
    layout.recording = at();
    RecordedTurn record;
    EXPECT_TRUE(record.read(in, 8));
    // These two values still belong to the recording section and must be consumed before the
    // squads' offset is taken.
    in->readInt32();
    in->readInt64();
    layout.squads = at();
    std::vector<std::vector<int32_t>> squads;
    // The squads' reader is given the units read above, which is why those are kept.
    EXPECT_TRUE(MatchRecord::readSquads(in, units, squads));
    layout.targets = at();
    std::vector<SquadBufferStore> targets;
    for (int i = 0; i < sides; ++i) {
        EXPECT_TRUE(MatchRecord::readSquadTargets(in, targets));
    }
    layout.known = at();
    std::vector<KnownEnemyStore> known;
    for (int i = 0; i < sides; ++i) {
        EXPECT_TRUE(MatchRecord::readKnownEnemies(in, known));
    }
    layout.orders = at();
    std::vector<SquadOrder> orders;
    EXPECT_TRUE(MatchRecord::readSquadOrders(in, orders));
    layout.reveals = at();
    layout.end = save.size();
    return layout;
}

// The save with the bytes from `from` to `to` replaced.
inline Bytes replaced(const Bytes& save, size_t from, size_t to, const Bytes& with)
{
    // `from` is the first byte dropped and `to` the first one kept, so from <= to <= size must
    // hold. Equal bounds insert without dropping; five bytes in place of 2 to 4 turn a 10-byte
    // save into 13.
    Bytes result(save.begin(), save.begin() + static_cast<long>(from));
    result.insert(result.end(), with.begin(), with.end());
    result.insert(result.end(), save.begin() + static_cast<long>(to), save.end());
    return result;
}

} // namespace test
} // namespace ashvale

#endif
