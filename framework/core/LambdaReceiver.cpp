/*
 * Routes the answers that arrive for one registered receiver to the function stored under each
 * callback identifier. The receiver has to be registered through init() before answers can reach
 * it; the functions sit in a static map and can be added earlier.
 */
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

void LambdaReceiver::init()
{
    // Call this once: a second call would overwrite the identifier that the destructor needs to
    // unregister the first registration.
    receiverId = NativeMessageHandler::registerMessageReceiver(this);
}

int LambdaReceiver::createReceiver(LambdaReceiverFunction function, bool removeAfterCall)
{
    const int callbackId = ++sNextReceiverIdentifier;
    sRegisteredReceivers[callbackId] = LambdaReceiverData{std::move(function), removeAfterCall};
    return callbackId;
}

void LambdaReceiver::removeReceiver(int callbackId)
{
    sRegisteredReceivers.erase(callbackId);
}

bool LambdaReceiver::onNativeCallback(int callbackId, const std::string& /*identifier*/,
                                      const std::vector<std::string>& args, unsigned long dataLength, char* data)
{
    auto found = sRegisteredReceivers.find(callbackId);
    if (found == sRegisteredReceivers.end()) {
        // False leaves the data with the caller, which then deletes it.
        return false;
    }
    // A copy: the function may create or remove entries while it runs.
    const LambdaReceiverData entry = found->second;
    const bool kept = entry.function ? entry.function(args, dataLength, data) : false;
    // Erasing by identifier is harmless if the function has already removed its own entry.
    if (entry.removeAfterCall) {
        sRegisteredReceivers.erase(callbackId);
    }
    return kept;
}

}  // namespace qvinternal
