/*
 * Drives the shared manager from both ends and compares the logs. Native callbacks go in through
 * deliver, delegate events come out in the recorder, and operations that reach the module's
 * connector land in calls. Most cases first push a snapshot with record, because events about a
 * snapshot the manager does not know are dropped. The fixture builds a new manager for each test
 * and purges it afterwards.
 */
#include "framework/services/cloudstorage/CloudStorageBackendDummy.h"
#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

namespace qvutil {
namespace {

using qvtest::block;
using qvtest::runFrame;
using qvtest::Strings;

// The manager's connector writes through a pointer to calls and its delegate is the recorder
// member, so both must outlive the manager.
class CloudStorageManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }
    void SetUp() override
    {
        manager = qvtest::recordingManager(&calls);
        manager->addDelegate(&recorder, "Rec");
    }
    void TearDown() override
    {
        // Purging comes first, while calls and recorder still exist. The frame then runs whatever
        // was left in the queues.
        CloudStorageManager::purgeInstance();
        runFrame();
    }

    // Delivers a callback as the native message handler does, freeing the bytes unless kept.
    bool deliver(int callbackId, const Strings& arguments, const std::string& bytes = "", bool withBytes = true,
                 const std::string& module = "Rec")
    {
        // Without bytes the manager gets a null pointer and a count of 0, the same as a native
        // answer that carries no data.
        char* data = withBytes && !bytes.empty() ? block(bytes) : nullptr;
        const unsigned long count = data != nullptr ? bytes.size() : 0;
        const bool kept = manager->onNativeCallback(callbackId, module, arguments, count, data);
        // A true answer means that the manager now owns the block. After false it is still ours
        // and must be freed here, once.
        if (!kept) {
            delete[] data;
        }
        return kept;
    }
    // Sends callback 15 with id, description, playtime and modification time, so "a" becomes
    // "about a", 12 and "data". The bytes must not be empty, since a record without bytes answers
    // false and would fail the expectation.
    void record(const std::string& id, const std::string& bytes = "data")
    {
        EXPECT_TRUE(deliver(15, {id, "about " + id, "12", "1700000000"}, bytes));
    }
    // Joins the identifiers in the order the manager returns them. Nothing is sorted here, so the
    // tests see the manager's own order.
    std::string listed()
    {
        std::string text;
        for (CloudStorageSnapshot* snapshot : manager->getSnapshots("Rec")) {
            text += (text.empty() ? "" : " ") + snapshot->getSnapshotIdentifier();
        }
        return text;
    }

    Strings calls;
    qvtest::CloudStorageRecorder recorder;
    CloudStorageManager* manager = nullptr;
};

// Callbacks 17 and 18 only store the local and the remote version. The delegate hears of them when
// callback 8 names the same conflict.
TEST_F(CloudStorageManagerTest, ConflictRecordsThenTheConflictEventDeliverBothVersions)
{
    record("a");
    EXPECT_TRUE(deliver(17, {"c1", "a", "mine", "5", "100"}, "LOCAL"));
    EXPECT_TRUE(deliver(18, {"c1", "a", "theirs", "7", "200"}, "REMOTE"));
    // Here the snapshot id comes first and the conflict id second, the reverse of callbacks 17 and
    // 18.
    deliver(8, {"a", "c1"});
    EXPECT_EQ((Strings{"Rec conflict a c1 local [mine|5|LOCAL] remote [theirs|7|REMOTE]"}), recorder.take());
    // The recorder leaves the timestamps out of its line, so they are checked on their own.
    EXPECT_EQ(100, manager->getSnapshot("a", "Rec")->getConflictData()->getLocalTimestamp());
    EXPECT_EQ(200, manager->getSnapshot("a", "Rec")->getConflictData()->getRemoteTimestamp());

    // A later local version with a new conflict id replaces the whole conflict.
    EXPECT_TRUE(deliver(17, {"c2", "a", "again", "9", "300"}, "L2"));
    deliver(8, {"a", "c2"});
    // The remote half of c1 must not survive under c2: its description is empty, its playtime 0
    // and its data null.
    EXPECT_EQ((Strings{"Rec conflict a c2 local [again|9|L2] remote [|0|null]"}), recorder.take());
}

TEST_F(CloudStorageManagerTest, ConflictEventsThatDoNotMatchTheRecordsCallNoDelegate)
{
    struct Case {
        const char* name;
        bool withRecords;
        const char* conflictId;
    } cases[] = {{"before the records", false, "c1"}, {"another conflict id", true, "c9"}};
    for (const Case& entry : cases) {
        // The record also clears conflict data, so every case starts from a snapshot without a
        // conflict.
        record("a");
        if (entry.withRecords) {
            deliver(17, {"c1", "a", "mine", "5", "100"}, "L");
            deliver(18, {"c1", "a", "theirs", "7", "200"}, "R");
        }
        deliver(8, {"a", entry.conflictId});
        EXPECT_TRUE(recorder.take().empty()) << entry.name;
    }
}

