/*
 * Exercises HTTP requests against a loopback server, both fetched directly and sent through the
 * background worker, and checks the worker's own ordering. Answers from the worker reach the test
 * through a Handover, whose bounded wait makes a lost answer fail the test instead of hanging it.
 * Tests that must act before the worker reaches a request park it behind a locked mutex first.
 * Refused, cancelled and timed-out transfers are expected to look alike: status 0, and an empty
 * body where the body is checked.
 */
#include "framework/core/HttpRequest.h"
#include "framework/core/HttpTransport.h"
#include "framework/core/WorkerThread.h"
#include "framework/core/tests/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvutil {
namespace {

// Hands a value from the worker to the test thread; the wait is bounded.
template <class T>
class Handover {
public:
    void put(T value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    // True once at least count values have arrived, false after 20 seconds without them. The
    // condition is tested under the lock before sleeping, so values put earlier are not missed.
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&]() { return values_.size() >= count; });
    }
    std::vector<T> values()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

// Every test stops the worker it started: a later death test forks, and a child must not inherit
// a worker it cannot stop.
class WorkerTest : public ::testing::Test {
protected:
    void TearDown() override { WorkerThread::purgeInstance(); }
};

TEST_F(WorkerTest, FunctionsFromSeveralThreadsRunOneAtATimeInQueueOrder)
{
    WorkerThread* worker = WorkerThread::sharedInstance();
    EXPECT_TRUE(worker->init());
    worker->scheduleFunction(std::function<void()>());

    Handover<std::pair<int, std::thread::id>> ran;
    std::mutex orderLock;
    std::vector<int> queued;
    auto queueSome = [&](int base) {
        for (int i = 0; i < 20; ++i) {
            // One lock covers both the note in queued and the scheduling. Without it the two
            // threads could note their values in one order and schedule them in the other, and the
            // comparison below would fail for a correct worker.
            std::lock_guard<std::mutex> lock(orderLock);
            queued.push_back(base + i);
            worker->scheduleFunction([&ran, value = base + i]() { ran.put({value, std::this_thread::get_id()}); });
        }
    };
    std::thread a(queueSome, 0);
    std::thread b(queueSome, 100);
    a.join();
    b.join();
    ASSERT_TRUE(ran.waitFor(40));
    std::vector<std::pair<int, std::thread::id>> values = ran.values();
    ASSERT_EQ(values.size(), 40u);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].first, queued[i]);
        EXPECT_EQ(values[i].second, values[0].second);
        EXPECT_NE(values[i].second, std::this_thread::get_id());
    }
}

TEST(HttpRequestTest, ResultStatusRanges)
{
    struct Case {
        int status;
        bool successful;
    };
    // Success is 200 to 299 inclusive; 0, the status of a transfer that brought no usable answer,
    // counts as failed.
    const Case cases[] = {{199, false}, {200, true}, {299, true}, {300, false}, {0, false}};
    for (const Case& c : cases) {
        HttpRequest::Result result(c.status, std::vector<char>());
        EXPECT_EQ(result.successful(), c.successful) << c.status;
        EXPECT_EQ(result.failed(), !c.successful) << c.status;
    }
    EXPECT_EQ(HttpRequest::Result().getContent(), "");
    EXPECT_EQ(HttpRequest::Result().getHttpStatusCode(), 0);
}

TEST(HttpRequestTest, AddressWithoutSchemeUsesHttps)
{
    EXPECT_EQ(qvinternal::HttpTransport::normalizeAddress("example.org/a"), "https://example.org/a");
    EXPECT_EQ(qvinternal::HttpTransport::normalizeAddress("http://example.org/a"), "http://example.org/a");
}

TEST(HttpRequestTest, FetchDecodesStatusAndBody)
{
    struct Case {
        int status;
        std::string body;
    };
    // The 503 body is built with its length of 3, as a plain literal would end at the zero byte;
    // error statuses must deliver their body too.
    const Case cases[] = {{200, "hello"}, {200, ""}, {404, "missing"}, {503, std::string("a\0b", 3)}};
    for (const Case& c : cases) {
        qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(c.status, c.body));
        HttpRequest::Result result = HttpRequest::get(server.url("/x?y=1")).fetch();
        server.finish();
        EXPECT_EQ(result.getHttpStatusCode(), c.status);
        EXPECT_EQ(result.getContent(), c.body);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].rfind("GET /x?y=1 HTTP/1.1\r\n", 0), 0u) << server.requests()[0];
    }
}

