#include "game/cloud/SavegameBundle.h"

#include "framework/core/KTData.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"
#include "game/core/DataInputStream.h"
#include "game/profile/tests/ProfileTestSupport.h"
#include "game/util/FileSetReplacement.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ashvale {
namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian bundle bytes put together by hand.
class Bundle {
public:
    Bundle& raw(const std::string& text)
    {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bundle& raw(const Bytes& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bundle& i16(int value) { return put(static_cast<uint32_t>(value), 2); }
    Bundle& i32(int value) { return put(static_cast<uint32_t>(value), 4); }
    Bundle& sized(const std::string& text) { return i32(static_cast<int>(text.size())).raw(text); }
    Bundle& sized(const Bytes& bytes) { return i32(static_cast<int>(bytes.size())).raw(bytes); }
    Bundle& head(int count) { return raw("#head").i32(1).i16(count); }
    Bundle& legacy(const std::string& name, const std::string& size, const std::string& block)
    {
        return sized("next").sized(name).sized(size).sized(block);
    }

    Bytes data;

private:
    Bundle& put(uint32_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            data.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
        return *this;
    }
};

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class SavegameBundleTest : public test::ProfileTest {
protected:
    void SetUp() override
    {
        test::ProfileTest::SetUp();
        sCampaignData = new CampaignData[2];
        sCampaignDataSize = 2;
        sCampaignData[0].levelIds = {3, 1};
        sCampaignData[1].levelIds = {7};
        // The container is tested here, the saves in it with the match (SaveGameTest): a level
        // save passes unless it reads "damaged".
        SavegameBundle::setSaveCheck(
            [](const std::string&, const std::string& bytes) { return bytes != "damaged"; });
    }
    void TearDown() override
    {
        SavegameBundle::setSaveCheck(nullptr);
        CampaignData::releaseCampaignData();
        PlayerProfile::purgeInstance();
        test::ProfileTest::TearDown();
    }

    // The bytes of a profile file with the given name and gold.
    Bytes profileFile(const std::string& name, int gold)
    {
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        profile->setName(name);
        profile->setGold(gold);
        EXPECT_TRUE(profile->save());
        return readFile("user.sav");
    }

    // Every file of the writable folder with its bytes.
    std::map<std::string, Bytes> folder() const
    {
        std::map<std::string, Bytes> files;
        for (const auto& entry : test::fs::directory_iterator(writable)) {
            files[entry.path().filename().string()] = readFile(entry.path().filename().string());
        }
        return files;
    }

    static bool download(const Bytes& bytes)
    {
        qvutil::KTData* data =
            qvutil::KTData::create(bytes.size(), reinterpret_cast<char*>(const_cast<unsigned char*>(bytes.data())), true);
        return SavegameBundle::downloadSavegame(data);
    }
};

TEST_F(SavegameBundleTest, PackingWritesTheLittleEndianHeadBundleWithTheFilesUnchanged)
{
    const Bytes level = {0x00, 0x00, 0x00, 0x08, 0xde, 0xad};
    writeFile("level3-0.sav", level);
    writeFile("level3-1.sav", bytesOf("other slot"));
    writeFile("match_m1.sav", bytesOf("online"));
    const Bytes profile = profileFile("Anna", 50);
    qvutil::KTData* packed = SavegameBundle::packAllSavegames("description");
    const Bytes expected = Bundle().head(2).sized("level3-0.sav").sized(level).sized("user.sav").sized(profile).data;
    ASSERT_EQ(expected.size(), packed->getSize());
    EXPECT_EQ(expected, Bytes(packed->getData(), packed->getData() + packed->getSize()));
    EXPECT_EQ(0x0c, packed->getData()[11]);
    packed->release();
}

TEST_F(SavegameBundleTest, ADownloadReplacesTheLevelSavesAndReloadsAndSavesTheProfile)
{
    writeFile("level3-0.sav", bytesOf("three"));
    writeFile("level7-0.sav", bytesOf("seven"));
    profileFile("Anna", 123);
    qvutil::KTData* packed = SavegameBundle::packAllSavegames("");
    const Bytes bundle(packed->getData(), packed->getData() + packed->getSize());
    packed->release();

    writeFile("level3-0.sav", bytesOf("changed"));
    test::fs::remove(writable + "level7-0.sav");
    writeFile("level1-0.sav", bytesOf("not in the bundle"));
    writeFile("level1-2.sav", bytesOf("other slot"));
    writeFile("match_m1.sav", bytesOf("online"));
    profileFile("Bo", 9);
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);

    ASSERT_TRUE(download(bundle));
    EXPECT_EQ(bytesOf("three"), readFile("level3-0.sav"));
    EXPECT_EQ(bytesOf("seven"), readFile("level7-0.sav"));
    EXPECT_FALSE(exists("level1-0.sav"));
    EXPECT_EQ(bytesOf("other slot"), readFile("level1-2.sav"));
    EXPECT_EQ(bytesOf("online"), readFile("match_m1.sav"));

    PlayerProfile* profile = PlayerProfile::sharedInstance();
    EXPECT_EQ("Anna", profile->getName());
    EXPECT_EQ(123, profile->getGold());
    EXPECT_TRUE(profile->getCloudSaveEnabled());
    // Saving stamps the save time from the profile's clock.
    EXPECT_EQ(clock.now, PlayerProfile::fromString(profile->getLastSaveTimestamp()));
    PlayerProfile* stored = loaded();
    EXPECT_EQ("Anna", stored->getName());
    EXPECT_TRUE(stored->getCloudSaveEnabled()) << "the reloaded profile was saved";
    for (const auto& entry : folder()) {
        EXPECT_EQ(std::string::npos, entry.first.find(".tmp")) << entry.first;
    }
}

TEST_F(SavegameBundleTest, AHostileBundleIsRefusedWholeAndChangesNoFile)
{
    writeFile("level3-0.sav", bytesOf("three"));
    writeFile("level7-0.sav", bytesOf("seven"));
    profileFile("Anna", 123);
    const Bytes good = Bundle().head(1).sized("level3-0.sav").sized("new three").data;
    struct Case {
        const char* name;
        Bytes bundle;
    };
    const Case cases[] = {
        {"4 bytes", bytesOf("#hea")},
        {"exactly the magic", bytesOf("#head")},
        {"not a bundle", bytesOf("abcde")},
        {"a truncated entry", Bytes(good.begin(), good.end() - 3)},
        {"a name length past the end", Bundle().head(1).i32(1000).raw("level3-0.sav").sized("x").data},
        {"a data length past the end", Bundle().head(1).sized("level3-0.sav").i32(100).raw("short").data},
        {"a negative length", Bundle().head(1).sized("level3-0.sav").i32(-5).raw("abcde").data},
        {"a count above the entries", Bundle().head(3).sized("level3-0.sav").sized("a").sized("level7-0.sav").sized("b").data},
        {"a parent folder name", Bundle().head(1).sized("../evil.sav").sized("x").data},
        {"an absolute name", Bundle().head(1).sized("/tmp/ashvale-evil.sav").sized("x").data},
        {"a later bad name", Bundle().head(2).sized("level3-0.sav").sized("a").sized("level7-1.sav").sized("b").data},
        {"another letter case", Bundle().head(1).sized("User.sav").sized("x").data},
        {"a zero byte in the name", Bundle().head(1).sized(std::string("user.sav\0x", 10)).sized("x").data},
        {"a damaged profile", Bundle().head(1).sized("user.sav").sized("abc").data},
        {"a legacy chain cut short", Bundle().raw("pad!").legacy("level3-0.sav", "3", "abc").data},
        {"one save twice", Bundle().head(2).sized("level3-0.sav").sized("a").sized("level3-0.sav").sized("b").data},
        {"a later damaged save", Bundle().head(2).sized("level3-0.sav").sized("a").sized("level7-0.sav").sized("damaged").data},
    };
    const std::map<std::string, Bytes> before = folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bundle = c.bundle;
        if (std::string(c.name) == "a legacy chain cut short") {
            bundle.resize(bundle.size() - 2);
        }
        EXPECT_FALSE(download(bundle));
        EXPECT_EQ(before, folder());
        EXPECT_FALSE(test::fs::exists(test::fs::path(writable) / ".." / "evil.sav"));
        EXPECT_FALSE(test::fs::exists("/tmp/ashvale-evil.sav"));
    }
    EXPECT_EQ("Anna", PlayerProfile::sharedInstance()->getName());
    EXPECT_FALSE(SavegameBundle::unpackSavegame("x", 1, "../evil.sav", false));
    EXPECT_FALSE(SavegameBundle::unpackSavegame("damaged", 7, "level3-0.sav", false));
    EXPECT_EQ(before, folder());
    EXPECT_FALSE(SavegameBundle::downloadSavegame(nullptr));
}

