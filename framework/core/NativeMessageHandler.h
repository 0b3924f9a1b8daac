#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvinternal {

class NativeMessageReceiverInterface;

// Carries platform answers, fired from any thread, to their receivers on the GL thread in the next
// frame. Receivers are known by identifiers 1, 2, 3, ... in order of registration; 0 means nobody.
class NativeMessageHandler {
public:
    NativeMessageHandler() = delete;

    // Makes the lambda receiver and registers it.
    static void startup();
    static int registerMessageReceiver(NativeMessageReceiverInterface* receiver);
    static void unregisterMessageReceiver(int receiverId);
    // Any thread. `data` was allocated with new[] (or is null); the handler owns it from here on.
    static void fireNativeCallback(int receiverId, int callbackId, const std::string& identifier,
                                   const std::vector<std::string>& args, unsigned long dataLength, char* data);

    // The platform half's entry (any thread): drops answers addressed to receiver 0 and copies the
    // bytes, when there are any, into an array of their own.
    static void fireNativeCallbackFromPlatform(int receiverId, int callbackId, const char* identifier,
                                               const std::vector<std::string>* args = nullptr,
                                               const void* bytes = nullptr, unsigned long byteCount = 0);

private:
    static void dispatch(int receiverId, int callbackId, const std::string& identifier,
                         const std::vector<std::string>& args, unsigned long dataLength, char* data);

    // Made on the first registration and never destroyed: answers may still arrive at exit.
    static std::map<int, NativeMessageReceiverInterface*>* registeredReceivers;
    static int sNextReceiverIdentifier;
};

}  // namespace qvinternal

// The platform half's log lines: level 3 is a warning, 4 an error, every other level is dropped.
void printNativeLog(int level, const char* text);
