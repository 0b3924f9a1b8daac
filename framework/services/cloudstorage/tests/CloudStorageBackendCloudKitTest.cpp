#include "framework/services/cloudstorage/platform/CloudStorageBackendCloudKit.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Platform.h"
#include "framework/services/cloudstorage/platform/CloudFolder.h"
#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>

namespace qvutil {
namespace {

namespace fs = std::filesystem;
using Backend = qvplatform::CloudStorageBackendCloudKit;
using Dispatcher = qvplatform::CloudStorageManager;
using qvtest::runFrame;
using qvtest::Strings;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The lines with every conflict identifier (a revision of its own each time) as "#".
Strings withoutConflictIds(Strings lines)
{
    static const std::regex conflictId("#[0-9]+-[0-9a-f]+");
    for (std::string& line : lines) {
        line = std::regex_replace(line, conflictId, "#");
    }
    return lines;
}

// Two devices, "A" and "B", each with its own writable folder, share one cloud folder; the game's
// side is the real manager with both modules running the cloud folder backend.
class CloudStorageBackendCloudKitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "cloudkit-test-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        root = pattern;
        cloud = root / "cloud";
        useCloudFolder(cloud.string());
        CloudStorageManager::purgeInstance();
        manager = CloudStorageManager::sharedInstance();
        manager->createModule("A", "cloudkit", Framework::PLATFORM_ALL);
        manager->createModule("B", "cloudkit", Framework::PLATFORM_ALL);
        manager->init();
        writableA = makeDevice("A");
        writableB = makeDevice("B");
        manager->addDelegate(&recorder, "");
        runFrame();
    }
    void TearDown() override
    {
        qvplatform::MainQueue::setClock({});
        qvplatform::FolderLock::setWaitLimit(qvplatform::FolderLock::kDefaultWaitLimit);
        Backend::setLockRetries(Backend::kDefaultLockAttempts, Backend::kDefaultLockRetryPause);
        CloudStorageManager::purgeInstance();
        runFrame();
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, "");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static void useCloudFolder(const std::string& folder)
    {
        qvinternal::Platform::setConfigurationKey(Backend::kFolderSetting, folder);
    }

    // Gives the module a backend made with its own writable folder, as on its own device; answers
    // the writable folder.
    std::string makeDevice(const std::string& module)
    {
        const std::string saved = std::getenv("XDG_DATA_HOME");
        setenv("XDG_DATA_HOME", (root / ("device" + module)).c_str(), 1);
        const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
        Dispatcher::disposeModule(module);
        EXPECT_TRUE(Dispatcher::createModule(module, Backend::kClassName, {{"cloudkit.debug.logs", "false"}}));
        Dispatcher::initModule(module);
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
        return writable;
    }

    Strings answers()
    {
        runFrame();
        return recorder.take();
    }
    // A download as the game makes one: open, then take what it handed over.
    void download(const std::string& module)
    {
        manager->openSnapshot("s", module);
        manager->takeSnapshot("s", module);
    }

    // The snapshot as the module knows it, with new contents written in by the client.
    CloudStorageSnapshot* edit(const std::string& module, const std::string& description, const std::string& bytes)
    {
        CloudStorageSnapshot* snapshot = manager->getSnapshot("s", module);
        EXPECT_NE(nullptr, snapshot);
        snapshot->setDescription(description);
        snapshot->setPlaytime(static_cast<int64_t>(description.size()));
        snapshot->setData(bytes.size(), const_cast<char*>(bytes.data()), true);
        return snapshot;
    }
    void save(const std::string& module, const std::string& description, const std::string& bytes)
    {
        manager->saveSnapshot(edit(module, description, bytes), module);
    }

    // A saves twice; B, which saw only the first save, saves over it. Answers what both heard.
    Strings saveOverEachOther()
    {
        manager->createSnapshot("s", "A");
        answers();
        save("A", "a1", "A1");
        download("B");
        save("A", "a2", "A2");
        Strings heard = answers();
        save("B", "b1", "B1");
        for (const std::string& line : answers()) {
            heard.push_back(line);
        }
        return heard;
    }

    fs::path root;
    fs::path cloud;
    std::string writableA;
    std::string writableB;
    qvtest::CloudStorageRecorder recorder;
    CloudStorageManager* manager = nullptr;
};