// A disk that takes the first file of a bundle but not the second: no save changes at all.
TEST_F(SavegameBundleTest, AFileThatCannotBeWrittenLeavesEverySaveAsItWas)
{
    writeFile("level3-0.sav", bytesOf("three"));
    writeFile("level7-0.sav", bytesOf("seven"));
    profileFile("Anna", 123);
    const std::map<std::string, Bytes> before = folder();
    // Nothing can be renamed onto a folder, so the second file never gets written.
    test::fs::create_directory(test::fs::path(writable) / "level7-0.sav.incoming");
    test::fs::create_directory(test::fs::path(writable) / "level7-0.sav.incoming" / "keep");
    const Bytes bundle =
        Bundle().head(2).sized("level3-0.sav").sized("new three").sized("level7-0.sav").sized("new seven").data;
    EXPECT_FALSE(download(bundle));
    test::fs::remove_all(test::fs::path(writable) / "level7-0.sav.incoming");
    EXPECT_EQ(before, folder());
    EXPECT_EQ(bytesOf("three"), readFile("level3-0.sav"));
    EXPECT_EQ(bytesOf("seven"), readFile("level7-0.sav"));
    EXPECT_FALSE(exists("level3-0.sav.incoming"));
    EXPECT_EQ("Anna", PlayerProfile::sharedInstance()->getName());
}

