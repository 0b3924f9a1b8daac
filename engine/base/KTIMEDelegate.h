#ifndef KITE_BASE_KTIMEDELEGATE_H
#define KITE_BASE_KTIMEDELEGATE_H

#include "engine/base/KTGeometry.h"

namespace kite {

// The keyboard's frame before and after it moves, in design units, and the animation time.
struct KTIMEKeyboardNotificationInfo {
    KTRect begin;
    KTRect end;
    float duration;
};

// Something that can take typed text. It is known to the dispatcher for its whole life; only
// the one attached to the input method receives text and backspaces.
class KTIMEDelegate {
public:
    virtual ~KTIMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class KTIMEDispatcher;

    KTIMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char*, int) {}
    virtual void deleteBackward() {}
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(KTIMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidShow(KTIMEKeyboardNotificationInfo&) {}
    virtual void keyboardWillHide(KTIMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidHide(KTIMEKeyboardNotificationInfo&) {}
};

} // namespace kite

#endif
