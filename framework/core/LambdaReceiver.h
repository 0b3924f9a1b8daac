#pragma once

#include "engine/base/KTObject.h"
#include "framework/core/KTSingleton.h"
#include "framework/core/NativeMessageReceiverInterface.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvinternal {

using LambdaReceiverFunction = std::function<bool(std::vector<std::string>, unsigned long, char*)>;

struct LambdaReceiverData {
    LambdaReceiverFunction function;
    // The entry is dropped after its first answer.
    bool removeAfterCall = false;
};

// The receiver of one-off requests: each request registers a function under a callback identifier
// of its own, and the answer with that identifier calls it.
class LambdaReceiver : public NativeMessageReceiverInterface,
                       public qvutil::KTSingleton<LambdaReceiver, false>,
                       public kite::KTObject {
public:
    LambdaReceiver() = default;
    ~LambdaReceiver() override;

    void init();
    int getReceiverId() const { return receiverId; }

    // Returns the new callback identifier (1, 2, 3, ... counted apart from receiver identifiers).
    static int createReceiver(LambdaReceiverFunction function, bool removeAfterCall);
    static void removeReceiver(int callbackId);

    bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                          unsigned long dataLength, char* data) override;

private:
    int receiverId = 0;

    static std::map<int, LambdaReceiverData> sRegisteredReceivers;
    static int sNextReceiverIdentifier;
};

}  // namespace qvinternal
