/*
 * Checks the path of a native callback: fired from some thread, it is queued and reaches the
 * receiver registered under its id when Framework::processFrameworkUpdates() runs.
 * RecordingReceiver notes what arrives, so the tests can compare order, arguments, bytes and
 * thread. LambdaReceiver is itself one such receiver and uses the callback id to pick a lambda.
 * Receiver ids and the queue outlive a test, so ids are mostly compared with each other, and the
 * fixture pumps once more at the end.
 */
#include "framework/core/NativeMessageHandler.h"

#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace qvinternal {
namespace {

struct Received {
    int callbackId;
    std::string identifier;
    std::vector<std::string> args;
    std::string bytes;
    // Kept apart from `bytes`, which is empty both for no data and for data of length zero.
    bool hadData;
    std::thread::id thread;
};

class RecordingReceiver : public NativeMessageReceiverInterface {
public:
    bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                          unsigned long dataLength, char* data) override
    {
        // The arguments and bytes are copied, because a block that is not kept must not be used
        // after the return.
        received.push_back({callbackId, identifier, args, data ? std::string(data, dataLength) : std::string(),
                            data != nullptr, std::this_thread::get_id()});
        // Returning true takes over the block, which this object then has to free; false leaves it
        // with the caller.
        if (keepData && data != nullptr) {
            kept.push_back(data);
            return true;
        }
        return false;
    }
    ~RecordingReceiver() override
    {
        // The blocks come from new char[], so they need delete[].
        for (char* data : kept) {
            delete[] data;
        }
    }
    std::vector<Received> received;
    std::vector<char*> kept;
    bool keepData = false;
};

class NativeMessageHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up comes first so that the lambda receiver gets id 1 before the fixture registers
        // its own.
        qvutil::Framework::startup();
        receiverId = NativeMessageHandler::registerMessageReceiver(&receiver);
    }
    void TearDown() override
    {
        // Unregistering and then pumping empties the queue, so no callback left over from this
        // test reaches the next one or the destroyed receiver.
        NativeMessageHandler::unregisterMessageReceiver(receiverId);
        qvutil::Framework::processFrameworkUpdates();
    }

    // The block has no terminator, so its length must travel with it. It is made with new[]
    // because whoever ends up owning it frees it with delete[].
    static char* bytes(const std::string& text)
    {
        char* data = new char[text.size()];
        std::memcpy(data, text.data(), text.size());
        return data;
    }

    RecordingReceiver receiver;
    int receiverId = 0;
};

TEST_F(NativeMessageHandlerTest, TheLambdaReceiverOfStartUpIsReceiverOneAndLaterOnesCountOn)
{
    EXPECT_EQ(1, LambdaReceiver::sharedInstance()->getReceiverId());
    RecordingReceiver other;
    const int otherId = NativeMessageHandler::registerMessageReceiver(&other);
    EXPECT_EQ(receiverId + 1, otherId);
    NativeMessageHandler::unregisterMessageReceiver(otherId);
    const int again = NativeMessageHandler::registerMessageReceiver(&other);
    // The id just given back is not used again, so a late callback for the old receiver cannot
    // reach the new one.
    EXPECT_EQ(otherId + 1, again);
    // `other` is a local object registered by address, so it has to be unregistered before the
    // test ends.
    NativeMessageHandler::unregisterMessageReceiver(again);
}

TEST_F(NativeMessageHandlerTest, CallbacksFromAnotherThreadArriveOnTheGLThreadNextFrameInOrder)
{
    std::thread platform([this]() {
        NativeMessageHandler::fireNativeCallback(receiverId, 7, "first", {"1", "two"}, 0, nullptr);
        NativeMessageHandler::fireNativeCallback(receiverId, 8, "second", {}, 3, bytes("abc"));
        // These arguments die with the lambda, before the callbacks are delivered, so the platform
        // call has to copy them. It also takes the bytes as constant data, here a literal that
        // nobody could free.
        const std::vector<std::string> args{"x"};
        NativeMessageHandler::fireNativeCallbackFromPlatform(receiverId, 9, "third", &args, "\x01\x02", 2);
        NativeMessageHandler::fireNativeCallbackFromPlatform(receiverId, 10, nullptr, nullptr, "", 0);
        NativeMessageHandler::fireNativeCallbackFromPlatform(0, 11, "nobody");
    });
    // After the join all five callbacks have been fired, and still none has arrived: firing alone
    // does not deliver.
    platform.join();
    EXPECT_TRUE(receiver.received.empty());

    qvutil::Framework::processFrameworkUpdates();
    // Five were fired but four arrive, since the one for receiver id 0 is dropped.
    ASSERT_EQ(4u, receiver.received.size());
    EXPECT_EQ(7, receiver.received[0].callbackId);
    EXPECT_EQ("first", receiver.received[0].identifier);
    EXPECT_EQ((std::vector<std::string>{"1", "two"}), receiver.received[0].args);
    EXPECT_FALSE(receiver.received[0].hadData);
    EXPECT_EQ("abc", receiver.received[1].bytes);
    EXPECT_EQ(std::string("\x01\x02", 2), receiver.received[2].bytes);
    EXPECT_EQ((std::vector<std::string>{"x"}), receiver.received[2].args);
    // An empty data object arrives as no data; an absent identifier as empty text.
    EXPECT_EQ(10, receiver.received[3].callbackId);
    EXPECT_EQ("", receiver.received[3].identifier);
    EXPECT_FALSE(receiver.received[3].hadData);
    EXPECT_TRUE(receiver.received[3].args.empty());
    for (const Received& entry : receiver.received) {
        // The thread that pumps, here the test's own, plays the GL thread.
        EXPECT_EQ(std::this_thread::get_id(), entry.thread);
    }
}

