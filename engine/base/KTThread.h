#ifndef KITE_BASE_KTTHREAD_H
#define KITE_BASE_KTTHREAD_H

namespace kite {

// Set-up a worker thread runs before using platform facilities. Only the Apple platform keeps
// a per-thread autorelease pool; Linux has none, so both operations do nothing here and the
// class stays for the worker threads that call it.
class KTThread {
public:
    KTThread() = default;
    ~KTThread() = default;

    void createAutoreleasePool() {}
};

} // namespace kite

#endif
