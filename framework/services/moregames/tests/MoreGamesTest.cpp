/*
 * Tests the more-games service from the button press to the play callback, and the download of its
 * content page. The fixture starts each test with a new manager, an empty content folder and a
 * delegate that logs play events. Manager tests go through start() and then step frames by hand,
 * because answers arrive through the main queue and the framework updates. Download tests run
 * MoreGamesThread directly against a loopback server that holds a checksum file and a zip built by
 * zipOf.
 */
#include "framework/services/moregames/MoreGamesManager.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"
#include "framework/core/WorkerThread.h"
#include "framework/core/testing/TestWindow.h"
#include "framework/platform/MainQueue.h"
#include "framework/services/moregames/platform/MGViewController.h"
#include "framework/services/moregames/platform/MoreGamesArchive.h"
#include "framework/services/moregames/platform/MoreGamesBackendRichMoreGames.h"
#include "framework/services/moregames/platform/MoreGamesManager.h"
#include "framework/services/moregames/platform/MoreGamesThread.h"
#include "framework/services/moregames/tests/LoopbackServer.h"

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {
namespace {

namespace fs = std::filesystem;
using qvplatform::MoreGamesBackendRichMoreGames;
using qvplatform::MoreGamesThread;
using Strings = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Tests compare the whole log with an expected list, so a play event that comes twice, too early
// or for the wrong module fails them. A click for module "Rich" is logged as "play Rich".
class HeardPlay : public qvutil::MoreGamesDelegate {
public:
    void onPlayButtonClicked(const std::string& m) override { log.push_back("play " + m); }
    Strings log;
};

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this as a
    // function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A zip archive of the entries, as bytes.
std::string zipOf(const Entries& entries)
{
    // The scratch file has a fixed name and is removed before the function returns, so two calls
    // must not overlap.
    const fs::path path = fs::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "made.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // The name goes in as given, which lets the tests build archives with entries such as
        // "../x" or "img/".
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, so the bytes can be read only after this.
    zipClose(zip, nullptr);
    std::string bytes = readAll(path);
    fs::remove(path);
    return bytes;
}

// A fresh more-games manager and an empty content folder for every test, in a window (the page
// draws); the desktop opener is a program that does nothing.
class MoreGamesTest : public ::testing::Test {
protected:
    // Nothing listens there: downloads from it fail at once.
    static constexpr const char* kClosedServer = "https://127.0.0.1:1";

    // The manager is purged before its folder is cleared, so that the old instance is not working
    // with content that disappears under it.
    void SetUp() override
    {
        ASSERT_NE(nullptr, testWindow());
        setenv("ASHVALE_URL_OPENER", "true", 1);
        qvutil::Framework::startup();
        qvutil::MoreGamesManager::purgeInstance();
        // The error code overload keeps remove_all from throwing when the folder cannot be
        // removed.
        std::error_code ignored;
        fs::remove_all(folder(), ignored);
        // User defaults outlive a manager, so a checksum stored by an earlier test has to be
        // overwritten here.
        kite::KTUserDefault::sharedUserDefault()->setStringForKey(MoreGamesBackendRichMoreGames::kChecksumKey, "");
    }
    // The order matters: the purge drops the manager that was given a pointer to heard, the wait
    // lets running downloads end, and the frames then run what those downloads left for the main
    // thread.
    void TearDown() override
    {
        qvutil::MoreGamesManager::purgeInstance();
        finishDownloads();
        frames(2);
        unsetenv("ASHVALE_URL_OPENER");
    }

    static fs::path folder() { return MoreGamesBackendRichMoreGames::contentFolder(); }

    // The shipped module plus a rich one, "Rich", with the server address given.
    qvutil::MoreGamesManager* start(const std::string& server)
    {
        qvutil::MoreGamesManager* manager = qvutil::MoreGamesManager::sharedInstance();
        // The module and its server address have to be set before init(), which is where the
        // backend is brought up with them.
        manager->createModule("Rich", MoreGamesBackendRichMoreGames::kType, qvutil::Framework::PLATFORM_ALL);
        manager->setBackendData("Rich", MoreGamesBackendRichMoreGames::kServerKey, server,
                                qvutil::Framework::PLATFORM_ALL);
        manager->addDelegate(&heard, "");
        manager->init();
        frames(1);
        return manager;
    }

    // One frame runs the main queue first and the framework updates second, so a task that an
    // update puts on the main queue waits for the next round. That is why tests step two or three
    // frames before they look at the log.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            qvutil::Framework::processFrameworkUpdates();
        }
    }

    // Waits until the worker thread has run everything queued so far.
    static void finishDownloads()
    {
        // A scheduled function may be copied while a promise can only be moved, so the promise is
        // held by a shared pointer, which also keeps it alive until the worker is done with it.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        qvutil::WorkerThread::sharedInstance()->scheduleFunction([done]() { done->set_value(); });
        finished.wait();
    }

    static qvplatform::MGViewController* page() { return MoreGamesBackendRichMoreGames::getViewController(); }

    HeardPlay heard;
};

