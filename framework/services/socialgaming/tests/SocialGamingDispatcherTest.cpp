#include "framework/services/socialgaming/platform/SocialGamingManager.h"

#include "framework/services/socialgaming/SocialGamingConnectorObjC.h"
#include "framework/services/socialgaming/tests/SocialGamingTestSupport.h"

namespace qvutil {
namespace {

using Dispatcher = qvplatform::SocialGamingManager;
using qvtest::runFrame;
using qvtest::Strings;
using ByteBuffer = qvinternal::SocialGamingBackend::ByteBuffer;

// Global because the registered factory creates the backend and the tests hold no pointer to it.
// Lines pile up until SetUp clears them, so a later check in the same test still sees the earlier
// lines.
Strings g_calls;

// Keeps a missing buffer apart from an empty one: a null pointer gives "none", an empty buffer
// "[]", and the bytes i and m give "[im]".
std::string describe(const ByteBuffer& buffer)
{
    return buffer ? "[" + std::string(buffer->begin(), buffer->end()) + "]" : "none";
}

// Writes every operation it runs; sign-in and the request list answer with records like a real
// service does.
class TestSocialBackend : public qvinternal::SocialGamingBackend {
public:
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData&) override
    {
        // The fireOn calls below need this name to reach the right module, so it has to be stored
        // before any operation runs.
        module = moduleIdentifier;
        return true;
    }
    void setup() override { g_calls.push_back("setup"); }
    void dispose() override { g_calls.push_back("dispose"); }
    void login() override
    {
        g_calls.push_back("login");
        // The player goes first so that the login finds a record for p1. In the opposite order the
        // delegates would be told of a null player.
        Dispatcher::fireOnCreatePlayer(module, "p1", "Anna", "");
        Dispatcher::fireOnLogin(module, "p1");
    }
    void logout() override { g_calls.push_back("logout"); }
    void requestImage(const std::string& id, unsigned type, const std::string& location) override
    {
        g_calls.push_back("requestImage " + id + " " + std::to_string(type) + " " + location);
    }
    void sendScore(const std::string& leaderboardId, int64_t score) override
    {
        g_calls.push_back("sendScore " + leaderboardId + " " + std::to_string(score));
    }
    void requestScores(const std::string& leaderboardId, unsigned, unsigned, bool) override
    {
        // Only p1 has a player record, so the delegates see "Anna=7 null=3": the name Bo sent with
        // the score does not create a player.
        Dispatcher::fireOnScoresReceived(module, leaderboardId, {{"p1", "Anna", 7}, {"p2", "Bo", 3}});
    }
    void showLeaderboard(const std::string&, unsigned, unsigned) override {}
    void requestAchievements() override {}
    void unlockAchievement(const std::string&, bool) override {}
    void setAchievementProgress(const std::string&, int, bool) override {}
    void showAchievements() override {}
    void acceptRequest(const std::string&) override {}
    void dismissRequest(const std::string&) override {}
    void sendRequest(int type, const ByteBuffer& data, const ByteBuffer& image, const std::string& text) override
    {
        g_calls.push_back("sendRequest " + std::to_string(type) + " " + describe(data) + " " + describe(image) + " " +
                          text);
    }
    void getRequests(bool flag) override
    {
        auto first = qvplatform::SocialGamingRequest::createWithData(module, "r1", "p1", 2,
                                                                     std::make_shared<std::vector<char>>(3, 'x'));
        // The same recipient is added twice with different values; the test expects the second
        // pair, status 4 and consumed, to win.
        first->addRecipient("friend", 1, false);
        first->addRecipient("friend", 4, true);
        // Covers the bare case: a sender without a player record and a null data buffer.
        auto second = qvplatform::SocialGamingRequest::createWithData(module, "r2", "nobody", 0, nullptr);
        Dispatcher::fireOnReceivedRequests(module, {first, second}, flag);
    }
    void showRequests() override {}
    void showQuests(const std::string& questId) override { g_calls.push_back("showQuests " + questId); }
    void loadQuests() override
    {
        // Sent in the order q2, q1, although the delegates' line lists q1 first. The negative
        // value and the null reward check that neither is lost or refused on the way.
        Dispatcher::fireOnQuestReceived(module, "q2", "Second", "", "c2", -5, 6, "", "", 7, 8, 2, nullptr);
        Dispatcher::fireOnQuestReceived(module, "q1", "First", "d", "c1", 1, 2, "", "", 3, 4, 1,
                                        std::make_shared<std::vector<char>>(2, 'g'));
        Dispatcher::fireOnQuestsLoaded(module);
    }
    void acceptQuest(const std::string&) override {}
    void claimQuest(const std::string& questId, const std::string& claimId) override
    {
        g_calls.push_back("claimQuest " + questId + " " + claimId);
    }
    void sendQuestEvent(const std::string&, int) override {}

