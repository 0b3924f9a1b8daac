#pragma once

#include "engine/base/KTObject.h"

#include <string>

namespace qvplatform {

// The alert delegate of the framework's system dialog: it hears the index of the alert's pressed
// button and posts the answer ("1" the default button, "0" the cancel button) to a native message
// receiver. It keeps itself alive until its alert has answered.
class DialogDelegate : public kite::KTObject {
public:
    static DialogDelegate* createWithNativeMessageReceiver(int receiverId, int callbackId, bool hasDefaultButton,
                                                           bool hasCancelButton);
    bool initWithNativeMessageReceiver(int receiverId, int callbackId, bool hasDefaultButton, bool hasCancelButton);

    // The alert's answer: with both buttons the cancel button is at index 0 and the default button
    // at index 1; a single button is at index 0. Lets the delegate go.
    void alertViewClickedButtonAtIndex(int buttonIndex);

    // The answer text for a pressed index.
    std::string reportedButton(int buttonIndex) const;

private:
    int mNativeMessageReceiver = 0;
    int mCallbackIdentifier = 0;
    bool mHasDefaultButton = false;
    bool mHasCancelButton = false;
    // Itself while its alert is open.
    DialogDelegate* mDelegate = nullptr;
};

}  // namespace qvplatform