TEST_F(CloudStorageBackendCloudKitTest, SignsInWhenTheCloudFolderCanBeWritten)
{
    manager->login("A");
    manager->logout("A");
    EXPECT_EQ((Strings{"A login", "A logout"}), answers());
    EXPECT_TRUE(manager->isCloudStorageAvailable("A"));
    EXPECT_EQ(fs::perms::owner_all, fs::status(cloud).permissions() & fs::perms::all);

    // A folder that cannot be made: under a plain file.
    writeFile(root / "file", "x");
    useCloudFolder((root / "file" / "cloud").string());
    makeDevice("A");
    runFrame();
    EXPECT_FALSE(manager->isCloudStorageAvailable("A"));
    manager->login("A");
    EXPECT_EQ((Strings{"A loginFailed"}), answers());
}

TEST_F(CloudStorageBackendCloudKitTest, OpeningAMissingSnapshotFailsUnlessAskedToCreateIt)
{
    manager->openSnapshot("s", "A");
    EXPECT_EQ((Strings{"A failedToOpen s"}), answers());

    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    manager->createSnapshot("s", "A");
    EXPECT_EQ((Strings{"A opened s created [|0|]"}), answers());
    EXPECT_GE(manager->getSnapshot("s", "A")->getLastModificationTimestamp(), before);
    // Made on this device only until it is saved.
    EXPECT_FALSE(fs::exists(cloud / "s.snapshot"));

    save("A", "first", "ONE");
    manager->openSnapshot("s", "B");
    EXPECT_EQ((Strings{"A saved s", "B opened s [first|5|ONE]"}), answers());
}

TEST_F(CloudStorageBackendCloudKitTest, TwoDevicesSavingOneSnapshotMeetAConflictThatResolves)
{
    // B's save over a revision it has not taken is no failure but a conflict showing both.
    EXPECT_EQ((Strings{"A saved s", "B opened s [a1|2|A1]", "A saved s",
                       "B conflict s s# local [b1|2|B1] remote [a2|2|A2]"}),
              withoutConflictIds(saveOverEachOther()));
    EXPECT_EQ("a2", manager->getSnapshot("s", "A")->getDescription());
    // It is kept on B and shown again at the next open, until it is settled.
    manager->openSnapshot("s", "B");
    Strings conflict = answers();
    ASSERT_EQ(1u, conflict.size());
    CloudStorageSnapshot* snapshot = manager->getSnapshot("s", "B");
    const std::string conflictId = snapshot->getConflictData()->getConflictIdentifier();
    EXPECT_EQ("B conflict s " + conflictId + " local [b1|2|B1] remote [a2|2|A2]", conflict[0]);

    // B keeps its own version; both devices now read it.
    CloudStorageConflictData* versions = snapshot->getConflictData();
    snapshot->setDescription(versions->getLocalDescription());
    snapshot->setData(versions->getLocalData());
    manager->resolveSnapshotConflict(snapshot, "B");
    EXPECT_EQ((Strings{"B opened s [b1|2|B1]"}), answers());
    EXPECT_EQ(nullptr, snapshot->getConflictData());
    download("A");
    save("A", "a3", "A3");
    save("B", "b2", "B2");
    EXPECT_EQ((Strings{"A opened s [b1|2|B1]", "A saved s", "B conflict s s# local [b2|2|B2] remote [a3|2|A3]"}),
              withoutConflictIds(answers()));
}

