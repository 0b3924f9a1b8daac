/*
 * Checks how a profile is read from and written to its files, using files built byte by byte from
 * a table of rows and compared with what the profile reports or writes back. The table knows which
 * version introduced each row, so one helper yields files of older versions, cut files and files
 * with a foreign version number. From there the tests follow a save through its temporary, the
 * real file and the backup, and a damaged file through being set aside, recovery or defaults, and
 * the notice to the player. They share the writable folder, the clock and the services of the
 * fixture, so loops over cases empty the folder and the notices themselves.
 */
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/DataInputStream.h"
#include "game/model/MatchLimits.h"
#include "game/profile/tests/ProfileTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// One row of the file: a writer that appends its bytes, and the version from which it is present.
struct Row {
    // Lowest file version that holds the row; userFile leaves it out of older files.
    int from;
    std::function<void(Bytes&)> write;
};

// The lambda holds its own copy of the value, so it stays valid in the table after this call has
// returned.
std::function<void(Bytes&)> int32(int value)
{
    return [value](Bytes& bytes) { bytes.i32(value); };
}

// For the rows that are 16 bits wide, flags included. Writing one of them with int32 would shift
// everything behind it by two bytes.
std::function<void(Bytes&)> int16(int value)
{
    return [value](Bytes& bytes) { bytes.i16(value); };
}

// The rows of "user.sav" in file order with the first version that holds each.
std::vector<Row> userRows(int versionField, int tutorialFlag)
{
    // The place in this list is the row number, and tests rely on it: rows[2] is the gold and an
    // end row of 18 stops before the music volume. New rows are not simply appended per version,
    // as row 5 of version 2 sits among rows of version 1, so an old file is not the beginning of a
    // newer one. Rows 23, 25 and 27 are counts for the row that follows. Row 28 holds pairs of
    // level and perfect mark: 101 is perfect, 102 is not.
    return {
        {1, int32(versionField)},                                           // 1 version
        {1, [](Bytes& b) { b.str("Hans"); }},                              // 2 name
        {1, int32(1234)},                                                   // 3 gold
        {1, int32(5678)},                                                   // 4 xp
        {2, int32(11)},                                                     // 5 app starts
        {1, int32(12)},                                                     // 6 maps won
        {1, int32(13)},                                                     // 7 tiles walked
        {1, int32(14)}, {1, int32(15)}, {1, int32(16)}, {1, int32(17)},    // 8-11 kills
        {1, int32(18)}, {1, int32(19)}, {1, int32(20)},                    // 12-14 kills
        {1, int32(21)}, {1, int32(22)}, {1, int32(23)},                    // 15-17 kills with
        {1, [](Bytes& b) { b.f32(0.25f); }},                               // 18 music
        {1, [](Bytes& b) { b.f32(0.125f); }},                              // 19 sound
        {2, [](Bytes& b) { b.f32(0.375f); }},                              // 20 vibration strength
        {1, int16(tutorialFlag)},                                           // 21 tutorial
        {1, int16(0)},                                                      // 22 vibration on
        {1, int32(2)},                                                      // 23
        {1, [](Bytes& b) { b.i32(3).i32(1); }},                            // 24 campaigns
        {1, int32(3)},                                                      // 25
        {1, [](Bytes& b) { b.i32(103).i32(101).i32(102); }},               // 26 levels
        {1, int32(2)},                                                      // 27
        {1, [](Bytes& b) { b.i32(101).i32(1).i32(102).i32(0); }},          // 28 finished
        {1, int32(2)},                                                      // 29
        {1, int32(3)},                                                      // 30
        {1, [](Bytes& b) { b.f32(0.5f); }},                                // 31 animation speed
        {1, int32(4)},                                                      // 32 hints
        {1, int16(0)},                                                      // 33 ads
        {2, int16(-25536)},                                                 // 34 social interval
        {3, int16(1)},                                                      // 35 special reward
        {1, int16(1)},                                                      // 36 like reward
        {4, int32(86400)},                                                  // 37
        {4, [](Bytes& b) { b.i64(1600000000); }},                          // 38
        {4, int16(1)},                                                      // 39
        {5, int16(0)},                                                      // 40 Dolby
        {6, [](Bytes& b) { b.i64(3600); }},                                // 41 play time
        {6, [](Bytes& b) { b.i8(1); }},                                    // 42
        {6, [](Bytes& b) { b.i8(1); }},                                    // 43
        {6, [](Bytes& b) { b.str("save-id"); }},                           // 44
        {6, [](Bytes& b) { b.i64(-2); }},                                  // 45 uploads
        {6, [](Bytes& b) { b.str("1700000000"); }},                        // 46 last save
        {7, [](Bytes& b) { b.str("1699990000"); }},                        // 47 daily time
        {7, [](Bytes& b) { b.i8(5); }},                                    // 48 daily day
        {7, int32(104)},                                                    // 49 last level
        {8, int32(77)},                                                     // 50
        {9, [](Bytes& b) { b.str("1699900000"); }},                        // 51 like time
    };
}

