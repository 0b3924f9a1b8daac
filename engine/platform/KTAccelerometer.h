#ifndef KITE_PLATFORM_KTACCELEROMETER_H
#define KITE_PLATFORM_KTACCELEROMETER_H

#include "engine/base/KTAccelerometerDelegate.h"

namespace kite {

// The director's handle on the accelerometer: it passes the one delegate and the update
// interval on to the platform side.
class KTAccelerometer {
public:
    // A null delegate switches readings off.
    void setDelegate(KTAccelerometerDelegate* delegate);
    void setAccelerometerInterval(float interval);
};

} // namespace kite

#endif