TEST_F(NativeMessageHandlerTest, CallbackFiredDuringThePumpWaitsForTheNextFrame)
{
    // The task runs inside the first pump and fires from there. Its callback waits for the second
    // pump, so callbacks that fire further callbacks cannot keep one frame going forever.
    qvutil::Framework::runOnGLThread([this]() {
        NativeMessageHandler::fireNativeCallback(receiverId, 1, "late", {}, 0, nullptr);
    });
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_TRUE(receiver.received.empty());
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ(1u, receiver.received.size());
}

TEST_F(NativeMessageHandlerTest, AReceiverMayKeepTheData)
{
    receiver.keepData = true;
    NativeMessageHandler::fireNativeCallback(receiverId, 1, "", {}, 4, bytes("kept"));
    qvutil::Framework::processFrameworkUpdates();
    // The receiver returned true, so the block must still be alive after the pump; the receiver's
    // destructor frees it.
    ASSERT_EQ(1u, receiver.kept.size());
    EXPECT_EQ(0, std::memcmp(receiver.kept[0], "kept", 4));
}

TEST_F(NativeMessageHandlerTest, ACallbackForAReceiverGoneBeforeTheFrameIsDroppedWithAWarning)
{
    RecordingReceiver leaving;
    const int leavingId = NativeMessageHandler::registerMessageReceiver(&leaving);
    NativeMessageHandler::fireNativeCallback(leavingId, 1, "", {}, 3, bytes("abc"));
    // The receiver is looked up at delivery and not when the callback is fired, so this one finds
    // nobody although its id was valid then.
    NativeMessageHandler::unregisterMessageReceiver(leavingId);

    testing::internal::CaptureStdout();
    qvutil::Framework::processFrameworkUpdates();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ("Kite: Warning: No receiver found: " + std::to_string(leavingId) + "\n", output);
    EXPECT_TRUE(leaving.received.empty());
}

TEST_F(NativeMessageHandlerTest, LambdaEntriesAnswerOnceWhenRemovedAfterTheCall)
{
    // For lambdas the receiver id is that of LambdaReceiver, and the callback id is the number
    // createReceiver() returned.
    const int lambdaId = LambdaReceiver::sharedInstance()->getReceiverId();
    std::vector<std::vector<std::string>> answers;
    auto record = [&answers](std::vector<std::string> args, unsigned long, char*) {
        answers.push_back(args);
        return false;
    };
    // The flag true removes the entry after its first call.
    const int once = LambdaReceiver::createReceiver(record, true);
    const int always = LambdaReceiver::createReceiver(record, false);
    EXPECT_EQ(once + 1, always);

    // Both rounds are queued before the single pump. The first "once" removes its entry during
    // that pump, so the second finds none, and three answers remain of four callbacks.
    for (int round = 0; round < 2; ++round) {
        NativeMessageHandler::fireNativeCallback(lambdaId, once, "ignored", {"once"}, 0, nullptr);
        NativeMessageHandler::fireNativeCallback(lambdaId, always, "ignored", {"always"}, 2, bytes("zz"));
    }
    // An id that was never given out gets no answer.
    NativeMessageHandler::fireNativeCallback(lambdaId, always + 100, "", {"unknown"}, 0, nullptr);
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"once"}, {"always"}, {"always"}}), answers);

    // The lambda holds a reference to the local `answers`, so the entry must be gone before the
    // test returns.
    LambdaReceiver::removeReceiver(always);
    NativeMessageHandler::fireNativeCallback(lambdaId, always, "", {"gone"}, 0, nullptr);
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ(3u, answers.size());
}

TEST(PrintNativeLogTest, OnlyWarningsAndErrorsArePrinted)
{
    // Level 3 is a warning and 4 an error. The levels below and the unknown level 5 print nothing.
    const struct {
        int level;
        const char* expected;
    } cases[] = {
        {0, ""}, {1, ""}, {2, ""}, {3, "Kite: Warning: text\n"}, {4, "Kite: Error: text\n"}, {5, ""},
    };
    for (const auto& entry : cases) {
        testing::internal::CaptureStdout();
        printNativeLog(entry.level, "text");
        EXPECT_EQ(entry.expected, testing::internal::GetCapturedStdout()) << "level " << entry.level;
    }
    testing::internal::CaptureStdout();
    // A null text prints nothing, not even the prefix, although errors are printed.
    printNativeLog(4, nullptr);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

}  // namespace
}  // namespace qvinternal
