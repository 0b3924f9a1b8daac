/*
 * Exercises the FrameworkWrapper functions as a native caller would: a receiver and a callback
 * identifier go in, and string arguments plus raw bytes come back. The fixture's catcher registers
 * a lambda with LambdaReceiver that appends each answer to answers_. Answers are delivered while
 * framework updates run, so a test makes its call, pumps a frame and then reads answers_, clearing
 * it before the next case. Requests that reach the network also need the wait for the worker
 * thread. The remaining tests read stored defaults or the temporary dictionary directly and need
 * no pump.
 */
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/tests/FrameworkRequestTest.h"

#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/tests/LoopbackHttpServer.h"

#include <string>
#include <vector>

namespace {

// One delivered answer. Numbers arrive as text in the arguments, for example "200" for a status,
// and a response body arrives in data.
struct Answer {
    std::vector<std::string> arguments;
    std::string data;
};

// Answers of the native callback road, caught on the GL thread (the test's own thread).
class FrameworkWrapperTest : public qvtest::FrameworkRequestTest {
protected:
    // Receiver and a new callback identifier whose answers land in `answers_`.
    std::pair<int, int> catcher()
    {
        int callbackId = qvinternal::LambdaReceiver::createReceiver(
            [this](std::vector<std::string> arguments, unsigned long length, char* data) {
                // Copies by length, so zero bytes in a body survive, and a null pointer with
                // length 0 becomes an empty string.
                answers_.push_back({arguments, std::string(data != nullptr ? data : "", length)});
                return false;
            },
            true);
        // The receiver identifier belongs to the shared LambdaReceiver; the callback identifier is
        // what tells one catcher from another.
        return {qvinternal::LambdaReceiver::sharedInstance()->getReceiverId(), callbackId};
    }

    // Filled by lambdas that hold the fixture's address. Answers pumped as late as TearDown still
    // find it alive, because members are destroyed after TearDown.
    std::vector<Answer> answers_;
};

TEST_F(FrameworkWrapperTest, HttpAnswerArrivesOnTheGLThreadWithStatusAndBody)
{
    struct Case {
        int status;
        std::string body;
    };
    const Case cases[] = {{200, "payload"}, {200, ""}, {404, "gone"}};
    for (const Case& c : cases) {
        qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(c.status, c.body));
        std::pair<int, int> ids = catcher();
        FrameworkWrapper_httpGetRequest(ids.first, ids.second, server.url("/file").c_str());
        // Holds however fast the server is, since delivery waits for the pump on this same thread.
        EXPECT_TRUE(answers_.empty());
        finishWorkerAndPump();
        server.finish();
        ASSERT_EQ(answers_.size(), 1u);
        // The status is the sole argument; the body travels separately, for the 404 as well.
        EXPECT_EQ(answers_[0].arguments, std::vector<std::string>{std::to_string(c.status)});
        EXPECT_EQ(answers_[0].data, c.body);
        answers_.clear();
    }
}

TEST_F(FrameworkWrapperTest, RequestWithAMethodNeverSendsBackendDataAsHeaders)
{
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(201, "made"));
    FrameworkWrapper_initDictionary();
    // A recognisable entry that must not turn up anywhere in the request text, neither its key nor
    // its value.
    FrameworkWrapper_insertInDictionary("api.secret", "s3cr3t");
    std::pair<int, int> ids = catcher();
    // The body's length is passed separately: 3 for "abc".
    FrameworkWrapper_httpRequest(ids.first, ids.second, server.url("/post").c_str(), "POST", 3, "abc", true);
    finishWorkerAndPump();
    // The dictionary is static and would otherwise still be there for the next test.
    FrameworkWrapper_clearDictionary();
    server.finish();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].arguments, std::vector<std::string>{"201"});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].find("s3cr3t"), std::string::npos);
    EXPECT_EQ(server.requests()[0].find("api.secret"), std::string::npos);

    std::pair<int, int> refused = catcher();
    // A line break inside the method would add a header line to the request, so the call is
    // refused with status 0. One pump without waiting for the worker is enough to get that answer.
    FrameworkWrapper_httpRequest(refused.first, refused.second, server.url("/").c_str(), "GET\r\nX: 1", 0, nullptr,
                                 false);
    qvutil::Framework::processFrameworkUpdates();
    // answers_ was not cleared, so the refusal is the second entry.
    ASSERT_EQ(answers_.size(), 2u);
    EXPECT_EQ(answers_[1].arguments, std::vector<std::string>{"0"});
}

