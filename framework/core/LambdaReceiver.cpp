#include "framework/core/LambdaReceiver.h"

#include "framework/core/NativeMessageHandler.h"

#include <utility>

namespace qvinternal {

std::map<int, LambdaReceiverData> LambdaReceiver::sRegisteredReceivers;
int LambdaReceiver::sNextReceiverIdentifier = 0;

LambdaReceiver::~LambdaReceiver()
{
    NativeMessageHandler::unregisterMessageReceiver(receiverId);
}

bool LambdaReceiver::init()
{
    receiverId = NativeMessageHandler::registerMessageReceiver(this);
    return true;
}

int LambdaReceiver::createReceiver(std::function<bool(std::vector<std::string>, unsigned long, char*)> function,
                                   bool removeAfterCall)
{
    int callbackId = ++sNextReceiverIdentifier;
    sRegisteredReceivers[callbackId] = LambdaReceiverData{std::move(function), removeAfterCall};
    return callbackId;
}

void LambdaReceiver::removeReceiver(int callbackId)
{
    sRegisteredReceivers.erase(callbackId);
}

bool LambdaReceiver::onNativeCallback(int callbackId, const std::string&, const std::vector<std::string>& args,
                                      unsigned long dataLength, char* data)
{
    auto found = sRegisteredReceivers.find(callbackId);
    if (found == sRegisteredReceivers.end()) {
        return false;
    }
    // A copy: the entry may change while the function runs.
    LambdaReceiverData entry = found->second;
    bool result = entry.function ? entry.function(args, dataLength, data) : false;
    if (entry.removeAfterCall) {
        sRegisteredReceivers.erase(callbackId);
    }
    return result;
}

}  // namespace qvinternal