TEST_F(CloudStorageManagerTest, ResolutionIsForwardedOnlyWhileConflictDataExists)
{
    record("a");
    deliver(17, {"c1", "a", "mine", "5", "100"}, "L");
    CloudStorageSnapshot* snapshot = manager->getSnapshot("a", "Rec");
    calls.clear();
    manager->resolveSnapshotConflict(snapshot, "Rec");
    EXPECT_EQ((Strings{"resolve a c1"}), calls);

    // A new record keeps the snapshot object but drops its conflict, so the old pointer is still
    // valid and there is nothing left to resolve.
    calls.clear();
    record("a");
    EXPECT_EQ(nullptr, snapshot->getConflictData());
    manager->resolveSnapshotConflict(snapshot, "Rec");
    manager->resolveSnapshotConflict(nullptr, "Rec");
    EXPECT_TRUE(calls.empty());
}

TEST_F(CloudStorageManagerTest, ListKeepsOnlyTheListedKnownSnapshotsSortedWithoutConflictEntries)
{
    for (const char* id : {"c", "b", "conflict://b", "a"}) {
        record(id);
    }
    EXPECT_EQ("a b c", listed());
    deliver(4, {"b", "never-pushed", "a", "conflict://b"});
    EXPECT_EQ((Strings{"Rec received a b"}), recorder.take());
    EXPECT_EQ(nullptr, manager->getSnapshot("c", "Rec"));
    EXPECT_EQ(nullptr, manager->getSnapshot("never-pushed", "Rec"));
    EXPECT_NE(nullptr, manager->getSnapshot("conflict://b", "Rec"));

    // An empty list is a valid answer, not a failure. The delegate is still called, and every
    // snapshot is gone.
    deliver(4, {});
    EXPECT_EQ((Strings{"Rec received"}), recorder.take());
    EXPECT_EQ(nullptr, manager->getSnapshot("a", "Rec"));
}

TEST_F(CloudStorageManagerTest, SignOutForgetsEverySnapshotUntilItsRecordComesAgain)
{
    record("a");
    record("b");
    deliver(2, {});
    // The open event for "a" must stay silent, as callback 2 has just removed that snapshot.
    deliver(6, {"a", "0"});
    EXPECT_EQ((Strings{"Rec logout"}), recorder.take());
    EXPECT_EQ("", listed());

    record("a", "fresh");
    deliver(6, {"a", "1"});
    EXPECT_EQ((Strings{"Rec opened a created [about a|12|fresh]"}), recorder.take());
}

// Callers may hold a snapshot pointer across records: the manager changes the object in place
// instead of replacing it.
TEST_F(CloudStorageManagerTest, SecondRecordUpdatesTheSameSnapshotAndClearsItsConflict)
{
    record("a", "old");
    CloudStorageSnapshot* first = manager->getSnapshot("a", "Rec");
    deliver(17, {"c1", "a", "mine", "5", "100"}, "L");
    EXPECT_TRUE(deliver(15, {"a", "newer", "-3", "1800000000"}, "new"));
    EXPECT_EQ(first, manager->getSnapshot("a", "Rec"));
    EXPECT_EQ("newer", first->getDescription());
    EXPECT_EQ(-3, first->getPlaytime());
    EXPECT_EQ(1800000000, first->getLastModificationTimestamp());
    EXPECT_EQ("new", qvtest::bytes(first->getDataObject()));
    EXPECT_EQ(nullptr, first->getConflictData());
}

// The answer decides who frees the bytes. If a refused record answered true, the block would leak,
// because deliver would take it as kept.
TEST_F(CloudStorageManagerTest, RecordsThatKeepNoBytesAnswerFalse)
{
    // No bytes: empty data, not missing data.
    EXPECT_FALSE(deliver(15, {"a", "d", "1", "2"}, "", false));
    ASSERT_NE(nullptr, manager->getSnapshot("a", "Rec")->getDataObject());
    EXPECT_EQ(0u, manager->getSnapshot("a", "Rec")->getDataObject()->getSize());

    struct Case {
        const char* name;
        int callbackId;
        Strings arguments;
        const char* module;
    } cases[] = {
        {"record of a module without a connector", 15, {"b", "d", "1", "2"}, "Nobody"},
        {"local version of an unknown snapshot", 17, {"c1", "unknown", "d", "1", "2"}, "Rec"},
        {"remote version of an unknown snapshot", 18, {"c1", "unknown", "d", "1", "2"}, "Rec"},
        {"record with too few texts", 15, {"b", "d", "1"}, "Rec"},
        {"conflict version with too few texts", 17, {"c1", "a", "d", "1"}, "Rec"},
    };
    // Each case carries real bytes, so false can come only from the refusal and not from a missing
    // block.
    for (const Case& entry : cases) {
        EXPECT_FALSE(deliver(entry.callbackId, entry.arguments, "bytes", true, entry.module)) << entry.name;
    }
    EXPECT_EQ(nullptr, manager->getSnapshot("b", "Rec"));
    EXPECT_EQ(nullptr, manager->getSnapshot("a", "Rec")->getConflictData());
}

