#pragma once

#include <string>
#include <vector>

namespace qvinternal {

// Everything that receives platform answers through the native message handler.
class NativeMessageReceiverInterface {
public:
    virtual ~NativeMessageReceiverInterface() {}

    // One answer, on the GL thread. `identifier` is, for the service managers, the module the answer
    // concerns; numbers arrive as decimal text. Returning true keeps `data` (freed later with
    // delete[]); returning false lets the handler free it.
    virtual bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                                  unsigned long dataLength, char* data) = 0;
};

}  // namespace qvinternal
