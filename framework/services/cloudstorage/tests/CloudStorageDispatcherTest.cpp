/*
 * Checks the platform half of cloud storage in both directions. The first test fires callbacks
 * through the static functions and reads what reaches a raw receiver: callback id, module, texts
 * and bytes. The second calls the CloudStorageManager_ functions and reads what a logging backend
 * writes to g_calls. Callbacks and set-up wait for the next frame, while the other operations run
 * inside the call, so the place of each runFrame is part of what is tested.
 */
#include "framework/services/cloudstorage/platform/CloudStorageManager.h"

#include "framework/services/cloudstorage/tests/CloudStorageTestSupport.h"

namespace qvutil {
namespace {

using Dispatcher = qvplatform::CloudStorageManager;
using ByteBuffer = Dispatcher::ByteBuffer;
using qvtest::runFrame;
using qvtest::Strings;

// Global because the backend is built by a factory lambda and the tests hold no pointer to it.
// SetUp empties it for each test.
Strings g_calls;

// The brackets make an empty buffer visible: no bytes give "[]", not nothing.
std::string describe(const ByteBuffer& bytes)
{
    return "[" + std::string(bytes.begin(), bytes.end()) + "]";
}

// Writes every operation it is called with.
class TestCloudBackend : public qvinternal::CloudStorageBackend {
public:
    // Accepts any module and writes no line, so creating a module leaves no trace in the expected
    // lists.
    bool initWithModuleIdentifier(const std::string&, const BackendData&) override { return true; }
    void setup() override { g_calls.push_back("setup"); }
    void dispose() override { g_calls.push_back("dispose"); }
    void login() override { g_calls.push_back("login"); }
    void logout() override { g_calls.push_back("logout"); }
    // The answer is fixed to true, so a false from CloudStorageManager_isCloudStorageAvailable
    // shows that no backend was asked.
    bool isCloudStorageAvailable() override { return true; }
    void showSnapshots(const std::string& title, bool add, bool remove) override
    {
        // std::to_string turns a bool into 0 or 1, and no space parts the two flags: true and
        // false give "show title 10".
        g_calls.push_back("show " + title + " " + std::to_string(add) + std::to_string(remove));
    }
    void loadSnapshots(bool force) override { g_calls.push_back("load " + std::to_string(force)); }
    void openSnapshot(const std::string& id, bool create) override
    {
        g_calls.push_back("open " + id + " " + std::to_string(create));
    }
    void takeSnapshot(const std::string& id) override { g_calls.push_back("take " + id); }
    void saveSnapshot(const std::string& id, const std::string& description, int64_t playtime,
                      const ByteBuffer& data) override
    {
        g_calls.push_back("save " + id + " " + description + " " + std::to_string(playtime) + " " + describe(data));
    }
    void deleteSnapshot(const std::string& id) override { g_calls.push_back("delete " + id); }
    void resolveSnapshotConflict(const std::string& id, const std::string& conflictId, const std::string& description,
                                 int64_t playtime, const ByteBuffer& data) override
    {
        g_calls.push_back("resolve " + id + " " + conflictId + " " + description + " " + std::to_string(playtime) +
                          " " + describe(data));
    }
    void requestCoverImage(const std::string& id) override { g_calls.push_back("cover " + id); }
};

class CloudStorageDispatcherTest : public ::testing::Test {
protected:
    // The factory is registered once for the suite, under the very name that the second test hands
    // to createModule.
    static void SetUpTestSuite()
    {
        Framework::startup();
        qvinternal::PlatformBackend::registerBackendClass("TestCloudBackend", []() { return new TestCloudBackend(); });
    }
    void SetUp() override
    {
        g_calls.clear();
        // Each test has a new receiver with its own id, so the dispatcher must be pointed at it
        // again every time.
        Dispatcher::configure(receiver.receiverId);
    }
    void TearDown() override
    {
        // Module state outlives the fixture. The frame after it runs what is still queued while
        // the receiver is registered, so nothing spills into the next test.
        Dispatcher::disposeModule("M");
        runFrame();
    }