TEST_F(FrameworkWrapperTest, NewsCountsComeFromShortAnswersOnly)
{
    struct Case {
        std::string body;
        // The news count comes first and the updates count second.
        std::vector<std::string> counts;
    };
    // Spaces around the colon are accepted. With a repeated key the last value wins, so 1 then 4
    // gives "4", and the absent updates count is "0". A number without quotes is not counted. The
    // last body is 12 characters plus 255 spaces, 267 in all, which is too long to be read, so
    // both counts stay "0".
    const Case cases[] = {
        {"{\"news\" : \"3\", \"updates\":\"12\"}", {"3", "12"}},
        {"{\"news\":\"1\",\"news\":\"4\"}", {"4", "0"}},
        {"{\"news\":3}", {"0", "0"}},
        {"{\"news\":\"3\"}" + std::string(255, ' '), {"0", "0"}},
    };
    for (const Case& c : cases) {
        qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(200, c.body));
        std::pair<int, int> ids = catcher();
        FrameworkWrapper_checkNewsItems(ids.first, ids.second, "", server.url("/newsletter/").c_str());
        finishWorkerAndPump();
        server.finish();
        ASSERT_EQ(answers_.size(), 1u) << c.body;
        EXPECT_EQ(answers_[0].arguments, c.counts) << c.body;
        ASSERT_EQ(server.requests().size(), 1u);
        // rfind with position 0 matches at the very start only, so this checks how the request
        // line begins.
        EXPECT_EQ(server.requests()[0].rfind("GET /newsletter/?webview&platform=linux&lang=", 0), 0u);
        // itemCount must be the last parameter, directly before the protocol version.
        EXPECT_NE(server.requests()[0].find("&itemCount HTTP/1.1"), std::string::npos) << server.requests()[0];
        answers_.clear();
    }
    // Without a feed nothing is asked and nothing is new.
    std::pair<int, int> ids = catcher();
    // With an empty address no request is made, so a pump alone delivers the two zeros.
    FrameworkWrapper_checkNewsItems(ids.first, ids.second, "", "");
    qvutil::Framework::processFrameworkUpdates();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].arguments, (std::vector<std::string>{"0", "0"}));
}

