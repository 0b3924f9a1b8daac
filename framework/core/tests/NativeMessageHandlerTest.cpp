#include "framework/core/NativeMessageHandler.h"

#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qvinternal {
namespace {

// Records its callbacks; keeps the data when asked to.
class RecordingReceiver : public NativeMessageReceiverInterface {
public:
    bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                          unsigned long dataLength, char* data) override
    {
        calls.push_back(std::to_string(callbackId) + ":" + identifier + ":" + std::to_string(args.size()) + ":" +
                        std::string(data != nullptr ? data : "", dataLength));
        if (keepData) {
            kept.push_back(data);
        }
        return keepData;
    }
    ~RecordingReceiver() override
    {
        for (char* data : kept) {
            delete[] data;
        }
    }
    std::vector<std::string> calls;
    std::vector<char*> kept;
    bool keepData = false;
};

char* bytes(const std::string& text)
{
    char* data = new char[text.size()];
    text.copy(data, text.size());
    return data;
}

class NativeMessageHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { qvutil::Framework::startup(); }
    void TearDown() override { qvutil::Framework::processFrameworkUpdates(); }
};

TEST_F(NativeMessageHandlerTest, CallbacksFromAnyThreadArriveInTheNextFrame)
{
    EXPECT_EQ(LambdaReceiver::sharedInstance()->getReceiverId(), 1);
    RecordingReceiver receiver;
    receiver.keepData = true;
    int id = NativeMessageHandler::registerMessageReceiver(&receiver);
    EXPECT_GT(id, 1);
    std::thread([id]() {
        NativeMessageHandler::fireNativeCallback(id, 7, "module", {"a", "b"}, 3, bytes("xyz"));
        NativeMessageHandler::fireNativeCallback(id, 8, "", {}, 0, nullptr);
    }).join();
    EXPECT_TRUE(receiver.calls.empty());
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"7:module:2:xyz", "8::0:"}));

    // A receiver gone before the frame gets nothing; its data is freed by the handler.
    NativeMessageHandler::fireNativeCallback(id, 9, "", {}, 2, bytes("no"));
    NativeMessageHandler::unregisterMessageReceiver(id);
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_EQ(receiver.calls.size(), 2u);
    EXPECT_GT(NativeMessageHandler::registerMessageReceiver(&receiver), id);
}

TEST_F(NativeMessageHandlerTest, LambdaEntriesAnswerOnceWhenRemovedAfterTheCall)
{
    int receiverId = LambdaReceiver::sharedInstance()->getReceiverId();
    int calls = 0;
    int once = LambdaReceiver::createReceiver(
        [&calls](std::vector<std::string>, unsigned long, char*) {
            ++calls;
            return false;
        },
        true);
    int kept = LambdaReceiver::createReceiver(
        [&calls](std::vector<std::string>, unsigned long, char*) {
            calls += 10;
            return false;
        },
        false);
    EXPECT_EQ(kept, once + 1);
    for (int round = 0; round < 2; ++round) {
        NativeMessageHandler::fireNativeCallback(receiverId, once, "", {}, 1, bytes("x"));
        NativeMessageHandler::fireNativeCallback(receiverId, kept, "", {}, 0, nullptr);
        qvutil::Framework::processFrameworkUpdates();
    }
    EXPECT_EQ(calls, 21);
    LambdaReceiver::removeReceiver(kept);
}

}  // namespace
}  // namespace qvinternal
