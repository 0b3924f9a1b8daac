/*
 * Drives one cloud adapter through uploads, downloads, deletes and conflicts, with the test
 * playing the part of the storage module. A request on the adapter leaves a line in calls, the
 * test answers through deliver or receive, and the listener's notifications are collected by a
 * Recorder. Both logs are emptied when read, so an expectation covers just what happened since the
 * last read. Login, enabling and fetching are held by the manager, while the request and the
 * snapshot belong to the adapter.
 */
#include "game/util/CloudDataAdapter.h"
#include "game/util/CloudSyncManager.h"

#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ostrevia::CloudDataAdapter;
using ostrevia::CloudSyncAdapter;
using qvtest::Strings;
using Snapshot = qvutil::CloudStorageSnapshot;
using State = CloudSyncAdapter::CloudDataState;

const char* const kModule = "Rec";

// Replaces the login and enabled queries with plain fields, so a test can change either one in the
// middle of a request.
class TestManager : public ostrevia::CloudSyncManager
{
public:
    TestManager() : CloudSyncManager(kModule, Flags()) {}

    bool isCloudStorageEnabled() const override { return enabled; }
    void setCloudStorageEnabled(bool on) override { enabled = on; }
    bool isLoggedIn() const override { return loggedIn; }

    bool enabled = true;
    bool loggedIn = true;
};

// Opens the machine's inner steps, to set up any combination of request and snapshot.
class OpenAdapter : public CloudDataAdapter
{
public:
    using CloudDataAdapter::CloudDataAdapter;
    using CloudSyncAdapter::setCurrentSnapshot;
    using CloudSyncAdapter::setRequest;
};

// Writes every listener call as one line.
class Recorder : public ostrevia::CloudDataAdapterListener
{
public:
    // The numbers are CloudDataState values: 1 is disabled, 3 no snapshot, 4 snapshot, 5 fetching,
    // 6 uploading, 7 downloading and 9 resolving a conflict.
    void onStateChanged(CloudDataAdapter*, State state) override { add("state " + std::to_string(state)); }
    void onMetaDataReceived(CloudDataAdapter*, const ostrevia::SnapshotMetaData* meta) override
    {
        // The adapter reports null metadata when a list holds no snapshot of its name.
        add(meta != nullptr ? "meta " + meta->snapshotId + " " + meta->description : "meta null");
    }
    void onDataReceived(CloudDataAdapter*, Snapshot* snapshot) override { add("data " + qvtest::name(snapshot)); }
    void onDataReceiveFailed(CloudDataAdapter*) override { add("receiveFailed"); }
    void onDataSent(CloudDataAdapter*) override { add("sent"); }
    void onDataSendFailed(CloudDataAdapter*) override { add("sendFailed"); }
    void onConflictOccured(CloudDataAdapter*, Snapshot* snapshot) override { add("conflict " + qvtest::name(snapshot)); }
    void onSnapshotDeleted(CloudDataAdapter*) override { add("deleted"); }
    void onSnapshotDeleteFailed(CloudDataAdapter*) override { add("deleteFailed"); }

    Strings take() { return std::exchange(lines, {}); }

    std::string tag;
    // Optional log common to several recorders. It shows the order between listeners, which their
    // separate lines cannot; tag tells them apart there.
    std::vector<std::string>* shared = nullptr;

private:
    void add(const std::string& line)
    {
        lines.push_back(line);
        if (shared != nullptr) {
            shared->push_back(tag + " " + line);
        }
    }

    Strings lines;
};