TEST_F(SavegameBundleTest, TheLegacyChainWritesEachRecordWithinItsBlock)
{
    writeFile("level3-0.sav", bytesOf("old three"));
    writeFile("level1-0.sav", bytesOf("old one"));
    const Bytes chain = Bundle()
                            .raw("junk")
                            .legacy("level3-0.sav", "0x10", "0123456789abcdefXYZ")
                            .legacy("level7-0.sav", "many", "ignored")
                            .legacy("level1-0.sav", "99", "short")
                            .sized("done")
                            .raw("trailing bytes")
                            .data;
    ASSERT_TRUE(download(chain));
    EXPECT_EQ(bytesOf("0123456789abcdef"), readFile("level3-0.sav"));
    EXPECT_EQ(Bytes(), readFile("level7-0.sav"));
    EXPECT_TRUE(exists("level7-0.sav"));
    EXPECT_EQ(bytesOf("short"), readFile("level1-0.sav"));

    struct Refused {
        const char* name;
        Bytes bundle;
    };
    const Refused refused[] = {
        {"a first marker at offset 0", Bundle().raw("next").legacy("level3-0.sav", "1", "a").data},
        {"a first marker at offset 3", Bundle().raw("abcnext").legacy("level3-0.sav", "1", "a").data},
        {"no record behind the marker", Bundle().raw("zzzzznextzz").data},
    };
    const std::map<std::string, Bytes> before = folder();
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(download(r.bundle));
        EXPECT_EQ(before, folder());
    }
}

TEST_F(SavegameBundleTest, AnEmptyProfileOfADeviceWithoutOneLeavesTheProfileAlone)
{
    profileFile("Anna", 123);
    const Bytes bundle = Bundle().head(2).sized("level7-0.sav").sized("seven").sized("user.sav").sized("").data;
    const Bytes profile = readFile("user.sav");
    ASSERT_TRUE(download(bundle));
    EXPECT_EQ(bytesOf("seven"), readFile("level7-0.sav"));
    EXPECT_EQ(profile, readFile("user.sav"));
    EXPECT_EQ("Anna", PlayerProfile::sharedInstance()->getName());
}

// An unpack killed after its commit, before the cloud's profile took the place of this device's:
// the next start finishes it before the profile is read, and the player plays on with the cloud's.
TEST_F(SavegameBundleTest, TheNextStartFinishesAnUnpackThatACrashCutShort)
{
    const Bytes cloudProfile = profileFile("Anna", 123);
    profileFile("Bo", 9);
    PlayerProfile::purgeInstance();
    writeFile(std::string("user.sav") + ostrevia::FileSetReplacement::kStagedSuffix, cloudProfile);
    writeFile("level7-0.sav", bytesOf("seven"));
    writeFile(ostrevia::FileSetReplacement::kJournal,
              bytesOf(ostrevia::FileSetReplacement::journalText({"user.sav"}, {"level7-0.sav"})));
    EXPECT_EQ("Anna", PlayerProfile::sharedInstance()->getName());
    EXPECT_EQ(123, PlayerProfile::sharedInstance()->getGold());
    EXPECT_FALSE(exists("level7-0.sav"));
    EXPECT_FALSE(exists(ostrevia::FileSetReplacement::kJournal));
}

