/*
 * Drives a CloudDataAdapter through the game's manager and the storage layer, and checks which
 * listener calls come, in which order and with which data. Except with cloud saving off, the tests
 * begin with start(), then send or request through the adapter and compare the Recorder's lines
 * with an expected list. Lines taken right after a call show what the adapter reports at once;
 * frames() adds what needs the storage to run. Helpers acting as module "B" change the shared
 * folder behind the adapter's back, which sets up stale data and conflicts.
 */
#include "game/cloud/CloudDataAdapter.h"

#include "framework/core/KTData.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/profile/tests/ProfileTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace ashvale {
namespace {

namespace fs = std::filesystem;
using qvtest::Strings;
using Snapshot = qvutil::CloudStorageSnapshot;
using Backend = qvplatform::CloudStorageBackendCloudKit;

const std::string& kBundle = AshvaleCloudManager::FILENAME_SAVEGAME_BUNDLE;

// Writes every listener call as one line; metadata by player name, data by its bytes.
class Recorder : public CloudDataAdapterListener
{
public:
    // The state is written as its number, so the expected lists depend on the numeric values of
    // CloudDataState.
    void onStateChanged(CloudDataAdapter*, CloudDataState state) override { add("state " + std::to_string(state)); }
    void onMetaDataReceived(CloudDataAdapter*, SnapshotMetaData meta) override
    {
        add("meta " + (meta.playerName.empty() ? std::string("empty") : meta.playerName));
    }
    // Takes what it heard, as a popup does once the bundle is unpacked.
    void onDataReceived(CloudDataAdapter* adapter, Snapshot* snapshot) override
    {
        // The bytes are written down before takeDownload(), so the line shows what the listener
        // was handed.
        add("data " + qvtest::name(snapshot) + " " + qvtest::bytes(snapshot->getDataObject()));
        adapter->takeDownload();
    }
    void onDataReceiveFailed(CloudDataAdapter*) override { add("receiveFailed"); }
    void onDataSent(CloudDataAdapter*) override { add("sent"); }
    void onDataSendFailed(CloudDataAdapter*) override { add("sendFailed"); }
    void onConflictOccured(CloudDataAdapter*, Snapshot* snapshot) override
    {
        add("conflict " + qvtest::name(snapshot));
    }
    void onSnapshotDeleted(CloudDataAdapter*) override { add("deleted"); }
    void onSnapshotDeleteFailed(CloudDataAdapter*) override { add("deleteFailed"); }

    // Leaves an empty list behind, so the next expected list holds only calls heard after this
    // one.
    Strings take() { return std::exchange(lines, {}); }

private:
    void add(const std::string& line) { lines.push_back(line); }

    Strings lines;
};

// The game's cloud saves on a cloud folder in a temporary directory. A second module, "B", is
// another device sharing that folder.
class CloudDataAdapterTest : public test::ProfileTest
{
protected:
    static void SetUpTestSuite() { qvutil::Framework::startup(); }