// The machine against a scripted module: the module's operations land in `calls`, its answers are
// delivered by the test.
class CloudSyncAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storage = qvtest::recordingManager(&calls);
        manager = std::make_unique<TestManager>();
        manager->initCloudStorage();
        adapter = manager->createDataAdapter("s");
        adapter->addListener(&recorder);
    }
    void TearDown() override
    {
        // The adapter and manager go before the snapshots are released, so the fixture's
        // references last as long as either of them. A test may already have emptied the adapter,
        // and resetting it again does nothing.
        adapter.reset();
        manager.reset();
        for (Snapshot* snapshot : snapshots) {
            snapshot->release();
        }
        qvutil::CloudStorageManager::purgeInstance();
    }

    // The fixture keeps the reference that comes with new and releases it in TearDown. Tests must
    // not release the result, and can compare its address until they end.
    Snapshot* snapshot(const std::string& id, const std::string& description = "d")
    {
        snapshots.push_back(new Snapshot(kModule, id, description, 7, 100));
        return snapshots.back();
    }
    Snapshot* withBytes(Snapshot* target, const std::string& bytes)
    {
        target->setData(bytes.size(), const_cast<char*>(bytes.data()), true);
        return target;
    }
    static void withConflict(Snapshot* target)
    {
        target->setConflictData(qvutil::CloudStorageConflictData::create("c1"));
    }

    // Hands the answer to every delegate of the module, as the framework does.
    template <class Call>
    void deliver(Call call)
    {
        for (qvutil::CloudStorageDelegate* delegate : storage->getDelegates(kModule)) {
            call(delegate);
        }
    }
    // An empty list is a valid answer meaning that the cloud holds no snapshots; it is not a
    // failure.
    void receive(const std::vector<Snapshot*>& list)
    {
        deliver([&](qvutil::CloudStorageDelegate* d) { d->onReceivedSnapshots(kModule, list); });
    }

    Strings takeCalls() { return std::exchange(calls, {}); }

    Strings calls;
    qvutil::CloudStorageManager* storage = nullptr;
    std::unique_ptr<TestManager> manager;
    std::shared_ptr<CloudDataAdapter> adapter;
    Recorder recorder;
    std::vector<Snapshot*> snapshots;
};

TEST_F(CloudSyncAdapterTest, StateFollowsTheFirstRuleThatApplies)
{
    enum SnapshotKind { NONE, PLAIN, CONFLICT };
    struct Case {
        bool loggedIn;
        bool enabled;
        bool fetching;
        CloudSyncAdapter::Request request;
        SnapshotKind snapshot;
        State expected;
    };
    // The rows run from the strongest rule to the weakest, with the conditions of weaker rules
    // left on to show that they lose. The first row is also disabled, fetching, uploading and in
    // conflict, yet reports only the missing login. A delete has no state of its own and shows as
    // fetching.
    const Case cases[] = {
        {false, false, true, CloudSyncAdapter::REQUEST_UPLOAD, CONFLICT, CloudSyncAdapter::STATE_NOT_LOGGED_IN},
        {true, false, true, CloudSyncAdapter::REQUEST_UPLOAD, CONFLICT, CloudSyncAdapter::STATE_DISABLED},
        {true, true, true, CloudSyncAdapter::REQUEST_UPLOAD, CONFLICT, CloudSyncAdapter::STATE_FETCHING},
        {true, true, false, CloudSyncAdapter::REQUEST_DOWNLOAD, CONFLICT, CloudSyncAdapter::STATE_DOWNLOADING},
        {true, true, false, CloudSyncAdapter::REQUEST_UPLOAD, NONE, CloudSyncAdapter::STATE_UPLOADING},
        {true, true, false, CloudSyncAdapter::REQUEST_RESOLVE_CONFLICT, CONFLICT,
         CloudSyncAdapter::STATE_RESOLVING_CONFLICT},
        {true, true, false, CloudSyncAdapter::REQUEST_DELETE, PLAIN, CloudSyncAdapter::STATE_FETCHING},
        {true, true, false, CloudSyncAdapter::REQUEST_NONE, NONE, CloudSyncAdapter::STATE_NO_SNAPSHOT},
        {true, true, false, CloudSyncAdapter::REQUEST_NONE, PLAIN, CloudSyncAdapter::STATE_SNAPSHOT},
        {true, true, false, CloudSyncAdapter::REQUEST_NONE, CONFLICT, CloudSyncAdapter::STATE_CONFLICT},
    };
    for (const Case& c : cases) {
        // A new adapter for each row, built directly and not through the manager's sharing by
        // name, so no request or snapshot carries over. The manager is common to the rows, which
        // is why each row sets all three of its flags.
        OpenAdapter open(manager.get(), "s");
        manager->loggedIn = c.loggedIn;
        manager->enabled = c.enabled;
        manager->setFetchingSnapshots(c.fetching);
        open.setRequest(c.request);
        if (c.snapshot != NONE) {
            Snapshot* current = snapshot("s");
            if (c.snapshot == CONFLICT) {
                withConflict(current);
            }
            open.setCurrentSnapshot(current);
        }
        // The row number is the distance from the array's start, which works only because c is a
        // reference into the array and not a copy.
        EXPECT_EQ(c.expected, open.getState()) << "case " << (&c - cases);
    }
}

