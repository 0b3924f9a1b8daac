#ifndef QVINTERNAL_NATIVEMESSAGEHANDLER_H
#define QVINTERNAL_NATIVEMESSAGEHANDLER_H

#include <map>
#include <string>
#include <vector>

namespace qvinternal {

class NativeMessageReceiverInterface;

// Brings platform answers from any thread to their receivers on the GL thread, in the next frame.
class NativeMessageHandler {
public:
    // Starts the lambda receiver.
    static void startup();
    // Registers `receiver`; identifiers count 1, 2, 3, ... and are never reused.
    static int registerMessageReceiver(NativeMessageReceiverInterface* receiver);
    static void unregisterMessageReceiver(int receiverId);
    // Posts a callback; callable from any thread. `data` (array new, or null) passes to the handler.
    static void fireNativeCallback(int receiverId, int callbackId, const std::string& identifier,
                                   const std::vector<std::string>& args, unsigned long dataLength, char* data);

private:
    static std::map<int, NativeMessageReceiverInterface*>* registeredReceivers;
    static int sNextReceiverIdentifier;
};

}  // namespace qvinternal

// The platform half's log: level 3 as a warning, level 4 as an error, other levels not at all.
void printNativeLog(int level, const char* text);

#endif