    void SetUp() override
    {
        test::ProfileTest::SetUp();
        cloud = fs::path(root) / "cloud";
        // The folder setting and the profile's cloud switch are in place before the manager is
        // made anew, because initCloudStorage() leaves the manager uninitialised while the switch
        // is off. The purges keep one test's singletons out of the next.
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, cloud.string());
        qvutil::CloudStorageManager::purgeInstance();
        PlayerProfile::purgeInstance();
        PlayerProfile::sharedInstance()->setCloudSaveEnabled(true);
        AshvaleCloudManager::purgeInstance();
        manager = AshvaleCloudManager::sharedInstance();
    }
    void TearDown() override
    {
        // The adapter goes before the manager it refers to. It also has the address of the
        // recorder, which is declared after it and so would be destroyed first if the adapter were
        // left to the destructor.
        adapter.reset();
        AshvaleCloudManager::purgeInstance();
        qvutil::CloudStorageManager::purgeInstance();
        qvtest::runFrame();
        PlayerProfile::purgeInstance();
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, "");
        test::ProfileTest::TearDown();
    }

    // Starts the cloud storage with the game's module and, when asked, the other device's.
    void start(bool withOtherDevice)
    {
        storage = qvutil::CloudStorageManager::sharedInstance();
        if (withOtherDevice) {
            storage->createModule("B", "cloudkit", qvutil::Framework::PLATFORM_ALL);
        }
        manager->initCloudStorage();
        if (withOtherDevice) {
            // Copied into a string because setenv() may invalidate the pointer getenv() returned.
            // While "B" is set up, the variable names another directory, so the two devices share
            // the cloud folder but not their local data.
            const std::string saved = std::getenv("XDG_DATA_HOME");
            setenv("XDG_DATA_HOME", (fs::path(root) / "deviceB").c_str(), 1);
            // Module "B" is disposed and created again so that it starts under the changed
            // variable, not under this device's data directory.
            qvplatform::CloudStorageManager::disposeModule("B");
            ASSERT_TRUE(qvplatform::CloudStorageManager::createModule("B", Backend::kClassName,
                                                                      {{"cloudkit.debug.logs", "false"}}));
            qvplatform::CloudStorageManager::initModule("B");
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        }
        qvtest::runFrame();
        adapter = manager->createDataAdapter(kBundle);
        adapter->addListener(&recorder);
    }

    // Runs frames until the module has nothing more to say; answers what the listener heard.
    Strings frames()
    {
        // The count is fixed and silence isn't checked, so a longer chain of calls would need more
        // frames. The answer also includes lines recorded before these frames but not yet taken.
        for (int frame = 0; frame < 6; ++frame) {
            qvtest::runFrame();
        }
        return recorder.take();
    }

    static SnapshotMetaData meta(const std::string& player, int64_t playtime)
    {
        SnapshotMetaData result = SnapshotMetaData::createEmpty();
        result.playerName = player;
        result.deviceName = "Desktop";
        result.appVersion = "1.0";
        // For "Anna" the nine lines are Anna, an empty one, 0, 0, an empty one, 0, 0, Desktop and
        // 1.0. The play time isn't part of the text, so it can be set afterwards.
        result.description = result.toDescriptionText();
        result.playtime = playtime;
        return result;
    }

    // The caller's buffer, let go of right after handing it over.
    void send(const std::string& bytes, const std::string& player)
    {
        auto* data = new qvutil::KTData();
        data->init(bytes.size(), const_cast<char*>(bytes.data()), true);
        adapter->sendData(data, meta(player, 12));
        // The upload finishes only in later frames, so the adapter has to keep its own hold on the
        // data past this release.
        data->release();
    }

    // The other device writes its own version over the one it last saw.
    void saveOnOtherDevice(const std::string& id, const std::string& bytes)
    {
        storage->openSnapshot(id, "B");
        storage->takeSnapshot(id, "B");
        qvtest::runFrame();
        Snapshot* snapshot = storage->getSnapshot(id, "B");
        // Null when the folder holds no snapshot of this name yet, as on the first save of a test;
        // it is then created and needs a frame before it can be fetched.
        if (snapshot == nullptr) {
            storage->createSnapshot(id, "B");
            qvtest::runFrame();
            snapshot = storage->getSnapshot(id, "B");
        }
        ASSERT_NE(nullptr, snapshot);
        snapshot->setDescription(meta("Boris", 30).description);
        snapshot->setData(bytes.size(), const_cast<char*>(bytes.data()), true);
        storage->saveSnapshot(snapshot, "B");
        qvtest::runFrame();
    }

    std::string readOnOtherDevice()
    {
        // Opening again before reading makes "B" look at what the folder holds now instead of what
        // it loaded earlier. The bundle must have been stored by then.
        storage->openSnapshot(kBundle, "B");
        qvtest::runFrame();
        return qvtest::bytes(storage->getSnapshot(kBundle, "B")->getDataObject());
    }

    fs::path cloud;
    AshvaleCloudManager* manager = nullptr;
    // Null until start() runs, so the helpers for the other device need start(true) first.
    qvutil::CloudStorageManager* storage = nullptr;
    std::shared_ptr<CloudDataAdapter> adapter;
    Recorder recorder;
};