// A "user.sav" of the version with the rows before `endRow` (1-based).
Bytes userFile(int version, int versionField, int endRow = 52, int tutorialFlag = 1)
{
    // The two versions are separate on purpose: `version` picks the rows that are written and
    // `versionField` is the number stored in row 1. This allows a file that claims version 12 but
    // holds the rows of version 9.
    Bytes bytes;
    const std::vector<Row> rows = userRows(versionField, tutorialFlag);
    // The default of 52 is one past the last of the 51 rows. With 18 the file ends after row 17,
    // exactly between two rows.
    for (int row = 1; row < endRow && row <= static_cast<int>(rows.size()); ++row) {
        if (version >= rows[row - 1].from) {
            rows[row - 1].write(bytes);
        }
    }
    return bytes;
}

// Callers often pass a temporary, which lives until the end of the full statement. They read the
// stream within that same statement, while the bytes still exist.
DataInputStream* streamOf(const Bytes& bytes)
{
    return DataInputStream::createWithData(bytes.data.data(), bytes.data.size(), "user.sav");
}

// In order: the count of interstitial weights, a number, the refresh time of 600, the timer, and
// the count of rate-me entries with their keys and values. Five numbers make 20 bytes; each entry
// takes 4 for the length, 23 for the key and 4 for the value. 20 + 2 * 31 = 82.
Bytes onlineDefaults()
{
    return Bytes().i32(0).i32(0).i32(600).i32(0).i32(2)
        .str("RateMe.rateme.timeout.0").i32(30).str("RateMe.rateme.timeout.1").i32(120);
}

using ProfileFilesTest = ProfileTest;

TEST_F(ProfileFilesTest, DefaultOnlineSettingsAreTheTabledEightyTwoBytes)
{
    PlayerProfile* profile = PlayerProfile::create();
    // A single save() writes the online settings as well as the profile.
    EXPECT_TRUE(profile->save());
    EXPECT_EQ(readFile("onlinecfg.sav"), onlineDefaults().data);
    EXPECT_EQ(readFile("onlinecfg.sav").size(), 82u);
}

TEST_F(ProfileFilesTest, HandBuiltVersionNineIsWrittenBackIdentically)
{
    // Every row has to be kept by the profile and written back at its place and width, including
    // those without a check of their own here. A new field that is read but not written, or the
    // other way round, shows up in the final comparison.
    const Bytes file = userFile(9, 9);
    writeFile("user.sav", file.data);
    clock.now = 1700000000;  // the file's last save time, so the writer's refresh changes nothing
    PlayerProfile* profile = loaded();
    EXPECT_FALSE(profile->isFirstAppStart());
    EXPECT_EQ(profile->getName(), "Hans");
    // Row 45 is a signed 64-bit number, so -2 must come back as negative.
    EXPECT_EQ(profile->getCloudsaveProgress(), -2);
    ASSERT_TRUE(profile->save());
    EXPECT_EQ(readFile("user.sav"), file.data);
}

