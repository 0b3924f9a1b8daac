/*
 * Writes unit records in several format versions, reads them back and checks which fields survive,
 * how many bytes they take and which records are refused. Versions 6 to 8 use a compact layout,
 * while the older ones tested here hold big-endian 32-bit numbers. Some records make a round trip
 * through a temporary file; older or damaged ones are built by hand as bytes or by altering a good
 * record. Either way a DataInputStream over the bytes feeds read(), whose result tells an accepted
 * record from a refused one.
 */
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/KTAutoreleasePool.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/model/SerializableUnit.h"

namespace ashvale {
namespace test {
namespace {

// Runs the callback on a stream to a new temporary file and returns the file's raw bytes, so that
// tests can measure, cut or alter them. The callback is done before this returns, so it may
// capture locals by reference.
std::vector<unsigned char> written(const std::function<void(DataOutputStream*)>& write)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/ashvale-record-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string path = folder + "/record.sav";
    DataOutputStream* out = DataOutputStream::createWithFileName(path);
    EXPECT_NE(out, nullptr);
    write(out);
    // Closed before the file is opened for reading, since bytes still held back by the stream
    // would be missing from the result.
    EXPECT_TRUE(out->close());
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    rmdir(folder.c_str());
    return bytes;
}

// Several numbers are large enough to show a field stored too narrowly: 70000 and 123456 need more
// than 16 bits, 900 and 1000 more than one byte, and -1 has to keep its sign. The AI flag is false
// because true is what a record without it reads as.
SerializableUnit sample()
{
    SerializableUnit record;
    record.unitId = 70000;
    record.templateId = 12;
    record.playerIndex = 1;
    record.health = 300;
    record.fuel = 40;
    record.ammunition = 6;
    record.supplyLoad = 3;
    record.carrierId = -1;
    record.isFortified = true;
    record.isCamouflaged = true;
    record.killedUnits = 1000;
    record.column = 5;
    record.row = 4;
    record.actionPoints = 2;
    record.numAttacks = 1;
    record.turnsLeft = 3;
    record.numTransports = 1;
    record.missionId = 123456;
    record.squadId = 900;
    record.aiState = 7;
    record.scriptTileColumn = 2;
    record.scriptTileRow = 3;
    record.spottedBy = {0, 1};
    record.removedReinforcements = {4, 9, 11};
    record.defendedTileColumn = 6;
    record.defendedTileRow = 2;
    record.defenseRadius = 3;
    record.attackableByAI = false;
    return record;
}

class SerializableUnitTest : public ::testing::Test {
protected:
    void TearDown() override { kite::KTPoolManager::purgePoolManager(); }

    // The record written with `version` and read back with `readVersion`; false when reading failed.
    bool roundTrip(const SerializableUnit& record, int version, int readVersion, SerializableUnit& result,
                   std::vector<unsigned char>* bytesOut = nullptr)
    {
        const std::vector<unsigned char> bytes = written([&](DataOutputStream* out) { record.write(out, version); });
        if (bytesOut != nullptr) {
            *bytesOut = bytes;
        }
        DataInputStream* in = DataInputStream::createWithData(bytes.data(), bytes.size(), "record.sav");
        const bool ok = result.read(in, readVersion);
        // A read that stops early or late would put whatever follows in the stream out of step.
        EXPECT_EQ(in->remaining(), 0) << version;
        return ok;
    }
};

// Compares the fields that come back the same from each layout under test. The script tile, the
// defense and the AI flag are left to the callers, because what they read as depends on the
// version.
void expectSameCore(const SerializableUnit& a, const SerializableUnit& b, int version)
{
    EXPECT_EQ(a.unitId, b.unitId) << version;
    EXPECT_EQ(a.templateId, b.templateId) << version;
    EXPECT_EQ(a.playerIndex, b.playerIndex) << version;
    EXPECT_EQ(a.health, b.health) << version;
    EXPECT_EQ(a.fuel, b.fuel) << version;
    EXPECT_EQ(a.ammunition, b.ammunition) << version;
    EXPECT_EQ(a.supplyLoad, b.supplyLoad) << version;
    EXPECT_EQ(a.carrierId, b.carrierId) << version;
    EXPECT_EQ(a.isFortified, b.isFortified) << version;
    EXPECT_EQ(a.isCamouflaged, b.isCamouflaged) << version;
    EXPECT_EQ(a.killedUnits, b.killedUnits) << version;
    EXPECT_EQ(a.column, b.column) << version;
    EXPECT_EQ(a.row, b.row) << version;
    EXPECT_EQ(a.actionPoints, b.actionPoints) << version;
    EXPECT_EQ(a.numAttacks, b.numAttacks) << version;
    EXPECT_EQ(a.turnsLeft, b.turnsLeft) << version;
    EXPECT_EQ(a.numTransports, b.numTransports) << version;
    EXPECT_EQ(a.missionId, b.missionId) << version;
    EXPECT_EQ(a.squadId, b.squadId) << version;
    EXPECT_EQ(a.aiState, b.aiState) << version;
    EXPECT_EQ(a.spottedBy, b.spottedBy) << version;
    EXPECT_EQ(a.removedReinforcements, b.removedReinforcements) << version;
}

// Big-endian int32 values as an old-layout file holds them.
std::vector<unsigned char> int32Bytes(const std::vector<int32_t>& values)
{
    std::vector<unsigned char> bytes;
    for (int32_t value : values) {
        // Shifting an unsigned value avoids sign trouble: -1 becomes four bytes of 0xFF and 77
        // becomes 00 00 00 4D.
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<unsigned char>(bits >> shift));
        }
    }
    return bytes;
}