    std::string module;
};

class SocialGamingDispatcherTest : public ::testing::Test {
protected:
    // Runs once for the suite. Two names must agree: "testsocial" is what createModule asks for in
    // SetUp, and "TestSocialBackend" is what the connector uses to find the factory registered
    // here.
    static void SetUpTestSuite()
    {
        Framework::startup();
        qvinternal::PlatformBackend::registerBackendClass("TestSocialBackend",
                                                          []() { return new TestSocialBackend(); });
        SocialGamingManager::registerModuleType(std::make_shared<SocialGamingManager::Descriptor>(
            "testsocial",
            [](const std::string& module, const std::string& type) -> qvinternal::SocialGamingConnector* {
                return new qvinternal::SocialGamingConnectorObjC(module, type, "TestSocialBackend");
            }));
    }
    void SetUp() override
    {
        // Drops the instance of an earlier test first, so that "Net" is created anew with a
        // backend of its own.
        SocialGamingManager::purgeInstance();
        manager = SocialGamingManager::sharedInstance();
        manager->createModule("Net", "testsocial", Framework::PLATFORM_ALL);
        manager->addDelegate(&recorder, "");
        manager->init();
        // Starting the module signs it in. Those lines are delivered here and then thrown away, so
        // a test that expects one "login" sees only its own.
        qvtest::runSignInFrames();
        recorder.take();
        g_calls.clear();
    }
    void TearDown() override
    {
        // The manager holds the address of the recorder, a member of this fixture, so it must go
        // before the fixture does. Two frames follow because a task run in the first may queue an
        // answer for the second.
        SocialGamingManager::purgeInstance();
        runFrame();
        runFrame();
    }

    SocialGamingManager* manager = nullptr;
    qvtest::SocialGamingRecorder recorder;
};

TEST_F(SocialGamingDispatcherTest, OperationsRunOnTheBackendAndItsRecordsReachTheDelegates)
{
    manager->login("Net");
    manager->requestScores("lb", SocialGamingTypes::LEADERBOARD_GLOBAL, SocialGamingTypes::TIMESCOPE_WEEK, false,
                           "Net");
    manager->getRequests(true, "Net");
    manager->loadQuests("Net");
    // Nothing may reach the backend inside the calling frame.
    EXPECT_EQ(Strings{}, g_calls);
    runFrame();  // the backend's tasks
    EXPECT_EQ(Strings{"login"}, g_calls);
    runFrame();  // their answers
    EXPECT_EQ((Strings{"Net login Anna", "Net scores lb Anna=7 null=3", "Net receivedRequests 1 r1 r2",
                       "Net quests q1:First q2:Second"}),
              recorder.take());
    SocialGamingRequest* request = manager->getGameRequest("r1");
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(3u, request->getDataSize());
    EXPECT_EQ(4, request->getRecipientStatus("friend"));
    EXPECT_TRUE(request->isConsumed("friend"));
    EXPECT_EQ(nullptr, manager->getGameRequest("r2")->getData());
    const auto& quests = manager->getQuests("Net");
    ASSERT_EQ(2u, quests.size());
    // Index 1 is q2, which carried -5; index 0 is q1, whose reward was two bytes long.
    EXPECT_EQ(-5, quests[1]->value1);
    EXPECT_EQ(2u, quests[0]->rewardDataSize);

    // The caller passes only the quest identifier. The backend receives "c1" as well, taken from
    // the cached quest, so this works only after loadQuests has been answered.
    manager->claimQuest("q1", "Net");
    manager->showQuests("Net");
    manager->showQuest("q2", "Net");
    manager->sendScore("lb", 99, "Net");
    manager->requestImage("p1", SocialGamingTypes::PLAYER_IMAGE, "url", "Net");
    runFrame();
    // g_calls was not cleared since the first half, hence the leading "login".
    EXPECT_EQ((Strings{"login", "claimQuest q1 c1", "showQuests ", "showQuests q2", "sendScore lb 99",
                       "requestImage p1 0 url"}),
              g_calls);
}

TEST_F(SocialGamingDispatcherTest, SendRequestCopiesOnlyNonEmptyByteRanges)
{
    const unsigned char image[] = {'i', 'm'};
    // Each length comes before its pointer. Length 0 with a valid pointer, length 2 with a null
    // pointer and length -1 all arrive as "none", while length 1 on the two-byte image passes just
    // "[i]".
    SocialGamingManager_sendRequest("Net", 3, 0, "ignored", 2, image, "a");
    SocialGamingManager_sendRequest("Net", 4, 1, "d", 2, nullptr, "b");
    SocialGamingManager_sendRequest("Net", 5, -1, "d", 1, image, "c");
    // An image file that cannot be loaded does not stop the request; it goes out without an image.
    manager->sendRequest(SocialGamingRequest::Type(6), "xy", 2, "no-such-file.png", "d", "Net");
    runFrame();
    EXPECT_EQ((Strings{"sendRequest 3 none [im] a", "sendRequest 4 [d] none b", "sendRequest 5 none [i] c",
                       "sendRequest 6 [xy] none d"}),
              g_calls);
}

TEST_F(SocialGamingDispatcherTest, AnOperationForAModuleWithoutBackendQueuesNothing)
{
    // "Nowhere" was never created, and "Net" loses its backend one line further down, so both ways
    // of having no backend are covered.
    SocialGamingManager_login("Nowhere");
    SocialGamingManager_disposeModule("Net");
    SocialGamingManager_login("Net");
    SocialGamingManager_getRequests("Net", false);
    // Two frames, so that a wrongly queued operation would have had time to run and to answer.
    runFrame();
    runFrame();
    EXPECT_EQ(Strings{"dispose"}, g_calls);
    EXPECT_EQ(Strings{}, recorder.take());
    EXPECT_EQ(nullptr, Dispatcher::backendFor("Net"));
}

TEST_F(SocialGamingDispatcherTest, AnUnknownBackendClassIsRefusedWithTheErrorLine)
{
    // Both streams are captured and joined, so the check does not depend on which of them the log
    // writes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool created = Dispatcher::createModule("Other", "NoSuchClass", {});
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(created);
    EXPECT_NE(std::string::npos, log.find("Failed to create backend NoSuchClass"));
}

}  // namespace
}  // namespace qvutil