TEST_F(CloudDataAdapterTest, AnUploadWithoutSnapshotCreatesItAndCountsOnceStored)
{
    start(false);
    EXPECT_TRUE(manager->isCloudStorageAvailable());
    const int progress = PlayerProfile::sharedInstance()->getCloudsaveProgress();
    send("v1", "Anna");
    EXPECT_EQ((Strings{"state 3", "state 5"}), recorder.take());
    EXPECT_EQ(progress, PlayerProfile::sharedInstance()->getCloudsaveProgress());
    EXPECT_EQ((Strings{"meta empty", "state 6", "sent", "state 4"}), frames());
    // The progress counter moves only when the upload is stored: it is unchanged right after
    // send() and one higher after the frames that bring "sent".
    EXPECT_EQ(progress + 1, PlayerProfile::sharedInstance()->getCloudsaveProgress());
    EXPECT_TRUE(fs::exists(cloud / (kBundle + ".snapshot")));
    EXPECT_FALSE(adapter->isSyncing());
}

TEST_F(CloudDataAdapterTest, EveryDownloadOpensTheSnapshotAndHandsOverWhatTheCloudHoldsNow)
{
    start(true);
    saveOnOtherDevice(kBundle, "theirs");
    adapter->requestData();
    EXPECT_EQ((Strings{"state 3", "state 7"}), recorder.take());
    EXPECT_EQ((Strings{"meta Boris", "data ashvale.bundle theirs", "state 4"}), frames());

    // The bytes the adapter heard before are stale once the other device saved again.
    saveOnOtherDevice(kBundle, "newer");
    // The second request brings neither "state 3" nor the metadata again, yet it must still
    // deliver "newer" and not the bytes already held.
    adapter->requestData();
    EXPECT_EQ((Strings{"state 7"}), recorder.take());
    EXPECT_EQ((Strings{"data ashvale.bundle newer", "state 4"}), frames());
}

// Switching machines: each device downloads what the other uploaded, plays and uploads again.
// A download is what the device's state is based on, so none of these uploads is a conflict.
TEST_F(CloudDataAdapterTest, ADownloadedSaveUploadsWithoutAFalseConflict)
{
    start(true);
    saveOnOtherDevice(kBundle, "b1");
    // Round 1 downloads b1, uploads v1 and ends with the other device saving b1 over it; round 2
    // downloads that, uploads v2 and is followed by b2. Each upload thus follows a download of the
    // other device's latest save.
    for (const std::string round : {"1", "2", "3"}) {
        adapter->requestData();
        frames();
        send("v" + round, "Anna");
        const Strings heard = frames();
        // A conflict brings neither "sent" nor "sendFailed", so a false one shows up here as a
        // missing "sent".
        EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "sent")) << round;
        EXPECT_EQ(heard.end(), std::find(heard.begin(), heard.end(), "sendFailed")) << round;
        EXPECT_EQ(CloudDataState::STATE_SNAPSHOT, adapter->getState()) << round;
        EXPECT_EQ("v" + round, readOnOtherDevice()) << round;
        saveOnOtherDevice(kBundle, "b" + round);
        EXPECT_EQ("b" + round, readOnOtherDevice()) << round;
    }
}

// A second upload of one session meets the other device's newer save as a conflict showing both,
// and the cloud keeps the other device's save until the player chooses.
TEST_F(CloudDataAdapterTest, ASecondUploadNeverOverwritesASaveItHasNotSeen)
{
    start(true);
    send("v1", "Anna");
    // Only checks that something was heard; the call also clears the record for the conflict list
    // below.
    EXPECT_NE(Strings{}, frames());
    EXPECT_EQ("v1", readOnOtherDevice());
    saveOnOtherDevice(kBundle, "b2");
    send("v3", "Anna");
    EXPECT_EQ((Strings{"state 6", "conflict ashvale.bundle", "state 8"}),
              frames());
    Snapshot* conflicted = adapter->getCurrentSnapshot();
    ASSERT_NE(nullptr, conflicted);
    EXPECT_EQ("v3", qvtest::bytes(conflicted->getConflictData()->getLocalData()));
    EXPECT_EQ("b2", qvtest::bytes(conflicted->getConflictData()->getRemoteData()));
    // The player name comes out of each side's description text, which shows that the local and
    // remote sides aren't swapped.
    EXPECT_EQ("Anna", SnapshotMetaData::fromConflictSnapshot(conflicted, true).playerName);
    EXPECT_EQ("Boris", SnapshotMetaData::fromConflictSnapshot(conflicted, false).playerName);
    EXPECT_EQ("b2", readOnOtherDevice());
}

