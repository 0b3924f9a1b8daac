// Two devices share one cloud folder, each with its own writable folder, each driving the cloud
// through its own manager and adapter as the game does. Random sequences of what players do
// (play and save, upload, download, settle a conflict either way, restart the game) run against a
// small model of what each device and the cloud should hold; after every step the adapter's
// answers and the folder must agree with the model. The model says: an upload goes through only
// while the cloud holds the revision the device is based on, and is otherwise a conflict showing
// both saves (no failure); a taken download and a settled conflict move the device's base;
// choosing the cloud's save keeps its revision.
#include "game/util/CloudDataAdapter.h"
#include "game/util/CloudSyncManager.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/KTData.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/CloudStorageConflictData.h"
#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"
#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ostrevia::CloudDataAdapter;
using qvtest::Strings;
using Backend = qvplatform::CloudStorageBackendCloudKit;
using Snapshot = qvutil::CloudStorageSnapshot;

const char* const kSnapshot = "bundle";

class DeviceManager : public ostrevia::CloudSyncManager
{
public:
    explicit DeviceManager(const std::string& module) : CloudSyncManager(module, Flags()) {}

    bool isCloudStorageEnabled() const override { return true; }
    void setCloudStorageEnabled(bool) override {}
    bool isLoggedIn() const override { return true; }
};

// What a device's listener hears that matters to the player; the description of every save is
// the save itself, so metadata names it too.
class Heard : public ostrevia::CloudDataAdapterListener
{
public:
    void onStateChanged(CloudDataAdapter*, CloudDataAdapter::CloudDataState) override {}
    void onMetaDataReceived(CloudDataAdapter*, const ostrevia::SnapshotMetaData* meta) override
    {
        lastMeta = meta != nullptr ? meta->description : "";
    }
    // The device puts the data in place and takes it, as the game does after unpacking it.
    void onDataReceived(CloudDataAdapter* adapter, Snapshot* snapshot) override
    {
        lines.push_back("data " + qvtest::bytes(snapshot->getDataObject()));
        adapter->takeDownload();
    }
    void onDataReceiveFailed(CloudDataAdapter*) override { lines.push_back("receiveFailed"); }
    void onDataSent(CloudDataAdapter*) override { lines.push_back("sent"); }
    void onDataSendFailed(CloudDataAdapter*) override { lines.push_back("sendFailed"); }
    void onConflictOccured(CloudDataAdapter*, Snapshot* snapshot) override
    {
        qvutil::CloudStorageConflictData* conflict = snapshot->getConflictData();
        lines.push_back("conflict " + conflict->getLocalDescription() + "|" + qvtest::bytes(conflict->getLocalData()) +
                        " " + conflict->getRemoteDescription() + "|" + qvtest::bytes(conflict->getRemoteData()));
    }
    void onSnapshotDeleted(CloudDataAdapter*) override {}
    void onSnapshotDeleteFailed(CloudDataAdapter*) override {}

    Strings lines;
    std::string lastMeta;
};

// One device as the game runs it: its module on the cloud folder backend with its own writable
// folder, and the manager and adapter of the game's cloud layer.
struct Device {
    std::string module;
    std::string writable;
    std::unique_ptr<DeviceManager> manager;
    std::shared_ptr<CloudDataAdapter> adapter;
    Heard heard;
    std::string save;
};

// What each device and the cloud should hold. Revisions are counted here as the cloud's writes.
struct Model {
    struct Side {
        std::string save;
        int base = -1;
        bool conflictShown = false;
        std::string conflictLocal;
        int conflictRevision = -1;
        // The save the module keeps for the next open, after an upload that met a newer cloud.
        std::string kept;
    };
    std::string cloud;
    int revision = 0;
    Side sides[2];
};

class CloudSyncModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qvutil::Framework::startup(); }

    void SetUp() override
    {
        // In memory where there is such a folder: the sequences sync thousands of small files.
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "cloudsync-model-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        root = pattern;
    }
    void TearDown() override
    {
        stopDevices();
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, "");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Each run has a cloud folder and devices of its own.
    void startDevices(const std::string& run)
    {
        folder = root / run;
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, (folder / "cloud").string());
        qvutil::CloudStorageManager::purgeInstance();
        storage = qvutil::CloudStorageManager::sharedInstance();
        for (int index = 0; index < 2; ++index) {
            devices[index].module = index == 0 ? "A" : "B";
            storage->createModule(devices[index].module, "cloudkit", qvutil::Framework::PLATFORM_ALL);
        }
        storage->init();
        for (Device& device : devices) {
            device.writable = (folder / device.module).string();
            device.save.clear();
            startGame(device);
        }
        qvtest::runFrame();
    }

    void stopDevices()
    {
        for (Device& device : devices) {
            device.adapter.reset();
            device.manager.reset();
        }
        qvutil::CloudStorageManager::purgeInstance();
        qvtest::runFrame();
    }

    // The game starting on the device: a backend on its writable folder, a new manager and adapter.
    void startGame(Device& device)
    {
        device.adapter.reset();
        device.manager.reset();
        const std::string saved = std::getenv("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", device.writable.c_str(), 1);
        qvplatform::CloudStorageManager::disposeModule(device.module);
        EXPECT_TRUE(qvplatform::CloudStorageManager::createModule(device.module, Backend::kClassName,
                                                                  {{"cloudkit.debug.logs", "false"}}));
        qvplatform::CloudStorageManager::initModule(device.module);
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
        device.manager = std::make_unique<DeviceManager>(device.module);
        device.adapter = device.manager->createDataAdapter(kSnapshot);
        device.adapter->addListener(&device.heard);
    }

    // Runs frames until the modules have answered; the device's lines since the last look.
    Strings settle(Device& device)
    {
        for (int frame = 0; frame < 6; ++frame) {
            qvtest::runFrame();
        }
        return std::exchange(device.heard.lines, {});
    }

    std::string cloudOnDisk() const
    {
        qvplatform::CloudSnapshotFile file;
        bool missing = false;
        if (!file.read((folder / "cloud" / (std::string(kSnapshot) + ".snapshot")).string(), &missing)) {
            return missing ? "" : "damaged";
        }
        return std::string(file.data.begin(), file.data.end());
    }

    static std::string conflictLine(const std::string& local, const std::string& remote)
    {
        return "conflict " + local + "|" + local + " " + remote + "|" + remote;
    }

    void upload(Device& device, Model::Side& side, Strings& expected)
    {
        ostrevia::SnapshotMetaData meta;
        meta.description = device.save;
        device.adapter->sendData(ostrevia::DataBuffer(device.save), meta);
        if (model.cloud.empty() || side.base == model.revision) {
            model.cloud = device.save;
            side.base = ++model.revision;
            side.kept.clear();
            expected = {"sent"};
            return;
        }
        side.kept = device.save;
        showConflict(side, device.save);
        expected = {conflictLine(device.save, model.cloud)};
    }

    void download(Device& device, Model::Side& side, Strings& expected)
    {
        device.adapter->requestData();
        if (!side.kept.empty()) {
            showConflict(side, side.kept);
            expected = {conflictLine(side.kept, model.cloud)};
            return;
        }
        device.save = model.cloud;
        side.base = model.revision;
        expected = {"data " + model.cloud};
    }

    // Keeps this device's side of the conflict, or the cloud's.
    void resolve(Device& device, Model::Side& side, bool keepLocal, Strings& expected, std::string& resolvedMeta)
    {
        Snapshot* snapshot = device.adapter->getCurrentSnapshot();
        ASSERT_NE(nullptr, snapshot);
        ASSERT_NE(nullptr, snapshot->getConflictData());
        qvutil::CloudStorageConflictData* conflict = snapshot->getConflictData();
        qvutil::KTData* chosen = keepLocal ? conflict->getLocalData() : conflict->getRemoteData();
        const std::string chosenSave = qvtest::bytes(chosen);
        ostrevia::SnapshotMetaData meta;
        meta.description = chosenSave;
        chosen->retain();
        device.adapter->resolveConflict(chosen, meta);
        chosen->release();
        side.conflictShown = false;
        if (side.conflictRevision != model.revision) {
            side.kept = chosenSave;
            showConflict(side, chosenSave);
            expected = {conflictLine(chosenSave, model.cloud)};
            return;
        }
        side.kept.clear();
        if (chosenSave != model.cloud) {
            model.cloud = chosenSave;
            ++model.revision;
        }
        side.base = model.revision;
        expected = {};
        resolvedMeta = chosenSave;
    }

    void showConflict(Model::Side& side, const std::string& local)
    {
        side.conflictShown = true;
        side.conflictLocal = local;
        side.conflictRevision = model.revision;
    }

    fs::path root;
    fs::path folder;
    qvutil::CloudStorageManager* storage = nullptr;
    Device devices[2];
    Model model;
};