TEST_F(CloudSyncAdapterTest, ANewRequestReplacesTheOpenOne)
{
    adapter->requestData();
    EXPECT_EQ((Strings{"state 3", "state 7"}), recorder.take());
    // No snapshot is known yet, so the download has to ask for the list before it can open
    // anything.
    EXPECT_EQ((Strings{"load 1"}), takeCalls());
    // Nothing found: the download stays open.
    receive({});
    EXPECT_EQ((Strings{"meta null"}), recorder.take());

    // A second download is not a failure of the first.
    adapter->requestData();
    EXPECT_EQ((Strings{"state 3", "state 7"}), recorder.take());
    EXPECT_EQ(CloudSyncAdapter::REQUEST_DOWNLOAD, adapter->getCurrentRequest());

    // An upload ends the download as failed first.
    adapter->sendData(ostrevia::DataBuffer(std::string("bytes")), ostrevia::SnapshotMetaData::createEmpty());
    // State 5 and not 6: the upload is the open request, but it waits for a new list, and fetching
    // outranks uploading.
    EXPECT_EQ((Strings{"receiveFailed", "state 5"}), recorder.take());
    EXPECT_EQ(CloudSyncAdapter::REQUEST_UPLOAD, adapter->getCurrentRequest());

    // With cloud saving off every request fails at once.
    manager->enabled = false;
    // Ends the list request that the upload started, without delivering an answer to it.
    manager->setFetchingSnapshots(false);
    adapter->requestData();
    // The open upload fails first, then the state drops to disabled, and last the new download
    // fails as well.
    EXPECT_EQ((Strings{"sendFailed", "state 1", "receiveFailed"}), recorder.take());
    adapter->sendData(ostrevia::DataBuffer(std::string("x")), ostrevia::SnapshotMetaData::createEmpty());
    // No state line this time, since the adapter was already disabled.
    EXPECT_EQ((Strings{"sendFailed"}), recorder.take());
    EXPECT_FALSE(adapter->isSyncing());
    EXPECT_EQ(CloudSyncAdapter::STATE_DISABLED, adapter->getState());
}

TEST_F(CloudSyncAdapterTest, TheListKeepsTheLaterSnapshotOfTheNameAndLeavesOthersAlone)
{
    Snapshot* earlier = snapshot("s", "first");
    Snapshot* later = snapshot("s", "second");
    receive({earlier, snapshot("other"), later});
    // One metadata line for two matching snapshots: the list is searched to its end before
    // listeners are told. The empty calls below show that a list alone opens nothing.
    EXPECT_EQ((Strings{"meta s second", "state 4"}), recorder.take());
    EXPECT_EQ(later, adapter->getCurrentSnapshot());
    EXPECT_EQ((Strings{}), takeCalls());
}

TEST_F(CloudSyncAdapterTest, OnlyOneListRequestIsOnItsWayAndAFailureEndsIt)
{
    auto second = manager->createDataAdapter("t");
    adapter->fetch();
    second->fetch();
    // The fetching flag is the manager's, so the second adapter joins the request already under
    // way and shows the same state.
    EXPECT_EQ((Strings{"load 1"}), takeCalls());
    EXPECT_EQ(CloudSyncAdapter::STATE_FETCHING, second->getState());

    deliver([](qvutil::CloudStorageDelegate* d) { d->onFailedToReceiveSnapshots(kModule); });
    EXPECT_FALSE(manager->isFetchingSnapshots());
    EXPECT_EQ(CloudSyncAdapter::STATE_NO_SNAPSHOT, second->getState());
    adapter->fetch();
    // The failure cleared the flag; had it stayed set, this fetch would send nothing.
    EXPECT_EQ((Strings{"load 1"}), takeCalls());
}

