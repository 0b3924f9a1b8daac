#ifndef KITE_SCRIPT_KTLOCK_H
#define KITE_SCRIPT_KTLOCK_H

namespace kite {

// All script work runs on the main thread, so the bridges' lock has nothing to guard.
class KTLock {
public:
    void lock() {}
    void unlock() {}
};

} // namespace kite

#endif