// The display request made before init() must be lost and not merely delayed: after three frames
// the log holds one entry, from the second request.
TEST_F(MoreGamesTest, TheDummyModuleReportsThePlayButtonAFrameLater)
{
    qvutil::MoreGamesManager* manager = qvutil::MoreGamesManager::sharedInstance();
    manager->addDelegate(&heard, "");
    manager->displayMoreGames("");
    EXPECT_TRUE(heard.log.empty());
    manager->init();
    manager->displayMoreGames("");
    // The answer must not come from inside displayMoreGames; the caller gets it on a later frame.
    EXPECT_TRUE(heard.log.empty());
    frames(3);
    EXPECT_EQ((Strings{"play MoreGames"}), heard.log);
}

TEST_F(MoreGamesTest, OnlyAnHttpsContentServerIsAccepted)
{
    struct Case {
        std::string server;
        bool rich;
    };
    // The rejected addresses cover two other schemes, a missing scheme and no address at all.
    const Case cases[] = {{"http://127.0.0.1:1", false}, {"ftp://127.0.0.1", false}, {"127.0.0.1", false},
                          {"", false}, {kClosedServer, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // SetUp runs once per test and not per case, so each case purges the manager itself. The
        // frame and the cleared log then drop what the previous case left behind.
        qvutil::MoreGamesManager::purgeInstance();
        frames(1);
        heard.log.clear();
        qvutil::MoreGamesManager* manager = start(c.server);
        EXPECT_EQ(c.rich, qvplatform::MoreGamesManager::backendFor("Rich") != nullptr);
        // Either way the game goes on.
        manager->displayMoreGames("Rich");
        frames(2);
        // The accepted server has no content in the folder yet, so it too goes straight to play
        // instead of showing a page.
        EXPECT_EQ((Strings{"play Rich"}), heard.log);
    }
}

TEST_F(MoreGamesTest, AFirstStartPlaysAtOnceAndTheContentArrivesForTheNext)
{
    qvutil::MoreGamesManager* manager = start(kClosedServer);
    manager->displayMoreGames("Rich");
    frames(2);
    EXPECT_EQ((Strings{"play Rich"}), heard.log);
    // Without a start page in the content folder there is nothing to show, so no view controller
    // is created.
    EXPECT_EQ(nullptr, page());
    finishDownloads();
    EXPECT_FALSE(fs::exists(folder() / "index.html"));

    LoopbackServer server;
    // The archive has a directory entry as well as files, so unpacking must cope with "img/"
    // before "img/a.png".
    const std::string archive = zipOf({{"index.html", "<html>games</html>"}, {"img/", ""}, {"img/a.png", "png"}});
    // The checksum file ends in a line break here, in "\n" in the next test and in nothing in the
    // one after; the worker has to accept all three.
    server.put("/ios.md5", MoreGamesThread::md5Hex(archive) + "\r\n");
    server.put("/ios.zip", archive);
    MoreGamesThread worker(server.address(), MoreGamesBackendRichMoreGames::contentFolder(), "");
    // work() is called on the test's own thread, so its result can be checked without waiting.
    ASSERT_TRUE(worker.work());
    EXPECT_EQ(MoreGamesThread::md5Hex(archive), worker.getChecksum());
    EXPECT_EQ("<html>games</html>", readAll(folder() / "index.html"));
    EXPECT_EQ("png", readAll(folder() / "img/a.png"));
    // The archive does not stay.
    EXPECT_FALSE(fs::exists(folder() / "ios.zip"));
    EXPECT_EQ(1, server.requests("/ios.zip"));
}

TEST_F(MoreGamesTest, CurrentContentIsNotDownloadedAgain)
{
    LoopbackServer server;
    const std::string archive = zipOf({{"index.html", "new"}});
    const std::string checksum = MoreGamesThread::md5Hex(archive);
    server.put("/ios.md5", checksum + "\n");
    server.put("/ios.zip", archive);
    fs::create_directories(folder());
    // The old page differs from the one in the archive, so the text read back tells whether a
    // download replaced it.
    std::ofstream(folder() / "index.html") << "old";
    // False means that nothing new was installed. The checksum file is fetched once, and the equal
    // checksum saves the request for the archive.
    EXPECT_FALSE(MoreGamesThread(server.address(), MoreGamesBackendRichMoreGames::contentFolder(), checksum).work());
    EXPECT_EQ(1, server.requests("/ios.md5"));
    EXPECT_EQ(0, server.requests("/ios.zip"));
    EXPECT_EQ("old", readAll(folder() / "index.html"));
    // Without the start page the same checksum does not count as current.
    fs::remove(folder() / "index.html");
    EXPECT_TRUE(MoreGamesThread(server.address(), MoreGamesBackendRichMoreGames::contentFolder(), checksum).work());
    EXPECT_EQ("new", readAll(folder() / "index.html"));
}

TEST_F(MoreGamesTest, ArchivesThatLeaveTheFolderOrMissTheirChecksumAreNotUnpacked)
{
    LoopbackServer server;
    // The absolute entry names this path outright. "img/../../x" goes into img and up twice, so it
    // ends at the same place as "../x".
    const fs::path outside = fs::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "x";
    const std::vector<std::pair<std::string, Entries>> archives = {
        {"parent", {{"index.html", "page"}, {"../x", "escaped"}}},
        {"absolute", {{"index.html", "page"}, {outside.string(), "escaped"}}},
        {"inner parent", {{"index.html", "page"}, {"img/../../x", "escaped"}}},
    };
    for (const auto& [label, entries] : archives) {
        SCOPED_TRACE(label);
        const std::string archive = zipOf(entries);
        // The checksum matches, so the refusal can come only from the entry names. The harmless
        // index.html stands first in each archive and must not be left behind either.
        server.put("/ios.md5", MoreGamesThread::md5Hex(archive));
        server.put("/ios.zip", archive);
        EXPECT_FALSE(MoreGamesThread(server.address(), MoreGamesBackendRichMoreGames::contentFolder(), "").work());
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(folder() / "index.html"));
        EXPECT_FALSE(fs::exists(folder() / "ios.zip"));
    }
    // An archive changed on the way.
    server.put("/ios.md5", MoreGamesThread::md5Hex("another archive"));
    // Here the entry names are fine and the checksum belongs to other bytes, so the mismatch alone
    // must stop the unpacking.
    server.put("/ios.zip", zipOf({{"index.html", "page"}}));
    EXPECT_FALSE(MoreGamesThread(server.address(), MoreGamesBackendRichMoreGames::contentFolder(), "").work());
    EXPECT_FALSE(fs::exists(folder() / "index.html"));
}