TEST_F(CloudDataAdapterTest, TwoDevicesOverOneFolderMeetAConflictThatResolves)
{
    start(true);
    send("v1", "Anna");
    frames();
    // Here the device downloads its own v1 before the other one saves b1, so its v2 is based on a
    // version that is no longer the newest.
    adapter->requestData();
    EXPECT_EQ((Strings{"state 7", "data ashvale.bundle v1", "state 4"}), frames());

    // The other device moves on; this one still saves over what it read and hears the conflict
    // instead of a failure.
    saveOnOtherDevice(kBundle, "b1");
    send("v2", "Anna");
    EXPECT_EQ((Strings{"state 6", "conflict ashvale.bundle", "state 8"}),
              frames());
    Snapshot* conflicted = adapter->getCurrentSnapshot();
    ASSERT_NE(nullptr, conflicted);
    qvutil::KTData* mine = conflicted->getConflictData()->getLocalData();
    EXPECT_EQ("v2", qvtest::bytes(mine));
    EXPECT_EQ("b1", qvtest::bytes(conflicted->getConflictData()->getRemoteData()));

    // Resolving with the local side hands v2 to the listener like a download and stores it in the
    // cloud, where it replaces b1.
    adapter->resolveConflict(mine, meta("Anna", 40));
    EXPECT_EQ((Strings{"state 9", "data ashvale.bundle v2", "state 3"}), frames());
    EXPECT_EQ("v2", readOnOtherDevice());
}

TEST_F(CloudDataAdapterTest, SnapshotsOfOtherNamesSurviveTheList)
{
    start(true);
    saveOnOtherDevice("other", "foreign");
    send("v1", "Anna");
    frames();
    // Asks for the list while the folder holds a snapshot the game didn't create; neither that one
    // nor the bundle may be removed.
    adapter->fetch();
    frames();
    EXPECT_TRUE(fs::exists(cloud / "other.snapshot"));
    EXPECT_TRUE(fs::exists(cloud / (kBundle + ".snapshot")));
}

TEST_F(CloudDataAdapterTest, WithCloudSavingOffEveryRequestFailsAtOnce)
{
    PlayerProfile::sharedInstance()->setCloudSaveEnabled(false);
    manager->initCloudStorage();
    EXPECT_FALSE(manager->isInitialised());
    adapter = manager->createDataAdapter(kBundle);
    adapter->addListener(&recorder);
    const int progress = PlayerProfile::sharedInstance()->getCloudsaveProgress();

    adapter->requestData();
    send("v1", "Anna");
    adapter->deleteInCloud();
    // No frame has run since the requests, so these lines come from inside the calls themselves.
    // The state is reported once, and the delete adds no line.
    EXPECT_EQ((Strings{"state 1", "receiveFailed", "sendFailed"}), recorder.take());
    EXPECT_EQ(CloudDataState::STATE_DISABLED, adapter->getState());
    EXPECT_EQ(progress, PlayerProfile::sharedInstance()->getCloudsaveProgress());

    // Switching it on starts the cloud storage; a list asked for before is not waited for.
    adapter->fetch();
    manager->setCloudStorageEnabled(true);
    EXPECT_TRUE(manager->isInitialised());
    EXPECT_FALSE(manager->isFetchingSnapshots());
    qvtest::runFrame();
    adapter->requestData();
    // The record was last emptied before fetch(), so this list also shows that switching the
    // storage on told the listener nothing. With nothing stored in the folder, no data line
    // follows.
    EXPECT_EQ((Strings{"state 3", "state 7", "meta empty"}), frames());
}

TEST_F(CloudDataAdapterTest, TheManagerSharesOneAdapterPerNameWhileItIsHeld)
{
    start(false);
    EXPECT_TRUE(manager->isLoggedIn());
    EXPECT_EQ(AshvaleCloudManager::MODULE_ID, manager->getModuleId());
    std::shared_ptr<CloudDataAdapter> again = manager->createDataAdapter(kBundle);
    EXPECT_EQ(adapter, again);
    EXPECT_EQ(manager, adapter->getManager());
    send("v1", "Anna");
    // Both holders let go while the upload is still under way, and the frames then run without
    // them. The adapter created afterwards must be a fresh one, with no sync running and no
    // snapshot.
    adapter.reset();
    again.reset();
    frames();
    adapter = manager->createDataAdapter(kBundle);
    EXPECT_FALSE(adapter->isSyncing());
    EXPECT_EQ(nullptr, adapter->getCurrentSnapshot());
}

} // namespace
} // namespace ashvale