// A download becomes what the device's saves are based on only once the client took its data: a
// save after a download it could not use meets the cloud's revision as a conflict.
TEST_F(CloudStorageBackendCloudKitTest, ADownloadIsTheBaseOnlyOnceTaken)
{
    manager->createSnapshot("s", "A");
    answers();
    save("A", "a1", "A1");
    manager->openSnapshot("s", "B");
    EXPECT_EQ((Strings{"A saved s", "B opened s [a1|2|A1]"}), answers());
    save("B", "b1", "B1");
    EXPECT_EQ((Strings{"B conflict s s# local [b1|2|B1] remote [a1|2|A1]"}), withoutConflictIds(answers()));

    // Taking what an earlier open handed over, after the folder moved on, still bases B on the
    // revision it took, never on the newer one.
    fs::remove(writableB + "cloudstorage/s.local");
    manager->openSnapshot("s", "B");
    answers();
    save("A", "a2", "A2");
    manager->takeSnapshot("s", "B");
    save("B", "b2", "B2");
    EXPECT_EQ((Strings{"A saved s", "B conflict s s# local [b2|2|B2] remote [a2|2|A2]"}),
              withoutConflictIds(answers()));

    // Taken right after the open, the download is the base and B's save goes up.
    fs::remove(writableB + "cloudstorage/s.local");
    download("B");
    save("B", "b3", "B3");
    EXPECT_EQ((Strings{"B opened s [a2|2|A2]", "B saved s"}), answers());
    // A take without a download to take changes nothing.
    manager->takeSnapshot("s", "A");
    save("A", "a3", "A3");
    EXPECT_EQ((Strings{"A conflict s s# local [a3|2|A3] remote [b3|2|B3]"}), withoutConflictIds(answers()));
}

TEST_F(CloudStorageBackendCloudKitTest, ResolutionAfterTheFolderMovedOnReportsTheNewConflict)
{
    saveOverEachOther();
    manager->openSnapshot("s", "B");
    answers();
    CloudStorageSnapshot* snapshot = manager->getSnapshot("s", "B");
    const std::string firstConflict = snapshot->getConflictData()->getConflictIdentifier();
    save("A", "a3", "A3");
    edit("B", "mine", "M");
    manager->resolveSnapshotConflict(snapshot, "B");
    const Strings again = answers();
    ASSERT_EQ(2u, again.size());
    EXPECT_EQ("A saved s", again[0]);
    EXPECT_NE(firstConflict, snapshot->getConflictData()->getConflictIdentifier());
    EXPECT_EQ("B conflict s " + snapshot->getConflictData()->getConflictIdentifier() +
                  " local [mine|4|M] remote [a3|2|A3]",
              again[1]);
}

TEST_F(CloudStorageBackendCloudKitTest, ListDeleteAndCoverWorkOnTheFolder)
{
    // A cloud folder nobody has saved to yet is an empty cloud; the first save makes it.
    fs::remove_all(cloud);
    manager->loadSnapshots(true, "B");
    EXPECT_EQ((Strings{"B received"}), answers());

    for (const char* id : {"b", "a"}) {
        manager->createSnapshot(id, "A");
        answers();
        CloudStorageSnapshot* snapshot = manager->getSnapshot(id, "A");
        snapshot->setData(2, const_cast<char*>("xy"), true);
        manager->saveSnapshot(snapshot, "A");
        EXPECT_EQ((Strings{std::string("A saved ") + id}), answers());
    }
    writeFile(cloud / "notes.txt", "not a snapshot");
    manager->loadSnapshots(true, "B");
    EXPECT_EQ((Strings{"B received a b"}), answers());

    // The cover the game rendered on device A travels with the next save.
    writeFile(writableA + "_snapshot_a.png", "PNGBYTES");
    manager->saveSnapshot(manager->getSnapshot("a", "A"), "A");
    answers();
    EXPECT_EQ("PNGBYTES", readFile(cloud / "_snapshot_a.png"));
    manager->deleteSnapshot(manager->getSnapshot("a", "B"), "B");
    manager->deleteSnapshot(manager->getSnapshot("a", "A"), "A");
    EXPECT_EQ((Strings{"B deleted a", "A failedToDelete a"}), answers());
    EXPECT_FALSE(fs::exists(cloud / "a.snapshot"));
    EXPECT_FALSE(fs::exists(cloud / "_snapshot_a.png"));
}

TEST_F(CloudStorageBackendCloudKitTest, CoverImagesAnswerWithOrWithoutBytes)
{
    writeFile(cloud / "_snapshot_a.png", "PNGBYTES");
    // The answers as they leave the dispatcher (configuring it anew drops the manager's backends).
    qvtest::RawReceiver raw;
    Dispatcher::configure(raw.receiverId);
    makeDevice("A");
    Dispatcher::requestCoverImage("A", "a");
    Dispatcher::requestCoverImage("A", "b");
    Dispatcher::requestCoverImage("A", "../cloud/a");
    runFrame();
    EXPECT_EQ((Strings{"16 A a [PNGBYTES]", "16 A b", "16 A ../cloud/a"}), raw.take());
}

