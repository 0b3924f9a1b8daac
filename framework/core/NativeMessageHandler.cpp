/*
 * Carries answers from platform code to registered receivers. Calls may come from other threads,
 * so each is queued for the GL thread, where the receiver is looked up and called. The data block
 * travels as a raw pointer with one owner at a time: this code deletes it unless a receiver
 * returns true to keep it.
 */
#include "framework/core/NativeMessageHandler.h"

#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/Log.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <atomic>
#include <cstring>

namespace qvinternal {

std::map<int, NativeMessageReceiverInterface*>* NativeMessageHandler::registeredReceivers = nullptr;
int NativeMessageHandler::sNextReceiverIdentifier = 0;

namespace {
// Other threads only test whether a receiver was ever registered; the map itself stays on the GL thread.
std::atomic<bool> sAnyReceiverRegistered{false};
}  // namespace

void NativeMessageHandler::startup()
{
    // Registers the receiver of one-off requests, which gets identifier 1 if nothing registered
    // before it.
    LambdaReceiver::sharedInstance()->init();
}

int NativeMessageHandler::registerMessageReceiver(NativeMessageReceiverInterface* receiver)
{
    if (registeredReceivers == nullptr) {
        registeredReceivers = new std::map<int, NativeMessageReceiverInterface*>();
        sAnyReceiverRegistered = true;
    }
    // Counting starts at 1 and freed identifiers are not handed out again, so a late answer cannot
    // reach a newer receiver.
    const int receiverId = ++sNextReceiverIdentifier;
    (*registeredReceivers)[receiverId] = receiver;
    return receiverId;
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
    // No receiver was ever registered, so nothing is queued; the block was already handed over and
    // has to be freed here.
    if (!sAnyReceiverRegistered) {
        delete[] data;
        return;
    }
    // Strings and arguments are captured by value because the caller's may be gone when this runs.
    // Only the pointer to the data is copied, so the block must stay alive until dispatch.
    qvutil::Framework::runOnGLThread([receiverId, callbackId, identifier, args, dataLength, data]() {
        dispatch(receiverId, callbackId, identifier, args, dataLength, data);
    });
}

void NativeMessageHandler::fireNativeCallbackFromPlatform(int receiverId, int callbackId, const char* identifier,
                                                          const std::vector<std::string>* args, const void* bytes,
                                                          unsigned long byteCount)
{
    // 0 is below the first identifier given out, so it names no receiver.
    if (receiverId == 0) {
        return;
    }
    char* data = nullptr;
    unsigned long dataLength = 0;
    if (bytes != nullptr && byteCount > 0) {
        // The platform's bytes are copied because delivery happens later. new[] matches the
        // delete[] used on the other paths.
        data = new char[byteCount];
        std::memcpy(data, bytes, byteCount);
        dataLength = byteCount;
    }
    fireNativeCallback(receiverId, callbackId, identifier != nullptr ? identifier : "",
                       args != nullptr ? *args : std::vector<std::string>(), dataLength, data);
}

void NativeMessageHandler::dispatch(int receiverId, int callbackId, const std::string& identifier,
                                    const std::vector<std::string>& args, unsigned long dataLength, char* data)
{
    // The map exists by now, since calls are queued only after a first registration. The receiver
    // itself may have been unregistered while the call waited.
    auto found = registeredReceivers->find(receiverId);
    if (found == registeredReceivers->end()) {
        qvutil::logWarning("No receiver found: " + std::to_string(receiverId));
        delete[] data;
        return;
    }
    if (!found->second->onNativeCallback(callbackId, identifier, args, dataLength, data)) {
        delete[] data;
    }
}

}  // namespace qvinternal

void printNativeLog(int level, const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Only levels 3 and 4 are logged; other levels are dropped.
    if (level == 3) {
        qvutil::logWarning(text);
    } else if (level == 4) {
        qvutil::logError(text);
    }
}
