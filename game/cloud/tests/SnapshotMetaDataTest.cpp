/*
 * Pins down how a save's summary becomes a text and is read back, and where the summary comes from
 * when there is no text. The first tests write sample() out, read it with fromDescription() and
 * compare through expectSameSave(); table tests then cover the older slash form, short or cut-off
 * texts and numbers out of range. The fixture tests build the summary from the live profile, and
 * from a cloud snapshot with both sides of its conflict. Snapshot id, playtime and description are
 * checked apart, because they are not among the nine lines of the text.
 */
#include "game/cloud/SnapshotMetaData.h"

#include "framework/core/Framework.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/CloudStorageSnapshot.h"
#include "game/profile/tests/ProfileTestSupport.h"

#include <cstdint>
#include <limits>
#include <string>

namespace ashvale {
namespace {

// The values are picked to strain the number handling: gold 5000000000 does not fit 32 bits, the
// timestamp 4102444800 exceeds the signed 32-bit maximum of 2147483647, and the version id is
// negative.
SnapshotMetaData sample()
{
    SnapshotMetaData meta = SnapshotMetaData::createEmpty();
    meta.playerName = "Anna";
    meta.rankText = "Sergeant";
    meta.gold = 5000000000LL;
    meta.cloudVersionId = -3;
    meta.installationId = "inst-42";
    meta.progress = 17;
    meta.timestamp = 4102444800LL;
    meta.deviceName = "Desktop";
    meta.appVersion = "1.2.3";
    return meta;
}

// Compares just the nine fields the line form carries. Callers test snapshotId, playtime and
// description themselves, since those differ between the sources even when the save is the same.
void expectSameSave(const SnapshotMetaData& expected, const SnapshotMetaData& actual)
{
    EXPECT_EQ(expected.playerName, actual.playerName);
    EXPECT_EQ(expected.rankText, actual.rankText);
    EXPECT_EQ(expected.gold, actual.gold);
    EXPECT_EQ(expected.cloudVersionId, actual.cloudVersionId);
    EXPECT_EQ(expected.installationId, actual.installationId);
    EXPECT_EQ(expected.progress, actual.progress);
    EXPECT_EQ(expected.timestamp, actual.timestamp);
    EXPECT_EQ(expected.deviceName, actual.deviceName);
    EXPECT_EQ(expected.appVersion, actual.appVersion);
}

TEST(SnapshotMetaDataTest, TheLineFormRoundTripsEveryFieldNumbersPastThirtyTwoBitsIncluded)
{
    const SnapshotMetaData meta = sample();
    const std::string text = meta.toDescriptionText();
    EXPECT_EQ("Anna\nSergeant\n5000000000\n-3\ninst-42\n17\n4102444800\nDesktop\n1.2.3\n", text);
    // The id and the 1234 come back as snapshotId and playtime. The 99 must not displace the
    // timestamp, which expectSameSave() still expects to be the 4102444800 held in the text.
    const SnapshotMetaData read = SnapshotMetaData::fromDescription("snap", 99, 1234, text);
    expectSameSave(meta, read);
    EXPECT_EQ("snap", read.snapshotId);
    EXPECT_EQ(1234, read.playtime);
    EXPECT_EQ(text, read.description);
}

TEST(SnapshotMetaDataTest, LineFeedsInsideAFieldBecomeBlanksAndSlashesNoLongerMatter)
{
    SnapshotMetaData meta = sample();
    meta.playerName = "An\nna/B";
    meta.deviceName = "My\nPhone";
    const SnapshotMetaData read = SnapshotMetaData::fromDescription("snap", 0, 0, meta.toDescriptionText());
    // The text has already been made, so meta can be turned into the expected result: each line
    // feed has become one blank, while the slash in the name stays, as the line form does not
    // split on it.
    meta.playerName = "An na/B";
    meta.deviceName = "My Phone";
    expectSameSave(meta, read);
}

TEST(SnapshotMetaDataTest, TheReaderFollowsTheFormOfTheText)
{
    // What is read, shown in the line form: name, rank, gold, version id, installation,
    // progress, timestamp, device, application version.
    const struct {
        const char* name;
        std::string text;
        // Slash texts hold version id, installation, progress, name, gold, timestamp, rank, device
        // and version, in that order. A one-character rank, device or version reads as empty
        // there, and so does a one-character device or version line; "v1" with two characters is
        // kept. A lone "x" lands in both name and installation.
        std::string read;
    } cases[] = {
        {"empty", "", "\n\n0\n0\n\n0\n0\n\n\n"},
        {"one byte", "x", "x\n\n0\n0\nx\n0\n0\n\n\n"},
        {"slash form", "4/inst/9/Bo/250/1700000000/Major/Tablet/2.0.1/",
         "Bo\nMajor\n250\n4\ninst\n9\n1700000000\nTablet\n2.0.1\n"},
        {"slash form without the last slash", "4/inst/9/Bo/250/1700000000/Major/Tablet/2.0.1",
         "Bo\nMajor\n250\n4\ninst\n9\n1700000000\nTablet\n2.0.1\n"},
        {"slash form with short optional fields", "4/inst/9/Bo/250/1700000000/M/T/2/",
         "Bo\n\n250\n4\ninst\n9\n1700000000\n\n\n"},
        {"short device and version lines", "Cy\nPrivate\n10\n1\nid\n2\n3\nX\nY\n", "Cy\nPrivate\n10\n1\nid\n2\n3\n\n\n"},
        {"lines run out", "Cy\nPrivate\n", "Cy\nPrivate\n0\n0\n\n0\n0\n\n\n"},
        {"numbers past 64 bits", "Di\nR\n99999999999999999999\n-99999999999\nid\n5000000000\n-1\nDev\nv1\n",
         "Di\nR\n9223372036854775807\n-2147483648\nid\n2147483647\n-1\nDev\nv1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SnapshotMetaData read = SnapshotMetaData::fromDescription("snap", 777, 55, c.text);
        EXPECT_EQ("snap", read.snapshotId);
        EXPECT_EQ(55, read.playtime);
        EXPECT_EQ(c.text, read.description);
        // Writing the result out again compares all nine fields at once. Numbers show their
        // clamping here: -99999999999 as a version id comes out as -2147483648, and progress
        // 5000000000 as 2147483647.
        EXPECT_EQ(c.read, read.toDescriptionText());
    }
}

TEST(SnapshotMetaDataTest, NumbersAreReadLikeTheCLibraryWithinSixtyFourBits)
{
    const struct {
        const char* text;
        // Leading blanks and one sign are accepted and reading stops at the first other character,
        // so "  \t-12abc" is -12 but "- 7" is 0. Values past either end stick to that end instead
        // of wrapping.
        int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"  \t-12abc", -12},
        {"+7", 7},
        {"- 7", 0},
        {"4102444800", 4102444800LL},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"-99999999999999999999999", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, SnapshotMetaData::readNumber(c.text)) << c.text;
    }
    // The 32-bit reader clamps too: 4102444800 is above 2147483647 and gives that maximum, where a
    // plain cast would give a negative number.
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), SnapshotMetaData::readNumber32("4102444800"));
    EXPECT_EQ(-5, SnapshotMetaData::readNumber32("-5"));
}