TEST_F(ProfileFilesTest, AFreshProfileSurvivesASaveAndARead)
{
    PlayerProfile* saved = PlayerProfile::create();
    EXPECT_TRUE(saved->isFirstAppStart());
    saved->setGold(-40);
    saved->addUnlockedLevel(9);
    saved->addUnlockedLevel(4);
    saved->addFinishedLevel(4, true);
    // Does not fit a signed 16-bit row. It is read back as 40000 - 65536 = -25536, which the check
    // below expects.
    saved->setRequestSocialInterval(40000);
    saved->addRateMeTimeout("RateMe.zz", 7);  // sorts after the numbered keys, which are renumbered by place
    saved->addInterstitialWeight("b", 2);
    saved->addInterstitialWeight("a", 1);
    // Play time is kept in whole seconds, so 2500 milliseconds are read back as 2.
    clock.session += std::chrono::milliseconds(2500);
    // Moves the time between creation and save, so the timestamp checked below must be that of the
    // save.
    clock.now += 10;
    ASSERT_TRUE(saved->save());
    EXPECT_FALSE(saved->isFirstAppStart());

    PlayerProfile* read = loaded();
    EXPECT_FALSE(read->isFirstAppStart());
    EXPECT_EQ(read->getName(), saved->getName());
    EXPECT_EQ(read->getSavegameID(), saved->getSavegameID());
    EXPECT_EQ(read->getGold(), -40);
    EXPECT_EQ(read->getUnlockedLevels(), (std::vector<int>{9, 4}));
    EXPECT_TRUE(read->hasPerfectlyFinishedLevel(4));
    EXPECT_EQ(read->getRequestSocialInterval(), -25536);
    EXPECT_EQ(read->getPlaytime(), 2);
    EXPECT_EQ(read->getLastSaveTimestamp(), std::to_string(clock.now));
    EXPECT_EQ(read->getMusicVolume(), 0.5f);
    EXPECT_EQ(read->getLastDailyRewardTime(), saved->getLastDailyRewardTime());
    EXPECT_EQ(read->getRateMeTimeout(), saved->getRateMeTimeout());
    EXPECT_EQ(read->getInterstitialWeight(), saved->getInterstitialWeight());
}

TEST_F(ProfileFilesTest, OlderAndNewerVersionsReadTheRowsTheyHold)
{
    // `field` is the number in the file and `readAs` the version whose rows apply: 0 is treated as
    // 1, and 12, newer than the reader, as 9.
    const struct {
        int field;
        int readAs;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 9}, {12, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version field " + std::to_string(c.field));
        PlayerProfile* profile = PlayerProfile::create();
        // Taken before the load, because files below version 6 hold no id and must leave the one
        // made at creation.
        const std::string defaultId = profile->getSavegameID();
        ASSERT_TRUE(profile->loadFromStream(streamOf(userFile(c.readAs, c.field))));
        const int v = c.readAs;
        EXPECT_EQ(profile->getName(), "Hans");
        EXPECT_EQ(profile->getGold(), 1234);
        EXPECT_EQ(profile->getKilledWithInfantry(), 23);
        EXPECT_EQ(profile->getUnlockedLevels(), (std::vector<int>{103, 101, 102}));
        EXPECT_FALSE(profile->hasAds());
        // Row 36 is read in every version, where the table places it.
        EXPECT_TRUE(profile->hasReceivedFacebookLikeReward());
        // From here each expectation has the file's value on one side and the default on the
        // other: a row the file lacks must leave the field as create() set it. A version 2 file
        // gives 11 app starts, but keeps the analytics timeout of 432000, which comes with version
        // 4.
        EXPECT_EQ(profile->getAppstartCount(), v >= 2 ? 11 : 0);
        EXPECT_EQ(profile->getVibraAmount(), v >= 2 ? 0.375f : 0.5f);
        EXPECT_EQ(profile->getRequestSocialInterval(), v >= 2 ? -25536 : 4);
        EXPECT_EQ(profile->hasReceivedSpecialReward(), v >= 3);
        EXPECT_EQ(profile->getAnalyticsTimeout(), v >= 4 ? 86400 : 432000);
        EXPECT_EQ(profile->isAnalyticsEnabled(), v >= 4);
        EXPECT_EQ(profile->getEnableDolbyDigital(), v < 5);
        EXPECT_EQ(profile->getPlaytime(), v >= 6 ? 3600 : 0);
        EXPECT_EQ(profile->getSavegameID(), v >= 6 ? "save-id" : defaultId);
        EXPECT_EQ(profile->getLastDailyRewardDay(), v >= 7 ? 5 : 0);
        EXPECT_EQ(profile->getLastPlayedLevel(), v >= 7 ? 104 : -1);
        EXPECT_EQ(profile->getCloudSaveVersionID(), v >= 8 ? 77 : 0);
        // The default is the time of creation; it equals clock.now because the loop never moves
        // the clock.
        EXPECT_EQ(profile->getLastFacebookLike(), v >= 9 ? 1699900000 : clock.now);
    }
}