TEST(HttpRequestTest, PostSendsFormParametersInKeyOrderAndNoOtherHeaders)
{
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(201, "ok"));
    HttpRequest::Result result =
        HttpRequest::post(server.url("/form")).addPostParam({{"b", "2 3"}, {"a", "x&y"}}).fetch();
    server.finish();
    EXPECT_EQ(result.getHttpStatusCode(), 201);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string request = server.requests()[0];
    EXPECT_EQ(request.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << request;
    // The parameters go in as b, a and come out as a, b. The & inside a value becomes %26 and the
    // space %20, so the & between the pairs stays unambiguous.
    EXPECT_NE(request.find("\r\n\r\na=x%26y&b=2%203"), std::string::npos) << request;
    // Only the transfer's own fields: host, agent, accept, length and type.
    size_t head = request.find("\r\n\r\n");
    size_t fields = 0;
    // The line break ending the request line opens the first field, and the one at head ends the
    // last, so the breaks before head equal the number of fields.
    for (size_t at = request.find("\r\n"); at < head; at = request.find("\r\n", at + 2)) {
        ++fields;
    }
    EXPECT_EQ(fields, 5u) << request;
}

TEST_F(WorkerTest, SendAnswersOnTheWorkerAndTellsListeners)
{
    struct Recorder : HttpRequest::Listener {
        void onRequestFinished(const HttpRequest::Result& result) override { statuses.put(result.getHttpStatusCode()); }
        Handover<int> statuses;
    };
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(200, "body"));
    Handover<std::string> answers;
    Recorder recorder;
    std::thread::id caller = std::this_thread::get_id();

    HttpRequest::Builder builder = HttpRequest::get(server.url("/"));
    // The request waits on the worker behind this function until the listener is in place.
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    WorkerThread::sharedInstance()->scheduleFunction([&gate]() { std::lock_guard<std::mutex> open(gate); });
    HttpRequest request = builder.send([&](HttpRequest::Result result) {
        // An answer on the calling thread would record "caller" and fail the comparison with
        // "body".
        answers.put(std::this_thread::get_id() == caller ? "caller" : result.getContent());
    });
    ASSERT_TRUE(static_cast<bool>(request));
    request.addListener(&recorder);
    // Added twice, removed once and added again, the listener must still be told once: the
    // statuses below hold a single 200.
    request.addListener(&recorder);
    request.removeListener(&recorder);
    request.addListener(&recorder);
    closed.unlock();

    ASSERT_TRUE(answers.waitFor(1));
    server.finish();
    EXPECT_EQ(answers.values(), std::vector<std::string>{"body"});
    EXPECT_EQ(recorder.statuses.values(), std::vector<int>{200});
    EXPECT_FLOAT_EQ(request.getDownloadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(request.getUploadProgress(), 1.0f);

    // The builder gave its request away.
    HttpRequest second = builder.send([](HttpRequest::Result) {});
    EXPECT_FALSE(static_cast<bool>(second));
    EXPECT_EQ(builder.fetch().getHttpStatusCode(), 0);
    request = nullptr;
    EXPECT_FALSE(static_cast<bool>(request));
    EXPECT_EQ(request.getProgress(), 0.0f);
}