class SnapshotMetaDataLocalTest : public test::ProfileTest {
protected:
    void TearDown() override
    {
        // The profile is a process-wide singleton that these tests fill with values, so it is
        // purged before the base fixture takes down its own set-up.
        PlayerProfile::purgeInstance();
        test::ProfileTest::TearDown();
    }
};

TEST_F(SnapshotMetaDataLocalTest, TheLocalStateComesFromTheProfileAndTheFramework)
{
    PlayerProfile* profile = PlayerProfile::sharedInstance();
    profile->setName("Eve");
    profile->setGold(321);
    profile->setXp(3500);
    profile->setLastSaveTimestamp(4102444800LL);
    profile->setPlaytime(900);
    profile->setCloudSaveVersionID(6);
    const SnapshotMetaData meta = SnapshotMetaData::fromLocal();
    EXPECT_EQ(profile->getSavegameID(), meta.snapshotId);
    EXPECT_EQ(4102444800LL, meta.timestamp);
    EXPECT_EQ(900, meta.playtime);
    // No text was parsed for the local state, so there is no description to keep.
    EXPECT_EQ("", meta.description);
    EXPECT_EQ(6, meta.cloudVersionId);
    EXPECT_EQ(qvutil::Framework::getUniqueInstallationID(), meta.installationId);
    EXPECT_EQ(profile->getCloudsaveProgress(), meta.progress);
    EXPECT_EQ("Eve", meta.playerName);
    EXPECT_EQ(321, meta.gold);
    EXPECT_EQ("T_RANK_2", meta.rankText);
    // The dialog shows the computer's own name, never the processor's identifier.
    EXPECT_EQ(qvutil::Framework::getComputerName(), meta.deviceName);
    EXPECT_EQ(qvutil::Framework::getVersionNumber(), meta.appVersion);
}

TEST_F(SnapshotMetaDataLocalTest, ASnapshotAndEachSideOfItsConflictReadTheirOwnTexts)
{
    const SnapshotMetaData cloud = sample();
    SnapshotMetaData mine = sample();
    mine.playerName = "Mine";
    mine.progress = 3;
    // Three different playtimes, 77, 11 and 22, show which source each read used; the cloud text
    // itself appears twice and could not tell the snapshot from its remote side.
    auto* snapshot = new qvutil::CloudStorageSnapshot("CloudStoragePlugin", "slot", cloud.toDescriptionText(), 77, 5);
    qvutil::CloudStorageConflictData* conflict = qvutil::CloudStorageConflictData::create("c-1");
    conflict->setLocalData(mine.toDescriptionText(), 11, 1, 0, nullptr);
    conflict->setRemoteData(cloud.toDescriptionText(), 22, 2, 0, nullptr);
    snapshot->setConflictData(conflict);

    const SnapshotMetaData read = SnapshotMetaData::fromSnapshot(snapshot);
    expectSameSave(cloud, read);
    EXPECT_EQ("slot", read.snapshotId);
    EXPECT_EQ(77, read.playtime);
    const SnapshotMetaData local = SnapshotMetaData::fromConflictSnapshot(snapshot, true);
    expectSameSave(mine, local);
    // A conflict side has no id of its own in the result: it takes the snapshot's "slot".
    EXPECT_EQ("slot", local.snapshotId);
    EXPECT_EQ(11, local.playtime);
    const SnapshotMetaData remote = SnapshotMetaData::fromConflictSnapshot(snapshot, false);
    expectSameSave(cloud, remote);
    EXPECT_EQ(22, remote.playtime);
    // Balances the new above. It comes last because the reads take their texts from the snapshot
    // and the conflict attached to it.
    snapshot->release();
}

} // namespace
} // namespace ashvale