TEST_F(CloudStorageBackendCloudKitTest, DamagedSnapshotFilesAnswerFailure)
{
    manager->createSnapshot("s", "A");
    answers();
    save("A", "good", "0123456789");
    answers();
    const std::string good = readFile(cloud / "s.snapshot");
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x20;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 3)},
        {"cut to the header", good.substr(0, 8)},
        {"empty", ""},
        {"a changed byte", flipped},
        {"a trailing byte", good + "!"},
    };
    for (const auto& entry : cases) {
        writeFile(cloud / "s.snapshot", entry.bytes);
        manager->openSnapshot("s", "B");
        manager->createSnapshot("s", "B");
        save("A", "over", "X");
        manager->loadSnapshots(true, "B");
        EXPECT_EQ((Strings{"B failedToOpen s", "B failedToOpen s", "A failedToSave s", "B received"}), answers())
            << entry.name;
        EXPECT_EQ(entry.bytes, readFile(cloud / "s.snapshot")) << entry.name;
        manager->openSnapshot("s", "A");
        answers();
        ASSERT_NE(nullptr, manager->getSnapshot("s", "A")) << entry.name;
    }
}

TEST_F(CloudStorageBackendCloudKitTest, SnapshotIdsThatWouldLeaveTheFolderAreRefused)
{
    for (const std::string id : {"../escape", "a/b", "a\\b", "..", ""}) {
        manager->createSnapshot(id, "A");
        EXPECT_EQ((Strings{"A failedToOpen " + id}), answers()) << id;
        Dispatcher::saveSnapshot("A", id, "d", 1, {'x'});
        Dispatcher::deleteSnapshot("A", id);
        EXPECT_EQ((Strings{"A failedToSave " + id, "A failedToDelete " + id}), answers()) << id;
    }
    EXPECT_FALSE(Backend::isValidSnapshotId(std::string("a\0b", 3)));
    EXPECT_TRUE(Backend::isValidSnapshotId("slot.1 profile"));
    EXPECT_FALSE(fs::exists(root / "escape.snapshot"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(cloud), fs::directory_iterator()));
    EXPECT_TRUE(fs::exists(cloud / qvplatform::CloudFolder::kLockFile));
}

TEST_F(CloudStorageBackendCloudKitTest, HostileFilesInTheFolderAreRefusedWithoutBlocking)
{
    manager->createSnapshot("s", "A");
    answers();
    save("A", "mine", "M");
    answers();
    const std::string saved = readFile(cloud / "s.snapshot");
    writeFile(root / "outside", "precious");
    fs::create_symlink(root / "outside", cloud / "link.snapshot");
    fs::create_symlink("/dev/zero", cloud / "zero.snapshot");
    ASSERT_EQ(0, mkfifo((cloud / "fifo.snapshot").c_str(), 0600));
    ASSERT_EQ(0, mkfifo((cloud / "_snapshot_s.png").c_str(), 0600));
    manager->loadSnapshots(true, "B");
    for (const char* id : {"link", "zero", "fifo"}) {
        manager->openSnapshot(id, "B");
    }
    EXPECT_EQ((Strings{"B received s", "B failedToOpen link", "B failedToOpen zero", "B failedToOpen fifo"}),
              answers());

    qvtest::RawReceiver raw;
    Dispatcher::configure(raw.receiverId);
    makeDevice("A");
    Dispatcher::requestCoverImage("A", "s");
    // A save over a planted link is refused; the file it points at stays as it was.
    Dispatcher::saveSnapshot("A", "link", "d", 1, {'x'});
    runFrame();
    EXPECT_EQ((Strings{"16 A s", "10 A link"}), raw.take());
    EXPECT_EQ("precious", readFile(root / "outside"));
    EXPECT_EQ(saved, readFile(cloud / "s.snapshot"));
}