TEST(HttpRequestTest, RawRequestSendsItsMethodAndBody)
{
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(204, ""));
    auto transport = std::make_unique<qvinternal::HttpTransport>(HttpRequest::Method::Get, server.url("/r"));
    // A method with a line break would write further header lines into the request, so it is
    // refused, as is an empty one. The refusals leave the transport usable for the PUT that
    // follows.
    EXPECT_FALSE(transport->setRawRequest("GET\r\nX-Injected: 1", {}));
    EXPECT_FALSE(transport->setRawRequest("", {}));
    ASSERT_TRUE(transport->setRawRequest("PUT", {'a', '\0', 'b'}));
    HttpRequest::RuntimeData request(std::move(transport));
    HttpRequest::Result result = request.run();
    server.finish();
    EXPECT_EQ(result.getHttpStatusCode(), 204);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string sent = server.requests()[0];
    EXPECT_EQ(sent.rfind("PUT /r HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_EQ(sent.substr(sent.size() - 3), std::string("a\0b", 3));
}

TEST(HttpRequestTest, AnswerAboveTheSizeLimitIsRefused)
{
    // The announced length is one byte above the limit while just three bytes follow, so no huge
    // body has to be sent. Those three bytes must not show up in the result.
    std::string head = "HTTP/1.1 200 X\r\nContent-Length: " + std::to_string(qvinternal::HttpTransport::kMaxBodySize + 1) +
                       "\r\nConnection: close\r\n\r\nabc";
    qvtest::LoopbackHttpServer server(head);
    HttpRequest::Result result = HttpRequest::get(server.url("/big")).fetch();
    server.finish();
    EXPECT_EQ(result.getHttpStatusCode(), 0);
    EXPECT_EQ(result.getContent(), "");
}

TEST_F(WorkerTest, CancelledRequestEndsWithStatusZero)
{
    qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(200, "x"), 0);
    HttpRequest::Builder builder = HttpRequest::get(server.url("/"));
    Handover<int> statuses;
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    WorkerThread::sharedInstance()->scheduleFunction([&gate]() { std::lock_guard<std::mutex> open(gate); });
    HttpRequest request = builder.send([&](HttpRequest::Result result) { statuses.put(result.getHttpStatusCode()); });
    // The worker is still parked at the gate, so the cancel comes before the transfer starts. The
    // callback must run all the same, with status 0.
    request.cancel();
    closed.unlock();
    ASSERT_TRUE(statuses.waitFor(1));
    EXPECT_EQ(statuses.values(), std::vector<int>{0});
}

// A server that sends a byte every few milliseconds never stalls a transfer outright; only the
// overall limit ends it. The trickle would take about 8 s, far beyond the limit.
std::string trickledAnswer()
{
    // 400 body bytes at the 20 ms passed by the tests below give the 8 s.
    return qvtest::LoopbackHttpServer::response(200, std::string(400, 't'));
}

TEST(HttpRequestTest, TransferEndsAtTheTimeLimitHoweverSlowlyBytesArrive)
{
    qvtest::LoopbackHttpServer server(trickledAnswer(), 1, 20);
    qvinternal::HttpTransport::setTimeLimit(0.3);
    HttpRequest::Result result = HttpRequest::get(server.url("/slow")).fetch();
    // The limit is not tied to one request, so the default is restored at once; later transfers
    // would otherwise end after 0.3 s.
    qvinternal::HttpTransport::setTimeLimit(qvinternal::HttpTransport::kDefaultTimeLimit);
    server.finish();
    EXPECT_EQ(result.getHttpStatusCode(), 0);
    EXPECT_EQ(result.getContent(), "");
}

TEST_F(WorkerTest, StoppingTheWorkerCancelsItsRunningAndQueuedTransfers)
{
    qvtest::LoopbackHttpServer server(trickledAnswer(), 1, 20);
    Handover<int> statuses;
    const auto keep = [&](HttpRequest::Result result) { statuses.put(result.getHttpStatusCode()); };
    HttpRequest running = HttpRequest::get(server.url("/slow")).send(keep);
    HttpRequest queued = HttpRequest::get(server.url("/never")).send(keep);
    // Waits until the first request has reached the server, so that it is running, not queued,
    // when the worker stops.
    ASSERT_TRUE(server.waitForRequests(1));
    // As at the program's end: the worker goes while the first transfer trickles.
    WorkerThread::purgeInstance();
    // Both answers are there without waiting: the worker's destructor cancels the transfers and
    // joins the thread, and run() empties its queue before it returns, so the second callback also
    // runs, with status 0.
    EXPECT_EQ(statuses.values(), (std::vector<int>{0, 0}));
    server.finish();
}

}  // namespace
}  // namespace qvutil