TEST_F(MoreGamesTest, EntryNamesMustStayInsideTheFolder)
{
    // Two dots are refused as a path step but accepted inside a name, as in "a..b.html". "a/.." is
    // refused although it leads back to the folder itself, and so are backslashes, drive prefixes,
    // empty steps and control characters.
    const std::pair<const char*, bool> cases[] = {
        {"index.html", true}, {"img/a.png", true},  {"img/", true},     {"a..b.html", true},
        {"", false},          {"/etc/x", false},    {"../x", false},    {"a/../../x", false},
        {"a/..", false},      {"./x", false},       {"a\\..\\x", false}, {"C:x", false},
        {"a//b", false},      {"a\nb", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(safe, qvplatform::MoreGamesArchive::isSafeEntryName(name)) << name;
    }
}

TEST_F(MoreGamesTest, WithContentThePageShowsUntilContinue)
{
    fs::create_directories(folder());
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // the manager looks for it.
    std::ofstream(folder() / "index.html") << "<html>games</html>";
    // A copy left from the last display is replaced by a fresh one.
    std::ofstream(MoreGamesBackendRichMoreGames::localRenamedPath()) << "stale";
    qvutil::MoreGamesManager* manager = start(kClosedServer);
    manager->displayMoreGames("Rich");
    frames(2);
    // An assertion and not an expectation, because the page is dereferenced on the next line.
    ASSERT_NE(nullptr, page());
    EXPECT_EQ(kite::KTDirector::sharedDirector()->getOverlayNode(), page()->getParent());
    EXPECT_EQ("<html>games</html>", readAll(MoreGamesBackendRichMoreGames::localRenamedPath()));
    EXPECT_TRUE(heard.log.empty());
    // One page at a time.
    qvplatform::MGViewController* shown = page();
    manager->displayMoreGames("Rich");
    frames(2);
    EXPECT_EQ(shown, page());
    // Continue removes the page at once, while the play event needs further frames. Two display
    // requests still give one event, since the second opened no page.
    shown->clickContinue();
    EXPECT_EQ(nullptr, page());
    frames(2);
    EXPECT_EQ((Strings{"play Rich"}), heard.log);
}

}  // namespace
}  // namespace qvtest
