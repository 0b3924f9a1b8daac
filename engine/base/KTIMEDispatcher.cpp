/*
 * Keeps a list of registered delegates and a pointer to the one, if any, that holds the input
 * method. Attaching moves that pointer once both sides agree; text, backspaces and content queries
 * go to the holder, keyboard notifications to the whole list. The list stores plain pointers, so a
 * delegate has to leave it before it dies, which its destructor sees to.
 */
#include "engine/base/KTIMEDispatcher.h"

#include <algorithm>

namespace kite {

KTIMEDispatcher* KTIMEDispatcher::sharedDispatcher()
{
    static KTIMEDispatcher instance;
    return &instance;
}

bool KTIMEDispatcher::contains(KTIMEDelegate* delegate) const
{
    return std::find(impl.delegateList.begin(), impl.delegateList.end(), delegate) != impl.delegateList.end();
}

void KTIMEDispatcher::addDelegate(KTIMEDelegate* delegate)
{
    if (!delegate || contains(delegate)) {
        return;
    }
    impl.delegateList.push_front(delegate);
}

void KTIMEDispatcher::removeDelegate(KTIMEDelegate* delegate)
{
    if (!delegate || !contains(delegate)) {
        return;
    }
    // The holder is dropped without didDetachWithIME: this runs from the delegate's base
    // destructor, when overrides in derived classes can no longer be reached.
    if (impl.delegateWithIme == delegate) {
        impl.delegateWithIme = nullptr;
    }
    impl.delegateList.remove(delegate);
}

bool KTIMEDispatcher::attachDelegateWithIME(KTIMEDelegate* delegate)
{
    if (!delegate || !contains(delegate)) {
        return false;
    }
    if (KTIMEDelegate* current = impl.delegateWithIme) {
        // Both sides are asked before anything changes, so a refusal leaves the current holder
        // attached. Attaching the holder again also passes here and runs its detach and attach
        // callbacks.
        if (!current->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        // Cleared before the callback, so that code run from it already sees no delegate attached.
        impl.delegateWithIme = nullptr;
        current->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    impl.delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool KTIMEDispatcher::detachDelegateWithIME(KTIMEDelegate* delegate)
{
    // Only the holder can detach, and only if it agrees.
    if (!delegate || impl.delegateWithIme != delegate || !delegate->canDetachWithIME()) {
        return false;
    }
    impl.delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void KTIMEDispatcher::dispatchInsertText(const char* text, int length)
{
    if (!text || length <= 0 || !impl.delegateWithIme) {
        return;
    }
    impl.delegateWithIme->insertText(text, length);
}

void KTIMEDispatcher::dispatchDeleteBackward()
{
    if (impl.delegateWithIme) {
        impl.delegateWithIme->deleteBackward();
    }
}

const char* KTIMEDispatcher::getContentText()
{
    // The empty string covers both a missing holder and a holder that returns null, as the base
    // class does.
    const char* text = impl.delegateWithIme ? impl.delegateWithIme->getContentText() : nullptr;
    return text ? text : "";
}

void KTIMEDispatcher::notifyAll(KeyboardNotification notification, KTIMEKeyboardNotificationInfo& info)
{
    // A delegate may go away in a callback: walk a copy and skip those gone meanwhile.
    const std::list<KTIMEDelegate*> delegates = impl.delegateList;
    // Delegates added by a callback are not in the copy and miss this notification.
    for (KTIMEDelegate* delegate : delegates) {
        if (contains(delegate)) {
            (delegate->*notification)(info);
        }
    }
}

void KTIMEDispatcher::dispatchKeyboardWillShow(KTIMEKeyboardNotificationInfo& info)
{
    notifyAll(&KTIMEDelegate::keyboardWillShow, info);
}

void KTIMEDispatcher::dispatchKeyboardDidShow(KTIMEKeyboardNotificationInfo& info)
{
    notifyAll(&KTIMEDelegate::keyboardDidShow, info);
}

void KTIMEDispatcher::dispatchKeyboardWillHide(KTIMEKeyboardNotificationInfo& info)
{
    notifyAll(&KTIMEDelegate::keyboardWillHide, info);
}

void KTIMEDispatcher::dispatchKeyboardDidHide(KTIMEKeyboardNotificationInfo& info)
{
    notifyAll(&KTIMEDelegate::keyboardDidHide, info);
}

} // namespace kite