TEST_F(ProfileFilesTest, APursePastItsBoundIsReadAsTheBound)
{
    Bytes file;
    std::vector<Row> rows = userRows(9, 1);
    // Index 2 is row 3, the gold. The amount is a valid int but past the purse's bound.
    rows[2] = {1, int32(2000000000)};
    for (const Row& row : rows) {
        row.write(file);
    }
    PlayerProfile* profile = PlayerProfile::create();
    // Too much gold is no damage: the load succeeds and only the amount is cut down.
    ASSERT_TRUE(profile->loadFromStream(streamOf(file)));
    EXPECT_EQ(profile->getGold(), MatchLimits::kMaxPurse);
    EXPECT_EQ(profile->getName(), "Hans");
}

TEST_F(ProfileFilesTest, OnlyAFlagOfOneReadsTrue)
{
    PlayerProfile* profile = PlayerProfile::create();
    // The last argument stores 2 in the tutorial flag. The reader compares with 1 and does not
    // take every nonzero value as true.
    ASSERT_TRUE(profile->loadFromStream(streamOf(userFile(9, 9, 52, 2))));
    EXPECT_FALSE(profile->showTutorialHint());
}

TEST_F(ProfileFilesTest, ACloudRestoreAddsEachUnlockOnce)
{
    PlayerProfile* profile = PlayerProfile::create();
    // Campaign 1 is also in the file, which lists 3, 1. Loading keeps what is there, skips the
    // repeat and appends 3, which gives 1, 3; the second load then adds nothing.
    profile->addUnlockedCampaign(1);
    ASSERT_TRUE(profile->loadFromStream(streamOf(userFile(9, 9))));
    ASSERT_TRUE(profile->loadFromStream(streamOf(userFile(9, 9))));
    EXPECT_EQ(profile->getUnlockedCampaigns(), (std::vector<int>{1, 3}));
    EXPECT_EQ(profile->getUnlockedLevels(), (std::vector<int>{103, 101, 102}));
    EXPECT_TRUE(profile->hasPerfectlyFinishedLevel(101));
    EXPECT_FALSE(profile->hasPerfectlyFinishedLevel(102));
}

// A cloud save kept over this device's brings its own missions and unlocks, not a mix of both.
TEST_F(ProfileFilesTest, AReplacingSaveBringsItsOwnMissionsAndUnlocks)
{
    PlayerProfile* profile = PlayerProfile::create();
    // None of these unlocks is in the file, so any of them still present after the replacement
    // would reveal a merge.
    profile->addUnlockedCampaign(7);
    profile->addUnlockedLevel(701);
    profile->addFinishedLevel(701, true);
    profile->setGold(5);
    ASSERT_TRUE(profile->replaceFromStream(streamOf(userFile(9, 9))));
    // The order is the file's own, 3 before 1, as the lists were emptied first. loadFromStream
    // would have put the new campaigns behind the existing one.
    EXPECT_EQ(profile->getUnlockedCampaigns(), (std::vector<int>{3, 1}));
    EXPECT_EQ(profile->getUnlockedLevels(), (std::vector<int>{103, 101, 102}));
    EXPECT_FALSE(profile->hasFinishedLevel(701));
    EXPECT_TRUE(profile->hasPerfectlyFinishedLevel(101));
    EXPECT_EQ(profile->getGold(), 1234);

    // A damaged stream changes nothing.
    profile->addFinishedLevel(702, false);
    // The stream ends after row 17, when many values have already been read. Level 702 must still
    // be there, so nothing may be cleared until the whole stream has proved readable.
    EXPECT_FALSE(profile->replaceFromStream(streamOf(userFile(9, 9, 18))));
    EXPECT_TRUE(profile->hasFinishedLevel(702));
    EXPECT_EQ(profile->getGold(), 1234);
}