    qvtest::RawReceiver receiver;
};

// Covers callback ids 0 to 18 in order, with a second call where an argument has an edge case. No
// module "M" is created here: firing needs only the configured receiver.
TEST_F(CloudStorageDispatcherTest, FireOperationsEncodeTheirArguments)
{
    Dispatcher::fireOnLoginSuccess("M");
    Dispatcher::fireOnLoginFailure("M");
    Dispatcher::fireOnLogoutSuccess("M");
    Dispatcher::fireOnSnapshotUIClosed("M");
    Dispatcher::fireOnLoadSnapshotsSuccess("M", {});
    Dispatcher::fireOnLoadSnapshotsSuccess("M", {"b", "a"});
    Dispatcher::fireOnLoadSnapshotsFailure("M");
    Dispatcher::fireOnOpenSnapshotSuccess("M", "s", true);
    Dispatcher::fireOnOpenSnapshotSuccess("M", "s", false);
    Dispatcher::fireOnOpenSnapshotFailure("M", "s");
    Dispatcher::fireOnOpenSnapshotConflict("M", "s", "c");
    Dispatcher::fireOnSaveSnapshotSuccess("M", "s");
    Dispatcher::fireOnSaveSnapshotFailure("M", "s");
    Dispatcher::fireOnDeleteSnapshotSuccess("M", "s");
    Dispatcher::fireOnDeleteSnapshotFailure("M", "s");
    Dispatcher::fireOnSnapshotSelected("M", "s", true);
    Dispatcher::fireOnPendingSnapshotReceived("M", "s", false);
    Dispatcher::fireCreateNativeSnapshot("M", "s", "desc", 0, 1700000000, {'x', 'y'});
    // An empty description still takes its place among the texts, hence the two spaces in "15 M s
    // -5 -1". Empty bytes arrive as a null pointer, so no brackets follow.
    Dispatcher::fireCreateNativeSnapshot("M", "s", "", -5, -1, {});
    Dispatcher::fireCreateNativeCoverImage("M", "s", {'p'});
    Dispatcher::fireCreateNativeCoverImage("M", "s", {});
    // Callbacks 17 and 18 carry the conflict id before the snapshot id, while callback 8 has the
    // snapshot id first. The playtime of 9000000000 does not fit in 32 bits.
    Dispatcher::fireCreateNativeConflictDataLocal("M", "c", "s", "mine", 9000000000LL, 2, {'l'});
    Dispatcher::fireCreateNativeConflictDataRemote("M", "c", "s", "theirs", -9, 3, {});
    // Nothing may be delivered inside a fire call, only in the frame.
    EXPECT_TRUE(receiver.take().empty());
    runFrame();
    EXPECT_EQ((Strings{"0 M", "1 M", "2 M", "3 M", "4 M", "4 M b a", "5 M", "6 M s 1", "6 M s 0", "7 M s", "8 M s c",
                       "9 M s", "10 M s", "11 M s", "12 M s", "13 M s 1", "14 M s 0", "15 M s desc 0 1700000000 [xy]",
                       "15 M s  -5 -1", "16 M s [p]", "16 M s", "17 M c s mine 9000000000 2 [l]",
                       "18 M c s theirs -9 3"}),
              receiver.take());
}

TEST_F(CloudStorageDispatcherTest, OperationsRunAtOnceOnTheBackendUntilItIsDisposed)
{
    // A backend name nobody registered makes creation fail and leaves no module behind, so the
    // next query answers false.
    EXPECT_FALSE(CloudStorageManager_createModule("M", "NoSuchBackend"));
    EXPECT_FALSE(CloudStorageManager_isCloudStorageAvailable("M"));
    ASSERT_TRUE(CloudStorageManager_createModule("M", "TestCloudBackend"));
    CloudStorageManager_initModule("M");
    CloudStorageManager_login("M");
    CloudStorageManager_logout("M");
    EXPECT_TRUE(CloudStorageManager_isCloudStorageAvailable("M"));
    CloudStorageManager_showSnapshots("M", "title", true, false);
    CloudStorageManager_loadSnapshots("M", true);
    CloudStorageManager_openSnapshot("M", "s", true);
    CloudStorageManager_takeSnapshot("M", "s");
    const char bytes[] = {'a', 'b', 'c'};
    CloudStorageManager_saveSnapshot("M", "s", "d", -7, 3, bytes);
    // Size 0 saves empty data though the pointer is valid, and in the next call a null pointer
    // does the same though the size is 5.
    CloudStorageManager_saveSnapshot("M", "s", "d", 1, 0, bytes);
    CloudStorageManager_saveSnapshot("M", "s", "d", 1, 5, nullptr);
    CloudStorageManager_deleteSnapshot("M", "s");
    // The size decides, not the array: 2 of the 3 bytes arrive as "[ab]".
    CloudStorageManager_resolveSnapshotConflict("M", "s", "c", "chosen", 4, 2, bytes);
    CloudStorageManager_requestCoverImage("M", "s");
    // Everything but set-up ran on this thread already.
    EXPECT_EQ((Strings{"login", "logout", "show title 10", "load 1", "open s 1", "take s", "save s d -7 [abc]", "save s d 1 []",
                       "save s d 1 []", "delete s", "resolve s c chosen 4 [ab]", "cover s"}),
              g_calls);
    g_calls.clear();
    // Set-up was queued by initModule, so it comes after operations that were called later.
    runFrame();
    EXPECT_EQ((Strings{"setup"}), g_calls);

    g_calls.clear();
    CloudStorageManager_disposeModule("M");
    EXPECT_EQ((Strings{"dispose"}), g_calls);
    CloudStorageManager_login("M");
    CloudStorageManager_openSnapshot("M", "s", false);
    EXPECT_FALSE(CloudStorageManager_isCloudStorageAvailable("M"));
    // The frame shows that calls made after disposal were dropped and not merely queued.
    runFrame();
    EXPECT_EQ((Strings{"dispose"}), g_calls);
}

}  // namespace
}  // namespace qvutil
