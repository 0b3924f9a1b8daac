#ifndef KITE_BASE_KTIMEDISPATCHER_H
#define KITE_BASE_KTIMEDISPATCHER_H

#include <list>

#include "engine/base/KTIMEDelegate.h"

namespace kite {

// Routes typed text from the platform view to the one delegate attached to the input method,
// and keyboard notifications to every delegate, newest first. One per process.
class KTIMEDispatcher {
public:
    static KTIMEDispatcher* sharedDispatcher();

    KTIMEDispatcher(const KTIMEDispatcher&) = delete;
    KTIMEDispatcher& operator=(const KTIMEDispatcher&) = delete;

    void dispatchInsertText(const char* text, int length);
    void dispatchDeleteBackward();
    // The attached delegate's text; "" when there is none.
    const char* getContentText();

    void dispatchKeyboardWillShow(KTIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(KTIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(KTIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(KTIMEKeyboardNotificationInfo& info);

    bool hasDelegateWithIME() const { return impl.delegateWithIme != nullptr; }

protected:
    friend class KTIMEDelegate;

    void addDelegate(KTIMEDelegate* delegate);
    bool attachDelegateWithIME(KTIMEDelegate* delegate);
    bool detachDelegateWithIME(KTIMEDelegate* delegate);
    void removeDelegate(KTIMEDelegate* delegate);

private:
    KTIMEDispatcher() = default;

    using KeyboardNotification = void (KTIMEDelegate::*)(KTIMEKeyboardNotificationInfo&);

    bool contains(KTIMEDelegate* delegate) const;
    void notifyAll(KeyboardNotification notification, KTIMEKeyboardNotificationInfo& info);

    struct Impl {
        std::list<KTIMEDelegate*> delegateList;
        KTIMEDelegate* delegateWithIme = nullptr;
    };
    Impl impl;
};

} // namespace kite

#endif
