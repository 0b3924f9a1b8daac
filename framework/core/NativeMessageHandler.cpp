#include "framework/core/NativeMessageHandler.h"

#include "engine/platform/KTLog.h"
#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <atomic>

namespace qvinternal {

std::map<int, NativeMessageReceiverInterface*>* NativeMessageHandler::registeredReceivers = nullptr;
int NativeMessageHandler::sNextReceiverIdentifier = 0;

namespace {

// Whether a receiver was ever registered; read from any thread.
std::atomic<bool> sHasReceivers{false};

}  // namespace

void NativeMessageHandler::startup()
{
    LambdaReceiver::sharedInstance()->init();
}

int NativeMessageHandler::registerMessageReceiver(NativeMessageReceiverInterface* receiver)
{
    if (registeredReceivers == nullptr) {
        registeredReceivers = new std::map<int, NativeMessageReceiverInterface*>();
        sHasReceivers = true;
    }
    int identifier = ++sNextReceiverIdentifier;
    (*registeredReceivers)[identifier] = receiver;
    return identifier;
}

void NativeMessageHandler::unregisterMessageReceiver(int receiverId)
{
    if (registeredReceivers != nullptr) {
        registeredReceivers->erase(receiverId);
    }
}

void NativeMessageHandler::fireNativeCallback(int receiverId, int callbackId, const std::string& identifier,
                                              const std::vector<std::string>& args, unsigned long dataLength,
                                              char* data)
{
    if (!sHasReceivers) {
        delete[] data;
        return;
    }
    qvutil::Framework::runOnGLThread([receiverId, callbackId, identifier, args, dataLength, data]() {
        auto found = registeredReceivers->find(receiverId);
        if (found == registeredReceivers->end()) {
            kite::KTLog("Warning: %s", ("No receiver found: " + std::to_string(receiverId)).c_str());
            delete[] data;
            return;
        }
        if (!found->second->onNativeCallback(callbackId, identifier, args, dataLength, data)) {
            delete[] data;
        }
    });
}

}  // namespace qvinternal

void printNativeLog(int level, const char* text)
{
    if (text == nullptr) {
        return;
    }
    if (level == 3) {
        kite::KTLog("Warning: %s", text);
    } else if (level == 4) {
        kite::KTLog("Error: %s", text);
    }
}
