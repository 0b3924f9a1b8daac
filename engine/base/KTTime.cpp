/*
 * Reads the time through a replaceable function pointer, so that every caller of gettimeofdayKite
 * follows the clock set last.
 */
#include "engine/base/KTTime.h"

#include <sys/time.h>

namespace kite {

namespace {

void systemClock(kt_timeval* now)
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    now->tv_sec = tv.tv_sec;
    now->tv_usec = static_cast<int32_t>(tv.tv_usec);
}

KTTime::Clock s_clock = systemClock;

} // namespace

int KTTime::gettimeofdayKite(kt_timeval* tv, void*)
{
    if (tv) {
        s_clock(tv);
    }
    return 0;
}

double KTTime::timersubKite(const kt_timeval* start, const kt_timeval* end)
{
    if (!start || !end) {
        return 0.0;
    }
    // Each time is cut to whole milliseconds before subtracting: from 999 to 1000 microseconds
    // within one second counts as 1. An end before the start gives a negative result.
    return static_cast<double>(end->tv_sec * 1000 + end->tv_usec / 1000) -
           static_cast<double>(start->tv_sec * 1000 + start->tv_usec / 1000);
}

void KTTime::setClock(Clock clock)
{
    s_clock = clock ? clock : systemClock;
}

} // namespace kite
