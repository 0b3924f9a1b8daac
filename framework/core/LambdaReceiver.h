#ifndef QVINTERNAL_LAMBDARECEIVER_H
#define QVINTERNAL_LAMBDARECEIVER_H

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <functional>
#include <map>

namespace qvinternal {

struct LambdaReceiverData {
    std::function<bool(std::vector<std::string>, unsigned long, char*)> function;
    bool removeAfterCall = false;
};

// The receiver of one-off requests: callback identifiers stand for function objects.
class LambdaReceiver : public NativeMessageReceiverInterface,
                       public qvutil::KTSingleton<LambdaReceiver, false>,
                       public kite::KTObject {
public:
    ~LambdaReceiver() override;

    // Registers with the native message handler.
    bool init();
    int getReceiverId() const { return receiverId; }

    // Stores `function` under a new callback identifier (1, 2, 3, ...) and returns it.
    static int createReceiver(std::function<bool(std::vector<std::string>, unsigned long, char*)> function,
                              bool removeAfterCall);
    static void removeReceiver(int callbackId);

    bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                          unsigned long dataLength, char* data) override;

private:
    int receiverId = 0;
    static std::map<int, LambdaReceiverData> sRegisteredReceivers;
    static int sNextReceiverIdentifier;
};

}  // namespace qvinternal

#endif