TEST_F(CloudSyncAdapterTest, AdaptersAreSharedByNameUntilTheLastHolderLetsGo)
{
    EXPECT_EQ(adapter, manager->createDataAdapter("s"));
    EXPECT_NE(adapter, manager->createDataAdapter("t"));
    receive({snapshot("s")});
    // Leaves an open request and a snapshot in the adapter, so that a reused one could be told
    // from a new one below.
    adapter->requestData();
    // This was the last strong reference. The manager can find an adapter by name but does not
    // keep it alive.
    adapter.reset();
    adapter = manager->createDataAdapter("s");
    EXPECT_FALSE(adapter->isSyncing());
    EXPECT_EQ(nullptr, adapter->getCurrentSnapshot());
}

TEST_F(CloudSyncAdapterTest, UploadCreatesTheMissingSnapshotAndForgetsItOnceSaved)
{
    adapter->sendData(ostrevia::DataBuffer(std::string("bytes")), ostrevia::SnapshotMetaData{"", "desc", 0, 42});
    receive({});
    // The data was sent before any list was known. It waits through the load, and since the list
    // is empty, through the opening of a new snapshot too.
    EXPECT_EQ((Strings{"load 1", "open s 1"}), takeCalls());
    Snapshot* created = snapshot("s", "");
    deliver([&](qvutil::CloudStorageDelegate* d) { d->onSnapshotOpened(kModule, created, true); });
    // The description comes from the metadata given to sendData; the snapshot just created has an
    // empty one.
    EXPECT_EQ((Strings{"save s desc 42 bytes"}), takeCalls());
    deliver([&](qvutil::CloudStorageDelegate* d) { d->onSnapshotSaved(kModule, created); });
    EXPECT_EQ((Strings{"state 3", "state 5", "meta null", "state 6", "sent", "state 3"}), recorder.take());
    EXPECT_EQ(nullptr, adapter->getCurrentSnapshot());
}

TEST_F(CloudSyncAdapterTest, ADownloadOpensTheSnapshotThenHearsTheMetadataThenTheData)
{
    Snapshot* listed = withBytes(snapshot("s", "desc"), "bytes");
    receive({listed});
    // Drops the lines caused by the list, so that the next check sees only the download's own.
    recorder.take();
    adapter->requestData();
    EXPECT_EQ((Strings{"state 7"}), recorder.take());
    // Not the bytes the list brought: only the open tells the module what this device now holds.
    EXPECT_EQ((Strings{"open s 0"}), takeCalls());
    deliver([&](qvutil::CloudStorageDelegate* d) { d->onSnapshotOpened(kModule, listed, false); });
    // The state leaves downloading only after the data was handed over, so a listener hears the
    // data while the request is still open.
    EXPECT_EQ((Strings{"meta s desc", "data s", "state 4"}), recorder.take());
    // The listener that put the data in place takes it; nothing is taken before.
    EXPECT_EQ((Strings{}), takeCalls());
    adapter->takeDownload();
    EXPECT_EQ((Strings{"take s"}), takeCalls());
}

// A failed save hands nothing over: no open follows it, which would count whatever the cloud
// holds as seen by this device.
TEST_F(CloudSyncAdapterTest, AFailedUploadIsReportedAndOpensNothing)
{
    receive({snapshot("s")});
    recorder.take();
    adapter->sendData(ostrevia::DataBuffer(std::string("bytes")), ostrevia::SnapshotMetaData{"", "desc", 0, 42});
    EXPECT_EQ((Strings{"save s desc 42 bytes"}), takeCalls());
    deliver([](qvutil::CloudStorageDelegate* d) { d->onFailedToSaveSnapshot(kModule, "s"); });
    // State 4 shows briefly because the request ends while the snapshot is still held; then the
    // snapshot is dropped and the state becomes 3. The next request therefore needs a new list.
    EXPECT_EQ((Strings{"state 6", "sendFailed", "state 4", "state 3"}), recorder.take());
    EXPECT_EQ((Strings{}), takeCalls());
}

TEST_F(CloudSyncAdapterTest, AnUploadSavesWithoutOpeningTheSnapshotFirst)
{
    // The list's snapshot holds no bytes once an earlier upload was stored.
    receive({snapshot("s")});
    takeCalls();
    adapter->sendData(ostrevia::DataBuffer(std::string("bytes")), ostrevia::SnapshotMetaData{"", "desc", 0, 42});
    EXPECT_EQ((Strings{"save s desc 42 bytes"}), takeCalls());
}