TEST_F(ProfileFilesTest, DamagedFilesAreKeptAsideAndTheBackupOrTheDefaultsRead)
{
    // Rows 1 to 22 are followed by a campaign count of 0x7fffffff and no data. The reader has to
    // measure a count against the bytes that are left before it reserves memory or loops.
    const Bytes hugeCount = userFile(9, 9, 23).i32(0x7fffffff);
    // The same place-by-place trick for row 27, the count of finished levels, which must not be
    // negative.
    const Bytes negativeCount = userFile(9, 9, 27).i32(-1);
    // Version 9, then a name length of 1,000,000 with only seven bytes behind it: the length and
    // letters of "abc".
    const Bytes longString = Bytes().i32(9).i32(1000000).str("abc");
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"cut at row 18", userFile(9, 9, 18)},
        {"cut inside the last row", Bytes().append(userFile(9, 9)).append(Bytes())},
        {"huge count", hugeCount},
        {"negative count", negativeCount},
        {"string past the end", longString},
    };
    for (const auto& c : cases) {
        for (bool withBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : ""));
            // Each pass needs an empty folder. A ".damaged" file from the pass before would push
            // the next one to a numbered name.
            fs::remove_all(writable);
            fs::create_directories(writable);
            std::vector<unsigned char> bytes = c.file.data;
            if (std::string(c.name) == "cut inside the last row") {
                // The file ends with a ten-digit text, so taking three bytes off leaves seven
                // digits under a length of ten.
                bytes.resize(bytes.size() - 3);
            }
            writeFile("user.sav", bytes);
            if (withBackup) {
                writeFile("user.sav.bak", userFile(9, 9).data);
            }
            services.notices.clear();
            PlayerProfile* profile = loaded();
            // One notice per load: recovered if the backup could be read, reset if the defaults
            // had to serve.
            EXPECT_EQ(services.notices,
                      std::vector<std::string>{withBackup ? "T_PROFILE_RECOVERED" : "T_PROFILE_RESET"});
            // The damaged file is moved, not copied, and loading writes no new one in its place.
            EXPECT_FALSE(exists("user.sav"));
            EXPECT_EQ(readFile("user.sav.damaged"), bytes);
            // A damaged file still proves an earlier run, so the profile does not count as a first
            // start even with defaults.
            EXPECT_FALSE(profile->isFirstAppStart());
            // The file cut at row 18 holds 1234 gold in row 3, before the cut. Expecting 0 shows
            // that values from a failed read are thrown away and do not mix with the defaults.
            EXPECT_EQ(profile->getGold(), withBackup ? 1234 : 0);
            EXPECT_EQ(profile->getMusicVolume(), withBackup ? 0.25f : 0.5f);
            EXPECT_EQ(profile->getName(), withBackup ? "Hans" : "Commander");
            EXPECT_TRUE(profile->getUnlockedLevels().size() <= 3u);
        }
    }
}

// With the file and its backup both damaged, neither is overwritten by the saves that follow: both
// stay aside byte for byte, however many saves come.
TEST_F(ProfileFilesTest, ADamagedFileAndADamagedBackupBothSurviveTheNextSaves)
{
    // File and backup have different contents, so the checks at the end can tell which one landed
    // under which name.
    const std::vector<unsigned char> file = userFile(9, 9, 18).data;
    const std::vector<unsigned char> backup = {0, 0, 0, 9, 7};
    writeFile("user.sav", file);
    writeFile("user.sav.bak", backup);
    PlayerProfile* profile = loaded();
    EXPECT_EQ(services.notices, std::vector<std::string>{"T_PROFILE_RESET"});
    EXPECT_EQ(profile->getGold(), 0);
    // One save would not be enough: the first has no earlier file to keep, and only from the
    // second on is a new backup written over the old name. The last round stores 10 + 2 = 12.
    for (int save = 0; save < 3; ++save) {
        profile->setGold(10 + save);
        ASSERT_TRUE(profile->save());
    }
    EXPECT_EQ(readFile("user.sav.damaged"), file);
    EXPECT_EQ(readFile("user.sav.bak.damaged"), backup);
    EXPECT_EQ(loaded()->getGold(), 12);
}

