#ifndef QVINTERNAL_NATIVEMESSAGERECEIVERINTERFACE_H
#define QVINTERNAL_NATIVEMESSAGERECEIVERINTERFACE_H

#include <string>
#include <vector>

namespace qvinternal {

// Receives native callbacks on the GL thread. Returns true when it keeps `data` (freed later with
// array delete by the receiver); false leaves it to the handler.
class NativeMessageReceiverInterface {
public:
    virtual ~NativeMessageReceiverInterface() {}
    virtual bool onNativeCallback(int callbackId, const std::string& identifier, const std::vector<std::string>& args,
                                  unsigned long dataLength, char* data) = 0;
};

}  // namespace qvinternal

#endif