TEST_F(FrameworkWrapperTest, HeadlessDialogsAnswerWithTheirDefaultButton)
{
    struct Case {
        const char* defaultButton;
        const char* cancelButton;
        // The outer list holds the answers and each inner list one answer's arguments, so an empty
        // outer list means that no answer came at all.
        std::vector<std::vector<std::string>> answers;
    };
    // "1" stands for the default button and "0" for the cancel button. Cancel answers only when
    // there is no default button, and a dialog with neither stays silent.
    const Case cases[] = {
        {"OK", "Cancel", {{"1"}}},
        {"OK", "", {{"1"}}},
        {"", "Cancel", {{"0"}}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        std::pair<int, int> ids = catcher();
        FrameworkWrapper_displaySystemDialog(ids.first, ids.second, "Title", "Message", c.defaultButton, c.cancelButton);
        qvutil::Framework::processFrameworkUpdates();
        std::vector<std::vector<std::string>> arguments;
        for (const Answer& answer : answers_) {
            arguments.push_back(answer.arguments);
        }
        EXPECT_EQ(arguments, c.answers) << c.defaultButton << "/" << c.cancelButton;
        answers_.clear();
    }
    // Receiver 0 hears nothing.
    FrameworkWrapper_displaySystemDialog(0, 0, "Title", "Message", "OK", "");
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_TRUE(answers_.empty());
}

TEST_F(FrameworkWrapperTest, TheTrackingRequestIsAnsweredAtOnceAndKeptForLaterRuns)
{
    EXPECT_TRUE(FrameworkWrapper_hasTrackingAuth());
    EXPECT_FALSE(FrameworkWrapper_hasRequestedTrackingAuth());
    FrameworkWrapper_requestTrackingAuth();
    EXPECT_TRUE(FrameworkWrapper_hasRequestedTrackingAuth());
    // Drops the shared defaults object, so the next check has to find the value in storage and not
    // in memory.
    kite::KTUserDefault::purgeSharedUserDefault();
    EXPECT_TRUE(FrameworkWrapper_hasRequestedTrackingAuth());
}

TEST_F(FrameworkWrapperTest, NotificationsDatesAndTheNewsAddress)
{
    // One year after the epoch, 31,536,000 seconds. The text depends on locale and time zone, so
    // the test asks only that there is some.
    EXPECT_FALSE(FrameworkWrapper_formatTimestampToLocalizedDate(86400 * 365).empty());
    EXPECT_FALSE(FrameworkWrapper_hasPendingNotification());
    EXPECT_EQ(FrameworkWrapper_getNotificationData(), "");

    // After startup there must be a last-viewed value, with the current version stored beside it.
    FrameworkWrapper_startup();
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    std::string viewed = defaults->getStringForKey("framework.news.lastviewed");
    EXPECT_FALSE(viewed.empty());
    EXPECT_EQ(defaults->getStringForKey("framework.news.lastviewed.version"), FrameworkWrapper_getVersionNumber());
    // Stands for a value from an earlier run: the second startup must keep it, and the news
    // address must carry it as "since=5".
    defaults->setStringForKey("framework.news.lastviewed", "5");
    FrameworkWrapper_startup();
    EXPECT_EQ(defaults->getStringForKey("framework.news.lastviewed"), "5");
    EXPECT_NE(FrameworkWrapper_getNewsPageUrl("https://n.example/", "").find("&since=5"), std::string::npos);
}

TEST_F(FrameworkWrapperTest, PropertyReadersReadLeadingValues)
{
    FrameworkWrapper_initDictionary();
    FrameworkWrapper_insertInDictionary("n", "42abc");
    // This is 2 to the power of 33, too large for 32 bits, so it shows that the long reader keeps
    // the full value.
    FrameworkWrapper_insertInDictionary("big", "8589934592");
    FrameworkWrapper_insertInDictionary("f", "2.5x");
    FrameworkWrapper_insertInDictionary("word", "none");
    FrameworkWrapper_insertInDictionary("yes", " YES");
    FrameworkWrapper_insertInDictionary("zero", "007");
    // A null key or a null value is dropped without an entry, so eight inserts leave six.
    FrameworkWrapper_insertInDictionary(nullptr, "ignored");
    FrameworkWrapper_insertInDictionary("ignored", nullptr);
    const FrameworkWrapper::Dictionary* data = FrameworkWrapper::getTempBackendData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->size(), 6u);
    EXPECT_EQ(FrameworkWrapper::getIntegerProperty("n", *data, 1), 42);
    // The default is for missing keys only: "none" is present but has no leading digits, so it
    // reads as 0 and not as 1.
    EXPECT_EQ(FrameworkWrapper::getIntegerProperty("word", *data, 1), 0);
    EXPECT_EQ(FrameworkWrapper::getIntegerProperty("missing", *data, 7), 7);
    EXPECT_EQ(FrameworkWrapper::getLongProperty("big", *data, 0), 8589934592LL);
    EXPECT_FLOAT_EQ(FrameworkWrapper::getFloatProperty("f", *data, 0.0f), 2.5f);
    // Leading space is skipped before "YES", and "007" is true because a digit other than zero
    // follows the zeros. "none" is false even with a default of true.
    EXPECT_TRUE(FrameworkWrapper::getBooleanProperty("yes", *data, false));
    EXPECT_TRUE(FrameworkWrapper::getBooleanProperty("zero", *data, false));
    EXPECT_FALSE(FrameworkWrapper::getBooleanProperty("word", *data, true));
    EXPECT_EQ(FrameworkWrapper::getStringProperty("word", *data, ""), "none");
    // After this the getter returns null, so data must not be used any more.
    FrameworkWrapper_clearDictionary();
    EXPECT_EQ(FrameworkWrapper::getTempBackendData(), nullptr);
    // The thread running the test counts as the main thread, which is why callbacks can be pumped
    // from it.
    EXPECT_TRUE(FrameworkWrapper::isRunningOnMainThread());
    EXPECT_EQ(FrameworkWrapper::getThreadInfo(), "UI Thread");
}

}  // namespace