TEST_F(CloudStorageBackendCloudKitTest, ARevisionAtTheEndOfTheCounterIsSavedOverLikeAnyOther)
{
    qvplatform::CloudSnapshotFile last;
    last.revision = INT64_MAX;
    last.writeId = 7;
    last.description = "far";
    last.data = {'F'};
    ASSERT_TRUE(last.write((cloud / "s.snapshot").string()));
    download("A");
    download("B");
    ASSERT_EQ((Strings{"A opened s [far|0|F]", "B opened s [far|0|F]"}), answers());
    save("A", "a1", "A1");
    save("B", "b1", "B1");
    EXPECT_EQ((Strings{"A saved s", "B conflict s s# local [b1|2|B1] remote [a1|2|A1]"}),
              withoutConflictIds(answers()));
    qvplatform::CloudSnapshotFile now;
    bool missing = false;
    ASSERT_TRUE(now.read((cloud / "s.snapshot").string(), &missing));
    EXPECT_EQ(INT64_MAX, now.revision);
    EXPECT_EQ("a1", now.description);

    // B hears of A's save as a conflict and can still settle it.
    manager->openSnapshot("s", "B");
    answers();
    CloudStorageSnapshot* snapshot = manager->getSnapshot("s", "B");
    ASSERT_NE(nullptr, snapshot->getConflictData());
    snapshot->setDescription(snapshot->getConflictData()->getLocalDescription());
    snapshot->setData(snapshot->getConflictData()->getLocalData());
    manager->resolveSnapshotConflict(snapshot, "B");
    EXPECT_EQ((Strings{"B opened s [b1|2|B1]"}), answers());
}

// Another copy keeps the folder's lock: the operation waits for a later run of the main queue and
// goes through once the lock is free; only when no attempt had it does the client hear a failure.
// A later operation on the snapshot takes the place of one still waiting. A lock file that was
// replaced by a folder is made anew.
TEST_F(CloudStorageBackendCloudKitTest, AnOperationThatFindsTheFolderBusyIsTriedAgainBeforeItFails)
{
    double clock = 100.0;
    qvplatform::MainQueue::setClock([&clock] { return clock; });
    qvplatform::FolderLock::setWaitLimit(0);
    Backend::setLockRetries(3, 1.0);
    manager->createSnapshot("s", "A");
    answers();
    // The lock as another copy holds it.
    auto holdLock = [&] {
        return std::unique_ptr<qvplatform::FolderLock>(
            new qvplatform::FolderLock(qvplatform::CloudFolder::lock(cloud.string())));
    };
    auto afterPause = [&](bool releaseFirst, std::unique_ptr<qvplatform::FolderLock>& held) {
        if (releaseFirst) {
            held.reset();
        }
        clock += 1.0;
        runFrame();
        return answers();
    };
    auto stored = [&] {
        qvplatform::CloudSnapshotFile file;
        bool missing = false;
        return file.read((cloud / "s.snapshot").string(), &missing) ? file.description : std::string("none");
    };

    auto held = holdLock();
    ASSERT_TRUE(held->isLocked());
    save("A", "a1", "A1");
    EXPECT_EQ(Strings{}, answers());
    EXPECT_EQ(Strings{}, afterPause(false, held));
    EXPECT_EQ((Strings{"A saved s"}), afterPause(true, held));
    EXPECT_EQ("a1", stored());

    held = holdLock();
    save("A", "a2", "A2");
    EXPECT_EQ(Strings{}, answers());
    EXPECT_EQ(Strings{}, afterPause(false, held));
    EXPECT_EQ((Strings{"A failedToSave s"}), afterPause(false, held));
    EXPECT_EQ(Strings{}, afterPause(false, held));
    EXPECT_EQ("a1", stored());

    save("A", "a3", "A3");
    save("A", "a4", "A4");
    EXPECT_EQ(Strings{}, answers());
    EXPECT_EQ((Strings{"A saved s"}), afterPause(true, held));
    EXPECT_EQ(Strings{}, afterPause(false, held));
    EXPECT_EQ("a4", stored());

    const fs::path lockFile = cloud / qvplatform::CloudFolder::kLockFile;
    fs::remove(lockFile);
    fs::create_directory(lockFile);
    writeFile(lockFile / "inside", "x");
    save("A", "a5", "A5");
    EXPECT_EQ((Strings{"A saved s"}), answers());
    EXPECT_EQ("a5", stored());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
    EXPECT_EQ("x", readFile(cloud / (std::string(qvplatform::CloudFolder::kLockFile) + ".planted.1") / "inside"));
}

}  // namespace
}  // namespace qvutil
