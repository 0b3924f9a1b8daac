#ifndef KITE_BASE_KTTOUCHDELEGATE_H
#define KITE_BASE_KTTOUCHDELEGATE_H

namespace kite {

class KTEvent;
class KTSet;
class KTTouch;

// What receives touches from the dispatcher. Claiming handlers get the single-touch calls,
// standard handlers the set calls. Every delegate must also be a KTObject: handlers retain it.
class KTTouchDelegate {
public:
    virtual ~KTTouchDelegate() = default;

    // True claims the touch: its moves, end or cancel then come to this delegate.
    virtual bool ktTouchBegan(KTTouch*, KTEvent*) { return false; }
    virtual void ktTouchMoved(KTTouch*, KTEvent*) {}
    virtual void ktTouchEnded(KTTouch*, KTEvent*) {}
    virtual void ktTouchCancelled(KTTouch*, KTEvent*) {}

    virtual void ktTouchesBegan(KTSet*, KTEvent*) {}
    virtual void ktTouchesMoved(KTSet*, KTEvent*) {}
    virtual void ktTouchesEnded(KTSet*, KTEvent*) {}
    virtual void ktTouchesCancelled(KTSet*, KTEvent*) {}
};

// Marks a class that registers as a claiming handler.
class KTTargetedTouchDelegate : public KTTouchDelegate {};

// Marks a class that registers as a standard handler.
class KTStandardTouchDelegate : public KTTouchDelegate {};

// Receives sets of touches from the GL view.
class EGLTouchDelegate {
public:
    virtual ~EGLTouchDelegate() = default;
    virtual void touchesBegan(KTSet* touches, KTEvent* event) = 0;
    virtual void touchesMoved(KTSet* touches, KTEvent* event) = 0;
    virtual void touchesEnded(KTSet* touches, KTEvent* event) = 0;
    virtual void touchesCancelled(KTSet* touches, KTEvent* event) = 0;
};

} // namespace kite

#endif