TEST_F(SerializableUnitTest, TheCompactLayoutReadsBackAndTrustsTheAIFlagFromVersionEight)
{
    const SerializableUnit record = sample();
    for (int version : {6, 7, 8}) {
        SerializableUnit result;
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(roundTrip(record, version, version, result, &bytes)) << version;
        // The one byte more in version 8 is the AI flag, the last byte of the record.
        EXPECT_EQ(bytes.size(), version == 8 ? 45u : 44u) << version;
        expectSameCore(record, result, version);
        EXPECT_EQ(result.scriptTileColumn, 2);
        EXPECT_EQ(result.scriptTileRow, 3);
        EXPECT_EQ(result.defendedTileColumn, 6);
        EXPECT_EQ(result.defendedTileRow, 2);
        EXPECT_EQ(result.defenseRadius, 3);
        // The sample wrote false; versions 6 and 7 do not carry it and fall back to true.
        EXPECT_EQ(result.attackableByAI, version != 8) << version;
    }
}

TEST_F(SerializableUnitTest, TheOldLayoutKeepsEveryFieldButTheAIFlag)
{
    const SerializableUnit record = sample();
    SerializableUnit result;
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(roundTrip(record, 5, 5, result, &bytes));
    // 20 fixed numbers, 2 for the script tile, 1 + 2 and 1 + 3 for the lists with their counts and
    // 3 for the defense make 32, at four bytes each.
    EXPECT_EQ(bytes.size(), 32u * 4u);
    expectSameCore(record, result, 5);
    EXPECT_EQ(result.scriptTileColumn, 2);
    EXPECT_EQ(result.scriptTileRow, 3);
    EXPECT_EQ(result.defendedTileColumn, 6);
    EXPECT_EQ(result.defendedTileRow, 2);
    EXPECT_EQ(result.defenseRadius, 3);
    EXPECT_TRUE(result.attackableByAI);
}

TEST_F(SerializableUnitTest, OlderFilesLackTheScriptTileAndDefenseFields)
{
    // 20 numbers, then the script tile (from version 2), the lists and the defense (from version 5).
    const std::vector<int32_t> head = {9, 3, 0, 10, 20, 5, 0, -1, 1, 0, 2, 4, 3, 1, 1, 0, 0, 77, 8, 2};
    struct Case {
        int version;
        bool scriptTile;
    };
    for (const Case& c : {Case{1, false}, Case{4, true}}) {
        std::vector<int32_t> values = head;
        if (c.scriptTile) {
            values.insert(values.end(), {5, 6});
        }
        values.insert(values.end(), {1, 1, 0});
        const std::vector<unsigned char> bytes = int32Bytes(values);
        DataInputStream* in = DataInputStream::createWithData(bytes.data(), bytes.size(), "old.sav");
        SerializableUnit result;
        ASSERT_TRUE(result.read(in, c.version)) << c.version;
        EXPECT_EQ(in->remaining(), 0);
        EXPECT_EQ(result.unitId, 9);
        EXPECT_TRUE(result.isFortified);
        EXPECT_EQ(result.missionId, 77);
        EXPECT_EQ(result.aiState, 2);
        // Absent fields read as their defaults, which differ: -1 for the script tile and 0 for the
        // defense.
        EXPECT_EQ(result.scriptTileColumn, c.scriptTile ? 5 : -1);
        EXPECT_EQ(result.scriptTileRow, c.scriptTile ? 6 : -1);
        EXPECT_EQ(result.spottedBy, std::vector<int32_t>{1});
        EXPECT_TRUE(result.removedReinforcements.empty());
        EXPECT_EQ(result.defendedTileColumn, 0);
        EXPECT_EQ(result.defenseRadius, 0);
    }
}