// A run that moved a damaged "user.sav" aside and was killed before its next save leaves the
// ".bak" alone: it is the profile, and the saves after start must not lose it.
TEST_F(ProfileFilesTest, AMissingFileIsRecoveredFromItsBackup)
{
    const struct {
        const char* name;
        std::vector<unsigned char> backup;
        int gold;
        // Only a folder with neither file nor backup is a first start. A damaged backup alone is
        // enough to make it false.
        bool firstStart;
        std::vector<std::string> notices;
    } cases[] = {
        {"readable backup", userFile(9, 9).data, 1234, false, {"T_PROFILE_RECOVERED"}},
        {"damaged backup", {0, 0, 0, 9}, 0, false, {"T_PROFILE_RESET"}},
        {"no backup", {}, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(writable);
        fs::create_directories(writable);
        // An empty vector means that no backup file is made at all, not that an empty one exists.
        if (!c.backup.empty()) {
            writeFile("user.sav.bak", c.backup);
        }
        services.notices.clear();
        PlayerProfile* profile = loaded();
        EXPECT_EQ(profile->getGold(), c.gold);
        EXPECT_EQ(profile->isFirstAppStart(), c.firstStart);
        EXPECT_EQ(services.notices, c.notices);
        // The second save turns the file of the first into the backup, which is the moment when an
        // unread ".bak" would be lost.
        ASSERT_TRUE(profile->save());
        ASSERT_TRUE(profile->save());
        EXPECT_EQ(loaded()->getGold(), c.gold);
        // The conversion to std::string makes this compare the texts and not two pointers.
        EXPECT_EQ(exists("user.sav.bak.damaged"), c.name == std::string("damaged backup")) << "kept for inspection";
    }
}

TEST_F(ProfileFilesTest, ASecondDamagedFileDoesNotReplaceTheFirst)
{
    // Four bytes here and five below, so the sizes at the end identify the files. The first keeps
    // the plain ".damaged" name and the second gets ".1".
    writeFile("user.sav", {0, 0, 0, 9});
    loaded();
    writeFile("user.sav", {0, 0, 0, 9, 1});
    loaded();
    EXPECT_EQ(readFile("user.sav.damaged").size(), 4u);
    EXPECT_EQ(readFile("user.sav.damaged.1").size(), 5u);
}

TEST_F(ProfileFilesTest, EachSaveKeepsThePreviousFileAsBackup)
{
    PlayerProfile* profile = PlayerProfile::create();
    profile->setGold(1);
    ASSERT_TRUE(profile->save());
    // There was no earlier file, so there is nothing to back up yet.
    EXPECT_FALSE(exists("user.sav.bak"));
    const std::vector<unsigned char> first = readFile("user.sav");
    profile->setGold(2);
    ASSERT_TRUE(profile->save());
    // The backup is the previous file byte for byte, one save behind the current one.
    EXPECT_EQ(readFile("user.sav.bak"), first);
    EXPECT_EQ(loaded()->getGold(), 2);
}

TEST_F(ProfileFilesTest, AFailedWriteReportsFailureAndKeepsTheOldFile)
{
    PlayerProfile* profile = PlayerProfile::create();
    ASSERT_TRUE(profile->save());
    const std::vector<unsigned char> before = readFile("user.sav");
    fs::create_directory(writable + "user.sav.tmp");  // the temporary name cannot be created
    profile->setGold(99);
    EXPECT_FALSE(profile->save());
    // The new content goes to the temporary name first, so a failure there leaves the last good
    // file whole.
    EXPECT_EQ(readFile("user.sav"), before);
    EXPECT_TRUE(exists("onlinecfg.sav"));

    // The player hears of it once, not at every later save that fails the same way.
    EXPECT_FALSE(profile->save());
    EXPECT_EQ(services.notices, std::vector<std::string>{"T_SAVE_FAILED"});
    fs::remove(writable + "user.sav.tmp");
    // A save that works arms the notice again, which is why the next failure is reported a second
    // time.
    EXPECT_TRUE(profile->save());
    fs::create_directory(writable + "user.sav.tmp");
    EXPECT_FALSE(profile->save());
    EXPECT_EQ(services.notices, (std::vector<std::string>{"T_SAVE_FAILED", "T_SAVE_FAILED"}));
}

TEST_F(ProfileFilesTest, StartRemovesTemporariesOfWritesThatNeverFinished)
{
    // Sets the file's time back from its own write time, which avoids converting between the file
    // clock and the system clock.
    const auto aged = [this](const std::string& name, int seconds) {
        writeFile(name, {1, 2, 3});
        fs::last_write_time(writable + name, fs::last_write_time(writable + name) - std::chrono::seconds(seconds));
    };
    aged("user.sav.tmp", 3600);
    aged("level1111-0.sav.tmp", 3600);
    // Five seconds old and kept, while an hour is old enough for removal: age separates a leftover
    // from a write that may still be running.
    aged("level1112-0.sav.tmp", 5);
    // Old enough to go, but its name only contains ".tmp" and does not end with it.
    aged("notes.tmpl", 3600);
    fs::create_directory(writable + "folder.tmp");
    // The removal is tied to the start of the shared profile, so the test starts and purges that
    // one.
    PlayerProfile::sharedInstance();
    PlayerProfile::purgeInstance();
    EXPECT_FALSE(exists("user.sav.tmp"));
    EXPECT_FALSE(exists("level1111-0.sav.tmp"));
    EXPECT_TRUE(exists("level1112-0.sav.tmp")) << "it may be another copy's write in progress";
    EXPECT_TRUE(exists("notes.tmpl"));
    EXPECT_TRUE(exists("folder.tmp"));
}

TEST_F(ProfileFilesTest, OnlineSettingsReadRateMeKeysAndFallBack)
{
    PlayerProfile* profile = loaded();
    EXPECT_TRUE(profile->isFirstAppStart());
    EXPECT_EQ(profile->getRateMeTimeout(),
              (std::map<std::string, int>{{"RateMe.rateme.timeout.0", 30}, {"RateMe.rateme.timeout.1", 120}}));
    EXPECT_EQ(profile->getInterstitialRefreshTime(), 600);

    // One weight, "net" with 5, then a number, the refresh time 300, the timer 9 and two rate-me
    // entries. The key "timeout" lacks the prefix and is stored as numbered entry 0, which changes
    // 30 to 45. "RateMe.other" keeps its name, and the default entry 1 stays at 120.
    writeFile("onlinecfg.sav", Bytes().i32(1).str("net").i32(5).i32(0).i32(300).i32(9).i32(2)
                                   .str("timeout").i32(45).str("RateMe.other").i32(3).data);
    profile = loaded();
    EXPECT_EQ(profile->getInterstitialWeight(), (std::map<std::string, int>{{"net", 5}}));
    EXPECT_EQ(profile->getInterstitialRefreshTime(), 300);
    EXPECT_EQ(profile->getSupersonicTimer(), 9);
    EXPECT_EQ(profile->getRateMeTimeout(), (std::map<std::string, int>{{"RateMe.other", 3},
                                                                        {"RateMe.rateme.timeout.0", 45},
                                                                        {"RateMe.rateme.timeout.1", 120}}));

    // Announces 100,000 rate-me entries and then ends. The refresh time of 300 was already read by
    // then, but the whole file is dropped for the defaults, hence 600, and set aside.
    writeFile("onlinecfg.sav", Bytes().i32(0).i32(0).i32(300).i32(0).i32(100000).data);
    profile = loaded();
    EXPECT_EQ(profile->getInterstitialRefreshTime(), 600);
    EXPECT_TRUE(exists("onlinecfg.sav.damaged"));
}

// Writes the fuzz seeds of the profile reader into the folder that the variable names.
TEST_F(ProfileFilesTest, FuzzSeeds)
{
    const char* folder = std::getenv("ASHVALE_WRITE_FUZZ_SEEDS");
    // Without the variable the test is skipped, so ordinary runs write nothing outside the test
    // folder.
    if (folder == nullptr) {
        GTEST_SKIP() << "set ASHVALE_WRITE_FUZZ_SEEDS to write the seeds";
    }
    // Each seed starts with one extra byte in front of the file's content: 0 for a "user.sav" and
    // 1 for an "onlinecfg.sav". The cut seed ends after row 29.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"user_v1.sav", Bytes().i8(0).append(userFile(1, 1))},
        {"user_v9.sav", Bytes().i8(0).append(userFile(9, 9))},
        {"user_cut.sav", Bytes().i8(0).append(userFile(9, 9, 30))},
        {"onlinecfg.sav", Bytes().i8(1).append(onlineDefaults())},
    };
    for (const auto& seed : seeds) {
        // An output stream creates the file but no folder, so the named folder has to exist
        // already. Binary mode keeps line-end bytes in the seeds unchanged.
        std::ofstream output(std::string(folder) + "/" + seed.name, std::ios::binary);
        output.write(reinterpret_cast<const char*>(seed.bytes.data.data()),
                     static_cast<std::streamsize>(seed.bytes.data.size()));
    }
}

} // namespace
} // namespace test
} // namespace ashvale
