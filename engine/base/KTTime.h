#ifndef KITE_BASE_KTTIME_H
#define KITE_BASE_KTTIME_H

#include <cstdint>

namespace kite {

// A wall-clock time: seconds and microseconds.
struct kt_timeval {
    int64_t tv_sec;
    int32_t tv_usec;
};

class KTTime {
public:
    // Where the time comes from; the system clock unless replaced.
    using Clock = void (*)(kt_timeval* now);

    // Fills `tv` (when not null) from the clock; the zone is ignored. Always 0.
    static int gettimeofdayKite(kt_timeval* tv, void* zone);
    // Milliseconds from `start` to `end`; 0 when either is null.
    static double timersubKite(const kt_timeval* start, const kt_timeval* end);

    // Replaces the clock (tests step time by hand); null restores the system clock.
    static void setClock(Clock clock);
};

} // namespace kite

#endif