// The game writes its records in the compact layout: an old record holding a number that layout
// cannot hold (a kill count the next kill would overflow, a list longer than its count byte) is
// refused, as damaged.
TEST_F(SerializableUnitTest, AnOldRecordWithANumberTheCompactLayoutCannotHoldIsRefused)
{
    // 20 numbers, the script tile, the two lists and the defense of version 5.
    const std::vector<int32_t> head = {9, 3, 0, 10, 20, 5, 0, -1, 1, 0, 2, 4, 3, 1, 1, 0, 0, 77, 8, 2, 5, 6};
    const std::vector<int32_t> lists = {1, 1, 0};
    const std::vector<int32_t> defense = {0, 0, 0};
    struct Case {
        const char* name;
        size_t field;
        int32_t value;
    };
    // Each field number is an index into `head`, so 10 replaces the kills and 18 the squad. The
    // last case puts back the 9 that is already there: that record must be accepted, which shows
    // that the others fail for their replaced number alone.
    const Case cases[] = {
        {"the kills 2^31-1", 10, INT32_MAX}, {"the health 40,000", 3, 40000}, {"the fuel -2^31", 4, INT32_MIN},
        {"the column 300", 11, 300},         {"the squad 70,000", 18, 70000}, {"an unchanged record", 0, 9},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> values = head;
        values[c.field] = c.value;
        values.insert(values.end(), lists.begin(), lists.end());
        values.insert(values.end(), defense.begin(), defense.end());
        const std::vector<unsigned char> bytes = int32Bytes(values);
        SerializableUnit result;
        EXPECT_EQ(result.read(DataInputStream::createWithData(bytes.data(), bytes.size(), "old.sav"), 5),
                  std::string(c.name) == "an unchanged record")
            << c.name;
    }
    std::vector<int32_t> values = head;
    values.push_back(200);
    // All 200 entries are present, so the refusal comes from the length of the list and not from
    // data that ends too soon.
    values.insert(values.end(), 200, 1);
    values.push_back(0);
    values.insert(values.end(), defense.begin(), defense.end());
    const std::vector<unsigned char> bytes = int32Bytes(values);
    SerializableUnit result;
    EXPECT_FALSE(result.read(DataInputStream::createWithData(bytes.data(), bytes.size(), "old.sav"), 5))
        << "200 sides that spotted the unit";
}

TEST_F(SerializableUnitTest, APlaceholderComesBackWithItsIdAndDefaults)
{
    SerializableUnit placeholder;
    placeholder.unitId = 14;
    placeholder.health = -1;
    for (int version : {5, 8}) {
        // A fresh result each time, so nothing from the first version can pass for a value read by
        // the second.
        SerializableUnit result;
        ASSERT_TRUE(roundTrip(placeholder, version, version, result)) << version;
        expectSameCore(placeholder, result, version);
        EXPECT_EQ(result.scriptTileColumn, -1);
        EXPECT_TRUE(result.attackableByAI);
    }
}

TEST_F(SerializableUnitTest, CorruptRecordsFailWithoutReadingPastTheirData)
{
    std::vector<unsigned char> compact =
        written([](DataOutputStream* out) { sample().write(out, 8); });
    // The spotted-by count sits after the 34 bytes of fixed fields.
    std::vector<unsigned char> hugeList = compact;
    // This byte was 2. With 100 the list claims far more than the 10 bytes that follow it in the
    // 45-byte record.
    hugeList[34] = 100;
    // 20 fixed numbers and the script tile, then a count of 2^31 - 1 with a single entry behind
    // it. Reserving room by that count, or multiplying it by four in 32 bits, would go wrong
    // before the data ran out.
    std::vector<unsigned char> oldHugeList = int32Bytes({1, 1, 0, 5, 0, 0, 0, -1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                                         -1, -1, 0x7fffffff, 1});
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int version;
    };
    const Case cases[] = {
        {"empty", {}, 8},
        {"cut in the fixed fields", std::vector<unsigned char>(compact.begin(), compact.begin() + 20), 8},
        {"cut before the AI flag", std::vector<unsigned char>(compact.begin(), compact.end() - 1), 8},
        {"list longer than the data", hugeList, 8},
        {"old list longer than the data", oldHugeList, 5},
    };
    for (const Case& c : cases) {
        DataInputStream* in = DataInputStream::createWithData(c.bytes.data(), c.bytes.size(), "bad.sav");
        SerializableUnit result;
        EXPECT_FALSE(result.read(in, c.version)) << c.name;
        // Two is what the sample itself lists; a refused record must not have grown the list to
        // the count it claimed.
        EXPECT_LE(result.spottedBy.size(), 2u) << c.name;
    }
}

} // namespace
} // namespace test
} // namespace ashvale