TEST_F(CloudSyncAdapterTest, AListenerMayLetGoOfTheAdapterWhenItHearsTheData)
{
    class Closer : public Recorder
    {
    public:
        void onDataReceived(CloudDataAdapter* from, Snapshot* snapshot) override
        {
            // Recorded before the reset, because from may not outlive the holder's reference by
            // more than the running notification.
            Recorder::onDataReceived(from, snapshot);
            holder->reset();
        }
        std::shared_ptr<CloudDataAdapter>* holder = nullptr;
    };
    Closer closer;
    closer.holder = &adapter;
    adapter->addListener(&closer);
    Snapshot* listed = withBytes(snapshot("s"), "bytes");
    receive({listed});
    adapter->requestData();
    deliver([&](qvutil::CloudStorageDelegate* d) { d->onSnapshotOpened(kModule, listed, false); });
    EXPECT_EQ(nullptr, adapter);
    // This recorder was never emptied, so the first two lines are from the list. The final state 4
    // arrives after the holder let go, so the adapter has to stay alive until its notifications
    // are finished.
    EXPECT_EQ((Strings{"meta s d", "state 4", "state 7", "meta s d", "data s", "state 4"}), closer.take());
}

TEST_F(CloudSyncAdapterTest, ADeleteNeedsAKnownSnapshotAndReportsTheAnswer)
{
    adapter->deleteInCloud();
    // Without a snapshot there is nothing to delete, and the request must not stay open waiting
    // for an answer.
    EXPECT_FALSE(adapter->isSyncing());
    Snapshot* known = withBytes(snapshot("s"), "bytes");
    receive({known});
    recorder.take();
    adapter->deleteInCloud();
    EXPECT_EQ((Strings{"delete s"}), takeCalls());
    deliver([&](qvutil::CloudStorageDelegate* d) { d->onSnapshotDeleted(kModule, known); });
    EXPECT_EQ((Strings{"state 5", "deleted", "state 3"}), recorder.take());
}

TEST_F(CloudSyncAdapterTest, AFailedResolutionIsReported)
{
    Snapshot* conflicted = snapshot("s");
    withConflict(conflicted);
    receive({conflicted});
    recorder.take();
    adapter->resolveConflict(qvutil::KTData::create(1, const_cast<char*>("m"), true),
                             ostrevia::SnapshotMetaData{"", "mine", 0, 3});
    EXPECT_EQ((Strings{"resolve s c1"}), takeCalls());
    // The new description is written to the snapshot along with the request, before the module has
    // answered.
    EXPECT_EQ("mine", conflicted->getDescription());
    // The module answers a resolution as it does an open, so its failure reaches listeners as
    // receiveFailed, not sendFailed.
    deliver([](qvutil::CloudStorageDelegate* d) { d->onFailedToOpenSnapshot(kModule, "s"); });
    EXPECT_EQ((Strings{"state 9", "receiveFailed", "state 3"}), recorder.take());
}

TEST_F(CloudSyncAdapterTest, ListenersThatLeaveDuringANotificationAreNotVisited)
{
    // The most recent listener is told first; it sends the first one away.
    class Leaver : public Recorder
    {
    public:
        void onDataSendFailed(CloudDataAdapter* from) override
        {
            Recorder::onDataSendFailed(from);
            // Removes a listener still waiting its turn and then the one being called, the two
            // cases that could upset a walk over the list.
            from->removeListener(victim);
            from->removeListener(this);
        }
        Recorder* victim = nullptr;
    };
    Strings order;
    Recorder second;
    Leaver last;
    recorder.tag = "first";
    second.tag = "second";
    last.tag = "last";
    recorder.shared = second.shared = last.shared = &order;
    last.victim = &recorder;
    adapter->addListener(&second);
    adapter->addListener(&last);
    adapter->sendData(ostrevia::DataBuffer(std::string("x")), ostrevia::SnapshotMetaData::createEmpty());
    // Forgets the lines from starting the upload; only the failure's order matters.
    order.clear();
    manager->enabled = false;
    adapter->failAnySyncRequests();
    // Three listeners were registered, but the first one hears nothing, and the last one misses
    // the state change that follows its own removal.
    EXPECT_EQ((Strings{"last sendFailed", "second sendFailed", "second state 1"}), order);
}

} // namespace
