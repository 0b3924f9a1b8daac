/*
 * Passes the pressed button of a system alert on to a native message receiver. The factory stores
 * the receiver, the callback id and the button layout; the alert later reports an index, which is
 * translated to the answer text and posted. Between the two the object holds a reference to
 * itself.
 */
#include "framework/services/dialog/platform/DialogDelegate.h"

#include "framework/core/NativeMessageHandler.h"

namespace qvplatform {

DialogDelegate* DialogDelegate::createWithNativeMessageReceiver(int receiverId, int callbackId, bool hasDefaultButton,
                                                                bool hasCancelButton)
{
    auto* delegate = new DialogDelegate();
    delegate->initWithNativeMessageReceiver(receiverId, callbackId, hasDefaultButton, hasCancelButton);
    delegate->autorelease();
    return delegate;
}

bool DialogDelegate::initWithNativeMessageReceiver(int receiverId, int callbackId, bool hasDefaultButton,
                                                   bool hasCancelButton)
{
    mNativeMessageReceiver = receiverId;
    mCallbackIdentifier = callbackId;
    mHasDefaultButton = hasDefaultButton;
    mHasCancelButton = hasCancelButton;
    // A repeated init takes no second reference, since the answer gives back only one.
    if (mDelegate == nullptr) {
        mDelegate = this;
        retain();
    }
    return true;
}

std::string DialogDelegate::reportedButton(int buttonIndex) const
{
    // A lone button has index 0 whichever it is, so the layout decides: with only the default
    // button, index 0 gives "1".
    if (mHasDefaultButton && mHasCancelButton) {
        return std::to_string(buttonIndex);
    }
    return mHasDefaultButton ? "1" : "0";
}

void DialogDelegate::alertViewClickedButtonAtIndex(int buttonIndex)
{
    if (mNativeMessageReceiver != 0) {
        qvinternal::NativeMessageHandler::fireNativeCallback(mNativeMessageReceiver, mCallbackIdentifier, "",
                                                             {reportedButton(buttonIndex)}, 0, nullptr);
    }
    if (mDelegate != nullptr) {
        // Cleared before release(), which may destroy this object.
        mDelegate = nullptr;
        release();
    }
}

}  // namespace qvplatform