// "Keep the cloud's" killed after any step of the unpack: at the next start the folder holds this
// device's saves or the cloud's, whole, and nothing the unpack left behind. Each kill is a child
// process that dies at that step.
TEST_F(SavegameBundleTest, AKillAtEachStepOfAnUnpackLeavesOneWholeSet)
{
    using Replacement = ostrevia::FileSetReplacement;
    writeFile("level3-0.sav", bytesOf("three"));
    writeFile("level7-0.sav", bytesOf("seven"));
    profileFile("Anna", 123);
    qvutil::KTData* packed = SavegameBundle::packAllSavegames("");
    const Bytes bundle(packed->getData(), packed->getData() + packed->getSize());
    packed->release();
    std::map<std::string, Bytes> cloud = folder();

    writeFile("level3-0.sav", bytesOf("changed"));
    test::fs::remove(writable + "level7-0.sav");
    writeFile("level1-0.sav", bytesOf("not in the bundle"));
    writeFile("level1-2.sav", bytesOf("other slot"));
    writeFile("match_m1.sav", bytesOf("online"));
    writeFile("notes.txt", bytesOf("not a save"));
    profileFile("Bo", 9);
    const std::map<std::string, Bytes> device = folder();
    // The cloud's set: its saves, this device's level save it lacks gone, every other file as it was.
    const std::map<std::string, Bytes> kept = cloud;
    cloud = device;
    for (const char* name : {"level3-0.sav", "level7-0.sav", "user.sav"}) {
        cloud[name] = kept.at(name);
    }
    cloud.erase("level1-0.sav");

    const auto restoreDevice = [&] {
        for (const auto& entry : folder()) {
            test::fs::remove_all(writable + entry.first);
        }
        for (const auto& entry : device) {
            writeFile(entry.first, entry.second);
        }
    };
    // Runs the unpack in a child process that dies after step `killAt` (-1: never); answers the
    // steps it went through, as "<step> <name>" lines written to a file outside the folder.
    const std::string stepsFile = root + "/steps";
    constexpr int kKilled = 42;
    const auto unpack = [&](int killAt) {
        test::fs::remove(stepsFile);
        const pid_t child = fork();
        if (child == 0) {
            int count = 0;
            Replacement::setStepHook([&](Replacement::Step step, const std::string& name) {
                std::ofstream(stepsFile, std::ios::app) << static_cast<int>(step) << " " << name << "\n";
                if (count++ == killAt) {
                    _exit(kKilled);
                }
            });
            _exit(download(bundle) ? 0 : 1);
        }
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(killAt < 0 ? 0 : kKilled, WEXITSTATUS(status));
        std::vector<std::string> steps;
        std::ifstream lines(stepsFile);
        for (std::string line; std::getline(lines, line);) {
            steps.push_back(line);
        }
        return steps;
    };

    // The steps of a whole unpack (which then reloads and saves the profile).
    const std::vector<std::string> steps = unpack(-1);
    ASSERT_EQ(9u, steps.size()) << "three files staged, the commit, three renames, one removal, the end";
    const auto commit = std::find(steps.begin(), steps.end(),
                                  std::to_string(static_cast<int>(Replacement::Step::COMMITTED)) + " ");
    ASSERT_NE(steps.end(), commit);
    for (size_t killAt = 0; killAt < steps.size(); ++killAt) {
        SCOPED_TRACE("killed after " + steps[killAt]);
        restoreDevice();
        ASSERT_EQ(killAt + 1, unpack(static_cast<int>(killAt)).size());
        // The next start.
        Replacement::recover(writable);
        EXPECT_EQ(killAt >= static_cast<size_t>(commit - steps.begin()) ? cloud : device, folder());
    }
}

} // namespace
} // namespace ashvale

namespace ashvale {
namespace {

// A copy freshly started holds the levels (the splash reads them) but has opened no match: the
// unit types and the ground are read by the first save that needs them. A mission save of the
// shipped campaign comes down whole: the fuzz seed of the first mission, a save the tour by keys
// leaves ("level1111-0.sav").
class FreshStartBundleTest : public test::ProfileTest {
protected:
    void SetUp() override
    {
        test::ProfileTest::SetUp();
        ASSERT_TRUE(LevelData::loadLevelData());
        UnitData::releaseData();
        delete[] sTileCategoryData;
        sTileCategoryData = nullptr;
        sTileCategoriesSize = 0;
    }
    void TearDown() override
    {
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        PlayerProfile::purgeInstance();
        test::ProfileTest::TearDown();
    }
};

TEST_F(FreshStartBundleTest, AMissionSaveComesDownBeforeAnyMatchWasOpened)
{
    std::ifstream seed(ASHVALE_SOURCE_DIR "/fuzz/seeds/savegame_scene/campaign-1111", std::ios::binary);
    const Bytes save((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(save.empty());
    ASSERT_EQ(sUnitDataSize, 0);
    const Bytes bundle = Bundle().head(1).sized("level1111-0.sav").sized(save).data;
    qvutil::KTData* data =
        qvutil::KTData::create(bundle.size(), reinterpret_cast<char*>(const_cast<unsigned char*>(bundle.data())), true);
    EXPECT_TRUE(SavegameBundle::downloadSavegame(data));
    EXPECT_EQ(save, readFile("level1111-0.sav"));
    EXPECT_GT(sUnitDataSize, 0);
}

} // namespace
} // namespace ashvale