// The order of the events matters. Callback 9 for "a" is reported while the snapshot exists and
// ignored after callback 11 deleted it. Failures 7, 10 and 12 pass on the bare id, so they arrive
// even for the unknown "x". Callback 7 without a text and the unused id 19 give no line.
TEST_F(CloudStorageManagerTest, EventsReachTheDelegatesOnlyForKnownSnapshots)
{
    record("a");
    const struct {
        int callbackId;
        Strings arguments;
    } events[] = {
        {0, {}}, {1, {}}, {3, {}}, {5, {}}, {6, {"a", "0"}}, {6, {"x", "1"}}, {7, {"x"}}, {7, {}},
        {9, {"a"}}, {9, {"x"}}, {10, {"x"}}, {12, {"x"}}, {13, {"a", "1"}}, {13, {"x", "1"}}, {11, {"x"}},
        {11, {"a"}}, {9, {"a"}}, {19, {"a"}},
    };
    for (const auto& event : events) {
        deliver(event.callbackId, event.arguments);
    }
    EXPECT_EQ((Strings{"Rec login", "Rec loginFailed", "Rec uiClosed", "Rec failedToReceive",
                       "Rec opened a [about a|12|data]", "Rec failedToOpen x", "Rec saved a", "Rec failedToSave x",
                       "Rec failedToDelete x", "Rec selected a 1", "Rec deleted a"}),
              recorder.take());
    EXPECT_EQ(nullptr, manager->getSnapshot("a", "Rec"));
}

TEST_F(CloudStorageManagerTest, PendingSnapshotIsTheKnownOneNamed)
{
    record("a");
    deliver(14, {"a", "1"});
    EXPECT_EQ(manager->getSnapshot("a", "Rec"), manager->getPendingSnapshot());
    // An unknown id clears the pending snapshot instead of leaving the earlier one in place.
    deliver(14, {"unknown", "1"});
    EXPECT_EQ(nullptr, manager->getPendingSnapshot());
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(CloudStorageManagerTest, OperationsReachTheModulesConnectorOnlyAfterInit)
{
    record("a", "bytes");
    CloudStorageSnapshot* snapshot = manager->getSnapshot("a", "Rec");
    // A save reads description, playtime and data from the snapshot object, so these edits show up
    // as "save a edited -4 bytes".
    snapshot->setDescription("edited");
    snapshot->setPlaytime(-4);
    manager->login("Rec");
    manager->showSnapshots("title", true, false, "Rec");
    manager->loadSnapshots(true, "Rec");
    // Creating is an open with the create flag set, "open n 1". Opening gives 0, whether by object
    // or by id, and the id need not belong to a known snapshot.
    manager->createSnapshot("n", "Rec");
    manager->openSnapshot(snapshot, "Rec");
    manager->openSnapshot("m", "Rec");
    manager->takeSnapshot("m", "Rec");
    manager->saveSnapshot(snapshot, "Rec");
    manager->deleteSnapshot(snapshot, "Rec");
    manager->requestCoverImage(snapshot, "Rec");
    manager->logout("Rec");
    // Neither a null snapshot nor an unknown module may crash or add a line.
    manager->saveSnapshot(nullptr, "Rec");
    manager->login("Unknown");
    EXPECT_TRUE(manager->isCloudStorageAvailable("Rec"));
    EXPECT_EQ((Strings{"login", "show title 1 0", "load 1", "open n 1", "open a 0", "open m 0", "take m",
                       "save a edited -4 bytes", "delete a", "cover a", "logout"}),
              calls);

    calls.clear();
    // The registered module type survives the purge, so the module can be created again. Without
    // init its operations are dropped and its queries answer false, empty or null.
    CloudStorageManager::purgeInstance();
    manager = CloudStorageManager::sharedInstance();
    manager->createModule("Rec", "recording", Framework::PLATFORM_ALL);
    manager->login("Rec");
    EXPECT_FALSE(manager->isCloudStorageAvailable("Rec"));
    EXPECT_TRUE(manager->getSnapshots("Rec").empty());
    EXPECT_EQ(nullptr, manager->getSnapshot("a", "Rec"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(CloudStorageManagerTest, TheNoOpBackendIsUnavailableAndSilent)
{
    CloudStorageManager::purgeInstance();
    manager = CloudStorageManager::sharedInstance();
    manager->createModule("Quiet", "dummy", Framework::PLATFORM_ALL);
    manager->init();
    manager->addDelegate(&recorder, "");
    EXPECT_EQ("dummy", manager->getModuleType("Quiet"));
    EXPECT_FALSE(manager->isCloudStorageAvailable("Quiet"));
    manager->login("Quiet");
    manager->loadSnapshots(true, "Quiet");
    manager->createSnapshot("a", "Quiet");
    manager->openSnapshot("a", "Quiet");
    manager->deleteSnapshot(nullptr, "Quiet");
    // Two frames, so that an answer queued during the first one would also have arrived.
    runFrame();
    runFrame();
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_TRUE(manager->getSnapshots("Quiet").empty());
}

}  // namespace
}  // namespace qvutil