TEST_F(CloudSyncModelTest, TwoDevicesNeverLoseASaveNorSeeAFalseConflict)
{
    const int sequences = 1000;
    const int steps = 14;
    int conflicts = 0;
    int uploads = 0;
    int downloads = 0;
    int resolutions = 0;
    for (int seed = 1; seed <= sequences; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        model = Model();
        startDevices("run" + std::to_string(seed));
        int played = 0;
        std::string trace;
        for (int step = 0; step < steps; ++step) {
            const int which = static_cast<int>(random() % 2);
            Device& device = devices[which];
            Model::Side& side = model.sides[which];
            // Only what a player can do: a download needs a cloud save, a choice needs a conflict.
            std::vector<char> moves = {'p', 'u', 'r'};
            if (!model.cloud.empty()) {
                moves.push_back('d');
            }
            if (side.conflictShown) {
                moves.push_back('L');
                moves.push_back('C');
            }
            const char move = moves[random() % moves.size()];
            trace += std::string(1, device.module[0]) + move + " ";
            SCOPED_TRACE("seed " + std::to_string(seed) + ": " + trace);
            Strings expected;
            std::string resolvedMeta;
            device.heard.lastMeta.clear();
            switch (move) {
            case 'p':
                device.save = device.module + std::to_string(++played);
                break;
            case 'u':
                if (device.save.empty()) {
                    device.save = device.module + std::to_string(++played);
                }
                ++uploads;
                upload(device, side, expected);
                break;
            case 'd':
                ++downloads;
                download(device, side, expected);
                break;
            case 'L':
            case 'C':
                ++resolutions;
                resolve(device, side, move == 'L', expected, resolvedMeta);
                break;
            case 'r':
                // What the device holds in memory goes; its files stay.
                side.conflictShown = false;
                startGame(device);
                break;
            }
            if (HasFatalFailure()) {
                return;
            }
            const Strings heard = settle(device);
            EXPECT_EQ(expected, heard);
            if (!resolvedMeta.empty()) {
                EXPECT_EQ(resolvedMeta, device.heard.lastMeta);
            }
            for (const std::string& line : heard) {
                conflicts += line.compare(0, 8, "conflict") == 0 ? 1 : 0;
            }
            EXPECT_TRUE(std::exchange(devices[1 - which].heard.lines, {}).empty());
            // The folder holds exactly the save the model says: nothing was overwritten unseen.
            EXPECT_EQ(model.cloud, cloudOnDisk());
            if (HasFailure()) {
                return;
            }
        }
        stopDevices();
        fs::remove_all(folder);
    }
    // The sequences reach every kind of step, conflicts included.
    EXPECT_GT(conflicts, sequences / 4);
    EXPECT_GT(uploads, sequences);
    EXPECT_GT(downloads, sequences);
    EXPECT_GT(resolutions, sequences / 8);
}

} // namespace
